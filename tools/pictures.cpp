#include "pictures.h"

#include <cmath>
#include <string>

namespace tools {
namespace {

bool mono(Adapter a) {
    return a == Adapter::ega_mono || a == Adapter::hercules;
}

// Text in dotted colours is hard to read on the one-bit screens: draw it solid there.
int text_colour(Adapter a, int c) {
    return mono(a) && c != 0 ? 3 : c;
}

// Display letters for the big name; blocks of about the same shape on every screen.
BlockSize title_blocks(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return {4, 4};
    case Adapter::hercules:
        return {9, 7};
    default:
        return {8, 7};
    }
}
BlockSize small_blocks(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return {3, 3};
    case Adapter::hercules:
        return {7, 5};
    default:
        return {6, 5};
    }
}

// Panel glyph art used for words on the pictures, and its advance in pixels.
struct TextFace {
    const FontFile* font;
    int advance;
    int height;
};
TextFace text_face(Adapter a, const Fonts& f) {
    if (a == Adapter::cga)
        return {&f.small, 7, 7};
    return {&f.large, 16, 14};
}
int text_width(const TextFace& t, const std::string& s) {
    return s.empty() ? 0 : static_cast<int>(s.size()) * t.advance - (t.advance - t.font->w);
}
void text(Canvas& cv, const TextFace& t, const std::string& s, int x, int y, int c) {
    glyph_text(cv, *t.font, s, x, y, t.advance, 1, 1, c);
}
void text_centred(Canvas& cv, const TextFace& t, const std::string& s, int cx, int y, int c) {
    text(cv, t, s, cx - text_width(t, s) / 2, y, c);
}

// The big name with a solid drop shadow, centred on pixel column cx.
void name_banner(Canvas& cv, const Fonts& f, BlockSize b, int cx, int y, int face, int shade) {
    const std::string name = "KESTRANO";
    const int w = block_text_width(f.letters, name, b, 1);
    const int x = cx - w / 2;
    const int depth = std::max(1, b.w / 2);
    for (int i = depth; i >= 1; --i)
        block_text(cv, f.letters, name, x + i, y + (i * b.h + b.w / 2) / b.w, b, 1, shade);
    block_text(cv, f.letters, name, x, y, b, 1, face);
}

// 4 x 4 ordered dither threshold, 0 to 15.
int bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return m[y & 3][x & 3];
}

// A small deterministic number sequence for placing stars.
struct Scatter {
    std::uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 16777216.0;
    }
};

// The planet's limb across the bottom of the title: a wide arc of colour 2 ground,
// lit from the upper right, with a bright rim and craters. Pixels above line 150 of the
// design space avoid colour 0, which the raster colours of the CGA title tint.
void planet(Canvas& cv) {
    const double cx = 160, top = 128, r = 593, cy = top + r;
    struct Crater {
        double x, y, rx;
    };
    const Crater craters[] = {{40, 168, 16},  {96, 158, 9},   {128, 181, 21}, {196, 162, 12},
                              {238, 176, 18}, {288, 160, 10}, {70, 190, 11},  {276, 194, 14},
                              {176, 196, 8},  {14, 184, 7},   {222, 152, 6},  {150, 155, 5}};
    cv.shade(0, top - 1, 320, 200, [&](double X, double Y) {
        const double dx = X - cx, dy = Y - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > r)
            return -1;
        const int px = static_cast<int>(X * cv.sx()), py = static_cast<int>(Y * cv.sy());
        if (d > r - 1.3)
            return 3; // sunlit rim
        // Foreshortening: the ground squeezes towards the limb.
        const double depth = (Y - top) / (200 - top);
        for (const Crater& k : craters) {
            const double ry = k.rx * (0.28 + 0.3 * depth);
            const double u = (X - k.x) / k.rx, v = (Y - k.y) / ry;
            const double q = u * u + v * v;
            if (q > 1.0)
                continue;
            const double lit = u - 1.6 * v; // towards the upper right
            if (q > 0.62)
                return lit > 0.35 ? 3 : 2; // rim: bright on the sunward side
            if (lit > -0.15)               // shadowed inner wall
                return Y >= 150 && bayer(px, py) < 11 ? 0 : 2;
            return 2;
        }
        // Dusk towards the left edge: an ordered dither from the ground colour to dark.
        const double shade = std::clamp((70 - X) / 70.0, 0.0, 1.0) * 0.7 +
                             std::clamp((Y - 150) / 50.0, 0.0, 1.0) * 0.25;
        if (Y >= 150 && bayer(px, py) < static_cast<int>(shade * 16))
            return 0;
        return 2;
    });
}

