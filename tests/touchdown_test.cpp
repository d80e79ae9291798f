/*
 * Checks how the craft meets the ground: when contact counts, which verdict it gets, what state it
 * leaves and when a descent warning is due. Each test writes raw values into the global
 * flight::state, calls check_contact or update_descent_warning once per case and reads the same
 * state back. Verdicts are also seen through the trace hook, which the fixture connects to a list
 * of strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "flight/flight_state.h"
#include "flight/touchdown.h"
#include "platform/machine.h"

using testing_support::fresh;
using testing_support::machine;

namespace {

constexpr std::int32_t block = 65536;
// Distances hold 256 units to the metre and velocities 4096 units to the metre per second, so a
// block of 65536 is 256 m as a distance and 16 m/s as a velocity.
constexpr std::int32_t metres = 256;
constexpr std::int32_t metres_per_second = 4096;

std::vector<std::string> trace;

// Joins event and detail with one space, which is the form the expected strings below use. It is a
// plain function writing to a global because the hook is set from its name alone.
void record(std::string_view event, std::string_view extra) {
    trace.push_back(std::string(event) + " " + std::string(extra));
}

// The trace is emptied after the machine is set up, so a test sees only its own events. TearDown
// removes the hook so that later tests do not add to the list. The reference s is the global state
// itself, so assigning to it resets what check_contact reads.
class Touchdown : public ::testing::Test {
  protected:
    flight::FlightState& s = flight::state;
    void SetUp() override {
        fresh(machine(platform::VideoHardware::cga));
        platform::HostHooks hooks;
        hooks.on_trace = record;
        platform::set_host_hooks(hooks);
        trace.clear();
    }
    void TearDown() override { platform::set_host_hooks({}); }
};

enum class Verdict { good, hard, crash };

struct LandingCase {
    const char* what;
    std::int16_t pitch;
    std::int32_t vel_x, vel_y, vel_z;
    Verdict verdict;
};

// The speed limits act as if velocities were first rounded down to whole metres per second: 3 * v
// - 1 counts as 2 and is good, 3 * v as 3 and is hard, while -3 * v is still good and -3 * v - 1
// counts as -4. Pitch has no hard range and goes from good at 33 straight to a crash at 34.
TEST_F(Touchdown, VerdictAtEachBoundary) {
    constexpr std::int32_t v = metres_per_second;
    const LandingCase cases[] = {
        {"2 m/s down, pitch 10, 1 m/s drift", 10, v, 0, -2 * v, Verdict::good},
        {"pitch 33", 33, 0, 0, 0, Verdict::good},
        {"pitch -33", -33, 0, 0, 0, Verdict::good},
        {"pitch 34", 34, 0, 0, 0, Verdict::crash},
        {"pitch -34", -34, 0, 0, 0, Verdict::crash},
        {"sinking 3 m/s", 0, 0, 0, -3 * v, Verdict::good},
        {"sinking a little over 3 m/s", 0, 0, 0, -3 * v - 1, Verdict::hard},
        {"sinking 4 m/s", 0, 0, 0, -4 * v, Verdict::hard},
        {"sinking 5 m/s", 0, 0, 0, -5 * v, Verdict::hard},
        {"sinking 5.1 m/s", 0, 0, 0, -5 * v - 410, Verdict::crash},
        {"forward 4.5 m/s", 0, 0, 4 * v + v / 2, 0, Verdict::hard},
        {"forward 5 m/s", 0, 0, 5 * v, 0, Verdict::crash},
        {"backward 5 m/s", 0, 0, -5 * v, 0, Verdict::hard},
        {"backward a little over 5 m/s", 0, 0, -5 * v - 1, 0, Verdict::crash},
        {"sideways 3 m/s", 0, 3 * v, 0, 0, Verdict::hard},
        {"sideways just under 3 m/s", 0, 3 * v - 1, 0, 0, Verdict::good},
        {"sideways -3 m/s", 0, -3 * v, 0, 0, Verdict::good},
        {"sideways a little over -3 m/s", 0, -3 * v - 1, 0, 0, Verdict::hard},
        {"sideways 5 m/s", 0, 5 * v, 0, 0, Verdict::crash},
        {"hard sideways, then a crash ahead", 0, 4 * v, 6 * v, 0, Verdict::crash},
        {"hard sideways and sinking", 0, 4 * v, 0, -4 * v, Verdict::hard},
        {"climbing fast while below the ground", 0, 0, 0, 50 * v, Verdict::good},
    };
    for (const LandingCase& c : cases) {
        s = flight::FlightState{};
        trace.clear();
        // A climbing craft makes contact only below zero altitude, so that row needs -1. The
        // others start 100 units under the contact level.
        s.altitude = c.vel_z > 0 ? -1 : flight::contact_altitude - 100;
        s.pitch = c.pitch;
        // Any roll other than zero will do: it shows that a survived landing levels the craft.
        s.roll = 7;
        s.vel_x = c.vel_x;
        s.vel_y = c.vel_y;
        s.vel_z = c.vel_z;
        flight::check_contact();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.on_ground, 1);
        EXPECT_EQ(s.altitude, flight::contact_altitude);
        EXPECT_EQ(s.crashed, c.verdict == Verdict::crash ? 1 : 0);
        // A crash outranks a hard landing, so the hard flag stays 0 even when another axis was in
        // the hard range.
        EXPECT_EQ(s.hard_landing, c.verdict == Verdict::hard ? 1 : 0);
        if (c.verdict == Verdict::crash) {
            // The craft keeps the attitude and velocities of the impact.
            EXPECT_EQ(s.pitch, c.pitch);
            EXPECT_EQ(s.vel_x, c.vel_x);
            EXPECT_EQ(s.vel_z, c.vel_z);
            EXPECT_EQ(trace, (std::vector<std::string>{"touchdown \"verdict\":\"crash\""}));
        } else {
            EXPECT_EQ(s.pitch, 0);
            EXPECT_EQ(s.roll, 0);
            EXPECT_EQ(s.vel_x, 0);
            EXPECT_EQ(s.vel_y, 0);
            EXPECT_EQ(s.vel_z, 0);
            // Comparing the whole list also proves that one contact reports exactly one verdict.
            EXPECT_EQ(trace, (std::vector<std::string>{c.verdict == Verdict::hard
                                                           ? "touchdown \"verdict\":\"hard\""
                                                           : "touchdown \"verdict\":\"good\""}));
        }
    }
}

// The level itself, 2560 units or 10 m, counts as contact when the craft is not climbing. A
// climbing craft passes freely from 0 upwards, which lets it lift off, but is caught at -1.
TEST_F(Touchdown, ContactOnlyAtOrBelowTheLevelWhileNotClimbing) {
    struct Case {
        std::int32_t altitude;
        std::int32_t vel_z;
        bool contact;
    };
    for (const Case c : {Case{2561, -1, false},
                         {2560, 0, true},
                         {2560, 1, false},
                         {0, 1, false},
                         {-1, 1, true},
                         {-1, -1, true},
                         {0, -100, true},
                         {100 * metres, -5 * metres_per_second, false}}) {
        // Starts as on the ground, so the cases without contact show that the flag is actively
        // cleared.
        s.on_ground = 1;
        s.crashed = 0;
        s.altitude = c.altitude;
        s.vel_z = c.vel_z;
        flight::check_contact();
        EXPECT_EQ(s.on_ground, c.contact ? 1 : 0) << c.altitude << " " << c.vel_z;
        EXPECT_EQ(s.altitude, c.contact ? flight::contact_altitude : c.altitude);
    }
}

TEST_F(Touchdown, HardLandingIsNotClearedByAGoodOne) {
    // The flag is only ever raised by a landing here; the trace proves that the second verdict
    // really was good.
    s.hard_landing = 1; // not yet shown by the frame loop
    s.altitude = 0;
    flight::check_contact();
    EXPECT_EQ(s.hard_landing, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"touchdown \"verdict\":\"good\""}));
}

TEST_F(Touchdown, CrashSilencesTheSpeaker) {
    // 4Fh has both speaker bits set, and the assertion makes sure the sound was on before the
    // crash.
    platform::out(0x61, 0x4F);
    ASSERT_EQ(platform::in(0x61) & 0x03, 0x03);
    s.altitude = 0;
    s.pitch = 100;
    flight::check_contact();
    EXPECT_EQ(s.crashed, 1);
    EXPECT_EQ(platform::in(0x61) & 0x03, 0);
}

// The speeds and the altitude are raw units as in the state. A divisor of 0 means that no warning
// is due.
struct WarningCase {
    const char* what;
    std::int32_t altitude;
    std::int32_t vel_x, vel_y, vel_z;
    std::int16_t accel_z;
    std::uint16_t divisor;
};

// The time to impact t is in sixteenths of a second, measured to the contact level and not to
// zero, hence 490 m for a craft at 500 m. The result is 1331 + 16 x t, or 1331 alone for the
// fastest dives. For 30000 m at 312.5 m/s, t is 16 x 29990 / 312.5 = 1535 and the result 25891.
TEST_F(Touchdown, DescentWarning) {
    constexpr std::int32_t v = metres_per_second;
    const WarningCase cases[] = {
        // t = 16 x 490 / 40 = 196: 1331 + 16 x 196.
        {"40 m/s from 500 m, engine off", 500 * metres, 0, 0, -40 * v, -409, 4467},
        {"climbing", 500 * metres, 0, 0, 1, -409, 0},
        {"level", 500 * metres, 0, 0, 0, -409, 0},
        {"above 32.5 km", 128 * block, 0, 0, -40 * v, -409, 0},
        {"just under 32.5 km, diving", 127 * block + 0xFFFF, 0, 0, -23 * block, -409, 1331},
        {"dive faster than 352 m/s", 500 * metres, 0, 0, -22 * block - 1, -409, 1331},
        {"all speeds under 4 m/s", 500 * metres, 63 * 256 + 255, -64 * 256, -64 * 256, -409, 0},
        {"sinking just over 4 m/s", 500 * metres, 0, 0, -64 * 256 - 1, -409, 0}, // t > 320
        // t = 256 / 1: impact within 20 s, so 1331 + 16 x 256.
        {"drifting 4 m/s, sinking slowly, 11 m", 11 * metres, 64 * 256, 0, -256, -409, 5427},
        // t = 1277440 / 160 = 7984 and 25600 / 512 = 50 < 5000: could stop in time.
        {"10 m/s from 5000 m", 5000 * metres, 0, 0, -10 * v, -409, 0},
        // Stopping distance 409600 / 400 + 12 = 1036 m is more than 500 m.
        {"40 m/s from 500 m, weak engine", 500 * metres, 0, 0, -40 * v, 200, 4467},
        // 409600 / 1000 + 12 = 421 m is less than 500 m.
        {"40 m/s from 500 m, strong engine", 500 * metres, 0, 0, -40 * v, 500, 0},
        // 2^24 or more: the stopping distance decides. 25000000 / 2 overflows: 7FFFh.
        {"312 m/s from 30 km, barely braking", 30000 * metres, 0, 0, -5000 * 256, 1, 25891},
        // Below the contact level the time is negative: 1331 + 16 x (-1560 / 80).
        {"5 m/s below the contact level", 1000, 0, 0, -5 * v, -409, 1027},
        // A tiny sink from high up: the quotient overflows to 7FFFh, the safe side.
        {"4.06 m/s from 30 km", 30000 * metres, 0, 0, -65 * 256, -409, 0},
    };
    for (const WarningCase& c : cases) {
        s.altitude = c.altitude;
        s.vel_x = c.vel_x;
        s.vel_y = c.vel_y;
        s.vel_z = c.vel_z;
        s.accel_z = c.accel_z;
        // A value no case expects, so a result of 0 must have been written and not merely left
        // over.
        s.warn_divisor = 999;
        flight::update_descent_warning();
        EXPECT_EQ(s.warn_divisor, c.divisor) << c.what;
    }
}

} // namespace
