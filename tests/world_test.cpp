// The world's tables: the object table with its end marker, the base table
// behind it, the twelve shapes, and the container set-up at mission start.
#include <gtest/gtest.h>

#include <numeric>

#include "flight/cargo.h"
#include "flight/flight_state.h"
#include "view/world.h"

namespace {

namespace shape_id = view::shape_id;
using view::object_table;

TEST(World, ObjectTableLayout) {
    // Later checks index up to record 139, so a wrong size must stop the test here. The 140
    // records are 10 fixed objects, 128 container slots (10 to 137), the shadow and the end
    // marker.
    ASSERT_EQ(object_table.size(), 140u);
    EXPECT_EQ(object_table[139].shape, shape_id::end_of_table);
    for (int i = 0; i < 10; ++i) {
        const view::ObjectRecord& r = object_table[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.shape, i + 1) << "record " << i;
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
    }
    // Container slots already hold their positions while empty; only the shape tells whether
    // anything stands there. flight::set_up_containers changes it.
    for (int i = 10; i < 138; ++i) {
        EXPECT_EQ(object_table[static_cast<std::size_t>(i)].shape, shape_id::empty);
        EXPECT_EQ(object_table[static_cast<std::size_t>(i)].points, 0);
    }
    // Positions carry eight fraction bits, so 1463 m is stored as 1463 * 256 = 374528.
    EXPECT_EQ(object_table[10].x, 1463 * 256);
    EXPECT_EQ(object_table[10].y, -1546 * 256);
    // Records 73 and 137 end the two halves of 64 slots. They share X and lie 8000 m apart in Y
    // (14823 - 6823).
    EXPECT_EQ(object_table[73].x, 7543 * 256);
    EXPECT_EQ(object_table[73].y, 6823 * 256);
    EXPECT_EQ(object_table[137].x, 7543 * 256);
    EXPECT_EQ(object_table[137].y, 14823 * 256);
    EXPECT_EQ(&view::shadow_record(), &object_table[138]);
    EXPECT_EQ(object_table[138].shape, shape_id::shadow);
}

TEST(World, BaseTableEntries) {
    struct Base {
        int x, y, radius;
    };
    // Reads a signed 24-bit number, low byte first. Bytes 00 00 FF give FF0000h = 16711680, which
    // is at least 800000h, so 1000000h is taken off and -65536 remains.
    const auto s24 = [](const std::uint8_t* b) {
        const int v = b[0] | (b[1] << 8) | (b[2] << 16);
        return v >= 0x800000 ? v - 0x1000000 : v;
    };
    std::vector<Base> bases;
    // The table has no count: the walk ends at an entry whose third byte, the high byte of X, is
    // 80h. No real base can therefore have an X with that high byte.
    for (const std::uint8_t* e = view::base_table.data(); e[2] != 0x80;
         e += view::base_entry_size) {
        bases.push_back({s24(e), s24(e + 3), e[6] | (e[7] << 8)});
    }
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_EQ(bases[0].x, 0);
    EXPECT_EQ(bases[0].y, 0);
    EXPECT_EQ(bases[0].radius, 500);
    EXPECT_EQ(bases[1].x, 1000);
    EXPECT_EQ(bases[1].y, -65536);
    EXPECT_EQ(bases[1].radius, 100);
}

TEST(World, ShapeHeadersAndCounts) {
    struct Case {
        std::uint16_t id;
        // max_dx also gives the expected min_dx with its sign turned, while min_dy has its own
        // column because several shapes reach further one way in Y.
        int byte_shift, bit_shift, collision, max_alt, min_alt, max_dx, min_dy;
        std::size_t parts;
        int vertices, outlines;
    };
    constexpr int all = 32767;
    // Depths follow the scale: 11 for craters_1m and 176 for craters_16th differ by 16, as do 7
    // and 112 on the markings and pads. That is the four bits between a shift of one byte and a
    // shift of 4 bits.
    for (const Case c : {
             Case{shape_id::far_craters, 2, 0, 0, all, 8, all, -all, 14, 80, 2},
             {shape_id::craters_8m, 1, 3, 0, 1023, 1, all, -all, 12, 72, 0},
             {shape_id::craters_1m, 1, 0, 11, 127, 0, all, -all, 12, 72, 0},
             {shape_id::craters_16th, 0, 4, 176, 7, 0, all, -all, 12, 72, 0},
             {shape_id::base_markings, 1, 0, 7, 127, 0, 127, -127, 7, 19, 7},
             {shape_id::station_pad, 0, 4, 112, 7, 0, 7, -263, 4, 13, 3},
             {shape_id::beacon_tower, 1, 0, 7, 127, 0, 40, -296, 9, 34, 0},
             {shape_id::home_pad, 0, 4, 112, 7, 0, 7, -7, 9, 34, 3},
             {shape_id::domes, 0, 4, 128, 7, 0, 7, 8, 28, 120, 0},
             {shape_id::old_landing_site, 0, 4, 128, 7, 0, 7, -71, 24, 95, 9},
             {shape_id::container, 0, 4, 64, 3, 0, 3, -3, 6, 22, 2},
             {shape_id::shadow, 0, 4, 0, 3, 0, 3, -3, 1, 10, 0},
         }) {
        const view::Shape& s = view::shape_of(c.id);
        // Both shifts come out of the one scale value in the header, so a wrong scale can fail
        // either check.
        EXPECT_EQ(view::byte_shift_of(s.header.scale), c.byte_shift) << c.id;
        EXPECT_EQ(view::bit_shift_of(s.header.scale), c.bit_shift) << c.id;
        EXPECT_EQ(s.header.collision_depth, c.collision) << c.id;
        EXPECT_EQ(s.header.max_altitude, c.max_alt) << c.id;
        EXPECT_EQ(s.header.min_altitude, c.min_alt) << c.id;
        EXPECT_EQ(s.header.max_dx, c.max_dx) << c.id;
        EXPECT_EQ(s.header.min_dx, -c.max_dx) << c.id;
        EXPECT_EQ(s.header.min_dy, c.min_dy) << c.id;
        EXPECT_EQ(s.parts.size(), c.parts) << c.id;
        int vertices = 0;
        int outlines = 0;
        for (const view::ShapePart& p : s.parts) {
            EXPECT_GE(p.count, 2) << c.id;
            // Summing the points catches a lost vertex that the part count would miss: 12 craters
            // of six points each must give 72.
            vertices += p.count;
            outlines += p.kind == view::PartKind::outline ? 1 : 0;
        }
        EXPECT_EQ(vertices, c.vertices) << c.id;
        EXPECT_EQ(outlines, c.outlines) << c.id;
    }
}

TEST(World, DerivedParts) {
    // A crater: six vertices around its centre, the slanted sides at half height.
    const view::ShapePart& crater = view::shape_of(shape_id::craters_16th).parts[0];
    // The centre is (13000, 21000) and the radius 800: the first and fourth points lie 800 above
    // and below it, the other four 800 to the side and 400 up or down.
    const std::vector<std::array<int, 2>> expected = {{13000, 20200}, {13800, 20600},
                                                      {13800, 21400}, {13000, 21800},
                                                      {12200, 21400}, {12200, 20600}};
    ASSERT_EQ(crater.count, 6);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(crater.vertices[i].x, expected[i][0]);
        EXPECT_EQ(crater.vertices[i].y, expected[i][1]);
        EXPECT_EQ(crater.vertices[i].z, 0);
    }
    // Written as centre and radius: vertex 0 lies one radius below the centre's Y value, and
    // vertex 1 on the next line one radius beyond its X.
    EXPECT_EQ(view::shape_of(shape_id::far_craters).parts[10].vertices[0].y, -2000 - 50);
    EXPECT_EQ(view::shape_of(shape_id::craters_8m).parts[11].vertices[1].x, -22000 + 450);
    // The station pad is the home pad's square and cross moved 16000 units right.
    const auto& station = view::shape_of(shape_id::station_pad).parts;
    // Without the move of 16000 these are 480 for the square's corner and -100 for the cross.
    EXPECT_EQ(station[0].vertices[0].x, 16480);
    EXPECT_EQ(station[3].vertices[1].x, 15900);
    EXPECT_EQ(station[1].colour, 0x00);
    // The last dome is the first moved by (1000, 1000).
    const auto& domes = view::shape_of(shape_id::domes).parts;
    // Part 21 opens the last dome, 7 parts before the end of 28. Taking the move off gives (700,
    // -16600) for the first dome.
    EXPECT_EQ(domes[21].vertices[0].x, 1700);
    EXPECT_EQ(domes[21].vertices[0].y, -15600);
    EXPECT_EQ(domes[27].colour, 0xCC);
}

