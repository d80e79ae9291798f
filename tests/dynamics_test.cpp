/*
 * Checks the flight model on the one global flight state, which every test starts from a reset.
 * compute_accelerations turns attitude, throttle, mass and motion into accelerations;
 * integration_step turns those into velocities, positions, fuel and ground contact. No test runs
 * both, so those that call only the step write the accelerations or the radius by hand, or use
 * what the reset left. Expected values are exact integers, because truncation and 16-bit wrapping
 * are part of the behaviour.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "flight/dynamics.h"
#include "flight/flight_state.h"
#include "view/trig.h"

using testing_support::fresh;
using testing_support::machine;

namespace {

// One count of a position's upper word: 65536 units of 1/256 m, or 256 m.
constexpr std::int32_t block = 65536;
// A step adds 2 x (velocity >> 8) to a position, so 1 m/s moves it 32 units, an eighth of a metre.
constexpr std::int32_t metres_per_second = 4096;

class Dynamics : public ::testing::Test {
  protected:
    flight::FlightState& s = flight::state;
    void SetUp() override { fresh(machine(platform::VideoHardware::cga)); }
    // Full tank, no payload, in the air at 1 km.
    void full_throttle() {
        s.fuel = flight::full_fuel;
        // The mass is taken from the percentage, and nothing here runs the gauge, so both are set
        // by hand.
        s.fuel_percent = 100;
        s.throttle = 100;
        s.engine_on = 1;
        s.altitude = 1000 * 256;
    }
};

TEST_F(Dynamics, GravityAtTheSurfaceAndAtTheCeiling) {
    struct Case {
        std::int16_t block;
        std::int16_t radius;
        std::uint16_t gravity;
    };
    // The radius is 6400 plus the altitude's upper word; the half block added below does not
    // count. At the surface radius^2 / 65536 is 625, at twice the radius 2500, and gravity drops
    // from 409 to 102.
    for (const Case c : {Case{0, 6400, 409},
                         {-1, 6399, 410},
                         {100, 6500, 397},
                         {6400, 12800, 102},
                         {25390, 31790, 16},
                         {-6300, 100, 0x7FFF}}) { // radius^2 / 65536 = 0: saturated
        s.altitude = c.block * block + 0x8000;
        flight::compute_accelerations();
        EXPECT_EQ(s.radius, c.radius) << "block " << c.block;
        EXPECT_EQ(s.gravity, c.gravity) << "block " << c.block;
    }
}

TEST_F(Dynamics, FullThrottleAtLevelPitch) {
    full_throttle();
    flight::compute_accelerations();
    EXPECT_EQ(s.thrust_accel, 850);
    // The vertical part is 2 x (32767 x 850 / 65536) = 848, not 850, because the quotient is cut
    // to 424 before doubling; gravity takes off 409.
    EXPECT_EQ(s.accel_z, 439);
    EXPECT_EQ(s.accel_y, 0);
    EXPECT_EQ(s.accel_x, 0);
}

TEST_F(Dynamics, MassFromFuelAndPayload) {
    struct Case {
        std::int16_t fuel;
        std::uint8_t payload;
        std::int16_t thrust;
    };
    // mass = ((fuel% + payload) mod 256) + 50; T = 5 x (25600 / mass).
    for (const Case c : {Case{6000, 0, 1880},
                         {0, 0, 2560},
                         {32700, 30, 710},
                         {32700, 160, 2370}}) { // 100 + 160 wraps to 4: mass 54 -> 474 x 5
        s.fuel = c.fuel;
        // Must run before the accelerations, which use fuel_percent. With fuel 0 it also stops the
        // engine, yet the thrust is 2560: it follows the throttle, not engine_on.
        flight::update_fuel_gauge();
        s.payload_mass = c.payload;
        s.throttle = 100;
        flight::compute_accelerations();
        EXPECT_EQ(s.thrust_accel, c.thrust) << "fuel " << c.fuel;
    }
}

TEST_F(Dynamics, PitchTurnsTheThrust) {
    full_throttle();
    s.pitch = 0;
    flight::compute_accelerations();
    const std::int16_t level_z = s.accel_z;
    const std::int16_t level_y = s.accel_y;

    // A negative pitch p acts as -p - 1 with the horizontal part reversed: -1 maps to 0, -2 to 1
    // and -304 to 303.
    s.pitch = -1; // acts as pitch 0
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_z, level_z);
    EXPECT_EQ(s.accel_y, level_y);

    s.pitch = 1;
    flight::compute_accelerations();
    const std::int16_t one_z = s.accel_z;
    const std::int16_t one_y = s.accel_y;
    EXPECT_EQ(one_y, -4); // -2 x (172 x 850 / 65536)

    s.pitch = -2; // pitch 1 with the horizontal part reversed
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_z, one_z);
    EXPECT_EQ(s.accel_y, -one_y);

    s.pitch = 150; // 45 degrees: 2 x (23170 x 850 / 65536) = 600
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_z, 600 - 409);
    EXPECT_EQ(s.accel_y, -600);

    s.pitch = 301; // beyond 90 degrees: no vertical part, full horizontal part
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_z, -409);
    EXPECT_EQ(s.accel_y, -848);

    s.pitch = -304; // a = 303
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_z, -409);
    EXPECT_EQ(s.accel_y, 848);
}

TEST_F(Dynamics, RollAndMotionTerms) {
    full_throttle();
    s.roll = 20;
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_x, 161); // 850 x 20 / 105
    s.roll = -20;
    flight::compute_accelerations();
    EXPECT_EQ(s.accel_x, -161); // truncated towards zero

    // 1000 m/s ahead and 50 m/s down, 100 blocks off the orbit plane, at the surface.
    s.altitude = 0;
    s.roll = 0;
    s.vel_y = 1000 * metres_per_second; // vy = 4000
    s.vel_z = -50 * metres_per_second;  // vz = -200
    s.pos_x = 100 * block;
    flight::compute_accelerations();
    EXPECT_EQ(s.centrifugal, 156); // (16000000 / 6400) >> 4
    EXPECT_EQ(s.coriolis, -8);     // (-800000 / 6400) >> 4, rounded down
    EXPECT_EQ(s.accel_x, -2);      // -(156 x 100) / 6400
    EXPECT_EQ(s.accel_z, 848 - 409 + 156);
    EXPECT_EQ(s.accel_y, 8);
}

TEST_F(Dynamics, FuelBurnsTwiceASecondAndTheGaugeCutsTheEngine) {
    struct Case {
        std::uint8_t sub_tick;
        std::uint8_t throttle;
        std::int16_t fuel;
        std::int16_t fuel_after;
    };
    // Of the sub-ticks tried only 0 and 16 burn fuel, by half the throttle rounded down: 99 burns
    // 49. A tank holding less than the burn ends at 0, as 30 less 50 shows.
    for (const Case c : {Case{0, 100, 1000, 950},
                         {16, 99, 1000, 951},
                         {2, 100, 1000, 1000},
                         {8, 100, 1000, 1000},
                         {0, 100, 30, 0},
                         {16, 10, 5, 0}}) {
        s.engine_on = 1;
        s.engine_time = 7;
        s.sub_tick = c.sub_tick;
        s.throttle = c.throttle;
        s.fuel = c.fuel;
        flight::integration_step();
        EXPECT_EQ(s.fuel, c.fuel_after) << "sub-tick " << int{c.sub_tick};
        EXPECT_EQ(s.engine_time, 8);
        EXPECT_EQ(s.throttle, c.throttle);
    }

    // The percentage is rounded down, so 325 already reads 0 and the gauge stops the engine with
    // fuel still in the tank.
    s.fuel = 326;
    flight::update_fuel_gauge();
    EXPECT_EQ(s.fuel_percent, 1);
    EXPECT_EQ(s.engine_on, 1);
    s.fuel = 325;
    flight::update_fuel_gauge();
    EXPECT_EQ(s.fuel_percent, 0);
    EXPECT_EQ(s.engine_on, 0);
    s.fuel = flight::full_fuel;
    flight::update_fuel_gauge();
    EXPECT_EQ(s.fuel_percent, 100);
}

TEST_F(Dynamics, ThrottleDecaysWithTheEngineOff) {
    s.altitude = 1000 * 256;
    s.throttle = 10;
    s.fuel = 500;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        s.sub_tick = 0;
        flight::integration_step();
        seen.push_back(s.throttle);
    }
    // Three per step, held at 0: the 1 does not go on to -2.
    EXPECT_EQ(seen, (std::vector<int>{7, 4, 1, 0, 0}));
    EXPECT_EQ(s.fuel, 500);
    EXPECT_EQ(s.engine_time, 0);
}

TEST_F(Dynamics, GroundGate) {
    s.on_ground = 1;
    s.altitude = flight::contact_altitude;
    // Without upward acceleration a craft on the ground stays put, so this sideways one must not
    // reach vel_x.
    s.accel_x = 5;
    s.accel_z = 0;
    flight::integration_step();
    EXPECT_EQ(s.vel_x, 0);
    EXPECT_EQ(s.altitude, flight::contact_altitude);
    EXPECT_EQ(s.has_flown, 0);
    EXPECT_EQ(s.on_ground, 1);

    s.accel_z = 300; // lift-off
    flight::integration_step();
    EXPECT_EQ(s.vel_x, 10);
    EXPECT_EQ(s.vel_z, 600);
    EXPECT_EQ(s.altitude, flight::contact_altitude + 4); // 2 x (600 >> 8)
    EXPECT_EQ(s.on_ground, 0);
    // has_flown comes one step late, because the lift-off step still began on the ground.
    EXPECT_EQ(s.has_flown, 0);
    flight::integration_step();
    EXPECT_EQ(s.has_flown, 1);
}

TEST_F(Dynamics, VelocitiesAndPositions) {
    s.altitude = 1000 * 256;
    s.accel_x = 20000; // doubled: 40000 wraps to -25536
    s.accel_y = -3;
    s.accel_z = -409;
    s.vel_x = -1;
    flight::integration_step();
    EXPECT_EQ(s.vel_x, -1 - 25536);
    EXPECT_EQ(s.vel_y, -6);
    EXPECT_EQ(s.vel_z, -818);
    EXPECT_EQ(s.pos_x, -2 * 100); // 2 x (-25537 >> 8)
    EXPECT_EQ(s.pos_y, 2);        // -2 x (-6 >> 8 = -1)
    EXPECT_EQ(s.altitude, 1000 * 256 - 8);
}

TEST_F(Dynamics, DownRangeFineAndCoarseForms) {
    struct Case {
        std::int32_t vel_y;
        std::int16_t radius;
        std::int32_t moved; // pos_y after the step, from 0
    };
    // The move is scaled by 6400 / radius and runs against vel_y. At 128 blocks velocity >> 8 no
    // longer fits a signed word, so velocity >> 10 is used and the result multiplied by 8. With
    // radius 100, 12800 x 6400 / 100 = 819200 is too big and is held at 32767.
    for (const Case c : {
             Case{127 * block, 6400, -65024},        // fine: 32512 x 2
             {127 * block + 0xFFFF, 6400, -65534},   // fine: 32767 x 2
             {128 * block, 6400, -65536},            // coarse: 8192 x 8
             {-128 * block, 6400, 65536},            // coarse
             {-127 * block, 6400, 65024},            // fine
             {100 * metres_per_second, 6500, -3150}, // 1600 x 6400 / 6500 = 1575
             {-100 * metres_per_second, 6500, 3150},
             {200 * block, 100, -8 * 32767}, // quotient overflows: 7FFFh
             {5, 6400, 0},
         }) {
        s.pos_y = 0;
        s.vel_y = c.vel_y;
        s.radius = c.radius;
        s.altitude = 1000 * 256;
        flight::integration_step();
        EXPECT_EQ(s.pos_y, c.moved) << "vel_y " << c.vel_y;
    }
}

TEST_F(Dynamics, DownRangeWraps) {
    struct Case {
        std::int16_t upper;
        std::int16_t wrapped;
    };
    // From 32000 up 40800 blocks are taken off, from -10000 down they are added. Both results lie
    // inside the limits, so the next step does not flip them back.
    for (const Case c : {Case{32000, -8800},
                         {-10000, 30800},
                         {-9999, -9999},
                         {31999, 31999},
                         {32767, -8033},
                         {-32768, 8032},
                         {0, 0}}) {
        s.pos_y = c.upper * block + 0x1234;
        s.altitude = 1000 * 256;
        flight::integration_step();
        EXPECT_EQ(s.pos_y, c.wrapped * block + 0x1234) << "upper " << c.upper;
    }
}

TEST_F(Dynamics, FirstStepDividesByTheStartRadius) {
    EXPECT_EQ(s.radius, 6400);
    // The step does not refresh the radius, so this height does not count yet. With its own
    // radius, 6403, the move would be 3198 instead of 3200.
    s.altitude = 1000 * 256;
    s.vel_y = 100 * metres_per_second;
    flight::integration_step();
    EXPECT_EQ(s.pos_y, -3200);
}

TEST_F(Dynamics, StepEndsWithTheContactTest) {
    s.altitude = flight::contact_altitude + 32;
    // Falls 2 x 32 = 64 units from 32 above contact; the contact test lifts it back those 32 and
    // stops the fall.
    s.vel_z = -2 * metres_per_second;
    flight::integration_step();
    EXPECT_EQ(s.on_ground, 1);
    EXPECT_EQ(s.altitude, flight::contact_altitude);
    EXPECT_EQ(s.vel_z, 0);
}

} // namespace
