#pragma once
// Reading an Epson 9-pin printer stream onto a sheet of paper: where the head
// fires its pins, on a grid of 1/120 inch across by 1/72 inch down. Used by the
// print renderer (kestrano-print-render) and its tests.
//
// Understood: CR, LF, FF, ESC @, ESC A n (n/72 inch), ESC 2 (1/6 inch),
// ESC 3 n (n/216 inch), ESC J n (feed n/216 inch once), ESC K (60 dots an inch),
// ESC L and ESC Y (120 dots an inch) with nL nH, ESC * m nL nH for m 0 to 3,
// ESC 0 (1/8 inch), ESC 1 (7/72 inch), ESC l n (left margin in characters),
// ESC P and ESC M (10 and 12 characters an inch, for the margin), ESC Q n
// (right margin, no effect on graphics), ESC D n1 n2 .. 00 (tab stops in
// characters) and HT. Text characters are not drawn; they
// are counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace printer_render {

constexpr int dots_per_inch_across = 120;
constexpr int rows_per_inch = 72;
constexpr int paper_columns = 8 * dots_per_inch_across; // the 8 inches an 80-column head spans

struct Sheet {
    int columns = paper_columns;
    int rows = 0;
    std::vector<std::uint8_t> dots; // rows x columns, 1 where a pin struck
    int text_characters = 0;        // printable bytes, not drawn
    int lost_dots = 0;              // dots beyond the paper's right edge
    std::string error;              // the first command that could not be read, if any

    bool dot(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns && row < rows &&
               dots[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column)] != 0;
    }
};

namespace detail {

inline void strike(Sheet& s, int column, int row) {
    if (column >= s.columns) {
        ++s.lost_dots; // beyond the right edge of the paper: the head drops them
        return;
    }
    if (row >= s.rows) {
        s.rows = row + 1;
        s.dots.resize(static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.columns));
    }
    s.dots[static_cast<std::size_t>(row) * static_cast<std::size_t>(s.columns) +
           static_cast<std::size_t>(column)] = 1;
}

} // namespace detail

// Every dot the stream prints. Vertical positions are kept in 1/216 inch, the
// finest feed step; a pin row is 3 of them.
inline Sheet read_stream(const std::vector<std::uint8_t>& in) {
    Sheet s;
    int x = 0;                // head position in 1/120 inch
    long y = 0;               // paper position in 1/216 inch
    int line_spacing = 36;    // 1/6 inch at power-on
    int character_width = 12; // 10 characters an inch, in 1/120 inch
    int left_margin = 0;      // where CR returns the head, in 1/120 inch
    std::vector<int> tabs;    // tab stops in characters from the margin
    for (int stop = 8; stop < 256; stop += 8) {
        tabs.push_back(stop);
    }
    std::size_t i = 0;
    const std::size_t n = in.size();
    auto need = [&](std::size_t count) {
        if (i + count > n) {
            s.error = "the stream ends inside a command at byte " + std::to_string(i - 2);
            return false;
        }
        return true;
    };
    // A bit image of `count` columns, each `width` columns of 1/120 inch wide.
    auto image = [&](std::size_t count, int width) {
        if (!need(count)) {
            return false;
        }
        const int top = static_cast<int>(y / 3);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t column = in[i + k];
            for (int pin = 0; pin < 8; ++pin) {
                if (column & (0x80 >> pin)) {
                    detail::strike(s, x, top + pin);
                }
            }
            x += width;
        }
        i += count;
        return true;
    };
    while (i < n && s.error.empty()) {
        const std::uint8_t b = in[i++];
        if (b == 0x0D) {
            x = left_margin;
        } else if (b == 0x09) {
            for (const int stop : tabs) {
                const int at = left_margin + stop * character_width;
                if (at > x) {
                    x = at;
                    break;
                }
            }
        } else if (b == 0x0A) {
            y += line_spacing;
        } else if (b == 0x0C) {
            // Form feed: the next page, 11 inches down.
            constexpr long page = 11 * 216;
            y = (y / page + 1) * page;
            x = 0;
        } else if (b == 0x1B) {
            if (!need(1)) {
                break;
            }
            const std::uint8_t c = in[i++];
            if (c == '@') {
                line_spacing = 36;
                character_width = 12;
                left_margin = 0;
                x = 0;
                tabs.clear();
                for (int stop = 8; stop < 256; stop += 8) {
                    tabs.push_back(stop);
                }
            } else if (c == '2') {
                line_spacing = 36;
            } else if (c == '0') {
                line_spacing = 27;
            } else if (c == '1') {
                line_spacing = 21;
            } else if (c == 'P') {
                character_width = 12;
            } else if (c == 'M') {
                character_width = 10;
            } else if (c == 'D') {
                tabs.clear();
                while (true) {
                    if (!need(1)) {
                        break;
                    }
                    const int stop = in[i++];
                    if (stop == 0 || (!tabs.empty() && stop <= tabs.back())) {
                        break; // 00h, or a stop not to the right of the last, ends the list
                    }
                    tabs.push_back(stop);
                }
            } else if (c == 'l' || c == 'Q') {
                if (!need(1)) {
                    break;
                }
                const int v = in[i++];
                if (c == 'l') {
                    left_margin = v * character_width;
                }
            } else if (c == 'A' || c == '3' || c == 'J') {
                if (!need(1)) {
                    break;
                }
                const int v = in[i++];
                if (c == 'A') {
                    line_spacing = 3 * (v & 0x7F);
                } else if (c == '3') {
                    line_spacing = v;
                } else {
                    y += v;
                }
            } else if (c == 'K' || c == 'L' || c == 'Y' || c == '*') {
                int mode = c == 'K' ? 0 : 1;
                if (c == '*') {
                    if (!need(1)) {
                        break;
                    }
                    mode = in[i++];
                    if (mode > 3) {
                        s.error = "ESC * with density " + std::to_string(mode) +
                                  " is not understood (byte " + std::to_string(i - 3) + ")";
                        break;
                    }
                }
                if (!need(2)) {
                    break;
                }
                const std::size_t count = in[i] + 256u * in[i + 1];
                i += 2;
                // Densities 0: 60, 1 and 2: 120, 3: 240 dots an inch (drawn at 120).
                if (!image(count, mode == 0 ? 2 : 1)) {
                    break;
                }
            } else {
                s.error = "ESC " + std::to_string(c) + " (decimal) is not understood (byte " +
                          std::to_string(i - 2) + ")";
            }
        } else if (b >= 0x20 && b < 0x7F) {
            ++s.text_characters;
        }
    }
    if (s.dots.size() < static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.columns)) {
        s.dots.resize(static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.columns));
    }
    return s;
}