// The landing craft in flight, engine firing, centred on (cx, cy) in design units.
void lander(Canvas& cv, double cx, double cy, double s) {
    auto P = [&](std::vector<double> pts) {
        for (std::size_t i = 0; i < pts.size(); i += 2) {
            pts[i] = cx + pts[i] * s;
            pts[i + 1] = cy + pts[i + 1] * s;
        }
        return pts;
    };
    auto L = [&](double x0, double y0, double x1, double y1, double w, int c) {
        cv.line(cx + x0 * s, cy + y0 * s, cx + x1 * s, cy + y1 * s, w * s, c);
    };
    // Flame: red outside, bright core.
    cv.fill_polygon(P({-8, 11, 8, 11, 3, 30, 0, 42, -3, 30}), 2);
    cv.fill_polygon(P({-5, 11, 5, 11, 1.5, 24, 0, 31, -1.5, 24}), 3);
    // Legs and footpads.
    L(-15, 1, -27, 17, 2.0, 3);
    L(15, 1, 27, 17, 2.0, 3);
    L(-12, 5, -25, 14, 1.2, 1);
    L(12, 5, 25, 14, 1.2, 1);
    cv.fill_rect(cx - 31 * s, cy + 16.5 * s, cx - 23 * s, cy + 18.5 * s, 3);
    cv.fill_rect(cx + 23 * s, cy + 16.5 * s, cx + 31 * s, cy + 18.5 * s, 3);
    // Engine bell.
    cv.fill_polygon(P({-4, 4, 4, 4, 7, 11.5, -7, 11.5}), 2);
    // Descent stage: a foil-wrapped box with a bright top edge and panel seams.
    cv.fill_polygon(P({-18, -7, 18, -7, 19, 4, -19, 4}), 1);
    L(-18, -7, 18, -7, 1.2, 3);
    L(-6, -6, -6, 4, 0.9, 3);
    L(6, -6, 6, 4, 0.9, 3);
    // Ascent stage: the faceted cabin, with its window and antenna.
    cv.fill_polygon(P({-13, -23, 9, -23, 15, -17, 15, -8, -15, -8, -15, -17}), 3);
    cv.fill_polygon(P({-11, -20, -4, -20, -4, -13, -12, -13}), 0);
    cv.fill_polygon(P({1, -20, 8, -20, 11, -16, 11, -13, 1, -13}), 2);
    L(10, -23, 14, -31, 1.0, 3);
    cv.fill_ellipse(cx + 14.5 * s, cy - 32 * s, 3 * s, 1.5 * s, 3);
    // Thruster quads on the cabin's sides.
    cv.fill_rect(cx - 19 * s, cy - 16 * s, cx - 15 * s, cy - 13 * s, 1);
    cv.fill_rect(cx + 15 * s, cy - 16 * s, cx + 19 * s, cy - 13 * s, 1);
}

void stars(Canvas& cv, double y_limit, std::uint32_t seed, int count) {
    Scatter sc{seed};
    for (int i = 0; i < count; ++i) {
        const double X = sc.next() * 320, Y = sc.next() * y_limit;
        const double kind = sc.next();
        const int x = static_cast<int>(X * cv.sx()), y = static_cast<int>(Y * cv.sy());
        bool clear = true;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (cv.get(x + dx, y + dy) != 0)
                    clear = false;
        if (!clear)
            continue;
        const int c = kind < 0.7 ? 3 : 1;
        cv.set(x, y, c);
        if (kind > 0.93) { // a few bright stars with short rays
            const int rx = std::max(1, static_cast<int>(cv.sx() + 0.5));
            const int ry = std::max(1, static_cast<int>(cv.sy() + 0.5));
            for (int k = 1; k <= rx; ++k) {
                cv.set(x - k, y, 3);
                cv.set(x + k, y, 3);
            }
            for (int k = 1; k <= ry; ++k) {
                cv.set(x, y - k, 3);
                cv.set(x, y + k, 3);
            }
        }
    }
}

} // namespace

Canvas draw_title(Adapter a, const Fonts& f) {
    Canvas cv(screen_width(a), screen_height(a));
    planet(cv);
    lander(cv, 160, 93, 1.0);
    name_banner(cv, f, title_blocks(a), cv.width / 2, cv.px_y(10), 3, 2);
    const TextFace t = text_face(a, f);
    text_centred(cv, t, "A FLIGHT TO THE SURFACE", cv.width / 2, cv.px_y(56), text_colour(a, 1));
    stars(cv, 128, 0x4B455354u, 110);
    return cv;
}

ScoreBox score_box(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return {96, 240, 184, 8, 7};
    case Adapter::hercules:
        return {232, 520, 324, 16, 9};
    default:
        return {192, 480, 324, 16, 9};
    }
}

