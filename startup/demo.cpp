#include "startup/demo.h"

#include <cstdint>

#include "flight/flight_state.h"
#include "startup/arith.h"

namespace startup {

namespace {

using arith::s16;
using arith::s32;
using arith::u16;

// Bits 8 to 23 of a 32-bit field: metres for positions, 1/16 m/s for velocities.
s16 middle_word(s32 v) {
    return static_cast<s16>(static_cast<u16>(static_cast<std::uint32_t>(v) >> 8));
}

s16 halve(s16 v) {
    return arith::sar16(v, 1);
}
s16 quarter(s16 v) {
    return arith::sar16(v, 2);
}
s16 times4(s16 v) {
    return arith::shl16(v, 2);
}

// The error with its dead band masked off.
s16 masked(s16 e, u16 mask) {
    return static_cast<s16>(static_cast<u16>(e) & mask);
}

constexpr s16 roll_limit = 20;
constexpr s16 pitch_limit = 40;
constexpr std::uint8_t throttle_low = 10;
constexpr std::uint8_t throttle_high = 100;
constexpr s16 cruise_height = 26;  // metres
constexpr s16 final_approach = 42; // metres down-range: sink at 1 m/s from here on
constexpr s16 final_sink = -16;    // 1/16 m/s

// Cross-range speed towards -(cross-range)/64 m/s; a positive error rolls right.
void steer_roll(flight::FlightState& s) {
    const s16 wanted = arith::neg16(quarter(middle_word(s.pos_x)));
    s16 e = times4(arith::sub16(wanted, middle_word(s.vel_x)));
    e = arith::add16(arith::sub16(e, s.accel_x), 8);
    e = masked(e, 0xFFF0);
    if (e > 0 && s.roll < roll_limit) {
        s.roll = static_cast<s16>(s.roll + 1);
    } else if (e < 0 && s.roll > -roll_limit) {
        s.roll = static_cast<s16>(s.roll - 1);
    }
}

// Down-range speed towards (down-range)/64 m/s; positive pitch brakes it.
void steer_pitch(flight::FlightState& s) {
    s16 e = arith::sub16(quarter(middle_word(s.pos_y)), middle_word(s.vel_y));
    e = masked(arith::sub16(e, s.accel_y), 0xFFF8);
    if (e < 0 && s.pitch < pitch_limit) {
        s.pitch = static_cast<s16>(s.pitch + 1);
    } else if (e > 0 && s.pitch > -pitch_limit) {
        s.pitch = static_cast<s16>(s.pitch - 1);
    }
}

// Vertical speed towards -(height - 26 m)/32 m/s, or -1 m/s on the final approach.
void steer_throttle(flight::FlightState& s) {
    s16 t = arith::neg16(halve(arith::sub16(middle_word(s.altitude), cruise_height)));
    if (middle_word(s.pos_y) <= final_approach) {
        t = final_sink;
    }
    s16 e = times4(arith::sub16(t, middle_word(s.vel_z)));
    e = masked(arith::sub16(e, s.accel_z), 0xFFE0);
    if (e < 0 && s.throttle > throttle_low) {
        s.throttle = static_cast<std::uint8_t>(s.throttle - 1);
    } else if (e > 0 && s.throttle < throttle_high) {
        s.throttle = static_cast<std::uint8_t>(s.throttle + 1);
    }
}

} // namespace

void demonstration_step() {
    flight::FlightState& s = flight::state;
    if (s.on_ground == 1) {
        s.engine_on = 0;
        // The tick handler may have set it to 0 for a take-over: that stands.
        if (s.demo_counter != 0) {
            s.demo_counter = static_cast<std::uint8_t>(s.demo_counter - 1);
        }
        return;
    }
    if (s.paused != 0 || s.engine_on == 0) {
        return;
    }
    steer_roll(s);
    steer_pitch(s);
    steer_throttle(s);
}

} // namespace startup
