#pragma once
// A picture being drawn for one adapter: one logical colour (0 to 3) per screen pixel,
// drawn in a resolution-free design space of 320 x 200 units (the CGA screen), which
// each adapter samples at its own pixel centres. Text and block letters are drawn in
// whole screen pixels so that their strokes stay even.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "font_file.h"

namespace tools {

enum class Adapter { cga, ega, ega_mono, hercules };

struct Canvas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px; // logical colour per pixel, row by row

    Canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w * h), 0) {}
    void set(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            px[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(c);
    }
    int get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return px[static_cast<std::size_t>(y * width + x)];
    }
    // Design units to pixels and back.
    double sx() const { return width / 320.0; }
    double sy() const { return height / 200.0; }
    int px_x(double x) const { return static_cast<int>(x * sx() + 0.5); }
    int px_y(double y) const { return static_cast<int>(y * sy() + 0.5); }

    // Calls f(X, Y) at the centre of every pixel whose centre lies in the design-space
    // box; f returns the colour to set or -1 to leave the pixel.
    void shade(double x0, double y0, double x1, double y1,
               const std::function<int(double, double)>& f);
    void fill_rect(double x0, double y0, double x1, double y1, int c);
    void fill_ellipse(double cx, double cy, double rx, double ry, int c);
    void fill_polygon(const std::vector<double>& xy, int c);
    // A line of the given width in design units.
    void line(double x0, double y0, double x1, double y1, double w, int c);
    void pixel_rect(int x0, int y0, int x1, int y1, int c); // whole pixels, inclusive
};

// Sizes in pixels of one block of the display letters on each adapter, for letters of
// about the same shape everywhere.
struct BlockSize {
    int w, h;
};

// Draws text in display letters with the top-left corner at pixel (x, y); each art cell
// is a block of bw x bh pixels, staircase corners cut or filled by half a block.
// Letters are `gap` blocks apart. Returns the width in pixels.
int block_text(Canvas& cv, const FontFile& font, const std::string& text, int x, int y, BlockSize b,
               int gap, int c);
int block_text_width(const FontFile& font, const std::string& text, BlockSize b, int gap);

// Draws text with the panel glyph art (set bits where the art has '#'), one pixel per
// art pixel scaled by (kx, ky), `advance` pixels per character before scaling.
void glyph_text(Canvas& cv, const FontFile& font, const std::string& text, int x, int y,
                int advance, int kx, int ky, int c);

// Screen size of each adapter.
int screen_width(Adapter a);
int screen_height(Adapter a);

} // namespace tools
