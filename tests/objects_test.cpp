// The object pass: clipping to the view pyramid, the vertex transform with its
// rejections, shape choice by altitude and window, the shadow, the wrap-around
// of the crater fields, and obstacles that end the flight.
#include <gtest/gtest.h>

#include "flight/flight_state.h"
#include "object_view.h"
#include "view/clip.h"

namespace {

using object_view::spans;
using object_view::walks;
using view::ViewVertex;
namespace shape_id = view::shape_id;

// Metres to world units, 256 to the metre; a remaining fraction is cut towards zero. The eye
// height 0x0A00 used below is 10 m.
constexpr std::int32_t metres(double m) {
    return static_cast<std::int32_t>(m * 256);
}

class Clip : public object_view::ViewTest {};

TEST_F(Clip, PartsCutToThePyramid) {
    struct Case {
        const char* what;
        int outline;
        std::vector<ViewVertex> in, out;
    };
    // Vertices are x, depth and height, and the kept space is depth of at least 5 with x and
    // height between -depth and +depth. The two outline rows with a vertex behind cut the same
    // line at exactly x = -2.5 but give -2 and -3: the offset loses its fraction and is then added
    // to the second vertex, 10 - 12 and -10 + 7. In the overflow row the offset counts as 0, so x
    // stays at the second vertex's 0.
    const std::vector<Case> cases = {
        {"polygon straddling the near plane is cut along depth 5 (closing edge first)",
         0,
         {{-4, 20, 0}, {4, 20, 0}, {0, -20, 0}},
         {{-3, 5, 0}, {-4, 20, 0}, {4, 20, 0}, {2, 5, 0}, {-3, 5, 0}}},
        {"polygon wholly behind: nothing", 0, {{-4, 4, 0}, {4, 4, 0}, {0, -20, 0}}, {}},
        {"polygon wholly inside: closed by a copy of its first vertex",
         0,
         {{0, 10, 0}, {5, 10, 0}, {0, 10, 5}},
         {{0, 10, 0}, {5, 10, 0}, {0, 10, 5}, {0, 10, 0}}},
        {"outline whose first vertex is behind starts at depth 5",
         1,
         {{-10, -10, 0}, {10, 30, 0}},
         {{-2, 5, 0}, {10, 30, 0}}},
        {"outline whose second vertex is behind: cut measured from the far end",
         1,
         {{10, 30, 0}, {-10, -10, 0}},
         {{10, 30, 0}, {-3, 5, 0}}},
        {"right plane", 1, {{0, 10, 5}, {30, 10, 20}}, {{0, 10, 5}, {10, 10, 10}}},
        {"left plane", 1, {{0, 10, 0}, {-30, 10, 0}}, {{0, 10, 0}, {-10, 10, 0}}},
        {"top plane with no change of height: x along depth",
         1,
         {{0, 20, 10}, {3, 5, 10}},
         {{0, 20, 10}, {2, 10, 10}}},
        {"crossing at the first vertex's own depth steps one unit of depth",
         1,
         {{0, 10, 10}, {5, 5, 10}},
         {{0, 10, 10}, {-1, 10, 10}}},
        {"bottom plane", 1, {{0, 40, 0}, {0, 10, -30}}, {{0, 40, 0}, {0, 20, -20}}},
        {"outline that leaves and comes back is joined along the cut",
         1,
         {{-5, 10, 0}, {20, 10, 0}, {5, 10, 0}},
         {{-5, 10, 0}, {10, 10, 0}, {10, 10, 0}, {5, 10, 0}}},
        {"an overflowing near-plane quotient counts as 0",
         1,
         {{-32768, 32767, 0}, {0, -16384, 0}},
         {{-32768, 32767, 0}, {0, 5, 0}}},
    };
    for (const Case& c : cases) {
        // Mode 0 treats the list as a polygon, which comes back closed by a copy of its first
        // vertex; mode 1 treats it as an open line.
        display::outline_mode = static_cast<std::uint8_t>(c.outline);
        view::vertex_list.clear();
        for (const ViewVertex& v : c.in) {
            view::vertex_list.append(v);
        }
        // Replaces the contents of vertex_list with the clipped part, so the list is refilled for
        // each row.
        view::clip_part();
        EXPECT_EQ(list(), c.out) << c.what;
    }
}

class Transform : public object_view::ViewTest {
  protected:
    // Sets up the pass for record `record` of the world with the craft at the
    // given position; the shape must apply there.
    void place(int record, std::int32_t x, std::int32_t y, std::int32_t altitude) {
        // The pass works from this snapshot of the craft, not from flight::state, so the tests can
        // set a position here without drawing anything.
        view::craft_snapshot.pos_x = x;
        view::craft_snapshot.pos_y = y;
        view::craft_snapshot.altitude = altitude;
        const view::ObjectRecord& r = view::object_table[static_cast<std::size_t>(record)];
        // ASSERT needs a void function, and a failure leaves this helper only; the calling test
        // carries on.
        ASSERT_TRUE(view::set_up_object(r, view::shape_of(r.shape)));
    }
    // One vertex through the transform: the view-space result, or nothing.
    std::vector<ViewVertex> run(view::ShapeVertex v) {
        // Cleared first, since transform_vertex appends an accepted vertex to the list. A rejected
        // one gives an empty result.
        view::vertex_list.clear();
        if (!view::transform_vertex(v)) {
            return {};
        }
        return list();
    }
};

TEST_F(Transform, FlatShapeRejectionsAndRotation) {
    place(3, 0, 0, 0x0A00); // 1/16 m crater field, eye at 10 m = 160 units
    // Shape y grows backwards, so y = -100 is a depth of 100, and the ground lies 160 units below
    // the eye. An x of 20000 passes although -16385 does not: the limit tested here is on the left
    // side.
    EXPECT_EQ(run({20000, -100, 0}), (std::vector<ViewVertex>{{20000, 100, -160}}));
    EXPECT_EQ(run({-16384, -100, 0}), (std::vector<ViewVertex>{{-16384, 100, -160}}));
    EXPECT_TRUE(run({-16385, -100, 0}).empty()) << "far left";
    EXPECT_TRUE(run({0, 16385, 0}).empty()) << "far behind";
    EXPECT_EQ(run({0, -30000, 0}), (std::vector<ViewVertex>{{0, 30000, -160}}))
        << "no rotation at pitch_rotation 0, even for extreme depths";

    view::view.pitch_rotation = 150; // 45 degrees nose up
    const auto r = run({0, -1000, 0});
    ASSERT_EQ(r.size(), 1u);
    // Turning the view up by 45 degrees mixes depth and height: depth becomes (1000 - 160) x
    // 0.7071 = 594 and height (-160 - 1000) x 0.7071 = -820. The tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR(r[0].depth, (1000 - 160) * 0.7071, 2);
    EXPECT_NEAR(r[0].height, (-160 - 1000) * 0.7071, 2);
    // The z of 30160 puts the vertex 30000 above the eye, so the rotated depth would be 60000 x
    // 0.7071 = 42426, more than a signed 16-bit value can hold.
    EXPECT_TRUE(run({0, -30000, 30160}).empty()) << "rotated depth overflows";
}

TEST_F(Transform, CurvatureDropChordAndHorizon) {
    // Far crater field, 256-m blocks, eye at block 8.
    view::view.horizon_arc = 8670;
    place(0, 0, 0, 8 << 16);
    // 10 angle units of arc: the ground falls 6400 x (1 - cos 3 degrees) = 8.8 blocks.
    EXPECT_EQ(run({0, -340, 0}), (std::vector<ViewVertex>{{0, 340, -16}}));
    // Beyond 1700 blocks the arc becomes its chord: 100 units (30 degrees) of arc
    // is a chord of 3200 blocks and a drop of 857.
    const auto r = run({0, -3400, 0});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].depth, 3200, 3);
    EXPECT_NEAR(r[0].height, -8 - 857, 3);
    // The same arc to the left must shorten to the same chord with its sign kept.
    const auto s = run({-3400, 0, 0});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].x, -3200, 3);

    // 8 m field: the cull distance is the horizon arc in 8-m units.
    view::view.horizon_arc = 128;
    place(1, 0, 0, 1 << 16);
    // The arc is counted in 256 m blocks, each 32 units of 8 m: 128 x 32 = 4096.
    EXPECT_EQ(view::object_pass.cull_distance, 4096);
    EXPECT_EQ(run({0, -4096, 0}).size(), 1u) << "just inside the horizon";
    EXPECT_TRUE(run({0, -4097, 0}).empty()) << "just beyond it";
    EXPECT_TRUE(run({4097, -10, 0}).empty());
    view::view.horizon_arc = 8670;
    // The cull distance is worked out during set-up, so the object has to be placed again after
    // the arc changes.
    place(1, 0, 0, 1 << 16);
    // 8670 x 32 = 277440 does not fit in 16 bits, so the distance stops at the largest signed
    // value.
    EXPECT_EQ(view::object_pass.cull_distance, 0x7FFF);
    // 256 km away (8.7 degrees of arc) the ground lies 73.7 blocks, 2358 units of
    // 8 m, below the tangent plane.
    const auto far = run({0, -32000, 0});
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NEAR(far[0].height, -32 - 2358, 30);
    EXPECT_EQ(far[0].depth, 32000) << "no chord at this unit";
}

