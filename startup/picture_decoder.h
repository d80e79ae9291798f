#pragma once
// The run-length picture stream of the TITLE and RETITLE files: packets of a signed
// count byte n, then n copies of one byte (n 1 to 127), or -n bytes copied as they are
// (n -128 to -1); a count of 0 ends the stream. This is the pure decoding core; the
// screen-facing part points it at video memory and sets the EGA map mask.
#include <cstddef>
#include <cstdint>

namespace startup {

// Decodes the stream that begins at src[src_pos] into dst from dst[0] on. Returns the
// position of the end byte; when the file or the destination ends first, decoding stops
// there without reading or writing past either, and the result is the position of the
// packet that could not be completed (src_len when the file ended between packets).
// The bytes of a cut-short packet that fit are written. When dst_written is given it
// receives the number of bytes written.
std::size_t decode_picture_stream(const std::uint8_t* src, std::size_t src_len, std::size_t src_pos,
                                  std::uint8_t* dst, std::size_t dst_len,
                                  std::size_t* dst_written = nullptr);

} // namespace startup
