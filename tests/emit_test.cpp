// Line emission: projection with the roll shear, the collision test, the polygon
// filler's spans and the outline walk handed to trace_line.
#include <gtest/gtest.h>

#include "flight/flight_state.h"
#include "object_view.h"
#include "startup/config.h"
#include "view/emit.h"

namespace {

using object_view::Span;
using object_view::spans;
using object_view::Walk;
using object_view::walks;
using view::ViewVertex;

class Emit : public object_view::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        // Distinct shear entries, so that each index shows in the result.
        for (int i = 0; i < 128; ++i) {
            // Entry i holds -(i + 1), so entry 0 shows too and a shift of 12 points to entry 11.
            view::view.roll_shear[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(-(i + 1));
        }
    }
};

TEST_F(Emit, CollisionAtTheShapesDepthAndOneUnitNearer) {
    struct Case {
        std::int16_t collision_depth, depth;
        int crashed;
    };
    // A vertex crashes only when nearer than collision_depth: 64 against 64 passes, 63 does not.
    // The first vertex stays at 200, so one near vertex is enough even when it is not the first.
    for (const Case c : {Case{64, 64, 0}, {64, 63, 1}, {176, 175, 1}, {0, 5, 0}}) {
        flight::state.crashed = 0;
        view::object_pass.collision_depth = c.collision_depth;
        display::outline_mode = 1;
        set_list({{0, 200, 0}, {0, c.depth, 0}});
        view::emit_part();
        EXPECT_EQ(flight::state.crashed, c.crashed) << c.collision_depth << " at " << c.depth;
        EXPECT_EQ(walks.size(), 1u) << "the part is drawn all the same";
        walks.clear();
    }
}

// sx is 227 x / depth, and sy is -190 y / depth plus the pitch shift. The column takes its shear
// by sy and the row by sx, both found before either changes. With sx and sy at 45 the entry is 45
// / 4 = 11, worth -12: column 45 + 12, row 30 + 45 - 12. Indexing by the sheared offset 33 would
// pick entry 8 and give column 54.
TEST_F(Emit, ProjectionTakesTheShearFromTheUnshearedCoordinates) {
    struct Case {
        char adapter;
        ViewVertex v;
        std::int16_t shift;
        int column, row;
    };
    // CGA: x 227, y -190, centre row 30; depth 227 makes sx = x.
    for (const Case c : {
             // Indices round down before the sign is dropped, so -1 reaches entry 1 while 0 to 3
             // share entry 0. A negative coordinate also reverses the shear.
             Case{'C', {-1, 227, 0}, 0, 0, 32},  // sx -1 uses row entry 1
             {'C', {3, 227, 0}, 0, 4, 29},       // sx 0..3 entry 0
             {'C', {4, 227, 0}, 0, 5, 28},       // sx 4 entry 1
             {'C', {0, 190, 1}, 0, -2, 28},      // sy -1: column entry 1, added
             {'C', {0, 227, 0}, 600, 128, 629},  // sy 600: column entry capped at 127
             {'C', {100, 500, -100}, 7, 57, 63}, // sx 45, sy 45: entries 11 both ways
             {'H', {3, 227, 0}, 0, 4, 28},       // finer row index across on Hercules
             {'H', {0, 227, 0}, 15, 2, 44},      // and coarser column index down: sy 15 entry 1
         }) {
        startup::config.adapter_letter = c.adapter;
        view::view.pitch_screen_shift = c.shift;
        set_list({c.v});
        view::project_part();
        EXPECT_EQ(view::vertex_list.nodes[0].x, c.column) << c.adapter << " " << c.v;
        EXPECT_EQ(view::vertex_list.nodes[0].depth, c.row) << c.adapter << " " << c.v;
    }
}