TEST_F(Transform, ShapeChoiceByAltitudeAndWindow) {
    struct Case {
        const char* what;
        std::int32_t x, y, altitude;
        std::vector<int> drawn; // of records 0..9
    };
    // Several rows stand just on either side of a limit. Record 7 gives way to record 8 between
    // 2047 m and 2048 m up-range, and is still drawn at exactly 1792 m down-range but not at 1793
    // m. With height, the near records drop out and the coarse ones, 1 and then 0, take over.
    const std::vector<Case> cases = {
        {"at the base", 0, 0, 0x0A00, {2, 3, 4, 7}},
        {"256 m up", 0, 0, 1 << 16, {1, 2, 3, 4, 7}},
        {"2048 m up", 0, 0, 8 << 16, {0, 1, 2, 4}},
        {"block 128", 0, 0, 128 << 16, {0, 1}},
        {"block 1024", 0, 0, 1024 << 16, {0}},
        {"2048 m up-range of the base: the domes come in", 0, metres(2048), 0x0A00, {2, 3, 4, 8}},
        {"just under 2048 m up-range", 0, metres(2047), 0x0A00, {2, 3, 4, 7}},
        {"1792 m down-range", 0, metres(-1792), 0x0A00, {2, 3, 4, 7}},
        {"more than 1792 m down-range", 0, metres(-1793), 0x0A00, {2, 3, 4}},
        {"the station", metres(1000), metres(-65000), 0x0A00, {2, 3, 5, 6}},
        {"beside the domes", metres(60), metres(3100), 0x0A00, {2, 3, 4, 8}},
        {"near the old landing site", metres(-990), metres(-16000), 0x0A00, {2, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        view::craft_snapshot.pos_x = c.x;
        view::craft_snapshot.pos_y = c.y;
        view::craft_snapshot.altitude = c.altitude;
        std::vector<int> drawn;
        for (int i = 0; i < 10; ++i) {
            const view::ObjectRecord& r = view::object_table[static_cast<std::size_t>(i)];
            // The return value says whether the record's shape applies at this position; nothing
            // is drawn here.
            if (view::set_up_object(r, view::shape_of(r.shape))) {
                drawn.push_back(i);
            }
        }
        EXPECT_EQ(drawn, c.drawn) << c.what;
    }
}

class Pass : public object_view::ViewTest {
  protected:
    // Runs a whole pass from the flight state. The crash flag and both recorders are cleared
    // first, so what a test finds afterwards comes from this pass alone.
    void fly(std::int32_t x, std::int32_t y, std::int32_t altitude) {
        flight::state.pos_x = x;
        flight::state.pos_y = y;
        flight::state.altitude = altitude;
        flight::state.crashed = 0;
        spans.clear();
        walks.clear();
        view::draw_objects();
    }
};

TEST_F(Pass, ShadowUnderTheCraftOnTheGroundAndAheadLeftAbove) {
    keep_only({});
    fly(metres(100), metres(-200), 0x0A00);
    EXPECT_EQ(view::shadow_record().x, metres(100));
    EXPECT_EQ(view::shadow_record().y, metres(-200));
    // At 10 m above ground level the shadow moves by half the height in x and twice the height in
    // y: 100 - 5 = 95 and -200 - 20 = -220.
    fly(metres(100), metres(-200), 0x0A00 + metres(10));
    EXPECT_EQ(view::shadow_record().x, metres(95));
    EXPECT_EQ(view::shadow_record().y, metres(-220));
    EXPECT_EQ(flight::state.crashed, 0);
}

TEST_F(Pass, FinestCraterFieldRepeatsEvery4096Metres) {
    keep_only({3});
    const std::int32_t y = metres(500); // 19 to 106 m behind the crater at (0, 437.5 m)
    fly(0, y, 0x0A00);
    const auto here = spans;
    // Without this, the comparisons below could hold between two empty pictures.
    ASSERT_FALSE(here.empty());
    fly(metres(4096), y, 0x0A00);
    EXPECT_EQ(spans, here);
    // Three periods in the other direction, so the wrap must also hold for negative positions and
    // over more than one step.
    fly(metres(-3 * 4096), y, 0x0A00);
    EXPECT_EQ(spans, here);
    // Half a period away the picture must differ; otherwise the field would merely look the same
    // everywhere.
    fly(metres(2048), y, 0x0A00);
    EXPECT_NE(spans, here);
}

TEST_F(Pass, ObstaclesEndTheFlight) {
    struct Case {
        const char* what;
        int record;
        std::int32_t x, y, altitude;
        std::int16_t pitch;
        int crashed;
    };
    // The eye is at least 10 m up, so a container's top, 5 m below it, comes
    // nearer than 4 m only when the nose is well down.
    const std::vector<Case> cases = {
        {"into the nearest dome's front", 8, metres(31), metres(3155), 0x0A00, 0, 1},
        {"40 m short of the domes", 8, metres(31), metres(3195), 0x0A00, 0, 0},
        {"into the beacon tower's head", 6, metres(1100), metres(-65536 - 147), metres(50), 0, 1},
        {"60 m short of the tower", 6, metres(1100), metres(-65536 - 90), metres(50), 0, 0},
        {"above a container, nose 54 degrees down", 10, metres(1463), metres(-1546 + 1.25), 0x0A00,
         -180, 1},
        {"15 m short of it, level", 10, metres(1463), metres(-1546 + 15), 0x0A00, 0, 0},
        {"the shadow at 10 m", 138, 0, 0, 0x0A00, 0, 0},
    };
    for (const Case& c : cases) {
        keep_only({c.record});
        // Must follow keep_only, which first puts the whole saved table back and would undo this
        // change.
        view::object_table[10].shape = c.record == 10 ? shape_id::container : shape_id::empty;
        // Pitch counts 0.3 degrees to the unit, so -180 is the 54 degrees nose down of the
        // container row.
        view::view.view_pitch = c.pitch;
        fly(c.x, c.y, c.altitude);
        EXPECT_EQ(flight::state.crashed, c.crashed) << c.what;
        // Without this, a row expecting no crash could pass just because its object was never
        // drawn.
        EXPECT_FALSE(spans.empty() && walks.empty()) << c.what << ": something is drawn";
    }
}

TEST_F(Pass, ContainersJson) {
    view::object_table[10].shape = shape_id::container;
    view::object_table[10].points = 7;
    const std::string json = view::containers_json();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text. The numbers are world units: 1463 x 256 = 374528 and -1546 x 256 =
    // -395776.
    EXPECT_EQ(json.rfind("[{\"present\":1,\"x\":374528,\"y\":-395776,\"points\":7},", 0), 0u);
    EXPECT_NE(json.find("{\"present\":0,\"x\":1931008,\"y\":3794688,\"points\":0}]"),
              std::string::npos);
}

} // namespace
