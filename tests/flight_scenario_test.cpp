// Whole flights flown headless from scripts: a free fall that crashes, a
// descent flown by keys to a good touchdown, the descent-warning pips in the
// WAV output, and run-to-run determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "scenario.h"

using testing_support::flight_field;
using testing_support::json_number;
using testing_support::run_program;
using testing_support::scratch_dir;
using Events = std::vector<std::string>;

namespace {

constexpr double pit_hz = 1193182.0;
constexpr double wav_rate = 44100.0;
constexpr long long velocity_unit = 4096; // 1/4096 m/s
constexpr long long position_unit = 256;  // 1/256 m
constexpr long long contact_altitude = 2560;

// A script built line by line; times in ms of virtual time.
struct Script {
    std::string text;

    void at(int ms, const std::string& action) { text += std::to_string(ms) + " " + action + "\n"; }
    // `count` presses of one key, 70 ms apart: the tick handler takes one key
    // per work tick (about 62 ms), so none waits long in the BIOS buffer.
    int press(int ms, const std::string& key, int count) {
        for (int i = 0; i < count; ++i, ms += 70) {
            at(ms, "key " + key);
        }
        return ms;
    }
};

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

std::string event_with(const testing_support::Run& run, const std::string& event,
                       const std::string& field, const std::string& value) {
    const std::string line = run.first(event);
    return line.find("\"" + field + "\":\"" + value + "\"") != std::string::npos ? line : "";
}

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// The samples of a 16-bit mono 44.1 kHz PCM WAV file; fails the test otherwise.
std::vector<std::int16_t> read_wav(const std::string& path) {
    const std::string b = read_file(path);
    std::vector<std::int16_t> samples;
    EXPECT_GE(b.size(), 12u) << path;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << "not a RIFF WAVE file: " << path;
        return samples;
    }
    bool format_ok = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            format_ok = le(b, body, 2) == 1 && le(b, body + 2, 2) == 1 &&
                        le(b, body + 4, 4) == 44100 && le(b, body + 14, 2) == 16;
        } else if (id == "data") {
            const std::size_t n = std::min<std::size_t>(size, b.size() - body) / 2;
            samples.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                samples[i] = static_cast<std::int16_t>(le(b, body + 2 * i, 2));
            }
        }
        at = body + size + (size & 1);
    }
    EXPECT_TRUE(format_ok) << "expected PCM, mono, 44100 Hz, 16 bits: " << path;
    return samples;
}

// One stretch of sound: where it starts and how long it lasts (ms of virtual
// time) and its frequency from the zero crossings.
struct Stretch {
    double start_ms;
    double length_ms;
    double hz;
};

std::vector<Stretch> sounding_stretches(const std::vector<std::int16_t>& s) {
    constexpr std::size_t bridge = 20; // zero samples inside one tone (a sample on an edge)
    std::vector<Stretch> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        std::size_t last = i;
        for (std::size_t j = i; j < s.size() && j - last <= bridge; ++j) {
            if (s[j] != 0) {
                last = j;
            }
        }
        std::size_t first_cross = 0;
        std::size_t last_cross = 0;
        int crossings = 0;
        std::size_t prev = i;
        for (std::size_t k = i + 1; k <= last; ++k) {
            if (s[k] == 0) {
                continue;
            }
            if ((s[k] < 0) != (s[prev] < 0)) {
                if (crossings == 0) {
                    first_cross = k;
                }
                last_cross = k;
                ++crossings;
            }
            prev = k;
        }
        const double hz =
            crossings > 2
                ? (crossings - 1) / 2.0 / (static_cast<double>(last_cross - first_cross) / wav_rate)
                : 0.0;
        out.push_back({static_cast<double>(i) * 1000.0 / wav_rate,
                       static_cast<double>(last + 1 - i) * 1000.0 / wav_rate, hz});
        i = last + 1;
    }
    return out;
}

// A descent flown by a pilot on the keys, from the first descent start after
// loading (6108 m up, 138.5 m/s forward, pitch 75, 6000 fuel): brake the
// forward speed pitched up at full throttle, level out with the engine off,
// fall, burn hard, then ease the throttle down to hover thrust for a slow
// final sink.
Script landing_flight() {
    Script s;
    s.at(8000, "key A");
    s.at(8100, "key E"); // engine on at throttle 10
    int t = 8200;
    for (int i = 0; i < 90; ++i) { // pitch 75 -> 255, throttle 10 -> 100
        t = s.press(t, "Down", 2);
        t = s.press(t, "Equals", 1);
    }
    s.at(35000, "key E");          // forward speed near 0: engine off
    s.press(35100, "Up", 255);     // level, falling freely
    s.at(121250, "key E");         // about 1.7 km up at 120 m/s: burn
    s.press(121350, "Equals", 90); // full throttle
    s.press(140800, "Minus", 70);  // about 100 m up: throttle 30, gentle braking
    s.press(148200, "Minus", 10);  // sinking 2 m/s: throttle 20, about hover thrust
    s.at(158000, "key Minus");     // 19: a slight sink, then rest on the ground
    return s;
}