// The sheet as an RGB picture (0xRRGGBB) at 360 pixels an inch, square pixels:
// each pin leaves a round dot 1/72 inch across on white paper, then the picture
// is shrunk by `reduce` (1 to 4) with area averaging. A border of 1/4 inch of
// paper surrounds the printed area.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};

inline Picture paint_sheet(const Sheet& s, int reduce) {
    constexpr int px_across = 3; // 360 / 120
    constexpr int px_down = 5;   // 360 / 72
    constexpr int border = 90;   // 1/4 inch at 360
    const int full_w = s.columns * px_across + 2 * border;
    const int full_h = s.rows * px_down + 2 * border;
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(full_w) *
                                  static_cast<std::size_t>(full_h));
    // A dot of diameter 5 px: in doubled coordinates, the pixel centre (2px + 1)
    // lies within radius 5.2 of the dot centre.
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            if (!s.dot(c, r)) {
                continue;
            }
            const int cx2 = 2 * (border + c * px_across) + px_across; // doubled centre
            const int cy2 = 2 * (border + r * px_down) + px_down;
            for (int py = (cy2 - 6) / 2; py <= (cy2 + 6) / 2; ++py) {
                for (int px = (cx2 - 6) / 2; px <= (cx2 + 6) / 2; ++px) {
                    const int dx = 2 * px + 1 - cx2;
                    const int dy = 2 * py + 1 - cy2;
                    if (dx * dx + dy * dy <= 27 && px >= 0 && py >= 0 && px < full_w &&
                        py < full_h) {
                        ink[static_cast<std::size_t>(py) * static_cast<std::size_t>(full_w) +
                            static_cast<std::size_t>(px)] = 1;
                    }
                }
            }
        }
    }
    Picture p;
    reduce = reduce < 1 ? 1 : (reduce > 4 ? 4 : reduce);
    p.width = full_w / reduce;
    p.height = full_h / reduce;
    p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    constexpr int paper = 255;
    constexpr int black = 24;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int covered = 0;
            for (int j = 0; j < reduce; ++j) {
                for (int k = 0; k < reduce; ++k) {
                    covered += ink[static_cast<std::size_t>(y * reduce + j) *
                                       static_cast<std::size_t>(full_w) +
                                   static_cast<std::size_t>(x * reduce + k)];
                }
            }
            const int area = reduce * reduce;
            const int v = (paper * (area - covered) + black * covered) / area;
            p.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                  static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(v * 0x010101);
        }
    }
    return p;
}

// The sheet one pixel per dot position (1/120 by 1/72 inch, not square): black
// where a pin struck, white elsewhere.
inline Picture dot_map(const Sheet& s) {
    Picture p;
    p.width = s.columns;
    p.height = s.rows;
    p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            p.rgb[static_cast<std::size_t>(r) * static_cast<std::size_t>(s.columns) +
                  static_cast<std::size_t>(c)] = s.dot(c, r) ? 0x000000 : 0xFFFFFF;
        }
    }
    return p;
}

} // namespace printer_render