// The set-up writes to the global object table, so the fixture keeps a copy, end marker included,
// and puts it back. Otherwise ObjectTableLayout would depend on the order in which tests run.
class ContainerSetUp : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = object_table;
        flight::state = flight::FlightState{};
    }
    void TearDown() override { object_table = saved; }
    std::array<view::ObjectRecord, view::object_count + 1> saved{};
};

TEST_F(ContainerSetUp, ShapesPointsAndMovesThatAddUp) {
    // Values left over from an earlier mission, to show that the set-up clears both fields.
    object_table[10].points = 9;
    object_table[10].spare = 1;
    flight::state.random_word = 0x0C54;
    flight::set_up_containers(true);
    // The random word comes out as it went in, so a second call makes the same moves again.
    EXPECT_EQ(flight::state.random_word, 0x0C54);
    for (int i = 10; i < 138; ++i) {
        EXPECT_EQ(object_table[static_cast<std::size_t>(i)].shape, shape_id::container);
    }
    EXPECT_EQ(object_table[10].points, 0);
    EXPECT_EQ(object_table[10].spare, 0);
    // 0C54h rotated left once is 18A8h: X moves by A8h (-88) x 4 m, Y by 18h x 4 m.
    EXPECT_EQ(object_table[10].x, (1463 - 88 * 4) * 256);
    // 18h is 24, so Y goes from -1546 to -1450. The low byte of the word moves X and the high byte
    // moves Y, both signed.
    EXPECT_EQ(object_table[10].y, (-1546 + 24 * 4) * 256);
    // Again 3150h: X +50h x 4 m, Y +31h x 4 m.
    EXPECT_EQ(object_table[11].x, (950 + 80 * 4) * 256);
    EXPECT_EQ(object_table[11].y, (-3147 + 49 * 4) * 256);
    // The records on either side of the container slots must keep their shapes, which pins both
    // ends of the loop.
    EXPECT_EQ(object_table[9].shape, shape_id::old_landing_site);
    EXPECT_EQ(object_table[138].shape, shape_id::shadow);

    // Passing false empties the slots but still moves them. X of record 10 has gone from 1463 to
    // 1111 and now goes to 759.
    flight::set_up_containers(false);
    EXPECT_EQ(object_table[10].shape, shape_id::empty);
    EXPECT_EQ(object_table[137].shape, shape_id::empty);
    EXPECT_EQ(object_table[10].x, (1463 - 2 * 88 * 4) * 256) << "the moves add up";
}

} // namespace
