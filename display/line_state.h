#pragma once
// State shared by the view code and the line and span routines of the driver.
//
// The view code sets the colour before it draws. For an outline edge the line
// emitter fills the walk state and the hand-over (position, error term,
// positions left), then calls driver.trace_line, which walks and plots the rest
// of the edge and returns.
#include <cstdint>

namespace display {

// Colour of the next lines and spans: four 2-bit CGA pixels, leftmost in the
// top two bits (00h black, 55h colour 1, AAh colour 2, FFh colour 3, others
// dithers).
extern std::uint8_t draw_colour;
// 1 while the current shape is drawn as outlines, 0 while it is filled.
extern std::uint8_t outline_mode;
// The (outline_mode, draw_colour) word last loaded into the EGA Set/Reset
// register, outline_mode in the low byte. 0055h forces the next line or span
// to reload its colour.
extern std::uint16_t ega_colour_cache;
// EGA mono and Hercules: the span pattern after the row dither.
extern std::uint8_t span_pattern;

// Line walk state, written by the outline emitter for each edge.
extern std::int16_t line_row_limit; // 2 x view_last_row: stop once twice the row exceeds it
extern std::int16_t line_dy;        // rows from the top end to the bottom end, >= 0
extern std::int16_t line_x_step;    // -1, 0 or +1: sign of x(bottom) - x(top)
extern std::int16_t line_x_start;   // x of the top end
extern std::int16_t line_row_step;  // 2 when line_dy > 0, else 0 (rows are carried doubled)
extern std::int16_t line_dx;        // |x(bottom) - x(top)|

// Hand-over to trace_line: where the walk stands.
extern std::int16_t line_x;          // current view x
extern std::int16_t line_row_twice;  // current view row doubled: a byte index into row_table
extern std::int16_t line_error;      // error term, 0 at the top end
extern std::uint16_t line_positions; // positions still to visit, 0 < n

} // namespace display
