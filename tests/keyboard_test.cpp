// The keyboard device and its BIOS: key names, translation into buffer entries,
// Alt+keypad codes, typematic repeat, the buffer ring, interrupt 16h and the
// print-screen call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pc.h"

namespace kb = platform::keyboard;

namespace {

// Ticks in a millisecond. The integer division rounds down, so long multiples can fall slightly
// short of real time; tests that need a whole second use pit_hz itself.
constexpr std::uint64_t ms = platform::pit_hz / 1000;

class KeyboardTest : public ::testing::Test {
  protected:
    // The table tests also call this by hand before each row, so that no held key, buffered entry
    // or half-typed keypad number passes from one row to the next.
    void SetUp() override { platform::reset_machine(platform::MachineConfig{}); }
    // Takes away hooks that a test installed, so that a scripted key press cannot reach into a
    // later test.
    void TearDown() override { platform::set_host_hooks({}); }

    // An unknown name is recorded as a failure, and the test then goes on with a default key
    // instead of dereferencing an empty optional.
    static kb::Key key(std::string_view name) {
        const auto k = kb::key_from_name(name);
        EXPECT_TRUE(k.has_value()) << name;
        return k.value_or(kb::Key{});
    }
    static void run_for(std::uint64_t ticks) { platform::consume(ticks); }
    // Press and release each key of `chord` (modifiers first), releasing in
    // reverse order, then let the scan codes reach the BIOS.
    static void tap(const std::vector<std::string_view>& chord) {
        // No time is consumed between these calls, so the order of the presses and releases alone
        // decides which modifiers cover the main key.
        for (std::string_view name : chord) {
            kb::key_down(key(name));
        }
        for (auto it = std::rbegin(chord); it != std::rend(chord); ++it) {
            kb::key_up(key(*it));
        }
        run_for(30 * ms);
    }
    // Empties the buffer through the BIOS and returns the entries, oldest first. It peeks (AH = 1)
    // before each read (AH = 0), because a read from an empty buffer would wait and move the clock
    // on.
    static std::vector<std::uint16_t> drain() {
        std::vector<std::uint16_t> keys;
        for (;;) {
            platform::Regs r;
            r.ax = 0x0100;
            kb::bios(r);
            if (r.zf) {
                return keys;
            }
            r.ax = 0x0000;
            kb::bios(r);
            keys.push_back(r.ax);
        }
    }
};

TEST_F(KeyboardTest, KeyNamesGiveSetOneMakeCodes) {
    struct Case {
        std::string_view name;
        std::uint8_t scan;
        bool extended;
    };
    // The cursor keys share their scan codes with the keypad, so the extended flag is what tells
    // Up (0x48) from keypad 8. The last two rows show that case does not matter in a name.
    const Case cases[] = {
        {"Esc", 0x01, false},     {"1", 0x02, false},      {"0", 0x0B, false},
        {"Minus", 0x0C, false},   {"Equals", 0x0D, false}, {"Backspace", 0x0E, false},
        {"Q", 0x10, false},       {"P", 0x19, false},      {"Enter", 0x1C, false},
        {"Ctrl", 0x1D, false},    {"A", 0x1E, false},      {"L", 0x26, false},
        {"Shift", 0x2A, false},   {"Z", 0x2C, false},      {"M", 0x32, false},
        {"Alt", 0x38, false},     {"Space", 0x39, false},  {"Kp7", 0x47, false},
        {"KpMinus", 0x4A, false}, {"Kp5", 0x4C, false},    {"KpPlus", 0x4E, false},
        {"Kp0", 0x52, false},     {"Up", 0x48, true},      {"Down", 0x50, true},
        {"Left", 0x4B, true},     {"Right", 0x4D, true},   {"PrintScreen", 0x37, true},
        {"esc", 0x01, false},     {"kp3", 0x51, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto k = kb::key_from_name(c.name);
        // This has to be an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->scan, c.scan);
        EXPECT_EQ(k->extended, c.extended);
    }
    EXPECT_FALSE(kb::key_from_name("F13").has_value());
    EXPECT_FALSE(kb::key_from_name("").has_value());
    // A name must match as a whole; starting with the valid name "A" is not enough.
    EXPECT_FALSE(kb::key_from_name("AA").has_value());
}

TEST_F(KeyboardTest, BiosTranslatesByShiftState) {
    struct Case {
        std::vector<std::string_view> chord;
        std::vector<std::uint16_t> entries;
    };
    // An entry holds the scan code in its high byte and the character in its low byte: Shift+1 is
    // 0x0221, scan 0x02 with "!" (0x21). Ctrl keeps the low five bits of a letter, so Q (0x51)
    // becomes 0x11. Keys without a character have a low byte of 0, and some combinations change
    // the scan byte too: Alt+1 gives 0x78 and Ctrl+Left 0x73. An empty list means that the chord
    // must leave nothing in the buffer.
    const std::vector<Case> cases = {
        {{"A"}, {0x1E61}},
        {{"Shift", "A"}, {0x1E41}},
        {{"Ctrl", "A"}, {0x1E01}},
        {{"Alt", "A"}, {0x1E00}},
        {{"Ctrl", "Q"}, {0x1011}},
        {{"Ctrl", "S"}, {0x1F13}},
        {{"Ctrl", "Z"}, {0x2C1A}},
        {{"Ctrl", "Shift", "D"}, {0x2004}},
        {{"1"}, {0x0231}},
        {{"Shift", "1"}, {0x0221}},
        {{"Alt", "1"}, {0x7800}},
        {{"Ctrl", "1"}, {}},
        {{"Esc"}, {0x011B}},
        {{"Space"}, {0x3920}},
        {{"Enter"}, {0x1C0D}},
        {{"Backspace"}, {0x0E08}},
        {{"Up"}, {0x4800}},
        {{"Down"}, {0x5000}},
        {{"Left"}, {0x4B00}},
        {{"Right"}, {0x4D00}},
        {{"Shift", "Up"}, {0x4800}},
        {{"Ctrl", "Left"}, {0x7300}},
        {{"Equals"}, {0x0D3D}},
        {{"Minus"}, {0x0C2D}},
        {{"Shift", "Equals"}, {0x0D2B}},
        {{"KpPlus"}, {0x4E2B}},
        {{"KpMinus"}, {0x4A2D}},
        {{"Kp8"}, {0x4800}},
        {{"Shift", "Kp8"}, {0x4838}},
        {{"Kp5"}, {}},
        {{"Shift"}, {}},
        {{"Ctrl"}, {}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (std::string_view n : c.chord) {
            label += std::string(n) + "+";
        }
        SCOPED_TRACE(label);
        SetUp();
        tap(c.chord);
        EXPECT_EQ(drain(), c.entries);
        // With the whole chord released, the modifier bits in the BIOS data area must be clear
        // again.
        EXPECT_EQ(platform::read8(kb::bda_segment, kb::bda_shift_flags), 0);
    }
}

TEST_F(KeyboardTest, AltKeypadDigitsGiveCharacterOnAltRelease) {
    struct Case {
        std::vector<std::string_view> keys; // typed while Alt is held
        std::vector<std::uint16_t> entries;
    };
    // Each digit works as number = number x 10 + digit, kept to a byte, and the result is stored
    // with scan code 0: 1, 3, 6 gives 136 = 0x88. In the row with A, 0x1E00 comes first because A
    // is buffered when pressed, while the number waits for Alt to go up.
    const std::vector<Case> cases = {
        {{"Kp1", "Kp3", "Kp6"}, {0x0088}},
        {{"Kp6", "Kp5"}, {0x0041}},
        {{"Kp3", "Kp0", "Kp0"}, {0x002C}},       // 300 mod 256
        {{"Kp2", "Kp5", "Kp6"}, {}},             // 256 mod 256 = 0: nothing
        {{"Kp6", "A", "Kp5"}, {0x1E00, 0x0005}}, // another key starts the number again
        {{"Up", "Kp7"}, {0x0007}},               // the separate arrows are no digits
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.entries));
        SetUp();
        kb::key_down(key("Alt"));
        for (std::string_view k : c.keys) {
            // Each key is released again while Alt stays down, so the number has to survive the
            // releases of the digits.
            tap({k});
        }
        kb::key_up(key("Alt"));
        run_for(10 * ms);
        EXPECT_EQ(drain(), c.entries);
    }
}

TEST_F(KeyboardTest, QuitSequenceReachesTheBuffer) {
    kb::key_down(key("Alt"));
    tap({"Kp1"});
    tap({"Kp3"});
    tap({"Kp6"});
    // Draining here is harmless to the number being typed, which is not yet in the buffer.
    EXPECT_TRUE(drain().empty()) << "nothing before Alt goes up";
    kb::key_up(key("Alt"));
    run_for(10 * ms);
    tap({"Ctrl", "Q"});
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x0088, 0x1011}));
}