double hz_of(long long divisor) {
    return pit_hz / static_cast<double>(divisor);
}

} // namespace

TEST(FlightScenario, FreeFallFromTheDescentStartCrashes) {
    const auto run = run_program("freefall", "8000 key A\n120000 quit\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.events(), (Events{"start", "title", "between_games", "mission_start", "touchdown",
                                    "flight_end", "between_games", "exit"}));

    // The first start after loading finds the random word at 0C54h: 6108 m up,
    // 16036 m down-range, 138.5 m/s forward.
    const std::string start = run.first("mission_start");
    const long long altitude = flight_field(start, "altitude");
    EXPECT_EQ(altitude, 6108 * position_unit);
    EXPECT_EQ(flight_field(start, "pos_y"), 16036 * position_unit);
    EXPECT_EQ(flight_field(start, "vel_y"), 1385 * velocity_unit / 10);
    EXPECT_EQ(flight_field(start, "pitch"), 75);
    EXPECT_EQ(flight_field(start, "fuel"), 6000);
    EXPECT_EQ(flight_field(start, "engine_on"), 0);
    const long long forward = flight_field(start, "vel_y");

    const std::string crash = event_with(run, "touchdown", "verdict", "crash");
    ASSERT_FALSE(crash.empty()) << run.first("touchdown");
    EXPECT_FALSE(event_with(run, "flight_end", "reason", "crash").empty());
    EXPECT_EQ(flight_field(crash, "crashed"), 1);
    EXPECT_EQ(flight_field(crash, "altitude"), contact_altitude);
    EXPECT_EQ(flight_field(crash, "engine_time"), 0);

    // The impact keeps its velocities: about sqrt(2 g h) down at 1.6 m/s^2,
    // the forward speed nearly untouched, after about sqrt(2 h / g) seconds.
    const double fall_m =
        static_cast<double>(altitude - contact_altitude) / static_cast<double>(position_unit);
    const double sink = -static_cast<double>(flight_field(crash, "vel_z")) / velocity_unit;
    EXPECT_NEAR(sink, std::sqrt(2.0 * 1.6 * fall_m), 4.0);
    EXPECT_NEAR(static_cast<double>(flight_field(crash, "vel_y")), static_cast<double>(forward),
                0.01 * static_cast<double>(forward));
    const double seconds =
        static_cast<double>(json_number(crash, "t_ms") - json_number(start, "t_ms")) / 1000.0;
    EXPECT_NEAR(seconds, std::sqrt(2.0 * fall_m / 1.6), 3.0);
}

TEST(FlightScenario, KeyFlownDescentEndsInAGoodTouchdown) {
    const std::string before = scratch_dir() + "/landing_before.json";
    const std::string after = scratch_dir() + "/landing_after.json";
    std::remove(before.c_str());
    std::remove(after.c_str());
    Script s = landing_flight();
    s.at(164000, "dump " + before);
    s.at(170000, "key E"); // on the ground: engine off
    s.at(172000, "dump " + after);
    s.at(173000, "quit");
    const auto run = run_program("landing", s.text);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.events(),
              (Events{"start", "title", "between_games", "mission_start", "touchdown", "exit"}));

    // Just before contact the craft is inside the good-touchdown limits.
    const std::string approach = read_file(before);
    ASSERT_FALSE(approach.empty());
    EXPECT_EQ(flight_field(approach, "on_ground"), 0);
    EXPECT_LT(flight_field(approach, "altitude"), 20 * position_unit);
    const long long sink = flight_field(approach, "vel_z");
    EXPECT_LT(sink, 0);
    EXPECT_GE(sink, -3 * velocity_unit);
    EXPECT_LT(std::llabs(flight_field(approach, "vel_y")), 3 * velocity_unit);
    EXPECT_LT(std::llabs(flight_field(approach, "pitch")), 34);
    EXPECT_EQ(flight_field(approach, "engine_on"), 1);

    const std::string good = event_with(run, "touchdown", "verdict", "good");
    ASSERT_FALSE(good.empty()) << run.first("touchdown");
    for (const char* field :
         {"vel_x", "vel_y", "vel_z", "pitch", "roll", "crashed", "hard_landing"}) {
        EXPECT_EQ(flight_field(good, field), 0) << field;
    }
    EXPECT_EQ(flight_field(good, "on_ground"), 1);
    EXPECT_EQ(flight_field(good, "altitude"), contact_altitude);
    EXPECT_GT(flight_field(good, "engine_time"), 0);
    EXPECT_LT(flight_field(good, "fuel"), 6000);
    EXPECT_GT(flight_field(good, "fuel"), 0);

    // The flight goes on: the craft rests with the engine off.
    const std::string rest = read_file(after);
    EXPECT_EQ(flight_field(rest, "on_ground"), 1);
    EXPECT_EQ(flight_field(rest, "engine_on"), 0);
    EXPECT_EQ(flight_field(rest, "altitude"), contact_altitude);
}