// Projected chains: x is the column, depth the row.
TEST_F(Emit, PolygonSpansRowByRow) {
    struct Case {
        const char* what;
        std::vector<ViewVertex> chain;
        std::vector<Span> expected;
    };
    // Each chain ends with a copy of its first vertex, because edges run between neighbours and
    // the closing one is needed too. A span is left column, right column and row, inside columns
    // -156 to 156 and rows 0 to 141. In the triangle that starts at row -4 the half-width on row 1
    // is 2.5 and fills as 3.
    const std::vector<Case> cases = {
        {"triangle; the bottom row belongs to the next edge",
         {{0, 0, 0}, {4, 4, 0}, {-4, 4, 0}, {0, 0, 0}},
         {{0, 0, 0}, {-1, 1, 1}, {-2, 2, 2}, {-3, 3, 3}}},
        {"top above the view: columns at row 0 are those of the whole triangle",
         {{0, -4, 0}, {4, 4, 0}, {-4, 4, 0}, {0, -4, 0}},
         {{-2, 2, 0}, {-3, 3, 1}, {-3, 3, 2}, {-4, 4, 3}}},
        {"right edge on view_x_max: filled up to it",
         {{-5, 0, 0}, {156, 0, 0}, {156, 2, 0}, {-5, 2, 0}, {-5, 0, 0}},
         {{-5, 156, 0}, {-5, 156, 1}}},
        {"right edge beyond view_x_max: filled to one less",
         {{-5, 0, 0}, {157, 0, 0}, {157, 2, 0}, {-5, 2, 0}, {-5, 0, 0}},
         {{-5, 155, 0}, {-5, 155, 1}}},
        {"left edge beyond view_x_min: clamped",
         {{-300, 10, 0}, {0, 10, 0}, {0, 11, 0}, {-300, 11, 0}, {-300, 10, 0}},
         {{-156, 0, 10}}},
        {"rows below the view end the polygon",
         {{0, 140, 0}, {3, 140, 0}, {3, 150, 0}, {0, 150, 0}, {0, 140, 0}},
         {{0, 3, 140}, {0, 3, 141}}},
        {"a polygon that starts below the view draws nothing",
         {{0, 142, 0}, {3, 150, 0}, {0, 150, 0}, {0, 142, 0}},
         {}},
        {"every edge horizontal: nothing", {{0, 5, 0}, {9, 5, 0}, {0, 5, 0}}, {}},
        {"one vertex and its copy: nothing", {{0, 5, 0}, {0, 5, 0}}, {}},
        {"two columns starting at one vertex: the steeper-right edge goes right",
         {{0, 0, 0}, {1, 3, 0}, {6, 3, 0}, {0, 0, 0}},
         {{0, 0, 0}, {1, 2, 1}, {1, 4, 2}}},
        {"a notch: two pairs of edges on the rows below it",
         {{-6, 0, 0}, {6, 0, 0}, {6, 4, 0}, {0, 2, 0}, {-6, 4, 0}, {-6, 0, 0}},
         {{-6, 6, 0}, {-6, 6, 1}, {-6, 0, 2}, {0, 6, 2}, {-6, -3, 3}, {3, 6, 3}}},
    };
    for (const Case& c : cases) {
        spans.clear();
        view::vertex_list.clear();
        for (const ViewVertex& v : c.chain) {
            view::vertex_list.append(v);
        }
        view::fill_polygon();
        EXPECT_EQ(spans, c.expected) << c.what;
    }
}

TEST_F(Emit, OutlineSegmentsHandedToTraceLine) {
    struct Case {
        const char* what;
        std::vector<ViewVertex> chain;
        std::vector<Walk> expected;
    };
    // A walk begins with column and row; its fourth number is the step count, followed by the
    // column direction and the column and row distances. Unclipped, the count is both distances
    // plus one: (8, 1) to (2, 9) gives 6 + 8 + 1 = 15. The vertical line loses its 3 rows above
    // the view, 14 - 3 = 11. A segment whose upper end is on row 141 keeps its full count,
    // although the rest lies below the view.
    const std::vector<Case> cases = {
        {"equal rows: walked from the second vertex",
         {{10, 5, 0}, {0, 5, 0}},
         {{0, 5, 0, 11, 1, 10, 0}}},
        {"top end first, leftward", {{2, 9, 0}, {8, 1, 0}}, {{8, 1, 0, 15, -1, 6, 8}}},
        {"upper end below view_last_row: skipped; on it: drawn",
         {{0, 142, 0}, {0, 150, 0}, {5, 141, 0}},
         {{5, 141, 0, 15, -1, 5, 9}}},
        {"vertical from row -3 to 10: plotted on rows 0 to 10",
         {{7, -3, 0}, {7, 10, 0}},
         {{7, 0, -13, 11, 0, 0, 13}}},
        {"sloping in from above: the entering step is not counted",
         {{0, -2, 0}, {4, 6, 0}},
         {{1, 0, 0, 11, 1, 4, 8}}},
        {"wholly above the view: given up", {{0, -20, 0}, {30, -10, 0}}, {}},
        {"a chain of three: two segments",
         {{0, 0, 0}, {3, 1, 0}, {3, 4, 0}},
         {{0, 0, 0, 5, 1, 3, 1}, {3, 1, 0, 4, 0, 0, 3}}},
    };
    for (const Case& c : cases) {
        walks.clear();
        view::vertex_list.clear();
        for (const ViewVertex& v : c.chain) {
            view::vertex_list.append(v);
        }
        view::trace_outline();
        EXPECT_EQ(walks, c.expected) << c.what;
        // Twice the last row, 141; it holds after the chain that is given up as well.
        EXPECT_EQ(display::line_row_limit, 282);
    }
}

TEST_F(Emit, EmptyListDrawsNothing) {
    flight::state.crashed = 0;
    // Set so that a collision test on a vertex the list does not have could show up as a crash.
    view::object_pass.collision_depth = 64;
    view::vertex_list.clear();
    view::emit_part();
    EXPECT_TRUE(spans.empty());
    EXPECT_TRUE(walks.empty());
    EXPECT_EQ(flight::state.crashed, 0);
}

} // namespace
