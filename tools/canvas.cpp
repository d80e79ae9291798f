/*
 * Rasterises shapes and text into the colour bytes of a Canvas. The rectangle, ellipse, polygon
 * and line each hand shade a bounding box and a test that returns a colour or -1, and shade runs
 * it at pixel centres. pixel_rect and the two text functions skip the design units and work in
 * whole pixels. Everything ends in Canvas::set, which drops points outside the picture, so callers
 * need not clip, and later drawing replaces earlier drawing.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace tools {

void Canvas::shade(double x0, double y0, double x1, double y1,
                   const std::function<int(double, double)>& f) {
    // These bounds are rounded outwards and clamped to the picture; the centre tests in the loops
    // decide exactly. At 640 pixels wide, x0 = 10 and x1 = 12 give candidates 19 to 24, of which
    // 20 to 23 pass.
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * sx() - 0.5)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 * sy() - 0.5)));
    const int px1 = std::min(width - 1, static_cast<int>(std::ceil(x1 * sx())));
    const int py1 = std::min(height - 1, static_cast<int>(std::ceil(y1 * sy())));
    for (int y = py0; y <= py1; ++y) {
        const double Y = (y + 0.5) / sy();
        if (Y < y0 || Y >= y1)
            continue;
        for (int x = px0; x <= px1; ++x) {
            const double X = (x + 0.5) / sx();
            // The near edge belongs to the box and the far edge does not, so two boxes that share
            // an edge never both draw a pixel centred on it.
            if (X < x0 || X >= x1)
                continue;
            const int c = f(X, Y);
            if (c >= 0)
                set(x, y, c);
        }
    }
}

void Canvas::fill_rect(double x0, double y0, double x1, double y1, int c) {
    shade(x0, y0, x1, y1, [c](double, double) { return c; });
}

void Canvas::fill_ellipse(double cx, double cy, double rx, double ry, int c) {
    shade(cx - rx, cy - ry, cx + rx, cy + ry, [=](double X, double Y) {
        // A radius of 0 makes the box empty, so this division is never reached with it.
        const double u = (X - cx) / rx, v = (Y - cy) / ry;
        return u * u + v * v <= 1.0 ? c : -1;
    });
}

void Canvas::fill_polygon(const std::vector<double>& xy, int c) {
    // The limits start inside out so that the first vertex replaces them all.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, xy[2 * i]);
        x1 = std::max(x1, xy[2 * i]);
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    shade(x0, y0, x1 + 0.001, y1 + 0.001, [&](double X, double Y) {
        bool inside = false;
        // j trails i by one and starts at the last vertex, which closes the outline without
        // repeating its first point.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = xy[2 * i], yi = xy[2 * i + 1];
            const double xj = xy[2 * j], yj = xy[2 * j + 1];
            // Even-odd rule: each edge crossed to the right of the point flips the answer.
            // Comparing both ends with the same > counts a shared vertex once and skips level
            // edges, which would divide by zero. In a square from 0 to 10, the point (5, 5)
            // crosses only the edge at 10 and is inside.
            if ((yi > Y) != (yj > Y) && X < (xj - xi) * (Y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside ? c : -1;
    });
}

void Canvas::line(double x0, double y0, double x1, double y1, double w, int c) {
    const double r = w / 2;
    shade(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
          [=](double X, double Y) {
              const double dx = x1 - x0, dy = y1 - y0;
              const double len2 = dx * dx + dy * dy;
              // t is the nearest place along the line, 0 to 1 after the clamp, which gives round
              // ends. A line of no length keeps t = 0 and becomes a disc.
              double t = len2 > 0 ? ((X - x0) * dx + (Y - y0) * dy) / len2 : 0;
              t = std::clamp(t, 0.0, 1.0);
              const double ex = x0 + t * dx - X, ey = y0 + t * dy - Y;
              return ex * ex + ey * ey <= r * r ? c : -1;
          });
}

void Canvas::pixel_rect(int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            set(x, y, c);
}

int block_text_width(const FontFile& font, const std::string& text, BlockSize b, int gap) {
    if (text.empty())
        return 0;
    const int n = static_cast<int>(text.size());
    // The last letter has no gap after it: three letters 5 wide with gap 1 and blocks 2 wide take
    // (3 * 6 - 1) * 2 = 34 pixels.
    return (n * (font.w + gap) - gap) * b.w;
}

int block_text(Canvas& cv, const FontFile& font, const std::string& text, int x, int y, BlockSize b,
               int gap, int c) {
    int left = x;
    for (char ch : text) {
        // art answers false outside the glyph, so cells on its border can look at neighbours
        // without a range check.
        auto at = [&](int i, int j) { return font.art(ch, i, j); };
        for (int j = 0; j < font.h; ++j) {
            for (int i = 0; i < font.w; ++i) {
                const bool on = at(i, j);
                for (int v = 0; v < b.h; ++v) {
                    for (int u = 0; u < b.w; ++u) {
                        // Position inside the block, from -1 to 1 on both axes.
                        const double fu = (u + 0.5) / b.w * 2 - 1;
                        const double fv = (v + 0.5) / b.h * 2 - 1;
                        // Each quarter of the block looks at the neighbours on its own side.
                        const int hx = fu < 0 ? -1 : 1, hy = fv < 0 ? -1 : 1;
                        const bool nx = at(i + hx, j), ny = at(i, j + hy);
                        const bool nd = at(i + hx, j + hy);
                        // True outside the diamond that joins the middles of the block's sides. In
                        // a 4 x 4 block that is just the four corner pixels: 0.75 + 0.75 is over
                        // 1, 0.25 + 0.75 is not.
                        const bool corner = std::fabs(fu) + std::fabs(fv) > 1.0;
                        bool set = on;
                        // A set diagonal neighbour keeps the corner, or diagonal strokes would
                        // come apart.
                        if (on && corner && !nx && !ny && !nd)
                            set = false; // round an outer corner
                        if (!on && corner && nx && ny)
                            set = true; // fill an inner corner
                        if (set)
                            cv.set(left + i * b.w + u, y + j * b.h + v, c);
                    }
                }
            }
        }
        left += (font.w + gap) * b.w;
    }
    return left - x - gap * b.w;
}

void glyph_text(Canvas& cv, const FontFile& font, const std::string& text, int x, int y,
                int advance, int kx, int ky, int c) {
    // The position comes from the index, so a character without a glyph still takes up its
    // advance. With advance 8 and kx 2, column 3 of the third character starts (16 + 3) * 2 = 38
    // pixels from x.
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char ch = text[k];
        for (int j = 0; j < font.h; ++j)
            for (int i = 0; i < font.w; ++i)
                if (font.art(ch, i, j))
                    for (int v = 0; v < ky; ++v)
                        for (int u = 0; u < kx; ++u)
                            cv.set(x + (static_cast<int>(k) * advance + i) * kx + u, y + j * ky + v,
                                   c);
    }
}

int screen_width(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return 320;
    case Adapter::hercules:
        return 720;
    // Covers both EGA adapters, here and in screen_height: 640 x 350.
    default:
        return 640;
    }
}

int screen_height(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return 200;
    case Adapter::hercules:
        return 348;
    default:
        return 350;
    }
}

} // namespace tools
