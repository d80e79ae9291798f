/*
 * Prints the flight values, messages and lamps through the display driver. panel_update draws the
 * position, velocity, fuel and message parts when their drawn flags in the shared FlightState are
 * zero, then sets those flags; pitch, roll and lamps are handled on every pass. Some drawing also
 * uses up state, such as the limit-hit flags and a cargo_mode of 2, so a repeated pass can look
 * different.
 */
#include "instruments/panel.h"

#include "display/driver_table.h"
#include "flight/flight_state.h"
#include "startup/arith.h"
#include "view/trig.h"

namespace instruments {

// The blank runs must match the cells the print functions use: ALT's value fills cells 5 to 9 and
// its unit starts in cell 10.
const std::array<std::string_view, 4> label_lines{
    " ALT      M   DIST     M    XRNG     M  ",
    " VELZ     M:S VELY     M:S  VELX     M:S",
    "              PTCH     DEG  ROLL     DEG",
    " ENG      @   FUEL     @    TIME     MIN",
};

namespace {

constexpr char minus_sign = '='; // the character set's minus glyph

// The message field: cells 1 to 13 of line 3.
struct Message {
    std::string_view text;
    std::uint16_t colour;
};
// Each text fills the whole field and ends in a blank, so it wipes the previous message. The cargo
// line covers only cells 1 to 12 and relies on cell 13 being blank already.
constexpr Message landed{"___LANDED____", colour_1};
constexpr Message high_rate{"_HIGH RATE___", colour_2};
constexpr Message too_high{"__TOO HIGH___", colour_2};
constexpr Message engine_arm{"_ENGINE ARM__", colour_3};
constexpr Message demonstration{"_DEMO MODE___", colour_1};
constexpr Message pause{"___PAUSE_____", colour_1};
constexpr Message blank{"_____________", colour_3};

// Altitude block (256 m) from which the panel warns that the craft is too high.
constexpr std::int16_t too_high_block = 25000;
// The left lamp lights below 15 m (altitude in 1/256 m).
constexpr std::int32_t low_altitude = 0x0F00;
// FUEL blinks at 12 per cent or less; the right lamp lights below 13.
constexpr std::uint8_t low_fuel_percent = 12;

void glyph(char c, std::uint16_t colour, std::uint16_t offset) {
    display::driver.draw_glyph(static_cast<std::uint8_t>(c), colour, offset);
}

// The first half of the sub-tick cycle, when lamps and the low FUEL value show.
bool first_half(const flight::FlightState& s) {
    return s.sub_tick <= 15;
}

void print_position_row(const flight::FlightState& s) {
    print_distance(s.altitude >> 8, 5, panel_cell(1, 5), colour_3);
    print_distance(s.pos_y >> 8, 5, panel_cell(1, 18), colour_3);
    print_distance(s.pos_x >> 8, 5, panel_cell(1, 32), colour_3);
}

// The shift rounds down and print_number's complement takes one off: -2.5 m/s becomes -3 and shows
// as "=2".
void print_velocity_row(const flight::FlightState& s) {
    print_number(arith::lo16(s.vel_z >> 12), 5, panel_cell(2, 5), colour_3);
    print_number(arith::lo16(s.vel_y >> 12), 5, panel_cell(2, 18), colour_3);
    print_number(arith::lo16(s.vel_x >> 12), 5, panel_cell(2, 32), colour_3);
}

// PTCH in degrees: 0.3 degree units times 3/10, truncated, one less when negative
// so that print_number's complement shows the magnitude.
void print_pitch(flight::FlightState& s) {
    std::uint16_t colour = colour_3;
    if (s.pitch_limit_hit == 1) {
        colour = colour_2;
        s.pitch_limit_hit = 0;
    }
    std::int16_t q = arith::idiv_q(arith::mul16(3, view::view.view_pitch), 10);
    // A view_pitch of -25 gives -75 / 10 = -7, then -8, and shows as "=7".
    if (q < 0) {
        q = arith::sub16(q, 1);
    }
    print_number(q, 3, panel_cell(3, 20), colour);
}

// ROLL in degrees: half-degree units halved (rounding down), one less when negative.
void print_roll(flight::FlightState& s) {
    std::uint16_t colour = colour_3;
    if (s.roll_limit_hit == 1) {
        s.roll_limit_hit = 0;
        colour = s.roll_locked == 1 ? colour_1 : colour_2;
    }
    std::int16_t r = arith::sar16(view::view.view_roll, 1);
    if (r < 0) {
        r = arith::sub16(r, 1);
    }
    print_number(r, 3, panel_cell(3, 34), colour);
}

void print_fuel(const flight::FlightState& s) {
    print_number(s.fuel_percent, 3, panel_cell(4, 20), colour_3);
}

void print_time(const flight::FlightState& s) {
    const auto minutes = arith::div32(s.engine_time, flight::steps_per_minute).quotient;
    print_number(static_cast<std::int16_t>(minutes), 2, panel_cell(4, 35), colour_3);
}

void print_fuel_row(flight::FlightState& s) {
    if (s.refuelling == 1) {
        print_fuel(s);
        print_time(s);
        return;
    }
    if (s.fuel_row_drawn != 0) {
        return;
    }
    s.fuel_row_drawn = 1;
    // Low fuel blanks the value in the first half of the cycle and prints it in the second, so the
    // blink depends on redraws falling in both halves.
    if (s.fuel_percent <= low_fuel_percent && first_half(s)) {
        print_text("   ", panel_cell(4, 20), colour_3);
    } else {
        print_fuel(s);
    }
    print_time(s);
}

// The cargo mission's line in the message field: containers on board and score.
void print_cargo_line(flight::FlightState& s) {
    std::uint16_t colour = colour_3;
    if (s.on_ground == 1) {
        colour = colour_1;
        if (s.cargo_mode == 2) {
            // A refuel was asked for with nothing to unload: shown once.
            colour = colour_2;
            s.cargo_mode = 1;
        }
    }
    glyph(':', colour, panel_cell(3, 8));
    print_number(static_cast<std::int8_t>(s.cargo_count), 2, panel_cell(3, 6), colour);
    print_text("SCORE", panel_cell(3, 1), colour_1);
    print_number(s.score, 4, panel_cell(3, 9), colour_1);
}

void print_message(const Message& m) {
    print_text(m.text, panel_cell(3, 1), m.colour);
}

// Blank, or the cargo line in a cargo mission.
void print_idle_message(flight::FlightState& s) {
    if (s.cargo_mode != 0) {
        print_cargo_line(s);
    } else {
        print_message(blank);
    }
}

// Two flags give two phases: a zero msg_drawn_a selects the first, even when both are zero. HIGH
// RATE and ENGINE ARM appear only in the second phase and PAUSE only in the first, so they blink
// as the phases alternate. TOO HIGH and DEMO MODE hold in both unless PAUSE takes the first.
void print_message_field(flight::FlightState& s) {
    if (s.msg_drawn_a != 0 && s.msg_drawn_b != 0) {
        return;
    }
    // Must be read before the flags are set, or each redraw would count as the second phase.
    const bool first_phase = s.msg_drawn_a == 0;
    s.msg_drawn_a = 1;
    s.msg_drawn_b = 1;
    if (s.on_ground == 1) {
        if (s.cargo_mode != 0) {
            print_cargo_line(s);
        } else if (s.has_flown != 0) {
            print_message(s.crashed == 1 ? blank : landed);
        } else if (!first_phase && s.engine_on == 0 && s.fuel_percent == 100) {
            print_message(engine_arm);
        } else {
            print_message(blank);
        }
        return;
    }
    if (s.paused != 0 && first_phase) {
        print_message(pause);
    } else if (arith::hi16(s.altitude) >= too_high_block) {
        print_message(too_high);
    } else if (s.demo_counter != 0) {
        print_message(demonstration);
    } else if (first_phase) {
        print_idle_message(s);
    } else if (s.warn_divisor != 0) {
        print_message(high_rate);
    } else if (s.engine_on == 0 && s.fuel_percent != 0) {
        print_message(engine_arm);
    } else {
        print_idle_message(s);
    }
}

// On the ground the left lamp is drawn on every pass; in low flight it blinks. No call here puts a
// lamp out.
void draw_lamps(const flight::FlightState& s) {
    const bool low = s.altitude >= 0 && s.altitude <= low_altitude;
    if (s.on_ground == 1 || (first_half(s) && low)) {
        display::driver.draw_lamp(2, colour_1);
    }
    if (first_half(s) && s.fuel_percent <= low_fuel_percent) {
        display::driver.draw_lamp(76, colour_2);
    }
}

} // namespace

// Cells are two bytes apart, so cell 20 lies 40 past the line's first offset. Lines count from 1;
// a 0 would index before the table.
std::uint16_t panel_cell(int line, int cell) {
    const std::uint16_t first =
        display::driver.panel_line_offsets[static_cast<std::size_t>(line - 1)];
    return static_cast<std::uint16_t>(first + 2 * cell);
}

std::uint16_t print_text(std::string_view text, std::uint16_t offset, std::uint16_t colour) {
    for (const char c : text) {
        if (c == '_') {
            glyph(' ', colour_3, offset);
        } else {
            glyph(c, colour, offset);
        }
        offset = static_cast<std::uint16_t>(offset + 2);
    }
    return colour;
}

// Works leftwards from the last cell: -8 in three cells prints 7, then the minus glyph, then a
// blank. width must be at least 1, because step_left ends the field only when remaining reaches
// exactly zero.
void print_number(std::int16_t value, int width, std::uint16_t offset, std::uint16_t colour) {
    std::uint16_t cell = static_cast<std::uint16_t>(offset + 2 * (width - 1));
    int remaining = width;
    // The complement of a negative value: -value - 1, never overflowing.
    auto m = static_cast<std::uint16_t>(value < 0 ? ~value : value);
    auto step_left = [&]() {
        --remaining;
        if (remaining == 0) {
            return false;
        }
        cell = static_cast<std::uint16_t>(cell - 2);
        return true;
    };
    do {
        const arith::UDivResult d = arith::div32(m, 10);
        glyph(static_cast<char>('0' + d.remainder), colour, cell);
        m = d.quotient;
        if (!step_left()) {
            return; // high digits that do not fit are lost
        }
    } while (m != 0);
    // The sign needs a spare cell: -1000 in three cells becomes 999 and shows without it.
    if (value < 0) {
        glyph(minus_sign, colour, cell);
        if (!step_left()) {
            return;
        }
    }
    do {
        glyph(' ', colour, cell);
    } while (step_left());
}

void print_distance(std::int32_t metres, int width, std::uint16_t offset, std::uint16_t colour) {
    const std::uint16_t unit = static_cast<std::uint16_t>(offset + 2 * width);
    std::int16_t n = 0;
    // In five cells -9999 still fits, as the sign and 9998. The blank after M wipes the second
    // letter of an earlier KM.
    if (metres >= -9999 && metres <= 9999) {
        glyph('M', colour_3, unit);
        glyph(' ', colour_3, static_cast<std::uint16_t>(unit + 2));
        n = static_cast<std::int16_t>(metres);
    } else {
        // Division truncates, so a negative result drops by one to offset the complement: -12345
        // gives -12, then -13, and shows as "=12". Metres need no such step, since the callers'
        // shift already rounds down.
        n = arith::idiv_q(metres, 1000);
        if (n < 0) {
            n = arith::sub16(n, 1);
        }
        glyph('K', colour_3, unit);
        glyph('M', colour_3, static_cast<std::uint16_t>(unit + 2));
    }
    print_number(n, width, offset, colour);
}

void panel_update() {
    flight::FlightState& s = flight::state;
    if (s.pos_row_drawn == 0) {
        // Set before drawing, so that a flag cleared during the drawing still brings a redraw on
        // the next pass.
        s.pos_row_drawn = 1;
        print_position_row(s);
    }
    if (s.vel_row_drawn == 0) {
        s.vel_row_drawn = 1;
        print_velocity_row(s);
    }
    print_pitch(s);
    print_roll(s);
    print_fuel_row(s);
    print_message_field(s);
    draw_lamps(s);
}

// The three digits fill cells 7 to 9, right against the "@" in cell 10.
void draw_engine_field() {
    print_number(flight::state.throttle, 3, panel_cell(4, 7), colour_3);
}

} // namespace instruments