TEST_F(KeyboardTest, HeldKeyRepeatsAfterDelayAtTypematicRate) {
    const std::uint64_t t0 = platform::clock.now;
    kb::key_down(key("A"));
    // Counts entries from the ring pointers without taking any out. An entry is two bytes in a
    // ring of 32, and adding 32 keeps the difference positive once the tail has wrapped: head 0x3C
    // and tail 0x20 give (-28 + 32) / 2 = 2.
    auto buffered = [] {
        const std::uint16_t head = platform::read16(kb::bda_segment, kb::bda_buffer_head);
        const std::uint16_t tail = platform::read16(kb::bda_segment, kb::bda_buffer_tail);
        return ((tail - head + 32) % 32) / 2;
    };
    // The checks sit 2 ms before and 2 ms after the moment a repeat is due, which leaves room for
    // the scan code to travel.
    run_for(kb::typematic_delay - 2 * ms);
    EXPECT_EQ(buffered(), 1);
    run_for(4 * ms);
    EXPECT_EQ(buffered(), 2) << "first repeat 500 ms after the press";
    run_for(kb::typematic_period - 4 * ms);
    EXPECT_EQ(buffered(), 2);
    run_for(4 * ms);
    EXPECT_EQ(buffered(), 3);
    // Held for one second: repeats at 500 ms + k x 91.7 ms up to 958 ms.
    platform::consume(t0 + platform::pit_hz - platform::clock.now);
    // The next repeat would be due at about 1050 ms. Running a further second after the release
    // shows that it never comes.
    kb::key_up(key("A"));
    run_for(platform::pit_hz);
    // One press and six repeats, at about 500, 592, 683, 775, 867 and 958 ms.
    EXPECT_EQ(drain(), std::vector<std::uint16_t>(7, 0x1E61));
}

