// The demonstration pilot: one step per frame on each control towards the
// origin, dead bands and limits, the ground count, and whole demonstrations run
// headless: a landing that repeats, and a take-over by a key.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "flight/flight_state.h"
#include "scenario.h"
#include "startup/demo.h"

namespace {

using flight::FlightState;

// Metres (positions) and sixteenths of a metre per second (velocities) as the
// pilot reads them, in bits 8 to 23.
constexpr std::int32_t middle(std::int32_t v) {
    return v * 256;
}

// In the air, engine on, at the cruise height over the origin's approach, at rest:
// no control wants to move.
FlightState level_flight() {
    FlightState s;
    s.engine_on = 1;
    s.throttle = 50;
    s.demo_counter = 50;
    s.altitude = middle(26);
    s.pos_y = middle(1000); // far from the final approach; the pitch error is its own field
    s.vel_y = middle(250);  // (1000/4 down-range: that speed is what the pilot wants)
    return s;
}

struct Case {
    const char* what;
    void (*setup)(FlightState&);
    std::int16_t roll, pitch;
    std::uint8_t throttle, engine_on, demo_counter;
};

TEST(DemonstrationPilot, StepsFromTheFlightState) {
    const Case cases[] = {
        {"balanced: nothing moves", [](FlightState&) {}, 0, 0, 50, 1, 50},
        // Roll: raw error -accel_x, dead band -8 .. 7.
        {"roll dead band low edge", [](FlightState& s) { s.accel_x = 8; }, 0, 0, 50, 1, 50},
        {"roll just below it", [](FlightState& s) { s.accel_x = 9; }, -1, 0, 50, 1, 50},
        {"roll dead band high edge", [](FlightState& s) { s.accel_x = -7; }, 0, 0, 50, 1, 50},
        {"roll just above it", [](FlightState& s) { s.accel_x = -8; }, 1, 0, 50, 1, 50},
        {"cross-range right: roll left", [](FlightState& s) { s.pos_x = middle(100); }, -1, 0, 50,
         1, 50},
        {"drifting left: roll right", [](FlightState& s) { s.vel_x = middle(-10); }, 1, 0, 50, 1,
         50},
        {"roll at 20 stays", [](FlightState& s) { s.roll = 20, s.accel_x = -100; }, 20, 0, 50, 1,
         50},
        {"roll at -20 stays", [](FlightState& s) { s.roll = -20, s.accel_x = 100; }, -20, 0, 50, 1,
         50},
        // 0 - (-32768) wraps to -32768, times 4 wraps to 0: inside the dead band.
        {"roll error wraps in 16 bits", [](FlightState& s) { s.vel_x = middle(-32768); }, 0, 0, 50,
         1, 50},
        // Pitch: raw error -accel_y here, dead band 0 .. 7.
        {"pitch dead band", [](FlightState& s) { s.accel_y = -7; }, 0, 0, 50, 1, 50},
        {"pitch error 8: nose down", [](FlightState& s) { s.accel_y = -8; }, 0, -1, 50, 1, 50},
        {"pitch error -1: nose up", [](FlightState& s) { s.accel_y = 1; }, 0, 1, 50, 1, 50},
        {"too slow towards the origin: nose down", [](FlightState& s) { s.vel_y = 0; }, 0, -1, 50,
         1, 50},
        {"pitch at 40 stays", [](FlightState& s) { s.pitch = 40, s.accel_y = 100; }, 0, 40, 50, 1,
         50},
        {"pitch at -40 stays", [](FlightState& s) { s.pitch = -40, s.accel_y = -100; }, 0, -40, 50,
         1, 50},
        // Throttle: raw error -accel_z here, dead band 0 .. 31.
        {"throttle dead band", [](FlightState& s) { s.accel_z = -31; }, 0, 0, 50, 1, 50},
        {"throttle error 32: up", [](FlightState& s) { s.accel_z = -32; }, 0, 0, 51, 1, 50},
        {"throttle error -1: down", [](FlightState& s) { s.accel_z = 1; }, 0, 0, 49, 1, 50},
        {"100 m too high: down", [](FlightState& s) { s.altitude = middle(126); }, 0, 0, 49, 1, 50},
        {"throttle at 10 stays", [](FlightState& s) { s.throttle = 10, s.accel_z = 100; }, 0, 0, 10,
         1, 50},
        {"throttle at 100 stays", [](FlightState& s) { s.throttle = 100, s.accel_z = -100; }, 0, 0,
         100, 1, 50},
        // Final approach from 42 m down-range: sink at 1 m/s whatever the height.
        {"final approach sinking at 1 m/s",
         [](FlightState& s) { s.pos_y = middle(42), s.vel_y = middle(10), s.vel_z = middle(-16); },
         0, 0, 50, 1, 50},
        {"43 m out the cruise height still holds",
         [](FlightState& s) { s.pos_y = middle(43), s.vel_y = middle(10), s.vel_z = middle(-16); },
         0, 0, 51, 1, 50},
        {"all three in one step",
         [](FlightState& s) { s.accel_x = 50, s.accel_y = 50, s.accel_z = 50; }, -1, 1, 49, 1, 50},
        // Paused, or engine off: nothing moves.
        {"paused", [](FlightState& s) { s.paused = 1, s.accel_x = 50, s.accel_z = 50; }, 0, 0, 50,
         1, 50},
        {"engine off", [](FlightState& s) { s.engine_on = 0, s.accel_x = 50; }, 0, 0, 50, 0, 50},
        // On the ground: engine off and one frame counted, controls untouched.
        {"on the ground", [](FlightState& s) { s.on_ground = 1, s.accel_x = 50, s.accel_z = 50; },
         0, 0, 50, 0, 49},
        {"on the ground paused still counts", [](FlightState& s) { s.on_ground = 1, s.paused = 1; },
         0, 0, 50, 0, 49},
        {"on the ground after a take-over stays 0",
         [](FlightState& s) { s.on_ground = 1, s.demo_counter = 0; }, 0, 0, 50, 0, 0},
    };
    for (const Case& c : cases) {
        flight::state = level_flight();
        c.setup(flight::state);
        startup::demonstration_step();
        const FlightState& s = flight::state;
        EXPECT_EQ(s.roll, c.roll) << c.what;
        EXPECT_EQ(s.pitch, c.pitch) << c.what;
        EXPECT_EQ(s.throttle, c.throttle) << c.what;
        EXPECT_EQ(s.engine_on, c.engine_on) << c.what;
        EXPECT_EQ(s.demo_counter, c.demo_counter) << c.what;
    }
}

TEST(DemonstrationPilot, TwentyFramesOnTheGroundBringTheCounterToThirty) {
    flight::state = level_flight();
    flight::state.on_ground = 1;
    for (int i = 0; i < 20; ++i) {
        startup::demonstration_step();
    }
    EXPECT_EQ(flight::state.demo_counter, 30);
}

using testing_support::flight_field;
using testing_support::run_program;

TEST(DemonstrationScenario, LandsGoodThenShowsTheTitleAndStartsAgain) {
    const auto run = run_program("demo_lands", "8000 key D\n125000 quit\n");
    const auto events = run.events();
    std::vector<std::string> from_start;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i] == "mission_start") {
            from_start.assign(events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
            break;
        }
    }
    ASSERT_GE(from_start.size(), 5u) << run.output;
    EXPECT_EQ(std::vector<std::string>(from_start.begin(), from_start.begin() + 5),
              (std::vector<std::string>{"mission_start", "touchdown", "flight_end", "title",
                                        "mission_start"}));
    const std::string touchdown = run.first("touchdown");
    EXPECT_NE(touchdown.find("\"verdict\":\"good\""), std::string::npos) << touchdown;
    // Near the origin, with the engine stopped right after.
    EXPECT_LT(std::abs(flight_field(touchdown, "pos_x")), 20 * 256);
    EXPECT_LT(std::abs(flight_field(touchdown, "pos_y")), 60 * 256);
    EXPECT_NE(run.first("flight_end").find("demonstration"), std::string::npos);
    int demo_starts = 0;
    for (const std::string& line : run.trace) {
        if (line.find("\"event\":\"mission_start\"") != std::string::npos) {
            EXPECT_NE(line.find("\"start\":\"D\""), std::string::npos) << line;
            ++demo_starts;
        }
    }
    EXPECT_EQ(demo_starts, 2);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// After the take-over nobody moves the controls: the pilot would still be
