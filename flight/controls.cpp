/*
 * Turns the joystick and at most one key per work tick into changes of the shared flight state.
 * The tick handler runs the stick first, then the roll lock, then the keyboard, so the stick meets
 * the lock flag of the previous tick and the keys that of the present one. The pilot can change
 * pitch and roll only off the ground, and throttle steps need a running engine. Inputs that count
 * as piloting end in take_over.
 */
#include "flight/controls.h"

#include "display/driver_table.h"
#include "flight/cargo.h"
#include "flight/flight_state.h"
#include "flight/sound.h"
#include "platform/machine.h"
#include "startup/arith.h"
#include "startup/config.h"

namespace flight {

using namespace arith;

std::array<std::uint16_t, 8192> snapshot_buffer{};

namespace {

constexpr std::uint16_t game_port = 0x201;
// An axis bit reads 1 while its one-shot is still running, so the number of passes that see it set
// measures the stick's position.
constexpr u8 x_running = 0x01;
constexpr u8 y_running = 0x02;
constexpr u8 button_1 = 0x10; // 0 while pressed
constexpr u8 button_2 = 0x20;

// In the units of the flight state, -304 is -91.2 degrees, 300 is 90 degrees, roll 20 is 10
// degrees and the lock pitch 126 is 37.8 degrees.
constexpr s16 pitch_min = -304;
constexpr s16 pitch_max = 300;
constexpr s16 roll_limit = 20;
constexpr s16 roll_lock_pitch = 126;
constexpr u8 throttle_min = 10;
constexpr u8 throttle_max = 100;

// Scan codes and character codes of the keys in flight.
enum : u8 {
    scan_esc = 0x01,
    scan_minus = 0x0C,
    scan_equals = 0x0D,
    scan_e = 0x12,
    scan_r = 0x13,
    scan_d = 0x20,
    scan_l = 0x26,
    scan_space = 0x39,
    scan_up = 0x48,
    scan_keypad_minus = 0x4A,
    scan_left = 0x4B,
    scan_right = 0x4D,
    scan_keypad_plus = 0x4E,
    scan_down = 0x50,
    char_ctrl_s = 0x13,
};

// Throttle steps, only while the engine runs; true when the throttle moved.
bool throttle_up(FlightState& s) {
    if (s.engine_on == 1 && s.throttle < throttle_max) {
        ++s.throttle;
        return true;
    }
    return false;
}

bool throttle_down(FlightState& s) {
    if (s.engine_on == 1 && s.throttle > throttle_min) {
        --s.throttle;
        return true;
    }
    return false;
}

// One roll input of -1 or +1, refused at the limit or while roll is locked.
void roll_input(FlightState& s, int direction, bool move) {
    // Roll moves by one at a time, so a test for equality catches the limit. The flag is raised
    // even when move is false.
    if (s.roll_locked == 1 || s.roll == direction * roll_limit) {
        s.roll_limit_hit = 1;
    } else if (move) {
        s.roll = add16(s.roll, static_cast<s16>(direction));
    }
}

// The stick's axes, against the calibrated thresholds.
void stick_axes(FlightState& s, u16 x, u16 y) {
    // Axes are read only on even sub-ticks, so this is true at every second reading: a slight
    // deflection moves pitch by 1 in four ticks, a far one by 2 in two.
    const bool every_fourth = (s.sub_tick & 3) == 0;
    if (y <= s.joy_y_low) {
        if (s.pitch < pitch_min + 1) {
            s.pitch_limit_hit = 1;
        } else if (s.pitch == pitch_min + 1) {
            // A step of 2 from -303 would land on -305, so this value goes straight to -304.
            s.pitch = pitch_min;
        } else if (y < s.joy_y_far_low) {
            s.pitch = sub16(s.pitch, 2);
        } else if (every_fourth) {
            s.pitch = sub16(s.pitch, 1);
        }
        take_over();
    } else if (y >= s.joy_y_high) {
        if (s.pitch >= pitch_max) {
            s.pitch_limit_hit = 1;
        } else if (y > s.joy_y_far_high) {
            s.pitch = add16(s.pitch, 2);
        } else if (every_fourth) {
            s.pitch = add16(s.pitch, 1);
        }
        take_over();
    }

    const bool every_eighth = (s.sub_tick & 7) == 0;
    if (x <= s.joy_x_low) {
        roll_input(s, -1, x < s.joy_x_far_low || every_eighth);
        take_over();
    } else if (x >= s.joy_x_high) {
        roll_input(s, 1, x > s.joy_x_far_high || every_eighth);
        take_over();
    }
}

void stick_buttons(FlightState& s, u8 status) {
    // Button 2 wins when both are pressed; a button takes over only when it acts.
    if ((status & button_2) == 0) {
        if (throttle_up(s)) {
            take_over();
        }
    } else if ((status & button_1) == 0) {
        if (throttle_down(s)) {
            take_over();
        }
    }
}

void write_radar_marks(u8 value) {
    for (const std::uint16_t offset : display::driver.radar_mark_offsets) {
        platform::write8(startup::config.video_segment, offset, value);
    }
}

void copy_screen_snapshot() {
    for (std::size_t i = 0; i < snapshot_buffer.size(); ++i) {
        // The last offset is 2 x 8191 = 16382, so the cast to 16 bits loses nothing.
        snapshot_buffer[i] =
            platform::read16(startup::config.video_segment, static_cast<std::uint16_t>(2 * i));
    }
}

} // namespace

void take_over() {
    state.demo_counter = 0;
    state.paused = 0;
}

void read_joystick() {
    FlightState& s = state;
    if (s.joystick_present != 1) {
        return;
    }
    u8 status = 0;
    // Odd sub-ticks need only the buttons, and one port read gives them; the slower timing of the
    // axes is left to even ones.
    if ((s.sub_tick & 1) != 0) {
        status = platform::in(game_port);
    } else {
        // Count how long each one-shot stays high; interrupts would stretch the loop.
        platform::disable_interrupts();
        u16 x = 0;
        u16 y = 0;
        u16 budget = s.joystick_timeout;
        // A write to the game port starts the one-shots whatever the value, so counting must
        // follow at once.
        platform::out(game_port, 0);
        for (;;) {
            status = platform::in(game_port);
            if ((status & (x_running | y_running)) == 0) {
                break;
            }
            --budget;
            // With a budget of 136, the 136th pass that finds an axis still running gives up. This
            // exit must turn interrupts on again as well.
            if (budget == 0) {
                platform::enable_interrupts();
                return; // no answer: stick and buttons ignored this tick
            }
            x = static_cast<u16>(x + (status & x_running));
            // The y bit is shifted down to 1, so both counts grow by one per pass.
            y = static_cast<u16>(y + ((status & y_running) >> 1));
        }
        platform::enable_interrupts();
        if (s.on_ground != 1) {
            stick_axes(s, x, y);
        }
    }
    stick_buttons(s, status);
}

// Runs every work tick, so the lock follows pitch without any memory: at 126 roll is free, at 127
// it is locked. A locked roll returns to 0 by one unit every fourth tick, so roll 20 takes 20 such
// steps, and roll_limit_hit is raised on each tick until it gets there.
void apply_roll_lock() {
    FlightState& s = state;
    if (s.pitch >= -roll_lock_pitch && s.pitch <= roll_lock_pitch) {
        s.roll_locked = 0;
        return;
    }
    s.roll_locked = 1;
    if (s.roll != 0) {
        s.roll_limit_hit = 1;
        if ((s.sub_tick & 3) == 0) {
            s.roll = add16(s.roll, s.roll > 0 ? -1 : 1);
        }
    }
}

void read_keyboard() {
    FlightState& s = state;
    platform::Regs r;
    // BIOS function 1 only looks whether a key waits and sets the zero flag if none does. Function
    // 0 below removes the key but would wait for one, so it must not run on an empty queue.
    r.ax = 0x0100;
    platform::bios_keyboard(r);
    if (r.zf) {
        return;
    }
    r = platform::Regs{};
    r.ax = 0x0000;
    platform::bios_keyboard(r);
    const u8 scan = r.ah();
    const u8 code = r.al();

    if (scan == scan_esc) {
        s.exit_request = 1;
        // 0x13 is matched here as a character code; the same number further down is the scan code
        // of R.
        take_over();
    } else if (code == char_ctrl_s) {
        copy_screen_snapshot();
    } else if (scan == scan_space) {
        // No take_over here: it would clear the pause that this line has just set.
        s.paused ^= 1;
        beep();
    } else if (scan == scan_e) {
        // A running engine can always be switched off, but starting it needs fuel. Either way
        // refuelling stops, and a start sets the throttle to 10 whatever was left of it.
        if (s.engine_on == 1 || s.fuel_percent != 0) {
            s.refuelling = 0;
            s.engine_on ^= 1;
            if (s.engine_on == 1) {
                s.throttle = throttle_min;
            }
            beep();
            take_over();
        }
    } else if (scan == scan_l && s.cargo_mode != 0 && s.on_ground != 0 && s.engine_on == 0) {
        s.loading = 1;
        take_over();
    } else if (scan == scan_d) {
        s.radar_on ^= 1;
        write_radar_marks(s.radar_on == 1 ? 0x0F : 0x00);
        beep();
    } else if (s.on_ground == 0 && (scan == scan_up || scan == scan_down)) {
        const s16 limit = scan == scan_up ? pitch_min : pitch_max;
        if (s.pitch == limit) {
            s.pitch_limit_hit = 1;
        } else {
            s.pitch = add16(s.pitch, scan == scan_up ? -1 : 1);
        }
        take_over();
    } else if (s.on_ground == 0 && (scan == scan_left || scan == scan_right)) {
        roll_input(s, scan == scan_left ? -1 : 1, true);
        take_over();
    } else if (scan == scan_equals || scan == scan_keypad_plus) {
        // Unlike the stick buttons, these keys take over even when the throttle cannot move.
        throttle_up(s);
        take_over();
    } else if (scan == scan_minus || scan == scan_keypad_minus) {
        throttle_down(s);
        take_over();
    } else if (scan == scan_r && s.on_ground == 1 && s.engine_on != 1) {
        request_refuel(); // beeps and takes over itself when a base answers
    }
}

} // namespace flight
