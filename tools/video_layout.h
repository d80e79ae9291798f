#pragma once
// The adapters' video memory layouts: packing a drawn picture into the bytes the game
// writes to video memory, and turning video memory back into RGB for the previews.
#include <array>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tools {

// Bytes of displayed video memory a picture stream covers.
constexpr std::size_t cga_memory_size = 16384; // both interlace banks
constexpr std::size_t ega_plane_size = 28000;  // 350 lines of 80 bytes
constexpr std::size_t hercules_memory_size = 32768;

// Byte offset of scan line y.
std::size_t line_offset(Adapter a, int y);
int bytes_per_line(Adapter a);

// One-bit screens show the logical colours as dot patterns: 0 dark, 1 half the dots,
// 2 a quarter of them, 3 all.
bool mono_dot(int colour, int x, int y);

// CGA: 2 bits per pixel. EGA: the two bytes planes 0-1 and planes 2-3 receive (colour
// bit 0 and bit 1, so colours 0, 3, 12, 15). EGA mono and Hercules: 1 bit per pixel.
std::vector<std::uint8_t> pack_cga(const Canvas& cv);
std::array<std::vector<std::uint8_t>, 2> pack_ega(const Canvas& cv);
std::vector<std::uint8_t> pack_mono(const Canvas& cv, Adapter a);

// RGB images of video memory. `colours` maps pixel values to 0xRRGGBB: 4 entries for
// the CGA (one set per scan line when per_line is given), 16 for the EGA, 2 for mono.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};
Image show_cga(const std::vector<std::uint8_t>& mem,
               const std::vector<std::array<std::uint32_t, 4>>& per_line);
Image show_ega(const std::array<std::vector<std::uint8_t>, 4>& planes,
               const std::array<std::uint32_t, 16>& palette);
Image show_mono(const std::vector<std::uint8_t>& mem, Adapter a, std::uint32_t lit);

// The CGA's sixteen colours and the colours of the mode-4 palettes.
std::uint32_t rgbi(int colour);
// Colours of pixel values 0-3 for a CGA colour-select register value.
std::array<std::uint32_t, 4> cga_colour_select(std::uint8_t value);
// An EGA palette register value (rgbRGB) as 0xRRGGBB.
std::uint32_t ega_colour(std::uint8_t value);

} // namespace tools
