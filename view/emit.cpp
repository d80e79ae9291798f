// Line emission: perspective projection with the picture shift and the roll
// shear, the collision test, the polygon filler and the outline walk.
#include "view/emit.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "display/driver_table.h"
#include "display/line_state.h"
#include "flight/flight_state.h"
#include "startup/arith.h"
#include "startup/config.h"
#include "view/clip.h"
#include "view/objects.h"
#include "view/trig.h"

namespace view {

namespace {

using arith::idiv_q;
using arith::mul16;
using arith::s16;
using display::driver;

// EGA mono and Hercules count logical pixels two screen pixels wide against rows
// of the tall view, so their shear indices take finer steps across and coarser
// steps down.
bool logical_pixels() {
    const char a = startup::config.adapter_letter;
    return a == 'M' || a == 'H';
}

int shear_index(int v, int shift) {
    return std::min(std::abs(v >> shift), 127);
}

// The edges of the polygon being filled, with the pending and active lists as
// chains of indices (-1 ends a chain).
std::array<Edge, VertexList::capacity> edges;
std::array<int, VertexList::capacity> next_edge;
int pending_edges = -1;
int active_edges = -1;

// One pass of adjacent exchanges over the active list, so that a new edge at its
// front moves to its place: by column, and on equal columns the steeper-right
// edge goes right.
void order_active() {
    int* link = &active_edges;
    while (*link >= 0 && next_edge[static_cast<std::size_t>(*link)] >= 0) {
        const int p = *link;
        const int q = next_edge[static_cast<std::size_t>(p)];
        const Edge& ep = edges[static_cast<std::size_t>(p)];
        const Edge& eq = edges[static_cast<std::size_t>(q)];
        const bool swap =
            ep.x > eq.x || (ep.x == eq.x && mul16(ep.dx, eq.dy) > mul16(eq.dx, ep.dy));
        if (swap) {
            next_edge[static_cast<std::size_t>(p)] = next_edge[static_cast<std::size_t>(q)];
            next_edge[static_cast<std::size_t>(q)] = p;
            *link = q;
        }
        link = &next_edge[static_cast<std::size_t>(*link)];
    }
}

// Sorts the pending list by top row, keeping chain order among equal tops:
// passes of adjacent exchanges until one exchanges nothing.
void sort_pending() {
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        int* link = &pending_edges;
        while (*link >= 0 && next_edge[static_cast<std::size_t>(*link)] >= 0) {
            const int p = *link;
            const int q = next_edge[static_cast<std::size_t>(p)];
            if (edges[static_cast<std::size_t>(p)].top > edges[static_cast<std::size_t>(q)].top) {
                next_edge[static_cast<std::size_t>(p)] = next_edge[static_cast<std::size_t>(q)];
                next_edge[static_cast<std::size_t>(q)] = p;
                *link = q;
                exchanged = true;
            }
            link = &next_edge[static_cast<std::size_t>(*link)];
        }
    }
}

// Hands the walk to the driver's line routine from where it stands.
void hand_over(int x, int row, int e, int n) {
    display::line_x = static_cast<s16>(x);
    display::line_row_twice = static_cast<s16>(2 * row);
    display::line_error = static_cast<s16>(e);
    display::line_positions = static_cast<std::uint16_t>(n);
    driver.trace_line();
}

void trace_segment(const ViewVertex& a, const ViewVertex& b) {
    // Projected nodes: x is the column, depth the row. On equal rows the second
    // vertex is the top end.
    const ViewVertex& top = a.depth < b.depth ? a : b;
    const ViewVertex& bottom = a.depth < b.depth ? b : a;
    const int x0 = top.x;
    const int r0 = top.depth;
    const int dx = bottom.x - x0;
    const int dy = bottom.depth - r0;
    display::line_x_start = static_cast<s16>(x0);
    display::line_x_step = static_cast<s16>(dx < 0 ? -1 : (dx > 0 ? 1 : 0));
    display::line_dx = static_cast<s16>(std::abs(dx));
    display::line_dy = static_cast<s16>(dy);
    display::line_row_step = static_cast<s16>(dy > 0 ? 2 : 0);
    int n = std::abs(dx) + dy + 1;
    if (2 * r0 > display::line_row_limit) {
        return; // the top end lies below the view
    }
    if (r0 >= 0) {
        hand_over(x0, r0, 0, n);
        return;
    }
    // Above the view: walk the same staircase without plotting until row 0.
    int x = x0;
    int row = r0;
    int e = 0;
    while (n > 0) {
        if (e >= 0) {
            x += display::line_x_step;
            e -= dy;
        } else {
            ++row;
            e += display::line_dx;
            if (row >= 0) {
                hand_over(x, row, e, n);
                return;
            }
        }
        --n;
    }
}

} // namespace

