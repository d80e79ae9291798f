#include "startup/picture.h"

#include <array>

#include "platform/machine.h"
#include "startup/config.h"
#include "startup/picture_decoder.h"

namespace startup {

namespace {

// Room for the largest displayed video memory (Hercules page 0).
std::array<std::uint8_t, 0x8000> picture_buffer;

void set_map_mask(std::uint8_t planes) {
    platform::out(0x3C4, 0x02);
    platform::out(0x3C5, planes);
}

// The end byte of the stream whose packet at `pos` could not be written: the rest
// of the stream is passed over unwritten, so that what follows it is still found.
std::size_t end_byte_from(const std::uint8_t* src, std::size_t len, std::size_t pos) {
    while (pos < len) {
        const auto n = static_cast<std::int8_t>(src[pos]);
        if (n == 0) {
            return pos;
        }
        pos += n > 0 ? 2 : 1 + static_cast<std::size_t>(-static_cast<int>(n));
    }
    return len;
}

// One stream from src[pos] on, written from video offset 0. Returns its end byte.
std::size_t write_stream(const std::uint8_t* src, std::size_t len, std::size_t pos,
                         std::uint32_t video_bytes) {
    std::size_t written = 0;
    const std::size_t stop =
        decode_picture_stream(src, len, pos, picture_buffer.data(), video_bytes, &written);
    const std::uint16_t seg = config.video_segment;
    for (std::size_t i = 0; i < written; ++i) {
        platform::write8(seg, static_cast<std::uint16_t>(i), picture_buffer[i]);
    }
    return end_byte_from(src, len, stop);
}

} // namespace

std::uint32_t displayed_video_bytes(char adapter_letter) {
    switch (adapter_letter) {
    case 'C':
        return 0x4000;
    case 'E':
    case 'M':
        return 350 * 80;
    default:
        return 0x8000;
    }
}

std::uint32_t decode_picture(std::uint16_t segment, std::uint32_t area_bytes) {
    const std::uint8_t* src = platform::ram_pointer(segment, 0, area_bytes);
    if (src == nullptr) {
        return area_bytes;
    }
    const std::uint32_t video_bytes = displayed_video_bytes(config.adapter_letter);
    const bool ega = config.adapter_letter == 'E';
    if (ega) {
        set_map_mask(0x03);
    }
    std::size_t end = write_stream(src, area_bytes, 0, video_bytes);
    if (ega) {
        set_map_mask(0x0C);
        if (end < area_bytes) {
            end = write_stream(src, area_bytes, end + 1, video_bytes);
        }
        set_map_mask(0x0F);
    }
    return static_cast<std::uint32_t>(end);
}

} // namespace startup
