/*
 * Expands one run-length stream from src into dst in a single pass. Packets are cut to what source
 * and destination can hold, and a packet cut short ends the decoding with its own position as the
 * result. For example, 03 41 FE 10 20 00 gives 41 41 41 10 20 and returns 5.
 */
#include "picture_decoder.h"

#include <algorithm>

namespace startup {

std::size_t decode_picture_stream(const std::uint8_t* src, std::size_t src_len, std::size_t src_pos,
                                  std::uint8_t* dst, std::size_t dst_len,
                                  std::size_t* dst_written) {
    std::size_t in = src_pos;
    std::size_t out = 0;
    std::size_t stop = src_len;
    while (in < src_len) {
        const auto n = static_cast<std::int8_t>(src[in]);
        if (n == 0) {
            stop = in;
            break;
        }
        if (n > 0) {
            // Run: the next byte n times.
            const auto count = static_cast<std::size_t>(n);
            if (in + 1 >= src_len) {
                stop = in;
                break;
            }
            // out never exceeds dst_len, so this difference cannot wrap below zero.
            const std::size_t fit = std::min(count, dst_len - out);
            std::fill_n(dst + out, fit, src[in + 1]);
            out += fit;
            if (fit < count) {
                stop = in;
                break;
            }
            in += 2;
        } else {
            // Literal: the next -n bytes as they are.
            const auto count = static_cast<std::size_t>(-static_cast<int>(n));
            // This is 0 when the count byte is the last of the source; nothing is then copied.
            const std::size_t avail = src_len - (in + 1);
            const std::size_t fit = std::min({count, avail, dst_len - out});
            std::copy_n(src + in + 1, fit, dst + out);
            out += fit;
            if (fit < count) {
                stop = in;
                break;
            }
            in += 1 + count;
        }
    }
    if (dst_written != nullptr)
        *dst_written = out;
    return stop;
}

} // namespace startup
