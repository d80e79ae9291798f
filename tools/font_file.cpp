/*
 * Loads a font from a text file and answers whether a given art pixel is set. The file mixes
 * keyword lines, each with two numbers, and glyphs drawn as rows of '#' and '.'; in_glyph tells
 * the loader which kind of line to expect. Format errors throw with the path and line number.
 */
#include "font_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tools {

bool FontFile::art(char c, int x, int y) const {
    const auto it = glyphs.find(c);
    // An unknown character or a place outside the art counts as blank, so callers may probe beyond
    // the edges.
    if (it == glyphs.end() || x < 0 || y < 0 || x >= w || y >= h)
        return false;
    return it->second[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
}

FontFile load_font(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    FontFile f;
    std::string line;
    int line_no = 0;
    char current = 0;
    bool in_glyph = false;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(path + ":" + std::to_string(line_no) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // '#' starts a comment only between glyphs; inside one it is a set pixel.
        if (line.empty() || (line[0] == '#' && !in_glyph))
            continue;
        if (line.rfind(": ", 0) == 0 && line.size() == 3) {
            current = line[2];
            // Rows are checked against the size, so it has to come first.
            if (f.w <= 0 || f.h <= 0)
                fail("glyph before size");
            if (f.has(current))
                fail(std::string("glyph drawn twice: ") + current);
            f.glyphs[current] = {};
            in_glyph = true;
            continue;
        }
        if (in_glyph) {
            if (static_cast<int>(line.size()) != f.w ||
                line.find_first_not_of("#.") != std::string::npos)
                fail("glyph row must be " + std::to_string(f.w) + " of '#' and '.'");
            auto& rows = f.glyphs[current];
            rows.push_back(line);
            // After h rows the glyph is complete and '#' lines are comments again.
            if (static_cast<int>(rows.size()) == f.h)
                in_glyph = false;
            continue;
        }
        std::istringstream words(line);
        std::string key;
        int a = 0, b = 0;
        if (!(words >> key >> a >> b))
            fail("expected a keyword and two numbers");
        if (key == "cell") {
            f.cell_w = a;
            f.cell_h = b;
        } else if (key == "origin") {
            f.origin_x = a;
            f.origin_y = b;
        } else if (key == "size") {
            f.w = a;
            f.h = b;
        } else {
            fail("unknown keyword " + key);
        }
    }
    if (in_glyph)
        fail("last glyph is short");
    // With no cell width given, the cell is as large as the art.
    if (f.cell_w == 0) {
        f.cell_w = f.w;
        f.cell_h = f.h;
    }
    return f;
}

} // namespace tools
