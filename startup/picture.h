#pragma once
// The screen-facing side of the picture files: a loaded TITLE or RETITLE picture
// written into the displayed video memory, with the EGA's two streams going to
// planes 0 and 1 and then to planes 2 and 3.
#include <cstdint>

namespace startup {

// Bytes of displayed video memory the picture may fill on this adapter: the
// CGA's 16 KB with both interlace banks, one 350-line EGA page, the Hercules
// page 0 with its four banks.
std::uint32_t displayed_video_bytes(char adapter_letter);

// Decodes the picture lying at segment:0, whose file occupies `area_bytes`, into
// video memory at config.video_segment. Decoding stops at the end of the file
// and writes nothing beyond the displayed video memory. Returns the offset of the
// last stream's end byte, or area_bytes when the file ended before it.
std::uint32_t decode_picture(std::uint16_t segment, std::uint32_t area_bytes);

} // namespace startup
