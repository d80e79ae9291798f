// The data files that are not whole pictures: the two character sets, the radar
// pictures, the dust maps and the crash picture.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace tools {

std::vector<std::uint8_t> chars_file(const FontFile& font, bool cga) {
    std::vector<std::uint8_t> out;
    for (int code = 48; code < 128; ++code) {
        char c = static_cast<char>(code);
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A'); // lower case shows as capitals
        // Characters without art are solid paper, like the space glyph.
        auto ink = [&](int x, int y) { return font.has(c) && font.cell(c, x, y); };
        for (int y = 0; y < font.cell_h; ++y) {
            std::uint16_t row = 0;
            for (int x = 0; x < font.cell_w; ++x) {
                if (ink(x, y))
                    continue;
                if (cga)
                    row |= static_cast<std::uint16_t>(3u << (14 - 2 * x));
                else
                    row |= static_cast<std::uint16_t>(1u << (15 - x));
            }
            out.push_back(static_cast<std::uint8_t>(row >> 8)); // left byte first
            out.push_back(static_cast<std::uint8_t>(row));
        }
    }
    return out;
}

std::vector<std::uint8_t> radar_file(bool cga) {
    // The picture is a dark box with a bright top and left edge, dotted axes through the
    // craft's place and two dotted range rings at 2 and 4 km. The last byte of each row
    // covers the frame's right side strip and repeats it (0Fh).
    const int w = 108 * (cga ? 1 : 2);
    const int rows = cga ? 68 : 137;
    // The craft's place on the radar (pixel edges: pixel x spans x to x + 1), where the
    // game centres the markers of a base or container beside the craft.
    const double cx = cga ? 56.0 : 110.5;
    const double cy = cga ? 37.0 : 74.0;
    const double mx = cga ? 128.0 : 64.0; // metres per pixel across
    const double my = cga ? 512.0 / 3 : 256.0 / 3;
    const int edge = cga ? 2 : 3; // border width in pixels (the top border: 2 rows)
    std::vector<int> px(static_cast<std::size_t>(w * rows), 0);
    auto put = [&](int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < w && y < rows)
            px[static_cast<std::size_t>(y * w + x)] = c;
    };
    const int dot = cga ? 2 : 1; // grid colour: red on the CGA; on EGA the field's colour 6
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w - 8 / (cga ? 2 : 1); ++x) {
            if (y < 2 || x < edge) {
                put(x, y, 3);
                continue;
            }
            const double u = (x + 0.5 - cx) * mx, v = (y + 0.5 - cy) * my;
            const bool on_x_axis = y == static_cast<int>(cy);
            const bool on_y_axis = x == static_cast<int>(cx);
            const bool near_centre = std::fabs(u) < 600 && std::fabs(v) < 600;
            if ((on_x_axis && (x & (cga ? 1 : 3)) == 0 && !near_centre) ||
                (on_y_axis && (y & 1) == 0 && !near_centre))
                put(x, y, dot);
        }
    // Range rings at 2 and 4 km: dots at even steps along each ring.
    for (double radius : {2000.0, 4000.0}) {
        const int n = static_cast<int>(radius / (cga ? 2000.0 : 1000.0) * (cga ? 20 : 48));
        for (int i = 0; i < n; ++i) {
            const double t = 6.283185307179586 * (i + 0.5) / n;
            put(static_cast<int>(std::floor(cx + radius * std::cos(t) / mx)),
                static_cast<int>(std::floor(cy + radius * std::sin(t) / my)), dot);
        }
    }
    // Short ticks every kilometre along the top and left edges.
    for (int k = -5; k <= 5; ++k) {
        const int tx = static_cast<int>(cx + k * 1000 / mx);
        const int ty = static_cast<int>(cy + k * 1000 / my);
        for (int i = 0; i < (k % 2 == 0 ? 3 : 2); ++i) {
            if (tx > edge)
                put(tx, 2 + i, 3);
            if (ty > 2) {
                put(edge + i * (cga ? 1 : 2), ty, 3);
                if (!cga)
                    put(edge + i * 2 + 1, ty, 3);
            }
        }
    }
    std::vector<std::uint8_t> out;
    for (int y = 0; y < rows; ++y) {
        for (int b = 0; b < 26; ++b) {
            std::uint8_t byte = 0;
            if (cga) {
                for (int i = 0; i < 4; ++i)
                    byte = static_cast<std::uint8_t>(
                        byte | px[static_cast<std::size_t>(y * w + b * 4 + i)] << (6 - 2 * i));
            } else {
                for (int i = 0; i < 8; ++i)
                    if (px[static_cast<std::size_t>(y * w + b * 8 + i)] != 0)
                        byte = static_cast<std::uint8_t>(byte | 0x80 >> i);
            }
            out.push_back(byte);
        }
        out.push_back(0x0F);
    }
    return out;
}

