// Cargo loading and refuelling: which containers are pulled in and loaded with
// what score, where a base answers key R, the transfer at its rate, unloading one
// container at a time with its delay, and the fields a finished refuel leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "flight/cargo.h"
#include "flight/flight_state.h"
#include "platform/speaker.h"
#include "scenario.h"
#include "view/world.h"

namespace {

using flight::state;
using view::object_table;
namespace shape_id = view::shape_id;

// Position units in a metre. Coordinates carry eight fraction bits, so dividing a difference by
// this gives whole metres, truncated towards zero.
constexpr std::int32_t metre = 256;

// The table-driven tests call SetUp again at the start of each case, so it must stay repeatable
// and must not touch the saved object table.
class Cargo : public ::testing::Test {
  protected:
    flight::FlightState& s = state;

    void SetUp() override {
        testing_support::fresh(testing_support::machine(platform::VideoHardware::cga));
        // Blank every container slot, so that a pass can find only what the test itself places and
        // points start at 0.
        for (int i = 0; i < view::container_count; ++i) {
            record(i) = view::ObjectRecord{};
        }
        // A demonstration under way, paused: a take-over clears both.
        s.demo_counter = 50;
        s.paused = 1;
        s.on_ground = 1;
    }
    // The object table is global, so without this the containers placed here would stay in it for
    // later tests.
    void TearDown() override { object_table = saved_; }

    static view::ObjectRecord& record(int container) {
        return object_table[static_cast<std::size_t>(view::first_container + container)];
    }
    // A container `ahead` m in front of the craft and `side` m to its negative-X side.
    view::ObjectRecord& place(int container, double side, double ahead) {
        // Positive `ahead` puts the container at a smaller Y than the craft. The offset is cut to
        // whole position units: 99.9 m becomes 25574 units, which is 99 whole metres, still within
        // reach. Points are left as they are, so a test can set them before or after.
        view::ObjectRecord& r = record(container);
        r.shape = shape_id::container;
        r.x = s.pos_x - static_cast<std::int32_t>(side * metre);
        r.y = s.pos_y - static_cast<std::int32_t>(ahead * metre);
        return r;
    }
    // Both must be cleared; a take-over that resets only one of them counts as not taken over.
    bool taken_over() const { return s.demo_counter == 0 && s.paused == 0; }
    // Take the mark after the setup and just before the call under test, so that earlier speaker
    // events are not counted.
    static std::size_t sound_mark() { return platform::speaker::timeline().size(); }
    static int beeps_since(std::size_t from) {
        int n = 0;
        const auto& t = platform::speaker::timeline();
        for (std::size_t i = from; i < t.size(); ++i) {
            // Only switch-on events with this divisor count, so switch-offs and other tones are
            // ignored.
            n += t[i].on && t[i].divisor == 3072 ? 1 : 0;
        }
        return n;
    }

