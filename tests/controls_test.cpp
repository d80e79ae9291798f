/*
 * Drives the joystick, roll-lock and keyboard handlers on the platform layer's simulated hardware
 * and compares the resulting flight state with expected values. A stick test places the stick and
 * buttons, sets the sub-tick and calls read_joystick; a key test taps keys, lets machine time pass
 * so they reach the BIOS buffer, then calls read_keyboard. The handlers and tests share one global
 * flight state, so the loops put the fields they judge back to known values before each case. Most
 * tests start from a paused demonstration flight, because an accepted control input has to end it,
 * and that shows which inputs count as the pilot taking over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/driver_table.h"
#include "fixture.h"
#include "flight/controls.h"
#include "flight/flight_state.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "startup/config.h"

using testing_support::fresh;
using testing_support::machine;

namespace {

namespace gp = platform::gameport;
namespace kb = platform::keyboard;

// Timer ticks per millisecond, the unit that consume and now_ticks are used with below.
constexpr std::uint64_t ms = platform::pit_hz / 1000;

// Starts each test with a joystick fitted, calibration thresholds filled in by hand and a
// demonstration under way, so no calibration routine has to run first.
class Controls : public ::testing::Test {
  protected:
    // A reference to the global state the handlers work on, so a test sees their changes through s
    // without copying anything back.
    flight::FlightState& s = flight::state;
    void SetUp() override {
        platform::MachineConfig m = machine(platform::VideoHardware::cga);
        m.joystick = true;
        fresh(m);
        startup::config.video_segment = 0xB800;
        // Calibrated at rest: X0 = Y0 = 64 counts, q = 16.
        s.joystick_present = 1;
        // The thresholds lie one and three times q either side of rest: 64 - 48 = 16, 64 - 16 =
        // 48, 64 + 16 = 80 and 64 + 48 = 112. Half deflection then falls between the inner and
        // outer threshold, and full deflection beyond the outer one.
        s.joy_x_far_low = s.joy_y_far_low = 16;
        s.joy_x_low = s.joy_y_low = 48;
        s.joy_x_high = s.joy_y_high = 80;
        s.joy_x_far_high = s.joy_y_far_high = 112;
        demo_running();
    }
    // A demonstration flight under way, paused: a take-over clears both.
    void demo_running() {
        // Both fields start nonzero so that clearing them is visible. The key table also compares
        // the counter with exactly 50 when no take-over is expected.
        s.demo_counter = 50;
        s.paused = 1;
    }
    bool taken_over() const { return s.demo_counter == 0 && s.paused == 0; }
    void joystick_at(int sub_tick) {
        // The sub-tick must be set before the reading because it selects the work: odd values
        // handle the buttons only, and slow stick steps wait for multiples of 4 (pitch) or 8
        // (roll).
        s.sub_tick = static_cast<std::uint8_t>(sub_tick);
        flight::read_joystick();
    }
};

// One stick reading: position and sub-tick in, attitude before and after. Negative y is forward
// and lowers pitch; negative x is left and lowers roll.
struct StickCase {
    double x, y;
    int sub_tick;
    std::int16_t pitch, roll; // before
    std::int16_t pitch_after, roll_after;
    // Covers the pitch flag only; the expected roll flag is worked out from the starting roll.
    bool limit_hit;
    bool take_over;
};

TEST_F(Controls, StickStepsAndLimits) {
    // Beyond the outer threshold pitch moves by 2 and roll by 1 on an even tick. Between the
    // thresholds both move by 1, pitch on multiples of 4 and roll on multiples of 8. The row
    // starting at -303 is the exception: tick 2 is no multiple of 4, yet pitch still goes to -304.
    // Any deflection ends the demonstration, even when no step is due or the step is refused.
    const StickCase cases[] = {
        {0, 0, 2, 0, 0, 0, 0, false, false},         // centred: nothing
        {0, -1, 2, 0, 0, -2, 0, false, true},        // forward beyond the outer threshold
        {0, -0.5, 2, 0, 0, 0, 0, false, true},       // forward, inner: only every fourth tick
        {0, -0.5, 4, 0, 0, -1, 0, false, true},      //
        {0, 1, 2, 0, 0, 2, 0, false, true},          // back, outer
        {0, 0.5, 6, 0, 0, 0, 0, false, true},        // back, inner
        {0, 0.5, 8, 0, 0, 1, 0, false, true},        //
        {0, -1, 2, -302, 0, -304, 0, false, true},   //
        {0, -0.5, 2, -303, 0, -304, 0, false, true}, // -303 always steps to the limit
        {0, -0.5, 2, -304, 0, -304, 0, true, true},  //
        {0, 1, 2, 300, 0, 300, 0, true, true},       //
        {0, 0.5, 2, 299, 0, 299, 0, false, true},    //
        {-1, 0, 2, 0, 0, 0, -1, false, true},        // left, outer: every reading
        {-0.5, 0, 4, 0, 0, 0, 0, false, true},       // left, inner: every eighth tick
        {-0.5, 0, 8, 0, 0, 0, -1, false, true},      //
        {1, 0, 2, 0, 19, 0, 20, false, true},        // right, outer
        {1, 0, 2, 0, 20, 0, 20, false, true},        // right limit
        {-1, 0, 2, 0, -20, 0, -20, false, true},     //
        {-1, -1, 2, 10, 3, 8, 2, false, true},       // both axes at once
    };
    for (const StickCase& c : cases) {
        gp::set_stick(c.x, c.y);
        s.pitch = c.pitch;
        s.roll = c.roll;
        // The flags are cleared for each case, otherwise a 1 left by an earlier row would pass for
        // a refusal in this one.
        s.pitch_limit_hit = 0;
        s.roll_limit_hit = 0;
        // Needed again for each case, since most rows end the demonstration.
        demo_running();
        joystick_at(c.sub_tick);
        SCOPED_TRACE(testing::Message() << "stick " << c.x << "," << c.y << " pitch " << c.pitch
                                        << " roll " << c.roll << " sub-tick " << c.sub_tick);
        EXPECT_EQ(s.pitch, c.pitch_after);
        EXPECT_EQ(s.roll, c.roll_after);
        EXPECT_EQ(s.pitch_limit_hit, c.limit_hit ? 1 : 0);
        // The flag reports a refused step, not arrival at the limit: the row going from 19 to 20
        // expects 0, the row starting at 20 expects 1. Deriving it from the starting roll works
        // because both rows that start at +-20 push outwards. A new row that steers back from 20
        // would need its own column.
        EXPECT_EQ(s.roll_limit_hit, std::abs(c.roll) == 20 ? 1 : 0); // refused at +-20
        EXPECT_EQ(taken_over(), c.take_over);
    }
}

TEST_F(Controls, StickHeldForwardAndBackReachesTheLimits) {
    gp::set_stick(0, -1);
    s.pitch = -301;
    std::vector<int> seen;
    // Even ticks only, as odd ones leave the axes alone. From -301 the first reading takes 2 to
    // -303, the second takes the single step to -304, and the last two are refused and set the
    // flag.
    for (int t = 0; t < 8; t += 2) {
        joystick_at(t);
        seen.push_back(s.pitch);
    }
    EXPECT_EQ(seen, (std::vector<int>{-303, -304, -304, -304}));
    EXPECT_EQ(s.pitch_limit_hit, 1);

    gp::set_stick(0, 1);
    // Starting from an odd value, the step of 2 passes the limit: 299 becomes 301 without a flag.
    // The next reading is refused at 301, so the back limit has to be tested as 300 or more, not
    // as equal to 300.
    s.pitch = 299;
    s.pitch_limit_hit = 0;
    joystick_at(2);
    EXPECT_EQ(s.pitch, 301);
    EXPECT_EQ(s.pitch_limit_hit, 0);
    joystick_at(4);
    EXPECT_EQ(s.pitch, 301);
    EXPECT_EQ(s.pitch_limit_hit, 1);
}

TEST_F(Controls, RollRefusedWhileLocked) {
    // Set by hand here; in the roll-lock test below apply_roll_lock derives it from pitch. A
    // locked roll is refused like one at its limit, with the same flag, and the stick still counts
    // as a take-over.
    s.roll_locked = 1;
    s.roll = 3;
    gp::set_stick(1, 0);
    joystick_at(2);
    EXPECT_EQ(s.roll, 3);
    EXPECT_EQ(s.roll_limit_hit, 1);
    EXPECT_TRUE(taken_over());
}

TEST_F(Controls, OddTicksAndTheGroundLeaveTheAxesButNotTheButtons) {
    s.engine_on = 1;
    s.throttle = 50;
    gp::set_stick(-1, -1);
    gp::set_button(2, true);
    // The stick is hard over on both axes, so unchanged pitch and roll prove that the odd tick
    // skips them. Button 2 still raises the throttle from 50 to 51, and that step ends the
    // demonstration.
    joystick_at(3); // buttons only
    EXPECT_EQ(s.pitch, 0);
    EXPECT_EQ(s.roll, 0);
    EXPECT_EQ(s.throttle, 51);
    EXPECT_TRUE(taken_over());

    s.on_ground = 1;
    // Tick 4 would move both axes in the air, which leaves on_ground as the only reason they stay
    // at 0.
    joystick_at(4);
    EXPECT_EQ(s.pitch, 0);
    EXPECT_EQ(s.roll, 0);
    EXPECT_EQ(s.throttle, 52);
}

// One button reading. The throttle moves by 1 between 10 and 100 while the engine runs, and only a
// step that really happens ends the demonstration.
struct ButtonCase {
    bool button1, button2;
    std::uint8_t engine_on, throttle;
    std::uint8_t throttle_after;
    bool take_over;
};

TEST_F(Controls, ButtonsStepTheThrottle) {
    for (const ButtonCase c : {ButtonCase{false, true, 1, 50, 51, true},
                               {true, false, 1, 50, 49, true},
                               {true, true, 1, 50, 51, true}, // button 2 wins
                               {false, true, 1, 100, 100, false},
                               {true, true, 1, 100, 100, false}, // no fall-back to button 1
                               {true, false, 1, 10, 10, false},
                               {false, true, 0, 50, 50, false},
                               {false, false, 1, 50, 50, false}}) {
        // The stick is centred and the sub-tick below is odd, so a take-over can come from the
        // buttons alone.
        gp::set_stick(0, 0);
        gp::set_button(1, c.button1);
        gp::set_button(2, c.button2);
        s.engine_on = c.engine_on;
        s.throttle = c.throttle;
        demo_running();
        joystick_at(1);
        EXPECT_EQ(s.throttle, c.throttle_after) << c.button1 << c.button2 << int{c.throttle};
        EXPECT_EQ(taken_over(), c.take_over) << c.button1 << c.button2 << int{c.throttle};
    }
}

TEST_F(Controls, JoystickIgnoredWhenAbsentOrTooSlow) {
    s.engine_on = 1;
    s.throttle = 50;
    gp::set_stick(-1, 1);
    gp::set_button(2, true);

    s.joystick_present = 0;
    // Tick 2 with the stick hard over and button 2 held would change pitch and throttle if the
    // missing joystick were read.
    joystick_at(2);
    EXPECT_EQ(s.throttle, 50);
    EXPECT_EQ(s.pitch, 0);

    // The stick at rest takes 64 passes: a budget of 40 gives up, axes and buttons.
    s.joystick_present = 1;
    s.joystick_timeout = 40;
    gp::set_stick(0, 0);
    joystick_at(2);
    EXPECT_EQ(s.throttle, 50);
    EXPECT_FALSE(taken_over());
    // Giving up part-way through the count must still leave interrupts enabled.
    EXPECT_TRUE(platform::interrupts_enabled());
    // One more than the 64 passes the stick needs, so the reading completes. Button 2 has been
    // held all along and now gives its first step, 50 to 51.
    s.joystick_timeout = 65;
    joystick_at(2);
    EXPECT_EQ(s.throttle, 51);
}

TEST_F(Controls, RollLockCentresRoll) {
    s.pitch = 127;
    s.roll = 5;
    std::vector<int> roll_at_multiples_of_4;
    // Roll moves one step towards 0 every fourth tick: 5 becomes 4 by tick 4 and 0 by tick 20,
    // where it stays.
    for (int t = 1; t <= 24; ++t) {
        s.sub_tick = static_cast<std::uint8_t>(t);
        s.roll_limit_hit = 0;
        // Taken before the call, because the tick that brings roll from 1 to 0 still has to set
        // the flag.
        const bool rolled = s.roll != 0;
        flight::apply_roll_lock();
        EXPECT_EQ(s.roll_locked, 1);
        EXPECT_EQ(s.roll_limit_hit, rolled ? 1 : 0) << t;
        if (t % 4 == 0) {
            roll_at_multiples_of_4.push_back(s.roll);
        }
    }
    EXPECT_EQ(roll_at_multiples_of_4, (std::vector<int>{4, 3, 2, 1, 0, 0}));

    // The mirror case: a pitch of -127 also locks, and a negative roll is centred upwards.
    s.roll = -2;
    s.pitch = -127;
    s.sub_tick = 8;
    flight::apply_roll_lock();
    EXPECT_EQ(s.roll, -1);

    // 126 is the last pitch on either side that does not lock. The sub-tick is still 8, a tick on
    // which a locked roll would step, so an unchanged 5 shows that centring is off. The first pass
    // also shows the earlier lock being released.
    for (const std::int16_t pitch : {126, -126, 0}) {
        s.pitch = pitch;
        s.roll = 5;
        flight::apply_roll_lock();
        EXPECT_EQ(s.roll_locked, 0);
        EXPECT_EQ(s.roll, 5);
    }
}

// --- Keyboard ------------------------------------------------------------------

class Keyboard : public Controls {
  protected:
    // Press and release a key or chord and let it reach the BIOS buffer.
    static void tap(const std::vector<std::string_view>& chord) {
        // Keys go down in the order given, so a modifier must come first: {"Ctrl", "S"} has Ctrl
        // down when S is pressed. The names must be ones key_from_name knows, as the result is
        // dereferenced unchecked.
        for (std::string_view name : chord) {
            kb::key_down(*kb::key_from_name(name));
        }
        // Released in reverse, so the modifier is held until the other key is up.
        for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
            kb::key_up(*kb::key_from_name(*it));
        }
        platform::consume(30 * ms);
    }
    // Counts tone starts with divisor 3072, about 388 Hz from the PC timer, beginning at timeline
    // index `from`. Callers take the timeline size first, so earlier sounds are left out.
    static int beeps_since(std::size_t from) {
        int n = 0;
        const auto& t = platform::speaker::timeline();
        for (std::size_t i = from; i < t.size(); ++i) {
            n += t[i].on && t[i].divisor == 3072 ? 1 : 0;
        }
        return n;
    }
};

// One key press. `before` prepares the state, `check` sees it after a single read_keyboard call,
// and the two flags say whether exactly one beep and a take-over are expected.
struct KeyCase {
    const char* what;
    std::vector<std::string_view> keys;
    std::function<void(flight::FlightState&)> before;
    std::function<void(const flight::FlightState&)> check;
    bool beep;
    bool take_over;
};

using FS = flight::FlightState;

TEST_F(Keyboard, KeyTable) {
    const KeyCase cases[] = {
        {"Esc",
         {"Esc"},
         [](FS&) {},
         [](const FS& f) { EXPECT_EQ(f.exit_request, 1); },
         false,
         true},
        {"Space pauses",
         {"Space"},
         [](FS& f) { f.paused = 0; },
         [](const FS& f) { EXPECT_EQ(f.paused, 1); },
         true,
         false},
        {"Space resumes",
         {"Space"},
         [](FS&) {},
         [](const FS& f) { EXPECT_EQ(f.paused, 0); },
         true,
         false},
        {"E starts the engine and stops a refuel",
         {"E"},
         [](FS& f) {
             // One percent of fuel is enough to start. The throttle comes up at its idle stop of
             // 10.
             f.fuel_percent = 1;
             f.throttle = 0;
             f.refuelling = 1;
         },
         [](const FS& f) {
             EXPECT_EQ(f.engine_on, 1);
             EXPECT_EQ(f.throttle, 10);
             EXPECT_EQ(f.refuelling, 0);
         },
         true,
         true},
        {"E stops the engine even with an empty tank",
         {"E"},
         [](FS& f) {
             // Fuel is not set here, so the case relies on the fresh state having an empty tank.
             // Stopping keeps the throttle at 55 instead of resetting it.
             f.engine_on = 1;
             f.throttle = 55;
         },
         [](const FS& f) {
             EXPECT_EQ(f.engine_on, 0);
             EXPECT_EQ(f.throttle, 55);
         },
         true,
         true},
        {"E with an empty tank",
         {"E"},
         [](FS& f) { f.refuelling = 1; },
         [](const FS& f) {
             EXPECT_EQ(f.engine_on, 0);
             // A refused start changes nothing: the refuel goes on, there is no beep and the
             // demonstration continues.
             EXPECT_EQ(f.refuelling, 1);
         },
         false,
         false},
        {"L on the ground in a cargo mission",
         {"L"},
         [](FS& f) {
             // Loading needs a cargo mission, the aircraft on the ground and the engine off; the
             // next two cases each break one of these.
             f.cargo_mode = 1;
             f.on_ground = 1;
         },
         [](const FS& f) { EXPECT_EQ(f.loading, 1); },
         false,
         true},
        {"L with the engine running",
         {"L"},
         [](FS& f) {
             f.cargo_mode = 1;
             f.on_ground = 1;
             f.engine_on = 1;
         },
         [](const FS& f) { EXPECT_EQ(f.loading, 0); },
         false,
         false},
        {"L outside a cargo mission",
         {"L"},
         [](FS& f) { f.on_ground = 1; },
         [](const FS& f) { EXPECT_EQ(f.loading, 0); },
         false,
         false},
        {"Up",
         {"Up"},
         [](FS& f) { f.pitch = 5; },
         [](const FS& f) { EXPECT_EQ(f.pitch, 4); },
         false,
         true},
        {"Up at the limit",
         {"Up"},
         [](FS& f) { f.pitch = -304; },
         [](const FS& f) {
             // The same forward limit as the stick. A refused key step sets the flag and still
             // ends the demonstration.
             EXPECT_EQ(f.pitch, -304);
             EXPECT_EQ(f.pitch_limit_hit, 1);
         },
         false,
         true},
        {"Up on the ground",
         {"Up"},
         [](FS& f) {
             // On the ground the arrow keys are ignored altogether, so unlike a refusal at the
             // limit this is no take-over.
             f.on_ground = 1;
             f.pitch = 5;
         },
         [](const FS& f) { EXPECT_EQ(f.pitch, 5); },
         false,
         false},
        {"Down",
         {"Down"},
         [](FS& f) { f.pitch = 299; },
         [](const FS& f) { EXPECT_EQ(f.pitch, 300); },
         false,
         true},
        {"Down at the limit",
         {"Down"},
         [](FS& f) { f.pitch = 300; },
         [](const FS& f) {
             // Keys step by 1 and stop exactly on 300, where the stick's step of 2 can end on 301.
             EXPECT_EQ(f.pitch, 300);
             EXPECT_EQ(f.pitch_limit_hit, 1);
         },
         false,
         true},
        {"Left",
         {"Left"},
         [](FS& f) { f.roll = -19; },
         [](const FS& f) { EXPECT_EQ(f.roll, -20); },
         false,
         true},
        {"Left at the limit",
         {"Left"},
         [](FS& f) { f.roll = -20; },
         [](const FS& f) {
             EXPECT_EQ(f.roll, -20);
             EXPECT_EQ(f.roll_limit_hit, 1);
         },
         false,
         true},
        {"Right while roll is locked",
         {"Right"},
         [](FS& f) {
             f.roll_locked = 1;
             f.roll = 2;
         },
         [](const FS& f) {
             EXPECT_EQ(f.roll, 2);
             EXPECT_EQ(f.roll_limit_hit, 1);
         },
         false,
         true},
        {"Right at the limit",
         {"Right"},
         [](FS& f) { f.roll = 20; },
         [](const FS& f) { EXPECT_EQ(f.roll_limit_hit, 1); },
         false,
         true},
        {"Right on the ground",
         {"Right"},
         [](FS& f) { f.on_ground = 1; },
         [](const FS& f) { EXPECT_EQ(f.roll, 0); },
         false,
         false},
        {"=",
         {"Equals"},
         [](FS& f) {
             f.engine_on = 1;
             f.throttle = 99;
         },
         [](const FS& f) { EXPECT_EQ(f.throttle, 100); },
         false,
         true},
        {"keypad + at full throttle",
         {"KpPlus"},
         [](FS& f) {
             f.engine_on = 1;
             // A throttle key ends the demonstration even when the throttle cannot move, whereas a
             // joystick button at its stop does not.
             f.throttle = 100;
         },
         [](const FS& f) { EXPECT_EQ(f.throttle, 100); },
         false,
         true},
        {"- with the engine off",
         {"Minus"},
         [](FS& f) { f.throttle = 50; },
         [](const FS& f) { EXPECT_EQ(f.throttle, 50); },
         false,
         true},
        {"keypad -",
         {"KpMinus"},
         [](FS& f) {
             f.engine_on = 1;
             f.throttle = 11;
         },
         [](const FS& f) { EXPECT_EQ(f.throttle, 10); },
         false,
         true},
        {"keypad - at the idle stop",
         {"KpMinus"},
         [](FS& f) {
             f.engine_on = 1;
             f.throttle = 10;
         },
         [](const FS& f) { EXPECT_EQ(f.throttle, 10); },
         false,
         true},
        {"a key the game does not use", {"A"}, [](FS&) {}, [](const FS&) {}, false, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own machine and state, as the cases rely on fields they do not set,
        // such as engine_on, being 0. The video segment is then set again, as in SetUp.
        fresh(machine(platform::VideoHardware::cga));
        startup::config.video_segment = 0xB800;
        demo_running();
        // Must follow demo_running: "Space pauses" undoes its paused = 1 to start from a running
        // flight.
        c.before(s);
        tap(c.keys);
        // Taken after the tap, so only sounds started by read_keyboard are counted.
        const std::size_t from = platform::speaker::timeline().size();
        flight::read_keyboard();
        c.check(s);
        EXPECT_EQ(beeps_since(from), c.beep ? 1 : 0);
        EXPECT_EQ(s.demo_counter, c.take_over ? 0 : 50);
        // Checked only after a take-over, since Space changes paused without one.
        if (c.take_over) {
            EXPECT_EQ(s.paused, 0);
        }
        // The key has been taken from the buffer.
        platform::Regs r;
        // Function 01h of the BIOS keyboard service looks for a waiting key without removing it
        // and sets the zero flag when there is none. The unused key "A" has to be removed too, or
        // it would block the keys behind it.
        r.ax = 0x0100;
        platform::bios_keyboard(r);
        EXPECT_TRUE(r.zf);
    }
}

TEST_F(Keyboard, NoKeyWaitingDoesNothing) {
    const std::uint64_t before = platform::now_ticks();
    flight::read_keyboard();
    EXPECT_FALSE(taken_over());
    // Measured in machine time, so a handler that waited for a key would show up here.
    EXPECT_LT(platform::now_ticks() - before, ms); // no wait for a key
}

TEST_F(Keyboard, OneKeyPerCall) {
    tap({"Up"});
    tap({"Up"});
    flight::read_keyboard();
    EXPECT_EQ(s.pitch, -1);
    flight::read_keyboard();
    EXPECT_EQ(s.pitch, -2);
    // The buffer is empty after two reads, so the third must leave pitch at -2.
    flight::read_keyboard();
    EXPECT_EQ(s.pitch, -2);
}

TEST_F(Keyboard, RadarKeyMarksTheScreen) {
    // Two spots in each CGA bank: 0x0151 is one line of 80 bytes and one byte after 0x0100, and
    // adding 0x2000 gives the same places in the bank of odd lines.
    display::driver.radar_mark_offsets = {0x0100, 0x0151, 0x2100, 0x2151};
    tap({"D"});
    flight::read_keyboard();
    EXPECT_EQ(s.radar_on, 1);
    for (const std::uint16_t offset : display::driver.radar_mark_offsets) {
        EXPECT_EQ(platform::read8(0xB800, offset), 0x0F) << offset;
    }
    // Switching the radar does not end the demonstration.
    EXPECT_EQ(s.demo_counter, 50);
    tap({"D"});
    flight::read_keyboard();
    EXPECT_EQ(s.radar_on, 0);
    for (const std::uint16_t offset : display::driver.radar_mark_offsets) {
        EXPECT_EQ(platform::read8(0xB800, offset), 0x00) << offset;
    }
}

TEST_F(Keyboard, CtrlSCopiesTheScreen) {
    // Fills all 16384 bytes of CGA memory with words that are all different, the largest being
    // 8191 * 7 + 1 = 57338, which fits 16 bits. A copy that is shifted or stops early therefore
    // shows in the sampled words.
    for (std::uint16_t i = 0; i < 8192; ++i) {
        platform::write16(0xB800, static_cast<std::uint16_t>(2 * i),
                          static_cast<std::uint16_t>(i * 7 + 1));
    }
    flight::snapshot_buffer.fill(0);
    tap({"Ctrl", "S"});
    flight::read_keyboard();
    EXPECT_EQ(flight::snapshot_buffer[0], 1);
    EXPECT_EQ(flight::snapshot_buffer[100], 701);
    EXPECT_EQ(flight::snapshot_buffer[8191], static_cast<std::uint16_t>(8191 * 7 + 1));
    EXPECT_FALSE(taken_over());
}

} // namespace
