/*
 * Grades ground contact and sets the descent warning tone from height, speed and pitch.
 * check_contact holds the craft at the surface, has judge rate the impact, then either marks a
 * crash or brings the craft to rest. update_descent_warning stores a tone divisor in the shared
 * flight state, zero meaning no warning. Heights are in 1/256 m and velocities in 1/4096 m/s,
 * which the shifts turn into coarser units.
 */
#include "flight/touchdown.h"

#include "flight/flight_state.h"
#include "flight/sound.h"
#include "platform/machine.h"
#include "startup/arith.h"

namespace flight {

using namespace arith;

namespace {

constexpr s16 touchdown_pitch_limit = 33; // 9.9 degrees
constexpr s16 crash_speed = 5;            // whole m/s
constexpr s16 hard_speed = 3;
constexpr s16 warning_ceiling = 127; // altitude blocks: 32.5 km
constexpr s16 steep_dive = -22;      // vel_z >> 16: 352 m/s down
constexpr s16 slow_box = 64;         // velocity >> 8: 4 m/s
constexpr s16 warning_horizon = 320; // 1/16 s: 20 s
constexpr u16 braking_margin = 12;   // metres
constexpr u16 base_divisor = 1331;   // 896 Hz at impact

enum class Verdict { good, hard, crash };

// A horizontal speed in whole m/s: crash from 5 m/s either way, hard from 3.
Verdict judge_horizontal(s32 velocity) {
    // The shift rounds down, hence the uneven tests: exactly -5 m/s is still hard, while -5.1
    // becomes -6 and is a crash.
    const s16 v = lo16(sar32(velocity, 12));
    if (v >= crash_speed || v < -crash_speed) {
        return Verdict::crash;
    }
    if (v >= hard_speed || v < -hard_speed) {
        return Verdict::hard;
    }
    return Verdict::good;
}

Verdict judge(const FlightState& s) {
    if (s.pitch > touchdown_pitch_limit || s.pitch < -touchdown_pitch_limit) {
        return Verdict::crash;
    }
    Verdict verdict = Verdict::good;
    for (const s32 velocity : {s.vel_x, s.vel_y}) {
        const Verdict v = judge_horizontal(velocity);
        if (v == Verdict::crash) {
            return v;
        }
        if (v == Verdict::hard) {
            verdict = v;
        }
    }
    const s16 z = lo16(sar32(s.vel_z, 12));
    if (z < -crash_speed) {
        return Verdict::crash;
    }
    if (z < -hard_speed) {
        verdict = Verdict::hard;
    }
    return verdict;
}

} // namespace

void check_contact() {
    FlightState& s = state;
    // Just above the surface a rising craft is not in contact, so it can leave the ground.
    const bool contact = s.altitude < 0 || (s.altitude <= contact_altitude && s.vel_z <= 0);
    if (!contact) {
        s.on_ground = 0;
        return;
    }
    s.on_ground = 1;
    s.altitude = contact_altitude;

    // Must come before pitch and velocities are zeroed. A craft at rest is judged good on later
    // steps, which leaves an earlier hard_landing set.
    const Verdict verdict = judge(s);
    if (verdict == Verdict::crash) {
        s.hard_landing = 0;
        s.crashed = 1;
        speaker_off();
        platform::trace_event("touchdown", "\"verdict\":\"crash\"");
        return;
    }
    if (verdict == Verdict::hard) {
        s.hard_landing = 1;
    }
    s.pitch = 0;
    s.roll = 0;
    s.vel_x = 0;
    s.vel_y = 0;
    s.vel_z = 0;
    platform::trace_event("touchdown", verdict == Verdict::hard ? "\"verdict\":\"hard\""
                                                                : "\"verdict\":\"good\"");
}

void update_descent_warning() {
    FlightState& s = state;
    if (s.vel_z >= 0 || hi16(s.altitude) > warning_ceiling) {
        s.warn_divisor = 0;
        return;
    }
    if (hi16(s.vel_z) < steep_dive) {
        s.warn_divisor = base_divisor;
        return;
    }
    const s16 vx8 = lo16(sar32(s.vel_x, 8));
    const s16 vy8 = lo16(sar32(s.vel_y, 8));
    // vel_z is negative here, so rounding down gives -1 or less and t never has a zero divisor.
    const s16 vz8 = lo16(sar32(s.vel_z, 8));
    const s16 alt8 = lo16(sar32(s.altitude, 8));
    if (vx8 >= -slow_box && vx8 < slow_box && vy8 >= -slow_box && vy8 < slow_box &&
        vz8 >= -slow_box) {
        s.warn_divisor = 0;
        return;
    }

    // Time to impact in 1/16 s, and the square of the sink rate.
    const s16 t = idiv_q(sub32(s.altitude, contact_altitude), neg16(vz8));
    const s32 q = mul16(vz8, vz8);
    // q / 512 is the stopping distance in metres at 1 m/s²: 20 m/s down gives vz8 = -320, q =
    // 102400 and 200 m.
    if (q < (s32{1} << 24) && q / 512 < alt8 && t > warning_horizon) {
        s.warn_divisor = 0;
        return;
    }
    if (s.accel_z > 0) {
        // Stopping distance at the present upward acceleration, plus a margin.
        const u16 stop = static_cast<u16>(
            div32(static_cast<u32>(q), static_cast<u16>(shl16(s.accel_z, 1))).quotient +
            braking_margin);
        if (stop < static_cast<u16>(alt8)) {
            s.warn_divisor = 0;
            return;
        }
    }
    // The tone rises as impact nears: t = 160 (10 s) gives 1331 + 2560 = 3891, t = 0 gives 1331.
    s.warn_divisor = static_cast<u16>(base_divisor + 16u * static_cast<u16>(t));
}

} // namespace flight
