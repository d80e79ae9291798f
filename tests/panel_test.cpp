// Instrument panel: number and distance formats, the field values, colours,
// refresh cadence, message choice by phase, the cargo line and the lamps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/driver_table.h"
#include "fixture.h"
#include "instruments/panel.h"
#include "view/trig.h"

namespace {

using instruments::colour_1;
using instruments::colour_2;
using instruments::colour_3;

// What draw_glyph and draw_lamp were asked to draw, by screen offset.
struct Cell {
    char c = '\0';
    std::uint16_t colour = 0;
};
// A later draw at the same offset replaces the earlier one, so the map holds the last state of
// each cell. A blank that was drawn is a ' ' entry, while an untouched cell has no entry.
std::map<std::uint16_t, Cell> cells;
// Kept in call order, so a lamp drawn twice or in the wrong order also fails the comparison.
std::vector<std::pair<std::uint16_t, std::uint16_t>> lamps;

void record_glyph(std::uint8_t code, std::uint16_t colour, std::uint16_t offset) {
    cells[offset] = {static_cast<char>(code), colour};
}
void record_lamp(std::uint16_t column, std::uint16_t pattern) {
    lamps.emplace_back(column, pattern);
}

// Puts the recorders above in place of the driver's glyph and lamp routines, so that panel output
// can be read back as text and colours. Each test starts with empty records and with rows and
// messages marked as drawn, then clears the flags of whatever it wants redrawn.
class Panel : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::fresh(testing_support::machine(platform::VideoHardware::cga));
        display::driver.panel_line_offsets = {0x17C0, 0x19A0, 0x1B80, 0x1D60};
        display::driver.draw_glyph = record_glyph;
        display::driver.draw_lamp = record_lamp;
        view::view = view::ViewState{};
        view::view.view_roll = 0;
        cells.clear();
        lamps.clear();
        // Everything up to date: a panel step draws only PTCH and ROLL.
        flight::FlightState& s = flight::state;
        s.pos_row_drawn = s.vel_row_drawn = s.fuel_row_drawn = 1;
        s.msg_drawn_a = s.msg_drawn_b = 1;
        // 16 opens the second half of the cycle, where low fuel is shown rather than blanked and
        // no lamp lights in the air.
        s.sub_tick = 16;
    }
    // Reads n cells from left to right. An undrawn cell gives '?', which keeps "left alone" apart
    // from "drawn as a blank".
    static std::string text(int line, int cell, int n) {
        std::string out;
        for (int k = cell; k < cell + n; ++k) {
            const auto it = cells.find(instruments::panel_cell(line, k));
            out += it == cells.end() ? '?' : it->second.c;
        }
        return out;
    }
    static std::uint16_t colour(int line, int cell) {
        // operator[] inserts a default Cell when the cell was not drawn: the colour then reads 0,
        // and a later text() finds '\0' there instead of '?'.
        return cells[instruments::panel_cell(line, cell)].colour;
    }
};

TEST_F(Panel, NumbersAreRightAlignedWithTheComplementForNegatives) {
    struct Case {
        std::int16_t value;
        int width;
        const char* shown;
    };
    // A negative value prints '=' and its one's complement, -value - 1: -5 gives " =4", and -32768
    // gives 32767, where a plain negation would overflow 16 bits. Digits that don't fit are cut
    // from the left, and '=' goes with them: 12345 in three cells is "345", and -1000 becomes 999,
    // which fills all three.
    const Case cases[] = {
        {10, 5, "   10"},     {0, 3, "  0"},     {-1, 3, " =0"},   {-5, 3, " =4"},
        {1600, 5, " 1600"},   {12345, 3, "345"}, {-100, 3, "=99"}, {-1000, 3, "999"},
        {-32768, 5, "32767"}, {100, 3, "100"},   {-10, 2, "=9"},
    };
    for (const Case& c : cases) {
        cells.clear();
        instruments::print_number(c.value, c.width, instruments::panel_cell(2, 0), colour_2);
        EXPECT_EQ(text(2, 0, c.width), c.shown) << c.value;
        // Exactly `width` cells are written, leading blanks included, so a shorter number wipes
        // out a longer one and nothing spills into the next field.
        EXPECT_EQ(cells.size(), static_cast<std::size_t>(c.width)) << c.value;
        EXPECT_EQ(colour(2, 0), colour_2);
    }
}

