#pragma once
// Kestrano's pictures and tables, drawn by code: the title and between-games screens,
// the title's raster colours, the crash picture, the radar picture and the dust map.
#include <cstdint>
#include <vector>

#include "canvas.h"
#include "font_file.h"

namespace tools {

struct Fonts {
    FontFile small;   // panel glyphs of the CGA, 5 x 7 art
    FontFile large;   // panel glyphs of the other adapters, 12 x 14 art
    FontFile letters; // display letters, 8 x 10 blocks
};

Canvas draw_title(Adapter a, const Fonts& f);
Canvas draw_retitle(Adapter a, const Fonts& f);

// 160 lines of 6 colour-select values for the CGA title.
std::vector<std::uint8_t> title_raster_table();

// CRASH: 25 rows of 80 bytes, each pixel a pair of equal bits.
std::vector<std::uint8_t> crash_file(const Fonts& f);

// RADAR.L (CGA) or RADAR.H (the others): rows of 27 bytes.
std::vector<std::uint8_t> radar_file(bool cga);

// DUSTMAP for one adapter: 16-bit offsets, nearest the bottom centre first.
std::vector<std::uint8_t> dustmap_file(Adapter a);

// CHARS.L (cga) or CHARS.H: glyphs for codes 48 to 127, set bits paper.
std::vector<std::uint8_t> chars_file(const FontFile& font, bool cga);

// Where draw_score puts its four cells on the between-games picture: left pixel of
// the leftmost cell for the score (first) and the high score, the top line, and the
// cell size in pixels.
struct ScoreBox {
    int score_x, high_x, top, cell_w, cell_h;
};
ScoreBox score_box(Adapter a);

} // namespace tools
