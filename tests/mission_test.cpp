/*
 * Checks how a flight is set up and how keys act on the screen before one begins. The first two
 * tests work directly on the global flight::state: they fill it, call the start-up or reset code
 * and compare the fields, so each has to begin from a fresh FlightState. The last test runs the
 * program with a timed key script and a machine setting, then reads the result from a JSON dump
 * that the script asks for.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "scenario.h"
#include "startup/mission.h"

namespace {

// One start key with the random word it finds, the state it must produce and the random word it
// must leave behind. Of the rows below, O alone expects that word to change.
struct Start {
    char key;
    std::uint16_t random_word;
    std::int32_t pos_x, pos_y, altitude, vel_y, vel_z;
    std::int16_t pitch, roll, fuel;
    std::uint16_t random_after;
};

} // namespace

// Worked by hand from the rules, for the word of the first start after loading
// and for one of the many other values a later start can find.
TEST(InitialConditions, EachStartFromTheRandomWord) {
    const Start cases[] = {
        {'A', 0x0C54, 0, 0x3EA400, 0x17DC00, 0x08A800, 0, 75, 0, 6000, 0x0C54},
        {'A', 0x8F3A, 0, 0x478A00, 0x1AC200, 0x090500, 0, 75, 0, 6000, 0x8F3A},
        {'D', 0x8F3A, 1536, 0x01C700, 0x008C00, 0x00B500, 0, 13, 0, 6000, 0x8F3A},
        {'O', 0x8F3A, -275456, 2243 << 16, 0xC63C00, 0x631E00, -10041, 18, -1, 32700, 0x98C7},
        {'G', 0x8F3A, 0, 0x2200, 0x0A00, 0, 0, 0, 0, 0, 0x8F3A},
        {'C', 0x8F3A, 0, 0x2200, 0x0A00, 0, 0, 0, 0, 0, 0x8F3A},
    };
    for (const Start& c : cases) {
        flight::state = flight::FlightState{};
        // A score other than zero shows whether a start keeps it; C must clear it, the other keys
        // must leave the 7.
        flight::state.score = 7;
        flight::state.random_word = c.random_word;
        startup::set_initial_conditions(c.key);
        const flight::FlightState& s = flight::state;
        const std::string what = std::string(1, c.key) + " from " + std::to_string(c.random_word);
        EXPECT_EQ(s.pos_x, c.pos_x) << what;
        EXPECT_EQ(s.pos_y, c.pos_y) << what;
        EXPECT_EQ(s.altitude, c.altitude) << what;
        EXPECT_EQ(s.vel_y, c.vel_y) << what;
        EXPECT_EQ(s.vel_z, c.vel_z) << what;
        EXPECT_EQ(s.vel_x, 0) << what;
        EXPECT_EQ(s.pitch, c.pitch) << what;
        EXPECT_EQ(s.roll, c.roll) << what;
        EXPECT_EQ(s.fuel, c.fuel) << what;
        EXPECT_EQ(s.random_word, c.random_after) << what;
        // G and C expect the same position, so the ground flag, cargo mode and score are what tell
        // them apart from the other starts and from each other.
        EXPECT_EQ(s.on_ground, (c.key == 'G' || c.key == 'C') ? 1 : 0) << what;
        EXPECT_EQ(s.cargo_mode, c.key == 'C' ? 1 : 0) << what;
        EXPECT_EQ(s.score, c.key == 'C' ? 0 : 7) << what;
        EXPECT_EQ(s.demo_counter, c.key == 'D' ? 50 : 0) << what;
        EXPECT_EQ(s.engine_on, c.key == 'D' ? 1 : 0) << what;
        EXPECT_EQ(s.throttle, c.key == 'D' ? 20 : 0) << what;
    }
}

TEST(InitialConditions, ResetKeepsScoresCountersAndCalibration) {
    flight::FlightState& s = flight::state;
    s = flight::FlightState{};
    s.score = 12;
    s.high_score = 30;
    s.demo_counter = 40;
    s.random_word = 0x1234;
    s.joy_x_low = 48;
    s.joystick_present = 1;
    // The fields up to here must survive the reset. The four set after this line must return to
    // zero, so they are given other values first.
    s.msg_drawn_a = 1;
    s.altitude = 99999;
    s.throttle = 55;
    s.crashed = 1;
    s.exit_request = 1;
    flight::reset_for_flight(s);
    EXPECT_EQ(s.score, 12);
    EXPECT_EQ(s.high_score, 30);
    EXPECT_EQ(s.demo_counter, 40);
    EXPECT_EQ(s.random_word, 0x1234);
    EXPECT_EQ(s.joy_x_low, 48);
    EXPECT_EQ(s.joystick_present, 1);
    EXPECT_EQ(s.msg_drawn_a, 1);
    EXPECT_EQ(s.altitude, 0);
    EXPECT_EQ(s.throttle, 0);
    EXPECT_EQ(s.crashed, 0);
    EXPECT_EQ(s.exit_request, 0);
}

TEST(MissionChoice, CentringKeysMoveTheSyncBetweenTheirLimits) {
    struct Case {
        const char* keys;
        const char* machine;
        long long shift;
    };
    // The shift starts at 45; Space lowers it by one and Backspace raises it by one, within 42 to
    // 46. Five Spaces therefore stop at 42 instead of 40. Two Backspaces and a Space give 46, 46,
    // 45; without the upper limit they would end at 46.
    const Case cases[] = {
        {"Space Space Space Space Space", "--machine video=cga c", 42},
        {"Space Space", "--machine video=cga c", 43},
        {"Backspace", "--machine video=cga c", 46},
        {"Backspace Backspace Space", "--machine video=cga c", 45},
        {"Space Space", "--machine video=cga c x", 0}, // plain timing: ignored
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string dump =
            testing_support::scratch_dir() + "/centre" + std::to_string(n) + ".json";
        std::string script;
        int t = 12000;
        std::istringstream keys(c.keys);
        for (std::string key; keys >> key; t += 300) {
            script += std::to_string(t) + " key " + key + "\n";
        }
        // The loop has already stepped t past the last key, so the dump comes 800 after it: for a
        // single key, 12000 and then 12800.
        script += std::to_string(t + 500) + " dump " + dump + "\n";
        const auto run =
            testing_support::run_program("centre" + std::to_string(n++), script, c.machine);
        // Stops before the dump is read, since a failed run may not have written one.
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream f(dump);
        std::stringstream text;
        text << f.rdbuf();
        EXPECT_EQ(testing_support::json_number(text.str(), "screen_shift"), c.shift) << c.keys;
        EXPECT_EQ(run.first("mission_start"), "") << c.keys; // no flight started
    }
}
