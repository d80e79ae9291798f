#pragma once
// Encoder for the run-length picture stream read by startup/picture_decoder: runs of
// three or more equal bytes become run packets (count 1 to 127), everything else literal
// packets (1 to 128 bytes, count byte 80h to FFh); the stream ends with a 0 byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

inline void encode_picture_stream(const std::uint8_t* data, std::size_t len,
                                  std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    std::size_t literal_start = 0;
    auto flush_literal = [&](std::size_t end) {
        while (literal_start < end) {
            const std::size_t n = std::min<std::size_t>(128, end - literal_start);
            out.push_back(static_cast<std::uint8_t>(256 - n));
            out.insert(out.end(), data + literal_start, data + literal_start + n);
            literal_start += n;
        }
    };
    while (i < len) {
        std::size_t run = 1;
        while (i + run < len && run < 127 && data[i + run] == data[i])
            ++run;
        if (run >= 3) {
            flush_literal(i);
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(data[i]);
            i += run;
            literal_start = i;
        } else {
            i += run;
        }
    }
    flush_literal(len);
    out.push_back(0);
}

inline std::vector<std::uint8_t> encode_picture_stream(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    encode_picture_stream(data.data(), data.size(), out);
    return out;
}

} // namespace tools