TEST_F(Panel, DistancesInMetresOrKilometres) {
    struct Case {
        std::int32_t metres;
        const char* shown; // five cells and the unit
    };
    // The form changes at 10000 m in either direction. Metres keep the complement, so -9999 shows
    // as 9998, but the kilometre form shows the true size: -10000 is "=10KM", not "=9KM".
    const Case cases[] = {
        {10, "   10M "},     {9999, " 9999M "},   {-9999, "=9998M "},  {10000, "   10KM"},
        {-10000, "  =10KM"}, {512000, "  512KM"}, {-11000, "  =11KM"},
    };
    for (const Case& c : cases) {
        cells.clear();
        instruments::print_distance(c.metres, 5, instruments::panel_cell(1, 5), colour_1);
        EXPECT_EQ(text(1, 5, 7), c.shown) << c.metres;
        EXPECT_EQ(colour(1, 9), colour_1);
        EXPECT_EQ(colour(1, 10), colour_3); // the unit is always in the panel's colour
    }
}

TEST_F(Panel, TextDrawsUnderscoresAsWhiteBlanks) {
    // The return value is the colour passed in, even though the underscore was drawn in another
    // one.
    EXPECT_EQ(instruments::print_text("A_B C", instruments::panel_cell(3, 1), colour_1), colour_1);
    EXPECT_EQ(text(3, 1, 5), "A B C");
    // '_' and ' ' both come out as blanks and differ in colour alone: the underscore in cell 2
    // gets colour_3, the real space in cell 4 keeps the text's colour.
    const std::uint16_t expected[] = {colour_1, colour_3, colour_1, colour_1, colour_1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(colour(3, 1 + k), expected[k]) << k;
    }
}

TEST_F(Panel, RowsShowTheirValuesWhenTheirFlagsAreCleared) {
    flight::FlightState& s = flight::state;
    // Altitude and position count 1/256 m: 0x0A00 / 256 = 10.
    s.altitude = 0x0A00;    // 10 m
    s.pos_y = -10000 * 256; // kilometre form
    s.pos_x = 512000 * 256;
    // Velocity counts 1/4096 m/s and rounds down: -100 becomes -1, whose complement prints as
    // "=0".
    s.vel_z = -100; // under 1 m/s down
    s.vel_y = 1600 * 4096;
    // -4097 rounds down to -2, which prints as "=1".
    s.vel_x = -4096 - 1; // just over 1 m/s
    s.fuel_percent = 55;
    // 480 units make a minute. The extra 479 must not round up: 59519 / 480 gives 123, shown as
    // "23".
    s.engine_time = 480 * 123 + 479; // only the last two digits of the minutes
    s.throttle = 100;

    instruments::panel_update();
    EXPECT_EQ(text(1, 5, 1), "?") << "rows whose flags are set stay as they are";
    EXPECT_EQ(text(4, 20, 1), "?");

    // A zero flag asks for one redraw of its row; panel_update draws the row and sets the flag
    // back to 1.
    s.pos_row_drawn = s.vel_row_drawn = s.fuel_row_drawn = 0;
    instruments::panel_update();
    EXPECT_EQ(s.pos_row_drawn, 1);
    EXPECT_EQ(s.vel_row_drawn, 1);
    EXPECT_EQ(s.fuel_row_drawn, 1);
    EXPECT_EQ(text(1, 5, 7), "   10M ");
    EXPECT_EQ(text(1, 18, 7), "  =10KM");
    EXPECT_EQ(text(1, 32, 7), "  512KM");
    EXPECT_EQ(text(2, 5, 5), "   =0");
    EXPECT_EQ(text(2, 18, 5), " 1600");
    EXPECT_EQ(text(2, 32, 5), "   =1");
    EXPECT_EQ(text(4, 20, 3), " 55");
    EXPECT_EQ(text(4, 35, 2), "23");
    EXPECT_EQ(text(4, 7, 3), "???") << "ENG belongs to the tick handler";
    // The throttle value appears only after this direct call; the panel_update above left its
    // cells untouched.
    instruments::draw_engine_field();
    EXPECT_EQ(text(4, 7, 3), "100");
}

