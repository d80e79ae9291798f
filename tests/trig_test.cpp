/*
 * Checks the fixed-point sine table, the 16-bit products and the view values derived from
 * altitude, roll and pitch. Angles are in steps of 0.3 degrees, so 300 is a right angle, and 32767
 * stands for 1. The update functions read flight::state and keep their results in view::view,
 * recomputing only when the altitude block or the roll has changed. The fixture therefore resets
 * these globals before each test, or a stored value could suppress a calculation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/driver_table.h"
#include "flight/flight_state.h"
#include "view/trig.h"

namespace {

class Trig : public ::testing::Test {
  protected:
    void SetUp() override {
        flight::state = flight::FlightState{};
        view::view = view::ViewState{};
        display::driver = display::DriverTable{};
    }
};

struct AngleCase {
    int k;
    int expected;
};

// Negative angles give the negated sine of their magnitude, and angles a little past 300 stay at
// 32767 instead of falling again.
TEST_F(Trig, SineAtTheEdges) {
    for (const AngleCase c : {AngleCase{0, 0},
                              {1, 172},
                              {2, 343},
                              {-1, -172},
                              {122, 19536},
                              {-122, -19536},
                              {299, 32767},
                              {300, 32767},
                              {303, 32767},
                              {306, 32767},
                              {-306, -32767},
                              {150, 23170}}) {
        EXPECT_EQ(view::sine(c.k), c.expected) << "k = " << c.k;
    }
}

// The values agree with sine(300 - |k|): 178 gives the sine of 122, which is 19536. Past 300 that
// index is negative and the result stays 0.
TEST_F(Trig, CosineAtTheEdges) {
    for (const AngleCase c : {AngleCase{0, 32767},
                              {-1, 32767},
                              {1, 32767},
                              {178, 19536},
                              {-178, 19536},
                              {299, 172},
                              {300, 0},
                              {-300, 0},
                              {302, 0},
                              {-302, 0},
                              {308, 0},
                              {-308, 0}}) {
        EXPECT_EQ(view::cosine(c.k), c.expected) << "k = " << c.k;
    }
}

TEST_F(Trig, TableHoldsRoundedSineExceptTheStoredEight) {
    // These entries are kept as they are stored and differ from the formula. For k = 298 it gives
    // 32765, but the table holds 32767.
    const std::array<AngleCase, 8> stored = {AngleCase{122, 19536}, {292, 32739}, {293, 32747},
                                             {294, 32754},          {295, 32759}, {296, 32764},
                                             {297, 32766},          {298, 32767}};
    for (int k = 0; k < 300; ++k) {
        int expected = static_cast<int>(std::lround(32767.0 * std::sin(k * 0.3 * M_PI / 180.0)));
        for (const AngleCase& c : stored) {
            if (c.k == k) {
                expected = c.expected;
            }
        }
        EXPECT_EQ(view::sine_table[k], expected) << "k = " << k;
    }
    // The table can be indexed on both sides of 0 to 299. The zeros below serve cosines just past
    // a right angle, such as 300 - 302 = -2, and the 32767s above serve sines just past it.
    for (int k = view::sine_table_first; k < 0; ++k) {
        EXPECT_EQ(view::sine_table[k], 0) << "k = " << k;
    }
    for (int k = 300; k <= view::sine_table_last; ++k) {
        EXPECT_EQ(view::sine_table[k], 32767) << "k = " << k;
    }
}

TEST_F(Trig, ProductsRoundDownAndWrapTo16Bits) {
    EXPECT_EQ(view::mul_q15(32767, 32767), 32766);
    EXPECT_EQ(view::mul_q15(-1, 1), -1);              // rounded down, not towards zero
    EXPECT_EQ(view::mul_q15(-32768, -32768), -32768); // 32768 wraps
    EXPECT_EQ(view::mul_q15(3200, 19536), 1907);
    EXPECT_EQ(view::mul_q15_even(-1, 1), -2);
    // The even form drops 16 bits and then doubles: 32767 x 850 / 65536 is 424, giving 848, where
    // dropping 15 bits would give 849. For the negative product -425 is the rounded-down half,
    // hence -850.
    EXPECT_EQ(view::mul_q15_even(32767, 850), 848);
    EXPECT_EQ(view::mul_q15_even(-32767, 850), -850);
    EXPECT_EQ(view::mul_q15_even(-32768, -32768), -32768);  // 2 x 16384 wraps
    EXPECT_EQ(view::mul_q15_unsigned(65535, 65535), 65532); // 131068 wraps
    EXPECT_EQ(view::mul_q15_even_unsigned(32767, 850), 848);
    EXPECT_EQ(view::mul_q15_even_unsigned(65535, 65535), 65532);
}

struct HorizonCase {
    std::int16_t block;
    std::int16_t disc_radius;
    std::int16_t dip;
    std::int16_t arc;
};

// The radius is 6400 / (distance / 190) in whole numbers: 392 / 190 = 2 gives 3200 and 3714 / 190
// = 19 gives 336. Below 190 the inner quotient is 0, and the radius is 32767 instead of a division
// by zero. The arc is 34 times the dip, but 8 when the dip is 0.
TEST_F(Trig, HorizonByAltitudeBlock) {
    // Distances 0, 113, 160, 195, 375, 392, 1135, 3714 and 31139 blocks.
    for (const HorizonCase c : {HorizonCase{0, 32767, 0, 8},
                                {1, 32767, 3, 102},
                                {2, 32767, 4, 136},
                                {3, 6400, 5, 170},
                                {11, 6400, 11, 374},
                                {12, 3200, 11, 374},
                                {100, 1280, 33, 1122},
                                {1000, 336, 100, 3400},
                                {25390, 39, 255, 8670}}) {
        view::view = view::ViewState{};
        // The low half of the altitude is filled to show that only the whole block counts.
        flight::state.altitude = static_cast<std::int32_t>(c.block) * 65536 + 0x1234;
        view::update_horizon();
        EXPECT_EQ(view::view.horizon_altitude, c.block);
        EXPECT_EQ(view::view.disc_radius, c.disc_radius) << "block " << c.block;
        EXPECT_EQ(view::view.horizon_dip, c.dip) << "block " << c.block;
        EXPECT_EQ(view::view.horizon_arc, c.arc) << "block " << c.block;
    }
}

TEST_F(Trig, HorizonKeptWhileTheBlockStaysTheSame) {
    flight::state.altitude = 12 * 65536;
    view::update_horizon();
    EXPECT_EQ(view::view.disc_radius, 3200);
    // Planted values that no calculation gives here: they survive while the block is still 12 and
    // are replaced at 13. Blocks 12 and 13 both give a radius of 3200, so without them the
    // recalculation would not show.
    view::view.disc_radius = 1;
    view::view.horizon_dip = 2;
    flight::state.altitude = 12 * 65536 + 0xFFFF;
    view::update_horizon();
    EXPECT_EQ(view::view.disc_radius, 1);
    EXPECT_EQ(view::view.horizon_dip, 2);
    flight::state.altitude = 13 * 65536;
    view::update_horizon();
    EXPECT_EQ(view::view.horizon_altitude, 13);
    EXPECT_EQ(view::view.disc_radius, 3200); // 6400 / (408 / 190)
}

// Entry i is (i + 1) x |roll| / 32, truncated, with the sign opposite to the roll. Dividing the
// magnitude keeps left and right rolls symmetrical: -20 gives 128 x 20 / 32 = 80 in the last
// entry.
TEST_F(Trig, RollShearSlopesByRollOver32) {
    flight::state.roll = 1;
    view::update_roll_shear();
    EXPECT_EQ(view::view.view_roll, 1);
    EXPECT_EQ(view::view.roll_magnitude, 1);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(view::view.roll_shear[i], -((i + 1) / 32)) << "i = " << i;
    }
    EXPECT_EQ(view::view.roll_shear[30], 0);
    EXPECT_EQ(view::view.roll_shear[31], -1);
    EXPECT_EQ(view::view.roll_shear[62], -1);
    EXPECT_EQ(view::view.roll_shear[63], -2);

    flight::state.roll = -20;
    view::update_roll_shear();
    EXPECT_EQ(view::view.roll_magnitude, 20);
    EXPECT_EQ(view::view.roll_shear[0], 0);
    EXPECT_EQ(view::view.roll_shear[1], 1); // 40 / 32
    EXPECT_EQ(view::view.roll_shear[4], 3); // 100 / 32
    EXPECT_EQ(view::view.roll_shear[127], 80);

    flight::state.roll = 7;
    view::update_roll_shear();
    EXPECT_EQ(view::view.roll_shear[9], -2); // 70 / 32
    EXPECT_EQ(view::view.roll_shear[127], -28);

    // Follows a roll of 7, so the zeros prove that the old table is overwritten.
    flight::state.roll = 0;
    view::update_roll_shear();
    for (const std::int16_t entry : view::view.roll_shear) {
        EXPECT_EQ(entry, 0);
    }
}

TEST_F(Trig, RollShearKeptWhileTheRollStaysTheSame) {
    flight::state.roll = 5;
    view::update_roll_shear();
    // A rebuild for roll 5 would put -20 here, so 99 shows that the table was left alone.
    view::view.roll_shear[127] = 99;
    view::update_roll_shear();
    EXPECT_EQ(view::view.roll_shear[127], 99);
}

struct PitchCase {
    std::int16_t pitch;
    std::int16_t rotation;
    std::int16_t shift;
};

// Between -60 and 100 the whole pitch becomes a shift. Above, the rotation is (pitch - 100) x 3 /
// 2, and below, (pitch + 60) x 5 / 4, both rounded down: 101 gives 1 and -61 gives -2. The shift
// is the rest, so rotation and shift add up to the pitch until a tall view doubles the shift
// alone.
TEST_F(Trig, PitchSplitAroundItsBends) {
    for (const std::uint8_t tall : {0, 1}) {
        display::driver.tall_view = tall;
        for (const PitchCase c : {PitchCase{0, 0, 0},
                                  {100, 0, 100},
                                  {101, 1, 100},
                                  {102, 3, 99},
                                  {103, 4, 99},
                                  {150, 75, 75},
                                  {300, 300, 0},
                                  {301, 301, 0},
                                  {-60, 0, -60},
                                  {-61, -2, -59},
                                  {-62, -3, -59},
                                  {-64, -5, -59},
                                  {-65, -7, -58},
                                  {-100, -50, -50},
                                  {-304, -305, 1}}) {
            view::view.view_pitch = c.pitch;
            view::split_pitch();
            EXPECT_EQ(view::view.pitch_rotation, c.rotation) << "pitch " << c.pitch;
            EXPECT_EQ(view::view.pitch_screen_shift, tall ? 2 * c.shift : c.shift)
                << "pitch " << c.pitch << " tall " << int{tall};
        }
    }
}

// No update runs first, so these are the initial values. An altitude block or roll of 32767 lies
// outside the values used in these tests, so the first update sees a change and calculates.
TEST_F(Trig, ViewJsonStartsWithTheStartValues) {
    const std::string json = view::view_json();
    EXPECT_NE(json.find("\"horizon_altitude\":32767"), std::string::npos);
    EXPECT_NE(json.find("\"view_roll\":32767"), std::string::npos);
    EXPECT_NE(json.find("\"horizon_arc\":128"), std::string::npos);
    EXPECT_NE(json.find("\"travel_angle\":32767"), std::string::npos);
    EXPECT_NE(json.find("\"roll_shear\":[0,0,"), std::string::npos);
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.back(), '}');
}

} // namespace