void project_part() {
    const bool logical = logical_pixels();
    const int row_shift = logical ? 1 : 2;
    const int column_shift = logical ? 3 : 2;
    const auto& shear = view.roll_shear;
    for (int k = 0; k < vertex_list.count; ++k) {
        ViewVertex& v = vertex_list.nodes[static_cast<std::size_t>(k)];
        if (v.depth < object_pass.collision_depth) {
            flight::state.crashed = 1;
        }
        const s16 sx = idiv_q(mul16(driver.projection_x_scale, v.x), v.depth);
        const s16 sy = arith::add16(idiv_q(mul16(driver.projection_y_scale, v.height), v.depth),
                                    view.pitch_screen_shift);
        const s16 row_shear = shear[static_cast<std::size_t>(shear_index(sx, row_shift))];
        const s16 column_shear = shear[static_cast<std::size_t>(shear_index(sy, column_shift))];
        const s16 row = sx >= 0 ? arith::add16(sy, row_shear) : arith::sub16(sy, row_shear);
        v.depth = arith::add16(row, driver.view_centre_row);
        v.x = sy >= 0 ? arith::sub16(sx, column_shear) : arith::add16(sx, column_shear);
    }
}

void fill_polygon() {
    const VertexList& list = vertex_list;
    if (list.count < 3) {
        return;
    }
    // Edges in chain order; horizontal pairs make none.
    int edge_count = 0;
    for (int k = 0; k + 1 < list.count; ++k) {
        const ViewVertex& a = list.nodes[static_cast<std::size_t>(k)];
        const ViewVertex& b = list.nodes[static_cast<std::size_t>(k + 1)];
        if (a.depth == b.depth) {
            continue;
        }
        const ViewVertex& t = a.depth < b.depth ? a : b;
        const ViewVertex& o = a.depth < b.depth ? b : a;
        Edge& e = edges[static_cast<std::size_t>(edge_count)];
        e.top = t.depth;
        e.last = static_cast<s16>(o.depth - 1);
        e.x = t.x;
        e.dx = static_cast<s16>(o.x - t.x);
        e.dy = static_cast<s16>(o.depth - t.depth);
        next_edge[static_cast<std::size_t>(edge_count)] = -1;
        if (edge_count > 0) {
            next_edge[static_cast<std::size_t>(edge_count - 1)] = edge_count;
        }
        ++edge_count;
    }
    if (edge_count == 0) {
        return;
    }
    pending_edges = 0;
    active_edges = -1;
    sort_pending();

    // The error term lives in `top` once an edge is active.
    int y = edges[static_cast<std::size_t>(pending_edges)].top;
    if (y > driver.view_last_row) {
        return;
    }
    const auto& rows = display::adapter.row_table;
    for (;;) {
        while (pending_edges >= 0 && edges[static_cast<std::size_t>(pending_edges)].top == y) {
            const int e = pending_edges;
            pending_edges = next_edge[static_cast<std::size_t>(e)];
            next_edge[static_cast<std::size_t>(e)] = active_edges;
            active_edges = e;
            edges[static_cast<std::size_t>(e)].top = 0;
            order_active();
        }
        if (pending_edges < 0 && active_edges < 0) {
            return;
        }
        if (y >= 0) {
            if (y > driver.view_last_row) {
                return;
            }
            for (int first = active_edges; first >= 0;) {
                const int second = next_edge[static_cast<std::size_t>(first)];
                if (second < 0) {
                    break; // an odd last edge
                }
                const s16 left =
                    std::max(edges[static_cast<std::size_t>(first)].x, driver.view_x_min);
                s16 right = edges[static_cast<std::size_t>(second)].x;
                if (right > driver.view_x_max) {
                    right = static_cast<s16>(driver.view_x_max - 1);
                }
                if (right >= left) {
                    driver.fill_span(left, right, rows[static_cast<std::size_t>(y)],
                                     static_cast<std::uint16_t>(y));
                }
                first = next_edge[static_cast<std::size_t>(second)];
            }
        }
        ++y;
        for (int* link = &active_edges; *link >= 0;) {
            Edge& e = edges[static_cast<std::size_t>(*link)];
            if (y > e.last) {
                *link = next_edge[static_cast<std::size_t>(*link)];
                continue;
            }
            int error = e.top;
            int x = e.x;
            if (e.dx >= 0) {
                error -= e.dx;
                while (error < 0) {
                    ++x;
                    error += e.dy;
                }
            } else {
                error += e.dx;
                while (error < 0) {
                    --x;
                    error += e.dy;
                }
            }
            e.top = static_cast<s16>(error);
            e.x = static_cast<s16>(x);
            link = &next_edge[static_cast<std::size_t>(*link)];
        }
    }
}

void trace_outline() {
    display::line_row_limit = static_cast<s16>(2 * driver.view_last_row);
    for (int k = 0; k + 1 < vertex_list.count; ++k) {
        trace_segment(vertex_list.nodes[static_cast<std::size_t>(k)],
                      vertex_list.nodes[static_cast<std::size_t>(k + 1)]);
    }
}

void emit_part() {
    if (vertex_list.empty()) {
        return;
    }
    project_part();
    if (display::outline_mode == 0) {
        fill_polygon();
    } else {
        trace_outline();
    }
}

} // namespace view