TEST_F(Panel, PitchAndRollInDegreesWithLimitColours) {
    struct Case {
        std::int16_t view_pitch, view_roll;
        std::uint8_t pitch_limit, roll_limit, roll_locked;
        const char* pitch_shown;
        const char* roll_shown;
        std::uint16_t pitch_colour, roll_colour;
    };
    // Pitch has 10 units to 3 degrees and is cut toward zero: -304 is -91.2, shown as "=91", and
    // -3 is -0.9, shown as 0. Roll has 2 units to a degree and rounds down: 3 gives 1, and -1
    // gives "=1". Both print the true size after '=', not the complement. A limit hit turns the
    // field colour_2, or colour_1 for a locked roll.
    const Case cases[] = {
        {-304, -1, 0, 0, 0, "=91", " =1", colour_3, colour_3},
        {300, 3, 1, 0, 0, " 90", "  1", colour_2, colour_3},
        {-10, 40, 0, 1, 0, " =3", " 20", colour_3, colour_2},
        {-3, -40, 0, 1, 1, "  0", "=20", colour_3, colour_1},
    };
    flight::FlightState& s = flight::state;
    for (const Case& c : cases) {
        cells.clear();
        view::view.view_pitch = c.view_pitch;
        view::view.view_roll = c.view_roll;
        s.pitch_limit_hit = c.pitch_limit;
        s.roll_limit_hit = c.roll_limit;
        s.roll_locked = c.roll_locked;
        instruments::panel_update();
        EXPECT_EQ(text(3, 20, 3), c.pitch_shown) << c.view_pitch;
        EXPECT_EQ(text(3, 34, 3), c.roll_shown) << c.view_roll;
        EXPECT_EQ(colour(3, 22), c.pitch_colour) << c.view_pitch;
        EXPECT_EQ(colour(3, 36), c.roll_colour) << c.view_roll;
        // Drawing uses up the limit flags, so whoever detects the limit has to set them again for
        // the colour to stay.
        EXPECT_EQ(s.pitch_limit_hit, 0);
        EXPECT_EQ(s.roll_limit_hit, 0);
        // The limit colour shows once.
        instruments::panel_update();
        EXPECT_EQ(colour(3, 22), colour_3);
        // In the last case roll_locked is still 1 here: without a fresh limit hit it doesn't
        // change the colour.
        EXPECT_EQ(colour(3, 36), colour_3);
    }
}

TEST_F(Panel, LowFuelBlinksAndRefuellingShowsEveryFrame) {
    flight::FlightState& s = flight::state;
    // 12 percent is the highest value that blinks; 13 below stays visible at the same sub-tick.
    s.fuel_percent = 12;
    s.fuel_row_drawn = 0;
    s.sub_tick = 4;
    instruments::panel_update();
    EXPECT_EQ(text(4, 20, 3), "   ");
    // The blink covers the fuel figure alone; the engine time in the same row is still drawn.
    EXPECT_EQ(text(4, 35, 2), " 0");
    s.fuel_row_drawn = 0;
    s.sub_tick = 20;
    instruments::panel_update();
    EXPECT_EQ(text(4, 20, 3), " 12");

    s.fuel_percent = 13;
    s.sub_tick = 4;
    s.fuel_row_drawn = 0;
    instruments::panel_update();
    EXPECT_EQ(text(4, 20, 3), " 13");

    // sub_tick is still 4 and 7 percent is in the blinking range, so without refuelling this
    // figure would be blank if it were redrawn.
    s.refuelling = 1;
    s.fuel_percent = 7;
    instruments::panel_update(); // fuel_row_drawn is 1: drawn anyway, never blank
    EXPECT_EQ(text(4, 20, 3), "  7");
}

TEST_F(Panel, MessageChoiceByPhase) {
    struct Case {
        const char* name;
        void (*set)(flight::FlightState&);
        const char* first;  // shown in the first phase
        const char* second; // and in the second
        std::uint16_t first_colour;
    };
    // Several cases set competing conditions to pin down the priority. Too high beats the
    // demonstration in the second phase but leaves PAUSE in the first, the demonstration beats the
    // high rate, and a crash suppresses LANDED. On the ground without has_flown there is no LANDED
    // either.
    const Case cases[] = {
        {"landed",
         [](flight::FlightState& s) {
             s.on_ground = 1;
             s.has_flown = 1;
         },
         "   LANDED    ", "   LANDED    ", colour_1},
        {"crashed",
         [](flight::FlightState& s) {
             s.on_ground = 1;
             s.has_flown = 1;
             s.crashed = 1;
         },
         "             ", "             ", colour_3},
        {"full on the ground",
         [](flight::FlightState& s) {
             s.on_ground = 1;
             s.fuel_percent = 100;
         },
         "             ", " ENGINE ARM  ", colour_3},
        {"pause",
         [](flight::FlightState& s) {
             s.paused = 1;
             s.engine_on = 1;
         },
         "   PAUSE     ", "             ", colour_1},
        {"too high",
         [](flight::FlightState& s) {
             s.altitude = 25000 << 16;
             s.paused = 1;
             s.demo_counter = 5;
         },
         "   PAUSE     ", "  TOO HIGH   ", colour_1},
        {"demonstration",
         [](flight::FlightState& s) {
             s.demo_counter = 50;
             s.warn_divisor = 2000;
         },
         " DEMO MODE   ", " DEMO MODE   ", colour_1},
        {"high rate",
         [](flight::FlightState& s) {
             s.warn_divisor = 2000;
             s.engine_on = 1;
         },
         "             ", " HIGH RATE   ", colour_3},
        {"engine arm", [](flight::FlightState& s) { s.fuel_percent = 12; }, "             ",
         " ENGINE ARM  ", colour_3},
        {"no fuel", [](flight::FlightState&) {}, "             ", "             ", colour_3},
    };
    for (const Case& c : cases) {
        flight::FlightState& s = flight::state;
        // The whole state is replaced so that nothing carries over from the case before. That also
        // resets the drawn flags, which therefore have to be set again.
        s = flight::FlightState{};
        s.pos_row_drawn = s.vel_row_drawn = s.fuel_row_drawn = 1;
        // High enough to keep the left lamp out, yet below the height that brings up TOO HIGH. It
        // is set before c.set so that a case can override it.
        s.altitude = 1000 << 16;
        c.set(s);
        cells.clear();
        s.msg_drawn_a = 0; // sub-tick 12: first phase
        s.msg_drawn_b = 1;
        instruments::panel_update();
        EXPECT_EQ(text(3, 1, 13), c.first) << c.name;
        // Cell 4 holds a letter in each non-blank first message: the L of LANDED, the P of PAUSE,
        // the M of DEMO.
        EXPECT_EQ(colour(3, 4), c.first_colour) << c.name;
        EXPECT_EQ(s.msg_drawn_a, 1);
        EXPECT_EQ(s.msg_drawn_b, 1);
        cells.clear();
        instruments::panel_update();
        EXPECT_EQ(text(3, 1, 1), "?") << c.name << ": drawn once a phase";
        s.msg_drawn_b = 0; // sub-tick 28: second phase
        instruments::panel_update();
        EXPECT_EQ(text(3, 1, 13), c.second) << c.name;
    }
}

