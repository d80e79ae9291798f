/*
 * Computes the forces on the craft and moves it. The frame loop derives the accelerations from
 * attitude, throttle and the present velocity, then refreshes the fuel gauge, whose percentage
 * enters the mass on the next pass. The tick handler integrates the latest accelerations in steps
 * of an eighth of a second and ends a moving step with the contact test. All of it meets in the
 * one shared flight state.
 */
#include "flight/dynamics.h"

#include "flight/flight_state.h"
#include "flight/touchdown.h"
#include "startup/arith.h"
#include "view/trig.h"

namespace flight {

using namespace arith;

namespace {

constexpr u16 dry_mass = 50;
constexpr u16 thrust_factor = 5;
constexpr s16 roll_divisor = 105;
constexpr u32 gravity_constant = 256000; // 3E800h
// 40800 is beyond the signed 16-bit range and is held as -24736. The wrapping 16-bit sums still
// come out right: -10000 becomes 30800 and 32000 becomes -8800, both well inside the limits, so a
// craft at the edge does not flip back and forth.
constexpr s16 down_range_period = 40800; // blocks: one circumference
constexpr s16 down_range_low = -10000;
constexpr s16 down_range_high = 32000;

// Keeps the upper word of pos_y inside (-10000, 32000).
s32 wrap_down_range(s32 pos_y) {
    s16 w = hi16(pos_y);
    if (w <= down_range_low) {
        w = add16(w, down_range_period);
    } else if (w >= down_range_high) {
        w = sub16(w, down_range_period);
    }
    return static_cast<s32>((static_cast<u32>(static_cast<u16>(w)) << 16) |
                            (static_cast<u32>(pos_y) & 0xFFFFu));
}

// vel <- vel + 2 x accel, the doubled acceleration taken as 16 bits.
s32 accelerate(s32 vel, s16 accel) {
    // Velocity units are 16 times finer than acceleration units, and a step lasts 1/8 s, so the
    // factor is 16 / 8 = 2.
    return add32(vel, shl16(accel, 1));
}

} // namespace

void compute_accelerations() {
    FlightState& s = state;
    const s16 p = s.pitch;
    const s16 r = s.roll;

    // Fuel counts by its percentage: a full tank without payload gives 100 + 50 = 150. At throttle
    // 75 the thrust is then 5 x (19200 / 150) = 640, or 2.5 m/s^2.
    const u16 mass = static_cast<u16>(static_cast<u8>(s.fuel_percent + s.payload_mass) + dry_mass);
    const u16 thrust =
        static_cast<u16>(thrust_factor * div32(static_cast<u32>(s.throttle) << 8, mass).quotient);
    s.thrust_accel = static_cast<s16>(thrust);
    s16 accel_x = idiv_q(mul16(static_cast<s16>(thrust), r), roll_divisor);

    s.radius = add16(hi16(s.altitude), planet_radius);
    const u16 radius_sq_high =
        static_cast<u16>(mulu16(static_cast<u16>(s.radius), static_cast<u16>(s.radius)) >> 16);
    // At the surface 6400 squared has the upper word 625, and 256000 / 625 gives 409, about 1.6
    // m/s^2.
    s.gravity = div32(gravity_constant, radius_sq_high).quotient;

    const s16 vy = lo16(sar32(s.vel_y, 10));
    const s16 vz = lo16(sar32(s.vel_z, 10));
    // vy is in 1/4 m/s, so its square carries a factor of 16 that the shift by 4 removes. At 1600
    // m/s, vy is 6400 and the term is 400, nearly cancelling gravity.
    s.centrifugal = sar16(idiv_q(mul16(vy, vy), s.radius), 4);
    accel_x = sub16(accel_x, idiv_q(mul16(s.centrifugal, hi16(s.pos_x)), s.radius));
    s.accel_x = accel_x;
    s.coriolis = sar16(idiv_q(mul16(vy, vz), s.radius), 4);

    // Pitch -1 acts as 0, -2 as 1 and so on: a = p or the complement of p.
    const int a = p >= 0 ? p : ~static_cast<int>(p);
    const s16 vertical =
        static_cast<s16>(view::mul_q15_even_unsigned(static_cast<u16>(view::cosine(a)), thrust));
    const s16 horizontal =
        static_cast<s16>(view::mul_q15_even_unsigned(static_cast<u16>(view::sine(a)), thrust));
    s.accel_z = add16(sub16(vertical, static_cast<s16>(s.gravity)), s.centrifugal);
    s.accel_y = sub16(p >= 0 ? neg16(horizontal) : horizontal, s.coriolis);
}

void update_fuel_gauge() {
    FlightState& s = state;
    s.fuel_percent = static_cast<u8>(
        div32(static_cast<u16>(s.fuel), static_cast<u16>(fuel_per_percent)).quotient);
    // Any fuel below 326 units reads as 0 percent, so the engine stops with a small rest still in
    // the tank.
    if (s.fuel_percent == 0) {
        s.engine_on = 0;
    }
}

void integration_step() {
    FlightState& s = state;

    if (s.engine_on == 1) {
        s.engine_time = static_cast<u16>(s.engine_time + 1);
        // These two of the 32 sub-ticks make the burn once a second: throttle 100 uses 50 units.
        if (s.sub_tick == 0 || s.sub_tick == 16) {
            s.fuel = sub16(s.fuel, static_cast<s16>(s.throttle / 2));
            if (s.fuel < 0) {
                s.fuel = 0;
            }
        }
    } else if (s.engine_on == 0) {
        s.throttle = static_cast<u8>(s.throttle > 3 ? s.throttle - 3 : 0);
    }

    if (s.on_ground != 0) {
        if (s.accel_z <= 0) {
            return; // resting: nothing moves
        }
    } else {
        s.has_flown = 1;
    }

    s.vel_x = accelerate(s.vel_x, s.accel_x);
    s.vel_y = accelerate(s.vel_y, s.accel_y);
    s.vel_z = accelerate(s.vel_z, s.accel_z);

    // One step adds velocity / 128: 4096, or 1 m/s, becomes 16 and then 32, which is 1/8 m.
    s.pos_x = add32(s.pos_x, shl32(sar32(s.vel_x, 8), 1));

    // Down-range speed scaled by 6400 / radius to speed over the ground; the
    // coarse form keeps the product in range at high speed.
    const s16 h = hi16(s.vel_y);
    // Up to 127 in the upper word, velocity shifted by 8 still fits 16 signed bits (at most
    // 32767). Beyond that the shift is 10, and the final shift by 3 instead of 1 restores the
    // scale.
    if (h >= -127 && h <= 127) {
        const s16 d = idiv_q(mul16(lo16(sar32(s.vel_y, 8)), planet_radius), s.radius);
        s.pos_y = sub32(s.pos_y, shl32(d, 1));
    } else {
        const s16 d = idiv_q(mul16(lo16(sar32(s.vel_y, 10)), planet_radius), s.radius);
        s.pos_y = sub32(s.pos_y, shl32(d, 3));
    }
    s.pos_y = wrap_down_range(s.pos_y);

    s.altitude = add32(s.altitude, shl32(sar32(s.vel_z, 8), 1));

    check_contact();
}

} // namespace flight
