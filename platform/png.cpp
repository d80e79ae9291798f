/*
 * Builds a PNG image in memory and can save it to disk. The pixels become raw scanlines, these are
 * wrapped in a zlib stream without compression, and the header, data and end marker are framed as
 * chunks, each with its length and CRC. Saving passes its arguments straight to the encoder and
 * treats an empty result as failure. The raw scanlines, the zlib stream and the finished file
 * exist at the same time, so peak memory is about three times the pixel data.
 */
#include "png.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace platform {
namespace {

// Entry n is the CRC effect of shifting byte n through eight steps, built once on the first call.
// For n = 128, seven plain shifts leave 1 and the eighth gives EDB88320h.
const std::array<std::uint32_t, 256>& crc_table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4],
               const std::vector<std::uint8_t>& body) {
    put_be32(out, static_cast<std::uint32_t>(body.size()));
    // The CRC covers the type and the body but not the length, so its start is taken after the
    // length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put_be32(out, png_crc32(out.data() + start, out.size() - start));
}

} // namespace

std::uint32_t png_crc32(const std::uint8_t* data, std::size_t len, std::uint32_t crc) {
    const auto& t = crc_table();
    // Inverting on entry undoes the inversion of an earlier result, which lets a long buffer be
    // checked in pieces.
    crc = ~crc;
    for (std::size_t i = 0; i < len; ++i)
        crc = t[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t png_adler32(const std::uint8_t* data, std::size_t len, std::uint32_t adler) {
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    for (std::size_t i = 0; i < len; ++i) {
        // Reducing at every byte keeps both sums below 65521, so they fit 16 bits each when
        // packed.
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> encode_png(int width, int height, const std::uint32_t* rgb) {
    if (width <= 0 || height <= 0 || rgb == nullptr)
        return {};
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);

    // Raw scanlines: filter byte 0 followed by R, G, B per pixel.
    std::vector<std::uint8_t> raw;
    raw.reserve(h * (1 + 3 * w));
    for (std::size_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t p = rgb[y * w + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }

    // zlib stream of stored deflate blocks (at most 65535 bytes each).
    std::vector<std::uint8_t> z;
    z.push_back(0x78);
    z.push_back(0x01);
    std::size_t pos = 0;
    do {
        // A 320 x 200 image has 200 x 961 = 192200 raw bytes, giving blocks of 65535, 65535 and
        // 61130.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        // Bit 0 marks the final block; the type bits above it stay 0 for a stored block.
        z.push_back(last ? 1 : 0);
        // Deflate wants the length low byte first, then its ones' complement.
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The checksum is over the uncompressed scanlines, not the blocks, and goes out high byte
    // first.
    put_be32(z, png_adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_be32(ihdr, static_cast<std::uint32_t>(width));
    put_be32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit depth, truecolour, no interlace
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});
    return out;
}

bool write_png(const std::string& path, int width, int height, const std::uint32_t* rgb) {
    const std::vector<std::uint8_t> png = encode_png(width, height, rgb);
    // Checked before opening, so invalid arguments leave an existing file untouched.
    if (png.empty())
        return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(f);
}

} // namespace platform
