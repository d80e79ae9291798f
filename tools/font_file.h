#pragma once
// Glyph art read from the text files in data/: a header of "cell w h", "origin x y" and
// "size w h" lines, then glyphs, each a line ": c" followed by `size` rows of '#'
// (set) and '.' (clear).
#include <map>
#include <string>
#include <vector>

namespace tools {

struct FontFile {
    int cell_w = 0, cell_h = 0;     // the cell the glyph is placed in
    int origin_x = 0, origin_y = 0; // where the art's top-left lands in the cell
    int w = 0, h = 0;               // size of the art
    std::map<char, std::vector<std::string>> glyphs;

    bool has(char c) const { return glyphs.count(c) != 0; }
    // True where the art of c has '#' at (x, y) of the art; false outside it.
    bool art(char c, int x, int y) const;
    // True where the cell of c is set at (x, y) of the cell.
    bool cell(char c, int x, int y) const { return art(c, x - origin_x, y - origin_y); }
};

// Reads a font file; throws std::runtime_error with the file name and line on errors.
FontFile load_font(const std::string& path);

} // namespace tools