Canvas draw_retitle(Adapter a, const Fonts& f) {
    Canvas cv(screen_width(a), screen_height(a));
    const TextFace t = text_face(a, f);
    const int cx = cv.width / 2;

    // Frame around the screen.
    const int fx = std::max(1, cv.px_x(1.5)), fy = std::max(1, cv.px_y(1.5));
    cv.pixel_rect(0, 0, cv.width - 1, fy - 1, 1);
    cv.pixel_rect(0, cv.height - fy, cv.width - 1, cv.height - 1, 1);
    cv.pixel_rect(0, 0, fx - 1, cv.height - 1, 1);
    cv.pixel_rect(cv.width - fx, 0, cv.width - 1, cv.height - 1, 1);

    name_banner(cv, f, small_blocks(a), cx, cv.px_y(10), 3, 2);
    text_centred(cv, t, "CHOOSE YOUR FLIGHT", cx, cv.px_y(50), text_colour(a, 1));

    struct Choice {
        char key;
        const char* name;
        const char* detail;
    };
    const Choice choices[] = {{'D', "DEMONSTRATION", "WATCH A FLIGHT"},
                              {'C', "CARGO MISSION", "CARRY CONTAINERS"},
                              {'G', "GROUND START", "LIFT OFF FROM BASE"},
                              {'A', "DESCENT START", "FROM 5 KM UP"},
                              {'O', "ORBIT START", "FROM HIGH ORBIT"}};
    // Key caps: a bright plate with the letter cut out of it.
    const int pad_x = a == Adapter::cga ? 3 : 6, pad_y = a == Adapter::cga ? 2 : 4;
    const int cap_w = t.font->w + 2 * pad_x, cap_h = t.height + 2 * pad_y;
    const int gap = a == Adapter::cga ? 12 : 24;
    const int name_w = text_width(t, "DEMONSTRATION");
    const int detail_w = text_width(t, "LIFT OFF FROM BASE");
    const int total = cap_w + gap + name_w + gap + detail_w;
    const int x0 = cx - total / 2;
    for (int i = 0; i < 5; ++i) {
        const int y = cv.px_y(68 + 20 * i);
        cv.pixel_rect(x0, y - pad_y, x0 + cap_w - 1, y + t.height + pad_y - 1, 3);
        // Round the cap's corners by one pixel.
        cv.set(x0, y - pad_y, 0);
        cv.set(x0 + cap_w - 1, y - pad_y, 0);
        cv.set(x0, y + t.height + pad_y - 1, 0);
        cv.set(x0 + cap_w - 1, y + t.height + pad_y - 1, 0);
        text(cv, t, std::string(1, choices[i].key), x0 + pad_x, y, 0);
        text(cv, t, choices[i].name, x0 + cap_w + gap, y, 3);
        text(cv, t, choices[i].detail, x0 + cap_w + gap + name_w + gap, y, text_colour(a, 1));
        (void)cap_h;
    }

    // Score line: plates for the digits that the game writes, with their labels.
    const ScoreBox sb = score_box(a);
    const int mx = a == Adapter::cga ? 3 : 6, my = a == Adapter::cga ? 2 : 3;
    const int label_y = sb.top + sb.cell_h / 2 - t.height / 2;
    for (int k = 0; k < 2; ++k) {
        const int x = k == 0 ? sb.score_x : sb.high_x;
        cv.pixel_rect(x - mx, sb.top - my, x + 4 * sb.cell_w - 1 + mx, sb.top + sb.cell_h - 1 + my,
                      3);
        const std::string label = k == 0 ? "SCORE" : "HIGH SCORE";
        text(cv, t, label, x - mx - (a == Adapter::cga ? 5 : 10) - text_width(t, label), label_y,
             text_colour(a, 1));
    }
    // A rule above the score line.
    const int rule_y = sb.top - (a == Adapter::cga ? 9 : 18);
    cv.pixel_rect(cv.px_x(24), rule_y, cv.width - 1 - cv.px_x(24),
                  rule_y + (a == Adapter::cga ? 0 : 1), 2);
    return cv;
}

std::vector<std::uint8_t> title_raster_table() {
    // Table line k takes effect on screen line k + 10 (the passes start after ten
    // blanking intervals counted from the first line). Deep space at the top, brightening to a glow
    // over the planet's limb; alternate lines blend neighbouring colours. Bit 4 keeps
    // the bright foreground colours, bit 5 clear keeps palette 0.
    std::vector<std::uint8_t> table;
    for (int k = 0; k < 160; ++k) {
        const int s = k + 10;
        int c = 0;
        if (s >= 142)
            c = 0; // black again below the limb, where the ground has dark shadows
        else if (s >= 128)
            c = (s < 132 && (s & 1)) ? 9 : 11;
        else if (s >= 104)
            c = (s >= 120 && (s & 1)) ? 11 : 9;
        else if (s >= 76)
            c = (s >= 96 && (s & 1)) ? 9 : 1;
        else if (s >= 56)
            c = (s >= 66 || (s & 1)) && (s & 3) != 0 ? 1 : 0;
        for (int i = 0; i < 6; ++i)
            table.push_back(static_cast<std::uint8_t>(0x10 | c));
    }
    return table;
}

} // namespace tools