  private:
    // Copied when the fixture is constructed, before gtest calls SetUp, so it holds the table from
    // before the container slots were blanked. Repeated SetUp calls leave it unchanged.
    decltype(object_table) saved_ = object_table;
};

// --- Loading ---------------------------------------------------------------------

TEST_F(Cargo, FirstPassOverOneContainer) {
    // A single cargo_step per case, with `side` and `ahead` as craft minus container. The expected
    // pull is 512 units, or 2 m, per axis, and a container loaded at once is not moved at all.
    struct Case {
        const char* what;
        double side, ahead; // m: craft minus container
        std::uint8_t points_before;
        bool found;
        std::uint8_t points;
        std::int32_t pull_x, pull_y; // container moves, position units
        bool loaded;
    };
    // The limits work on whole metres. Points are 10 less one for each full 10 m ahead: 50 m gives
    // 5, 99 m gives 1, 9 m gives 10. The cone needs side smaller than ahead, so 49 at 50 m is
    // inside and 50 is not. The sideways pull starts at 3 whole metres, which is why 2.9 m gets
    // none. At -256 m the difference is -65536, whose low 16 bits are zero.
    const Case cases[] = {
        {"50 ahead, 20 to the side", 20, 50, 0, true, 5, 512, 512, false},
        {"50 ahead, 20 the other side", -20, 50, 0, true, 5, -512, 512, false},
        {"outside the cone", 60, 50, 0, false, 0, 0, 0, false},
        {"cone edge inside", 49, 50, 0, true, 5, 512, 512, false},
        {"cone edge outside", 50, 50, 0, false, 0, 0, 0, false},
        {"just behind", 0, -0.5, 0, false, 0, 0, 0, false},
        {"at the edge of reach", 0.5, 99.9, 0, true, 1, 0, 512, false},
        {"out of reach", 0, 100, 0, false, 0, 0, 0, false},
        {"3 m aside: pulled sideways", 3, 30, 0, true, 7, 512, 512, false},
        {"2.9 m aside: forward only", 2.9, 30, 0, true, 7, 0, 512, false},
        {"value kept once set", 10, 30, 9, true, 9, 512, 512, false},
        {"10 m ahead: pulled", 0, 10, 0, true, 9, 0, 512, false},
        {"9.9 m ahead: loaded at once", 1, 9.9, 0, true, 10, 0, 0, true},
        {"256 m aside with a zero low word", -256, 50, 0, true, 5, 0, 512, false},
        {"more than 256 m aside", -257, 50, 0, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // Odd fractions of a metre in the craft's position show that distances come from the
        // difference of the two positions and not from each one rounded by itself.
        s.pos_x = 1000 * metre + 17;
        s.pos_y = 34 * metre + 40;
        s.loading = 1;
        s.score = 100;
        view::ObjectRecord& r = place(7, c.side, c.ahead);
        r.points = c.points_before;
        // A copy, because cargo_step changes the record in place through the same reference.
        const view::ObjectRecord before = r;
        const std::size_t mark = sound_mark();
        flight::cargo_step();
        // A pass that finds no container in reach also ends loading, so the flag doubles as the
        // found result.
        EXPECT_EQ(s.loading, c.found ? 1 : 0) << c.what;
        EXPECT_EQ(r.points, c.points) << c.what;
        EXPECT_EQ(r.x - before.x, c.pull_x) << c.what;
        EXPECT_EQ(r.y - before.y, c.pull_y) << c.what;
        EXPECT_EQ(r.shape, c.loaded ? shape_id::empty : shape_id::container) << c.what;
        EXPECT_EQ(s.cargo_count, c.loaded ? 1 : 0) << c.what;
        EXPECT_EQ(s.payload_mass, c.loaded ? 10 : 0) << c.what;
        EXPECT_EQ(s.score, 100 + (c.loaded ? c.points : 0)) << c.what;
        EXPECT_EQ(beeps_since(mark), c.loaded ? 1 : 0) << c.what;
    }
}

// Follows one container over many passes. Points are fixed at 5 on the first sighting, at 50 m,
// and are still 5 when it is loaded from 8 m, so the score rises by 5 and not by 10.
TEST_F(Cargo, ContainerIsPulledInAndLoaded) {
    s.pos_x = -300 * metre;
    s.pos_y = 2000 * metre;
    s.loading = 1;
    view::ObjectRecord& r = place(0, 20, 50);
    const std::size_t mark = sound_mark();
    int pass = 0;
    // The bound of 40 passes ends the test with a failure instead of a hang if the container is
    // never loaded.
    while (r.shape != shape_id::empty && pass < 40) {
        ++pass;
        const std::int32_t side = (s.pos_x - r.x) / metre;
        const std::int32_t ahead = (s.pos_y - r.y) / metre;
        EXPECT_EQ(ahead, 50 - 2 * (pass - 1)) << pass;
        // The sideways pull stops once 2 m remain, reached on pass 10, while the forward pull goes
        // on.
        EXPECT_EQ(side, std::max(20 - 2 * (pass - 1), 2)) << pass;
        flight::cargo_step();
        EXPECT_EQ(r.points, 5);
    }
    // Pass 21 sees it at 50 - 40 = 10 m, which is still pulled; pass 22 sees 8 m and loads it.
    EXPECT_EQ(pass, 22); // seen 8 m ahead
    EXPECT_EQ(s.score, 5);
    EXPECT_EQ(s.cargo_count, 1);
    EXPECT_EQ(s.payload_mass, 10);
    EXPECT_EQ(beeps_since(mark), 1);
    EXPECT_EQ(s.loading, 1); // found on the pass that loaded it
    flight::cargo_step();
    EXPECT_EQ(s.loading, 0); // nothing left in reach
}

TEST_F(Cargo, LoadingSeveralAndStopping) {
    struct Case {
        const char* what;
        std::uint8_t engine_on, loading;
        std::uint8_t count_before, mass_before;
        std::int16_t score_before;
        std::uint8_t count, mass;
        std::int16_t score;
        std::uint8_t loading_after;
        int beeps;
    };
    // Three containers in loading range worth 3, 4 and 10, and one empty slot.
    const Case cases[] = {
        {"all three in one pass", 0, 1, 0, 0, 0, 3, 30, 17, 1, 3},
        {"engine running: the pass runs, then loading stops", 1, 1, 2, 20, 40, 5, 50, 57, 0, 3},
        {"count and mass are bytes", 0, 1, 254, 240, 32760, 1, 14, -32759, 1, 3},
        {"not loading: nothing", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // The byte case wraps in all three fields: count 254 + 3 = 257 becomes 1, mass 240 + 30 = 270
    // becomes 14, and score 32760 + 17 = 32777 becomes -32759.
    for (const Case& c : cases) {
        SetUp();
        s.engine_on = c.engine_on;
        s.loading = c.loading;
        s.cargo_count = c.count_before;
        s.payload_mass = c.mass_before;
        s.score = c.score_before;
        place(3, 1, 5).points = 3;
        place(40, -2, 8).points = 4;
        // No points are preset here: at 9 m the pass itself gives it 10, which makes the total 3 +
        // 4 + 10 = 17.
        place(127, 0, 9);
        view::ObjectRecord& empty = place(60, 0, 6);
        empty.shape = shape_id::empty;
        const std::size_t mark = sound_mark();
        flight::cargo_step();
        EXPECT_EQ(s.cargo_count, c.count) << c.what;
        EXPECT_EQ(s.payload_mass, c.mass) << c.what;
        EXPECT_EQ(s.score, c.score) << c.what;
        EXPECT_EQ(s.loading, c.loading_after) << c.what;
        EXPECT_EQ(beeps_since(mark), c.beeps) << c.what;
        // The empty slot lies well within loading range, so points still at 0 show that the pass
        // skips it by its shape.
        EXPECT_EQ(empty.points, 0) << c.what;
    }
}

// --- Refuel request --------------------------------------------------------------

TEST_F(Cargo, BaseSearch) {
    struct Case {
        const char* what;
        std::int32_t x, y; // position units
        bool at_base;
    };
    // The accepted square reaches one metre further on the negative side: +500 and -501 m pass at
    // home, +100 and -101 m at the station. The extra 255 units in X are less than a metre and do
    // not push the craft out. In the last case Y is 0x1000000 units, so its low 24 bits match the
    // home base and only the top byte tells them apart.
    const Case cases[] = {
        {"home base centre", 0, 0, true},
        {"home, 500 m both ways", 500 * metre + 255, 500 * metre, true},
        {"home, 501 m in X", 501 * metre, 0, false},
        {"home, 501 m in Y", 0, 501 * metre, false},
        {"home, -501 m both ways", -501 * metre, -501 * metre, true},
        {"home, -502 m in X", -502 * metre, 0, false},
        {"home, -502 m in Y", 0, -502 * metre, false},
        {"ground start spot", 0, 34 * metre, true},
        {"station centre", 1000 * metre, -65536 * metre, true},
        {"station, 100 m off both ways", 1100 * metre, -65436 * metre, true},
        {"station, 101 m off in X", 1101 * metre, -65536 * metre, false},
        {"station, -101 m in both", 899 * metre, -65637 * metre, true},
        {"station, -102 m in Y", 1000 * metre, -65638 * metre, false},
        {"far from any base", 20000 * metre, 3000 * metre, false},
        {"a whole 64 km block away from home", 0, 65536 * metre, false},
    };
    for (const Case& c : cases) {
        SetUp();
        s.pos_x = c.x;
        s.pos_y = c.y;
        s.fuel = 100;
        // A value no successful request would leave, so a refused one is seen to keep the old
        // target.
        s.refuel_target = 5;
        const std::size_t mark = sound_mark();
        flight::request_refuel();
        EXPECT_EQ(s.refuelling, c.at_base ? 1 : 0) << c.what;
        EXPECT_EQ(s.refuel_target, c.at_base ? 32700 : 5) << c.what;
        EXPECT_EQ(beeps_since(mark), c.at_base ? 1 : 0) << c.what;
        // Away from a base the key must not end the demonstration or the pause.
        EXPECT_EQ(taken_over(), c.at_base) << c.what;
    }
}

TEST_F(Cargo, RequestAtABase) {
    struct Case {
        const char* what;
        std::uint8_t cargo_mode, has_flown, count;
        std::uint8_t refuelling;
        std::int16_t target, delay;
        std::uint8_t cargo_mode_after;
        int beeps;
    };
    // With cargo flown in, the target starts at 0, since fuel is paid for by unloading, and the
    // delay is cleared so the first container can come off at once. With nothing on board the
    // request is turned down and cargo_mode goes to 2, yet the key still takes over from the
    // demonstration.
    const Case cases[] = {
        {"ordinary flight", 0, 1, 0, 1, 32700, 777, 0, 1},
        {"cargo mission before any flight", 1, 0, 0, 1, 32700, 777, 1, 1},
        {"cargo after a flight, nothing on board", 1, 1, 0, 0, 32700, 777, 2, 0},
        {"cargo after a flight, two on board", 1, 1, 2, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        s.cargo_mode = c.cargo_mode;
        s.has_flown = c.has_flown;
        s.cargo_count = c.count;
        // An arbitrary mark: the cases expecting 777 show that the delay is left alone there.
        s.refuel_delay = 777;
        const std::size_t mark = sound_mark();
        flight::request_refuel();
        EXPECT_EQ(s.refuelling, c.refuelling) << c.what;
        EXPECT_EQ(s.refuel_target, c.target) << c.what;
        EXPECT_EQ(s.refuel_delay, c.delay) << c.what;
        EXPECT_EQ(s.cargo_mode, c.cargo_mode_after) << c.what;
        EXPECT_EQ(beeps_since(mark), c.beeps) << c.what;
        EXPECT_TRUE(taken_over()) << c.what;
    }
}

// --- Transfer --------------------------------------------------------------------

// Work ticks until the refuel ends (at most `limit`), noting each tick's fuel.
std::vector<std::int16_t> run_transfer(int limit = 200) {
    std::vector<std::int16_t> fuel;
    // The tick that ends the refuel is recorded too, so the list is one longer than the number of
    // transfers. The limit stops a refuel that never ends.
    while (state.refuelling == 1 && static_cast<int>(fuel.size()) < limit) {
        flight::refuel_transfer();
        fuel.push_back(state.fuel);
    }
    return fuel;
}

TEST_F(Cargo, OrdinaryRefuelRunsToAFullTankAndEnds) {
    s.fuel = 3270; // 10 per cent
    s.engine_time = 1234;
    s.has_flown = 1;
    s.fuel_row_drawn = 1;
    flight::request_refuel();
    const std::vector<std::int16_t> fuel = run_transfer();
    // 36 full steps of 800 bring 3270 to 32070, the 37th is cut to the 630 units still missing,
    // and tick 38 finds the tank at its target and ends the refuel.
    ASSERT_EQ(fuel.size(), 38u); // 37 transfers, then the end
    // Leaves out the last two ticks, where fuel no longer rises by a full 800.
    for (std::size_t i = 0; i + 2 < fuel.size(); ++i) {
        EXPECT_EQ(fuel[i], 3270 + 800 * static_cast<int>(i + 1)) << i;
    }
    EXPECT_EQ(fuel[36], 32700);
    EXPECT_EQ(fuel[37], 32700);
    EXPECT_EQ(s.refuelling, 0);
    EXPECT_EQ(s.engine_time, 0);
    EXPECT_EQ(s.has_flown, 0); // the panel offers engine arm again
    EXPECT_EQ(s.fuel_row_drawn, 0);
}

// Once the flag is cleared from outside, further calls must do nothing: neither add fuel beyond 2
// * 800 nor run the closing step that would clear engine_time and fuel_row_drawn.
TEST_F(Cargo, StoppedRefuelTransfersNothingMore) {
    s.fuel = 0;
    flight::request_refuel();
    flight::refuel_transfer();
    flight::refuel_transfer();
    s.refuelling = 0; // key E
    s.engine_time = 9;
    s.fuel_row_drawn = 1;
    for (int i = 0; i < 5; ++i) {
        flight::refuel_transfer();
    }
    EXPECT_EQ(s.fuel, 1600);
    EXPECT_EQ(s.engine_time, 9);
    EXPECT_EQ(s.fuel_row_drawn, 1);
}

TEST_F(Cargo, UnloadingPaysForFuelOneContainerAtATime) {
    struct Case {
        const char* what;
        std::uint8_t count;
        std::int16_t fuel;
        std::vector<int> unload_ticks; // 1-based work ticks at which one comes off
        int ticks;                     // until the refuel ends
        std::int16_t fuel_after;
    };
    // Each container buys 6500 units and the next waits ten ticks, so n containers end at tick 10n
    // + 1. At 800 a tick, 6500 takes nine transfers and fits in the gap. The tank is capped: 20000
    // + 2 * 6500 = 33000 ends as 32700. A full tank does not shorten the wait.
    const Case cases[] = {
        {"three on board, tank at 30000", 3, 30000, {1, 11, 21}, 31, 32700},
        {"one on board, empty tank", 1, 0, {1}, 11, 6500},
        {"two on board, tank at 20000", 2, 20000, {1, 11}, 21, 32700},
        {"room for exactly one", 1, 26200, {1}, 11, 32700},
        {"full tank: each one waits its 6500", 2, 32700, {1, 11}, 21, 32700},
    };
    for (const Case& c : cases) {
        SetUp();
        s.cargo_mode = 1;
        s.has_flown = 1;
        s.cargo_count = c.count;
        s.payload_mass = static_cast<std::uint8_t>(10 * c.count);
        s.fuel = c.fuel;
        s.engine_time = 500;
        s.fuel_row_drawn = 1;
        flight::request_refuel();
        std::vector<int> unloads;
        int tick = 0;
        while (s.refuelling == 1 && tick < 200) {
            // Comparing the count around each call finds the exact tick of an unload and catches
            // two coming off together.
            const std::uint8_t before = s.cargo_count;
            flight::refuel_transfer();
            ++tick;
            EXPECT_LE(s.fuel, 32700) << c.what;
            if (s.cargo_count != before) {
                EXPECT_EQ(s.cargo_count, before - 1) << c.what;
                unloads.push_back(tick);
            }
        }
        EXPECT_EQ(unloads, c.unload_ticks) << c.what;
        EXPECT_EQ(tick, c.ticks) << c.what;
        EXPECT_EQ(s.fuel, c.fuel_after) << c.what;
        EXPECT_EQ(s.payload_mass, 0) << c.what;
        // Unlike an ordinary refuel, one paid for with cargo leaves has_flown set.
        EXPECT_EQ(s.has_flown, 1) << c.what;
        EXPECT_EQ(s.engine_time, 0) << c.what;
        EXPECT_EQ(s.fuel_row_drawn, 0) << c.what;
    }
}

// --- Whole program -----------------------------------------------------------------

std::string read_file(const std::string& path) {
    // A file that cannot be opened gives an empty string, which the caller reports as a missing
    // dump.
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// A ground start with an empty tank: R at the home base fills it at 800 units a
// work tick, E stops the refuel and starts the engine, and with the throttle key
// held the craft lifts off.
TEST(CargoScenario, GroundStartRefuelThenLiftOff) {
    const std::string dir = testing_support::scratch_dir() + "/cargo_";
    const char* names[] = {"standing", "refuel_a", "refuel_b", "engine", "ignored_r", "flying"};
    const std::string script = "8000 key G\n"
                               "9500 dump " +
                               dir + names[0] +
                               ".json\n"
                               "10000 key R\n"
                               "10400 dump " +
                               dir + names[1] +
                               ".json\n"
                               "10900 dump " +
                               dir + names[2] +
                               ".json\n"
                               "11000 key E\n"
                               "11500 dump " +
                               dir + names[3] +
                               ".json\n"
                               "11600 key R\n"
                               "12000 dump " +
                               dir + names[4] +
                               ".json\n"
                               "12100 hold Equals 6000\n"
                               "20000 dump " +
                               dir + names[5] +
                               ".json\n"
                               "20500 quit\n";
    // Remove dumps left by an earlier run, or a program that wrote nothing could pass on old
    // files.
    for (const char* n : names) {
        std::remove((dir + n + ".json").c_str());
    }
    const auto run = testing_support::run_program("cargo_refuel", script);
    ASSERT_EQ(run.status, 0) << run.output;
    std::string dump[6];
    for (int i = 0; i < 6; ++i) {
        dump[i] = read_file(dir + names[i] + ".json");
        ASSERT_FALSE(dump[i].empty()) << names[i];
    }
    // The index follows the order of `names`, which is also the order in which the script writes
    // the dumps.
    auto field = [&](int i, const char* name) {
        return testing_support::flight_field(dump[i], name);
    };

    EXPECT_EQ(field(0, "fuel"), 0); // a ground start must refuel first
    EXPECT_EQ(field(0, "on_ground"), 1);
    EXPECT_EQ(field(1, "refuelling"), 1);
    EXPECT_GT(field(1, "fuel"), 0);
    const long long risen = field(2, "fuel") - field(1, "fuel");
    // Both dumps fall well before the tank is full, which takes 41 ticks from empty, so no step is
    // cut short and the rise is a whole number of transfers.
    EXPECT_EQ(risen % 800, 0);
    // The dumps are 500 ms apart, which is 8 ticks; one either way allows for where the ticks
    // fall.
    EXPECT_GE(risen, 7 * 800); // 16 work ticks a second
    EXPECT_LE(risen, 9 * 800);
    EXPECT_EQ(field(2, "refuelling"), 1);

    EXPECT_EQ(field(3, "refuelling"), 0); // E stops the refuel
    EXPECT_EQ(field(3, "engine_on"), 1);
    EXPECT_LT(field(3, "fuel"), 32700);
    EXPECT_LE(field(3, "fuel"), field(2, "fuel") + 800);
    EXPECT_EQ(field(4, "refuelling"), 0); // R with the engine running
    // Fuel may only fall here, so a refuel started by the second R would show even if its flag had
    // been cleared again.
    EXPECT_LE(field(4, "fuel"), field(3, "fuel"));

    EXPECT_EQ(field(5, "on_ground"), 0);
    EXPECT_EQ(field(5, "has_flown"), 1);
    EXPECT_GT(field(5, "throttle"), 30);
    EXPECT_GT(field(5, "altitude"), 2560 + 256);
    EXPECT_GT(field(5, "vel_z"), 0);
}

} // namespace
