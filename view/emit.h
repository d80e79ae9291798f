#pragma once
// The line emitter: projects the clipped part, tests it for collision, and fills
// it as a polygon through fill_span or walks it as an outline through trace_line.
#include <cstdint>

namespace view {

// One edge of the polygon being filled.
struct Edge {
    std::int16_t top = 0;  // first row; the error term once the edge is active
    std::int16_t last = 0; // last row: the bottom row - 1
    std::int16_t x = 0;    // column on the current row
    std::int16_t dx = 0;   // bottom column - top column
    std::int16_t dy = 0;   // bottom row - top row, at least 1
};

// Projects vertex_list into view columns and rows, sets crashed when a vertex is
// nearer than the shape's collision_depth, then draws the part in draw_colour
// as outline_mode says. Does nothing for an empty list.
void emit_part();

// The two steps of emit_part, for the tests.
void project_part();
void fill_polygon();
void trace_outline();

} // namespace view