TEST_F(Panel, CargoLineShowsCountAndScore) {
    flight::FlightState& s = flight::state;
    s.cargo_mode = 2; // a refuel with nothing to unload
    s.on_ground = 1;
    s.cargo_count = 3;
    s.score = 45;
    s.msg_drawn_a = 0;
    instruments::panel_update();
    // The count takes cells 6 and 7, the colon cell 8 and the score cells 9 to 12.
    EXPECT_EQ(text(3, 1, 12), "SCORE 3:  45");
    EXPECT_EQ(text(3, 13, 1), "?") << "cell 13 keeps its blank";
    EXPECT_EQ(colour(3, 7), colour_2);
    EXPECT_EQ(colour(3, 8), colour_2);
    EXPECT_EQ(colour(3, 1), colour_1);
    EXPECT_EQ(colour(3, 12), colour_1);
    // Mode 2 falls back to 1 once the line is drawn, and the line goes on being drawn in mode 1.
    EXPECT_EQ(s.cargo_mode, 1);
    s.msg_drawn_b = 0;
    instruments::panel_update();
    EXPECT_EQ(colour(3, 8), colour_1);

    // In the air the count is white; 200 containers read as a negative byte.
    s.on_ground = 0;
    s.cargo_count = 200;
    s.msg_drawn_a = 0;
    instruments::panel_update();
    // 200 as a signed byte is -56, whose complement 55 fills both cells and leaves no room for
    // '='.
    EXPECT_EQ(text(3, 6, 3), "55:");
    EXPECT_EQ(colour(3, 8), colour_3);
}

TEST_F(Panel, LampsShowInTheFirstHalfOfTheCycle) {
    struct Case {
        std::uint8_t sub_tick, on_ground, fuel_percent;
        std::int32_t altitude;
        bool left, right;
    };
    // The left lamp needs an altitude from 0 up to and including 0x0F00 (15 m), the right one fuel
    // of 12 percent or less, and in the air both need a sub-tick below 16. On the ground the left
    // lamp is lit even at sub-tick 31.
    const Case cases[] = {
        {0, 0, 50, 0x0F00, true, false},   {15, 0, 12, 0x0F00, true, true},
        {16, 0, 12, 0x0F00, false, false}, {0, 0, 13, 0x0F01, false, false},
        {0, 0, 50, -1, false, false},      {31, 1, 50, 0x0A00, true, false},
    };
    flight::FlightState& s = flight::state;
    for (const Case& c : cases) {
        lamps.clear();
        s.sub_tick = c.sub_tick;
        s.on_ground = c.on_ground;
        s.fuel_percent = c.fuel_percent;
        s.altitude = c.altitude;
        instruments::panel_update();
        // Left comes before right, because comparing vectors checks the order of the calls too.
        std::vector<std::pair<std::uint16_t, std::uint16_t>> expected;
        if (c.left) {
            expected.emplace_back(2, colour_1);
        }
        if (c.right) {
            expected.emplace_back(76, colour_2);
        }
        EXPECT_EQ(lamps, expected) << int{c.sub_tick} << " " << c.altitude;
    }
}

} // namespace