TEST_F(KeyboardTest, OnlyTheLastKeyPressedRepeats) {
    kb::key_down(key("A"));
    run_for(200 * ms);
    // At 200 ms A has not yet reached its first repeat, so it contributes its press alone. B
    // starts a delay of its own, counted from here.
    kb::key_down(key("B"));
    run_for(800 * ms); // B repeats from 700 ms: 700, 792, 883, 975
    kb::key_up(key("B"));
    run_for(platform::pit_hz); // A is still held but no longer repeats
    kb::key_up(key("A"));
    run_for(10 * ms);
    std::vector<std::uint16_t> expected{0x1E61};
    // B's press and its four repeats.
    expected.insert(expected.end(), 5, 0x3062);
    EXPECT_EQ(drain(), expected);
}

TEST_F(KeyboardTest, FullBufferDropsKeysAndRingWraps) {
    const char* letters[] = {"Q", "W", "E", "R", "T", "Y", "U", "I",
                             "O", "P", "A", "S", "D", "F", "G", "H"};
    for (const char* l : letters) {
        tap({l});
    }
    std::vector<std::uint16_t> keys = drain();
    // One slot stays free because equal head and tail pointers mean an empty buffer; a sixteenth
    // entry would make a full ring look empty.
    ASSERT_EQ(keys.size(), 15u) << "16 slots, one always free";
    EXPECT_EQ(keys.front(), 0x1071);
    EXPECT_EQ(keys.back(), 0x2267); // G; H found the buffer full
    // After the ring has wrapped, keys still arrive in order.
    tap({"Z"});
    // This is the seventeenth entry through sixteen slots, so the pointers have passed the end of
    // the ring by now.
    tap({"X"});
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x2C7A, 0x2D78}));
    const std::uint16_t head = platform::read16(kb::bda_segment, kb::bda_buffer_head);
    // The head must have been set back to the start on reaching the end, not left pointing at the
    // end itself.
    EXPECT_GE(head, kb::bda_buffer_start);
    EXPECT_LT(head, kb::bda_buffer_end);
}