TEST(FlightScenario, WarningDescentPipsFourTimesPerCycleAtTheWarningPitch) {
    struct Case {
        const char* name;
        const char* arguments;
        double cycle_ms; // 32 work ticks
    };
    const Case cases[] = {
        // Plain timing: 16 of every 18 BIOS ticks (65536 PIT counts) do work.
        {"pips_plain", "", 36 * 65536 * 1000.0 / pit_hz},
        // Fast timing: 16 work ticks in 120 one-shots, two per CGA frame.
        {"pips_fast", "--machine video=cga C", 120 * 1000.0 / 59.92},
    };
    constexpr int window_from = 83000;
    constexpr int window_to = 91000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = scratch_dir() + "/" + c.name + ".wav";
        Script s;
        // The CGA title runs longer than 8 s. Engine off: the fall sets off the
        // warning after about 55 s.
        s.at(12000, "key A");
        for (int t = window_from - 500; t <= window_to; t += 100) {
            s.at(t, "dump " + scratch_dir() + "/" + c.name + "_" + std::to_string(t) + ".json");
        }
        s.at(window_to + 1000, "quit");
        const auto run = run_program(c.name, s.text, "--wav " + wav + " " + c.arguments);
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(run.first("touchdown").empty()) << "the fall ended before the window";

        std::vector<Stretch> pips;
        for (const Stretch& st : sounding_stretches(read_wav(wav))) {
            if (st.start_ms >= window_from && st.start_ms < window_to) {
                pips.push_back(st);
            }
        }
        // Cycles: pips more than a second apart start a new one. The first and
        // last may be cut by the window.
        std::vector<std::vector<Stretch>> cycles;
        for (const Stretch& p : pips) {
            if (cycles.empty() || p.start_ms - cycles.back().back().start_ms > 1000.0) {
                cycles.emplace_back();
            }
            cycles.back().push_back(p);
        }
        ASSERT_GE(cycles.size(), 4u);
        for (std::size_t k = 1; k + 1 < cycles.size(); ++k) {
            const std::vector<Stretch>& cycle = cycles[k];
            SCOPED_TRACE("cycle at " + std::to_string(cycle.front().start_ms) + " ms");
            ASSERT_EQ(cycle.size(), 4u);
            if (k >= 2) {
                EXPECT_NEAR(cycle.front().start_ms - cycles[k - 1].front().start_ms, c.cycle_ms,
                            3.0);
            }
            // Sub-ticks 0, 2, 4 and 6: on for one work tick (two when an idle
            // BIOS tick falls inside), all within the first 7 work ticks.
            EXPECT_LT(cycle.back().start_ms - cycle.front().start_ms, c.cycle_ms * 7 / 32);
            for (const Stretch& p : cycle) {
                EXPECT_GT(p.length_ms, 40.0);
                EXPECT_LT(p.length_ms, 120.0);
                // The pip sounds at the divisor of the last frame before it
                // starts: one of the dumps taken around then (a dump waits for
                // the next frame-loop pass) holds it.
                double closest = 1.0;
                for (int t = window_from - 500; t <= window_to; t += 100) {
                    if (t < p.start_ms - 300 || t > p.start_ms + 100) {
                        continue;
                    }
                    const std::string dump =
                        read_file(scratch_dir() + "/" + c.name + "_" + std::to_string(t) + ".json");
                    const long long divisor = flight_field(dump, "warn_divisor");
                    ASSERT_GT(divisor, 1330) << t;
                    closest = std::min(closest, std::abs(p.hz / hz_of(divisor) - 1.0));
                }
                EXPECT_LT(closest, 0.002) << "pip at " << p.start_ms << " ms, " << p.hz << " Hz";
            }
        }
    }
}

TEST(FlightScenario, SameScriptGivesTheSameTraceAndWav) {
    // Keys, beeps, a burn, a state write and the warning pips of a fast sink.
    Script s;
    s.at(8000, "key A");
    s.at(8100, "key E");
    int t = s.press(8200, "Equals", 20);
    s.press(t, "Down", 10);
    s.at(10500, "set vel_z -491520"); // 120 m/s down from 6 km: no stopping in time
    s.at(25000, "quit");
    const std::string wav_a = scratch_dir() + "/same_a.wav";
    const std::string wav_b = scratch_dir() + "/same_b.wav";
    const auto a = run_program("same_a", s.text, "--wav " + wav_a);
    const auto b = run_program("same_b", s.text, "--wav " + wav_b);
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(b.status, 0) << b.output;
    EXPECT_EQ(a.events(), (Events{"start", "title", "between_games", "mission_start", "exit"}));
    EXPECT_EQ(a.trace, b.trace);
    const std::string sound_a = read_file(wav_a);
    const std::string sound_b = read_file(wav_b);
    EXPECT_GT(sound_a.size(), 44u + 2u * 44100u * 24u); // 24 s and more
    EXPECT_TRUE(sound_a == sound_b) << "the WAV files differ";
    // Three beeps (screen, mission start, engine), then four pips in each of
    // the seven cycles before the quit.
    EXPECT_GE(sounding_stretches(read_wav(wav_a)).size(), 3u + 4u * 6u);
}
