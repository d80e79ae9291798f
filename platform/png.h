// A small PNG writer: 8-bit RGB, stored (uncompressed) deflate blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// CRC-32 as used in PNG chunks (polynomial EDB88320h), continuing from `crc`.
std::uint32_t png_crc32(const std::uint8_t* data, std::size_t len, std::uint32_t crc = 0);

// Adler-32 checksum of a zlib stream, continuing from `adler`.
std::uint32_t png_adler32(const std::uint8_t* data, std::size_t len, std::uint32_t adler = 1);

// The complete PNG file for `width` x `height` pixels; rgb holds 0xRRGGBB per pixel,
// row by row. Empty when the size is not positive.
std::vector<std::uint8_t> encode_png(int width, int height, const std::uint32_t* rgb);

// Writes the PNG to `path`; false when the size is invalid or the file cannot be written.
bool write_png(const std::string& path, int width, int height, const std::uint32_t* rgb);

} // namespace platform