// working pitch and roll between the two dumps.
TEST(DemonstrationScenario, AKeyTakesOverAndTheFlightGoesOn) {
    const std::string early = testing_support::scratch_dir() + "/demo_takeover_25.json";
    const std::string late = testing_support::scratch_dir() + "/demo_takeover_30.json";
    std::remove(early.c_str());
    std::remove(late.c_str());
    const auto run = run_program("demo_takeover", "8000 key D\n20000 key Up\n25000 dump " + early +
                                                      "\n30000 dump " + late + "\n31000 quit\n");
    EXPECT_EQ(run.events(), (std::vector<std::string>{"start", "title", "between_games",
                                                      "mission_start", "exit"}));
    const std::string a = read_file(early);
    const std::string b = read_file(late);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(flight_field(a, "demo_counter"), 0);
    EXPECT_EQ(flight_field(b, "demo_counter"), 0);
    EXPECT_EQ(flight_field(b, "engine_on"), 1);
    EXPECT_EQ(flight_field(a, "pitch"), flight_field(b, "pitch"));
    EXPECT_EQ(flight_field(a, "roll"), flight_field(b, "roll"));
    EXPECT_EQ(flight_field(a, "throttle"), flight_field(b, "throttle"));
    EXPECT_NE(flight_field(a, "altitude"), flight_field(b, "altitude")); // still flying
}

} // namespace