TEST_F(KeyboardTest, Int16PeekLeavesKeyAndWaitTakesIt) {
    platform::Regs r;
    r.ax = 0x0100;
    kb::bios(r);
    EXPECT_TRUE(r.zf);
    tap({"E"});
    for (int i = 0; i < 2; ++i) {
        // Cleared before each peek, so that AX cannot still hold the key from the previous round.
        r = {};
        r.ax = 0x0100;
        kb::bios(r);
        EXPECT_FALSE(r.zf);
        EXPECT_EQ(r.ax, 0x1265);
    }
    r.ax = 0x0000;
    kb::bios(r);
    EXPECT_EQ(r.ax, 0x1265);
    r.ax = 0x0100;
    kb::bios(r);
    EXPECT_TRUE(r.zf);
}

// A key the host types at a set virtual time, for the waiting call.
std::uint64_t scripted_at = platform::never;
// Tells the machine when the host next has something to do; platform::never means nothing is
// planned.
std::uint64_t scripted_next() {
    return scripted_at;
}
void scripted_press(std::uint64_t) {
    // Cleared as the event fires; otherwise scripted_next would go on reporting a time that has
    // already been reached.
    scripted_at = platform::never;
    kb::key_down(*kb::key_from_name("G"));
}

TEST_F(KeyboardTest, Int16WaitAdvancesTimeUntilAKeyArrives) {
    platform::HostHooks hooks;
    hooks.next_event = scripted_next;
    hooks.on_time = scripted_press;
    platform::set_host_hooks(hooks);
    scripted_at = platform::clock.now + 3 * platform::pit_hz;
    // Kept apart because scripted_press overwrites scripted_at during the wait.
    const std::uint64_t pressed_at = scripted_at;
    // Called with interrupts disabled, as from a handler: it waits with them on.
    platform::disable_interrupts();
    platform::Regs r;
    r.ax = 0x0000;
    kb::bios(r);
    EXPECT_EQ(r.ax, 0x2267);
    // The key cannot be read before its scan code has crossed from the keyboard, which takes at
    // least one byte time.
    EXPECT_GE(platform::clock.now, pressed_at + kb::byte_ticks);
    EXPECT_LT(platform::clock.now, pressed_at + 5 * ms);
    // The wait runs with interrupts on but must hand back the caller's disabled state.
    EXPECT_FALSE(platform::interrupts_enabled());
    platform::enable_interrupts();
}

TEST_F(KeyboardTest, Int16WaitGivesZeroWhenNoKeyCanEverArrive) {
    // Control word 0x30 picks mode 0 with a two-byte count, and no count follows. No host hooks
    // are installed either, so the wait has no event to advance to and must return instead of
    // looping for ever.
    platform::out(0x43, 0x30); // timer channel 0 stopped: nothing left on the clock
    platform::Regs r;
    r.ax = 0x0000;
    kb::bios(r);
    EXPECT_EQ(r.ax, 0x0000);
}

int print_screen_calls = 0;
void count_print_screen() {
    ++print_screen_calls;
}

TEST_F(KeyboardTest, PrintScreenCallsInterrupt5InsteadOfBuffering) {
    // The counter lives outside the fixture, so SetUp does not clear it.
    print_screen_calls = 0;
    platform::set_vector(5, count_print_screen);
    tap({"PrintScreen"});
    EXPECT_EQ(print_screen_calls, 1);
    EXPECT_TRUE(drain().empty());
    // The 83-key way: Shift with the keypad * key.
    const kb::Key pad_star{0x37, false};
    // Pad star has the same scan code as PrintScreen but no extended prefix, so here it is the
    // held Shift that asks for the print.
    kb::key_down(key("Shift"));
    kb::key_down(pad_star);
    kb::key_up(pad_star);
    kb::key_up(key("Shift"));
    run_for(30 * ms);
    EXPECT_EQ(print_screen_calls, 2);
    // The controller was acknowledged: later keys still arrive.
    tap({"A"});
    // The keyboard wraps PrintScreen in an extended shift code. If the BIOS took that for a real
    // Shift, the A pressed meanwhile would arrive as 0x1E41 instead of 0x1E61.
    tap({"PrintScreen", "A"}); // the fake shift does not shift
    EXPECT_EQ(print_screen_calls, 3);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x1E61, 0x1E61}));
    EXPECT_EQ(platform::read8(kb::bda_segment, kb::bda_shift_flags), 0)
        << "the keyboard's fake shifts leave no shift state";
}

} // namespace