std::vector<std::uint8_t> dustmap_file(Adapter a) {
    // Bytes on every other (CGA) or every fourth line near the bottom centre of the
    // view, kept left of the radar picture, ordered by an elliptic distance from the
    // bottom centre: nearest first, so a high craft raises dust only right below it.
    const int centre = a == Adapter::hercules ? 45 : 40;
    const int half = a == Adapter::hercules ? 14 : 12;
    // On EGA mono and Hercules the lines are even, where red areas keep their dots
    // after the row dither, so specks show on the pads too.
    const int bottom = a == Adapter::cga ? 144 : a == Adapter::ega ? 253 : 252;
    const int step = a == Adapter::cga ? 2 : 4;
    const double depth = a == Adapter::cga ? 28.0 : 50.0; // lines
    struct Spot {
        double d;
        int dy, dx;
        std::uint16_t offset;
    };
    std::vector<Spot> spots;
    for (int dy = 0; dy < 120; dy += step)
        for (int dx = -half; dx <= half; ++dx) {
            const double u = (dx + (dx < 0 ? 0.5 : -0.5)) / (half + 0.5);
            const double v = dy / depth;
            const int y = bottom - dy;
            const int page_line = a == Adapter::ega ? y : y; // EGA offsets lie within a page
            const std::size_t off =
                (a == Adapter::cga        ? 0x2000 * (page_line % 2) + 80 * (page_line / 2)
                 : a == Adapter::hercules ? 0x2000 * (page_line % 4) + 90 * (page_line / 4)
                                          : 80 * page_line) +
                static_cast<std::size_t>(centre + dx);
            spots.push_back({u * u + v * v, dy, dx, static_cast<std::uint16_t>(off)});
        }
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& p, const Spot& q) {
        if (p.d != q.d)
            return p.d < q.d;
        if (p.dy != q.dy)
            return p.dy < q.dy;
        return p.dx < q.dx;
    });
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < 256; ++i) {
        out.push_back(static_cast<std::uint8_t>(spots[i].offset));
        out.push_back(static_cast<std::uint8_t>(spots[i].offset >> 8));
    }
    return out;
}

std::vector<std::uint8_t> crash_file(const Fonts& f) {
    // Drawn on a 320 x 25 grid whose cells become two equal bits each, so the picture
    // survives the AAAAh mask of the CGA and the one-bit screens (colour 2, or every other
    // dot) and looks the same in plane 1 of the EGA. Set bits take the fill colour around
    // the picture; the black lettering and flying debris are clear bits.
    Canvas cv(320, 25);
    cv.pixel_rect(0, 0, 319, 24, 3);
    const BlockSize b{4, 2};
    const std::string word = "CRASHED";
    const int w = block_text_width(f.letters, word, b, 1);
    const int x0 = (320 - w) / 2;
    block_text(cv, f.letters, word, x0, 3, b, 1, 0);
    // Cracks through the letters.
    const int cracks[][6] = {{52, 3, 58, 11, 54, 22},
                             {101, 3, 95, 12, 100, 22},
                             {150, 3, 156, 10, 151, 22},
                             {197, 3, 191, 13, 196, 22},
                             {246, 3, 252, 11, 247, 22}};
    for (const auto& k : cracks)
        for (int s = 0; s < 2; ++s) {
            const int ax = k[2 * s], ay = k[2 * s + 1], bx = k[2 * s + 2], by = k[2 * s + 3];
            for (int y = ay; y <= by; ++y) {
                const int x = ax + (bx - ax) * (y - ay) / std::max(1, by - ay);
                cv.set(x, y, 3);
            }
        }
    // Debris: small dark shards thrown out to both sides and along the edges.
    struct Shard {
        int x, y, w, h;
    };
    const Shard shards[] = {{8, 6, 4, 2},    {16, 14, 3, 2},  {24, 9, 2, 1},   {12, 20, 5, 2},
                            {27, 18, 2, 2},  {20, 3, 2, 1},   {5, 11, 2, 2},   {30, 4, 3, 1},
                            {308, 7, 4, 2},  {300, 15, 3, 2}, {294, 10, 2, 1}, {303, 21, 5, 2},
                            {290, 19, 2, 2}, {297, 3, 2, 1},  {312, 12, 2, 2}, {286, 5, 3, 1},
                            {70, 0, 3, 1},   {130, 23, 4, 1}, {180, 0, 2, 1},  {228, 23, 3, 1},
                            {110, 24, 2, 1}, {262, 0, 3, 1},  {46, 23, 2, 1},  {206, 1, 2, 1}};
    for (const Shard& s : shards)
        cv.pixel_rect(s.x, s.y, s.x + s.w - 1, s.y + s.h - 1, 0);
    std::vector<std::uint8_t> out(25 * 80, 0);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 320; ++x)
            if (cv.get(x, y) != 0)
                out[static_cast<std::size_t>(y * 80 + x / 4)] |=
                    static_cast<std::uint8_t>(0xC0 >> (2 * (x % 4)));
    return out;
}

} // namespace tools
