#pragma once
// A CGA view for the object pass and the emitter, with the driver's span and
// line entries replaced by recorders of what they are asked to draw.
#include <vector>

#include "display/driver_table.h"
#include "display/line_state.h"
#include "fixture.h"
#include "view/objects.h"
#include "view/trig.h"

namespace object_view {

struct Span {
    int left, right, row;
    bool operator==(const Span&) const = default;
};
// A hand-over to trace_line: where the walk stands and the edge's walk state.
struct Walk {
    int x, row, error, positions, x_step, dx, dy;
    bool operator==(const Walk&) const = default;
};

inline std::vector<Span> spans;
inline std::vector<Walk> walks;

inline void record_span(std::int16_t left, std::int16_t right, std::uint16_t row_address,
                        std::uint16_t row_parity) {
    // CGA rows are 150 entries from row_table; the parity is the row itself.
    (void)row_address;
    spans.push_back({left, right, static_cast<std::int16_t>(row_parity)});
}

inline void record_walk() {
    walks.push_back({display::line_x, display::line_row_twice / 2, display::line_error,
                     display::line_positions, display::line_x_step, display::line_dx,
                     display::line_dy});
}

// A fresh CGA machine and view; the whole world table is kept and put back.
class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_table = view::object_table;
        testing_support::fresh(testing_support::machine(platform::VideoHardware::cga));
        display::set_up_cga();
        startup::config.back_buffer_segment = 0x3000;
        display::driver.fill_span = record_span;
        display::driver.trace_line = record_walk;
        view::view = view::ViewState{};
        view::object_pass = view::ObjectPass{};
        view::vertex_list.clear();
        display::outline_mode = 0;
        spans.clear();
        walks.clear();
    }
    void TearDown() override { view::object_table = saved_table; }

    // Leaves only the given records of the world.
    void keep_only(std::initializer_list<int> records) {
        view::object_table = saved_table;
        for (int i = 0; i < view::object_count; ++i) {
            if (std::find(records.begin(), records.end(), i) == records.end()) {
                view::object_table[static_cast<std::size_t>(i)].shape = view::shape_id::empty;
            }
        }
    }

    static void set_list(std::initializer_list<view::ViewVertex> nodes) {
        view::vertex_list.clear();
        for (const view::ViewVertex& v : nodes) {
            view::vertex_list.append(v);
        }
    }
    static std::vector<view::ViewVertex> list() {
        return {view::vertex_list.nodes.begin(),
                view::vertex_list.nodes.begin() + view::vertex_list.count};
    }

    std::array<view::ObjectRecord, view::object_count + 1> saved_table{};
};

} // namespace object_view

namespace view {
inline bool operator==(const ViewVertex& a, const ViewVertex& b) {
    return a.x == b.x && a.depth == b.depth && a.height == b.height;
}
inline std::ostream& operator<<(std::ostream& o, const ViewVertex& v) {
    return o << "(" << v.x << ", " << v.depth << ", " << v.height << ")";
}
} // namespace view
namespace object_view {
inline std::ostream& operator<<(std::ostream& o, const Span& s) {
    return o << "span(" << s.left << ".." << s.right << " row " << s.row << ")";
}
inline std::ostream& operator<<(std::ostream& o, const Walk& w) {
    return o << "walk(x " << w.x << " row " << w.row << " e " << w.error << " n " << w.positions
             << " step " << w.x_step << " dx " << w.dx << " dy " << w.dy << ")";
}
} // namespace object_view
