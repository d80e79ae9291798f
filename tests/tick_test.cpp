/*
 * Calls the timer tick handlers directly and watches which calls do work and what that work
 * changes. The two entry points count interrupts in tick_divider and do a work tick only on some
 * of them, which shows as a change of sub_tick; work_tick is also called alone to check refresh
 * flags, pause, watchdog and crash. All results are read from the global flight::state, which
 * start_cga prepares through the start-up steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "flight/tick.h"
#include "startup/entry.h"

using platform::VideoHardware;
using testing_support::fresh;
using testing_support::machine;

namespace {

// An "x" as word2 selects plain timing and an empty word fast timing. It stops before
// machine_set_up, so the tests call the handlers themselves.
void start_cga(const char* word2) {
    fresh(machine(VideoHardware::cga, "c", word2));
    startup::read_command_line();
    startup::detect_machine();
    startup::choose_adapter();
    startup::apply_video_segment_rule();
}

} // namespace

TEST(TickHandler, PlainTimingWorksSixteenOfEighteen) {
    start_cga("x");
    std::vector<int> idle_dividers;
    int work = 0;
    for (int i = 0; i < 18; ++i) {
        const std::uint8_t before = flight::state.sub_tick;
        flight::tick_plain_entry();
        // Compared for inequality because sub_tick wraps from 31 to 0.
        if (flight::state.sub_tick != before) {
            ++work;
        } else {
            idle_dividers.push_back(flight::state.tick_divider);
        }
    }
    EXPECT_EQ(work, 16);
    EXPECT_EQ(idle_dividers, (std::vector<int>{16, 8}));
}

TEST(TickHandler, FastTimingWorksAtTheListedDividersAfterMidFrameReloads) {
    start_cga("");
    platform::out(0x43, 0x30); // one-shot mode, as mission start sets it
    std::vector<int> work_dividers;
    for (int i = 0; i < 120; ++i) {
        const std::uint8_t before = flight::state.sub_tick;
        // Read before the call, since the handler changes the divider. Work is due only when an
        // odd value steps to an even one, as 1 to 0 or 113 to 112.
        const bool mid_frame = (flight::state.tick_divider & 1) != 0;
        flight::tick_fast_entry();
        if (flight::state.sub_tick != before) {
            work_dividers.push_back(flight::state.tick_divider);
            EXPECT_TRUE(mid_frame);
            EXPECT_EQ(platform::timer_channel0().count, 5630u);
        }
    }
    // From the start value 1 the first interrupt works at 0, then down from 112.
    EXPECT_EQ(work_dividers,
              (std::vector<int>{0, 112, 104, 96, 88, 80, 72, 64, 60, 56, 48, 40, 32, 24, 16, 8}));
}

TEST(TickHandler, RefreshFlagsClearedOnTheirSubTicks) {
    start_cga("x");
    flight::FlightState& s = flight::state;
    struct Cleared {
        int sub_tick;
        std::uint8_t flight::FlightState::*flag;
    };
    // Taken together the entries clear one flag every four sub-ticks: position 0, fuel 4, velocity
    // 8, a message 12, and so on. The three rows come round twice in 32 sub-ticks, each message
    // once.
    const Cleared table[] = {
        {12, &flight::FlightState::msg_drawn_a},   {28, &flight::FlightState::msg_drawn_b},
        {0, &flight::FlightState::pos_row_drawn},  {16, &flight::FlightState::pos_row_drawn},
        {8, &flight::FlightState::vel_row_drawn},  {24, &flight::FlightState::vel_row_drawn},
        {4, &flight::FlightState::fuel_row_drawn}, {20, &flight::FlightState::fuel_row_drawn}};
    for (int tick = 0; tick < 32; ++tick) {
        // Set again before each tick, so a zero afterwards can only come from that tick.
        s.msg_drawn_a = s.msg_drawn_b = s.pos_row_drawn = s.vel_row_drawn = s.fuel_row_drawn = 1;
        flight::work_tick();
        for (const Cleared& c : table) {
            bool cleared_now = false;
            // A flag can have two entries. At sub-tick 16 the pos_row_drawn entry for 0 must also
            // expect a clear, so the whole table is searched for the flag.
            for (const Cleared& other : table) {
                cleared_now |= other.flag == c.flag && other.sub_tick == s.sub_tick;
            }
            EXPECT_EQ(s.*c.flag, cleared_now ? 0 : 1) << "sub-tick " << int(s.sub_tick);
        }
    }
}

// Pausing holds the watchdog but not the sub-tick, the refresh flags or the random word. A crash
// stops the sub-tick too.
TEST(TickHandler, PauseWatchdogAndCrashGates) {
    start_cga("x");
    flight::FlightState& s = flight::state;
    s.paused = 1;
    s.frame_watchdog = 32;
    s.pos_row_drawn = 1;
    s.sub_tick = 31;
    const std::uint16_t random_before = s.random_word;
    flight::work_tick();
    EXPECT_EQ(s.sub_tick, 0);
    EXPECT_EQ(s.pos_row_drawn, 0);
    EXPECT_EQ(s.frame_watchdog, 32);
    EXPECT_EQ(s.random_word, static_cast<std::uint16_t>(random_before + 0x715D));

    s.paused = 0;
    // Going from 32 to -1 takes 33 ticks; the other 7 show that the count stops there.
    for (int i = 0; i < 40; ++i) {
        flight::work_tick();
    }
    EXPECT_EQ(s.frame_watchdog, -1); // 33 ticks ran the model, then it stands still

    s.crashed = 1;
    const std::uint8_t sub = s.sub_tick;
    flight::work_tick();
    EXPECT_EQ(s.sub_tick, sub);
}
