/*
 * Turns a Canvas of colour numbers into the byte layouts of CGA, EGA and Hercules video memory,
 * and turns such memory back into RGB pictures. Packing and showing both find a scan line through
 * line_offset, so a change of interleave there moves both directions together. The order of pixels
 * inside a byte, leftmost in the highest bits, is spelled out in each function instead and must
 * agree between a pack function and its show counterpart.
 */
#include "video_layout.h"

namespace tools {

std::size_t line_offset(Adapter a, int y) {
    const auto u = static_cast<std::size_t>(y);
    switch (a) {
    case Adapter::cga:
        return 0x2000 * (u % 2) + 80 * (u / 2);
    case Adapter::hercules:
        return 0x2000 * (u % 4) + 90 * (u / 4);
    default:
        return 80 * u;
    }
}

int bytes_per_line(Adapter a) {
    return a == Adapter::hercules ? 90 : 80;
}

// Shades become dot patterns: colour 1 lights a checkerboard, half the dots, and colour 2 only one
// dot in four, so 2 is darker than 1.
bool mono_dot(int colour, int x, int y) {
    switch (colour) {
    case 3:
        return true;
    case 1:
        return ((x + y) & 1) == 0;
    case 2:
        return (x & 1) == 0 && (y & 1) == 0;
    default:
        return false;
    }
}

std::vector<std::uint8_t> pack_cga(const Canvas& cv) {
    std::vector<std::uint8_t> mem(cga_memory_size, 0);
    for (int y = 0; y < cv.height; ++y)
        for (int x = 0; x < cv.width; ++x) {
            const std::size_t o = line_offset(Adapter::cga, y) + static_cast<std::size_t>(x / 4);
            // Two bits a pixel: colour 2 at x = 5 shifts left by 4 and sets 0x20 in byte 1. The OR
            // keeps the three neighbours and relies on memory starting at zero.
            mem[o] = static_cast<std::uint8_t>(mem[o] | (cv.get(x, y) & 3) << (6 - 2 * (x % 4)));
        }
    return mem;
}

// Only bits 0 and 1 of a colour are stored, one per plane, whereas show_ega takes four planes.
std::array<std::vector<std::uint8_t>, 2> pack_ega(const Canvas& cv) {
    std::array<std::vector<std::uint8_t>, 2> planes{std::vector<std::uint8_t>(ega_plane_size, 0),
                                                    std::vector<std::uint8_t>(ega_plane_size, 0)};
    for (int y = 0; y < cv.height; ++y)
        for (int x = 0; x < cv.width; ++x) {
            const std::size_t o = line_offset(Adapter::ega, y) + static_cast<std::size_t>(x / 8);
            const int c = cv.get(x, y);
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (c & 1)
                planes[0][o] |= bit;
            if (c & 2)
                planes[1][o] |= bit;
        }
    return planes;
}

std::vector<std::uint8_t> pack_mono(const Canvas& cv, Adapter a) {
    std::vector<std::uint8_t> mem(a == Adapter::hercules ? hercules_memory_size : ega_plane_size,
                                  0);
    for (int y = 0; y < cv.height; ++y)
        for (int x = 0; x < cv.width; ++x)
            if (mono_dot(cv.get(x, y), x, y))
                mem[line_offset(a, y) + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    return mem;
}

Image show_cga(const std::vector<std::uint8_t>& mem,
               const std::vector<std::array<std::uint32_t, 4>>& per_line) {
    Image im{320, 200, std::vector<std::uint32_t>(320 * 200)};
    for (int y = 0; y < 200; ++y) {
        // Lines past the end of the list reuse its last palette, so a single entry colours the
        // whole screen. The list must not be empty, as size() - 1 would wrap.
        const auto& pal =
            per_line[std::min<std::size_t>(static_cast<std::size_t>(y), per_line.size() - 1)];
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t b =
                mem[line_offset(Adapter::cga, y) + static_cast<std::size_t>(x / 4)];
            im.rgb[static_cast<std::size_t>(y * 320 + x)] = pal[(b >> (6 - 2 * (x % 4))) & 3];
        }
    }
    return im;
}

Image show_ega(const std::array<std::vector<std::uint8_t>, 4>& planes,
               const std::array<std::uint32_t, 16>& palette) {
    Image im{640, 350, std::vector<std::uint32_t>(640 * 350)};
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::size_t o = line_offset(Adapter::ega, y) + static_cast<std::size_t>(x / 8);
            int v = 0;
            // Plane p supplies bit p of the palette index: a pixel set in planes 0 and 2 gets
            // entry 5.
            for (int p = 0; p < 4; ++p)
                if (planes[static_cast<std::size_t>(p)][o] & (0x80 >> (x % 8)))
                    v |= 1 << p;
            im.rgb[static_cast<std::size_t>(y * 640 + x)] = palette[static_cast<std::size_t>(v)];
        }
    return im;
}

Image show_mono(const std::vector<std::uint8_t>& mem, Adapter a, std::uint32_t lit) {
    const int w = screen_width(a), h = screen_height(a);
    Image im{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t b = mem[line_offset(a, y) + static_cast<std::size_t>(x / 8)];
            im.rgb[static_cast<std::size_t>(y * w + x)] = (b & (0x80 >> (x % 8))) ? lit : 0;
        }
    return im;
}

std::uint32_t rgbi(int colour) {
    // Brown is the exception: the sums below would give dark yellow, 0xAAAA00.
    if (colour == 6)
        return 0xAA5500;
    const std::uint32_t i = (colour & 8) ? 0x55 : 0;
    const std::uint32_t r = ((colour & 4) ? 0xAA : 0) + i;
    const std::uint32_t g = ((colour & 2) ? 0xAA : 0) + i;
    const std::uint32_t b = ((colour & 1) ? 0xAA : 0) + i;
    return r << 16 | g << 8 | b;
}

// The low four bits pick colour 0 alone; 0x20 and 0x10 choose the other three. A value of 0x30
// gives colours 0, 11, 13 and 15.
std::array<std::uint32_t, 4> cga_colour_select(std::uint8_t value) {
    const int intensity = (value & 0x10) ? 8 : 0;
    const bool palette1 = (value & 0x20) != 0;
    std::array<std::uint32_t, 4> c{};
    c[0] = rgbi(value & 0x0F);
    c[1] = rgbi((palette1 ? 3 : 2) | intensity);
    c[2] = rgbi((palette1 ? 5 : 4) | intensity);
    c[3] = rgbi((palette1 ? 7 : 6) | intensity);
    return c;
}

// Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55 in the same order. 0x14 gives
// 0xAA5500, the brown of rgbi(6).
std::uint32_t ega_colour(std::uint8_t v) {
    auto chan = [v](int primary, int secondary) {
        return static_cast<std::uint32_t>(((v >> primary) & 1) * 0xAA +
                                          ((v >> secondary) & 1) * 0x55);
    };
    return chan(2, 5) << 16 | chan(1, 4) << 8 | chan(0, 3);
}

} // namespace tools
