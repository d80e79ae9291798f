#pragma once
// The keyboard: the host's key presses become scan codes on IRQ 1; the BIOS
// keyboard interrupt (vector 9) turns them into buffer entries of scan code and
// character code, with shift states, typematic repeat and Alt+keypad codes, and
// calls interrupt 5 on Print Screen; interrupt 16h reads the buffer.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc.h"

namespace platform::keyboard {

// A PC key by its make code (set 1); `extended` for the E0-prefixed keys.
struct Key {
    std::uint8_t scan = 0;
    bool extended = false;
};

// A key name as the harness writes it: A..Z, 0..9, Esc, Space, Enter, Backspace,
// Up, Down, Left, Right, Equals, Minus, KpPlus, KpMinus, PrintScreen, and
// Ctrl, Shift, Alt, Kp0..Kp9 for the modifiers and the keypad digits.
// Names are matched without regard to case. The arrows are the separate
// (E0-prefixed) arrow keys; PrintScreen is the E0 37h key.
std::optional<Key> key_from_name(std::string_view name);

void reset();
// The host presses or releases a physical key at the current virtual time.
// Pressing a key already held, or releasing one not held, does nothing: the
// keyboard makes its own repeats.
void key_down(Key key);
void key_up(Key key);

// Port 60h (data) read by the BIOS handler.
std::uint8_t read_data_port();

// The BIOS keyboard interrupt handler the platform installs on vector 9.
void bios_keyboard_interrupt();
// Interrupt 16h: functions 00h (wait for and take a key), 01h (peek: zf set
// when none waits), 02h (shift flags in AL); 10h and 11h as 00h and 01h.
void bios(Regs& r);

// Clock events (typematic repeat, scan codes waiting for IRQ 1).
std::uint64_t next_event();
void on_time(std::uint64_t now);

// Timing of the keyboard, in PIT ticks.
// One byte on the keyboard's serial line (11 bits at about 11 kHz: 1 ms).
constexpr std::uint64_t byte_ticks = pit_hz / 1000;
// Typematic: first repeat 500 ms after the press, then 10.9 a second.
constexpr std::uint64_t typematic_delay = pit_hz / 2;
constexpr std::uint64_t typematic_period = pit_hz * 10 / 109;

// The BIOS data area words and bytes the handler keeps (segment 0040h).
constexpr std::uint16_t bda_segment = 0x0040;
constexpr std::uint16_t bda_shift_flags = 0x17; // bit 0 right shift, 1 left, 2 ctrl, 3 alt
constexpr std::uint16_t bda_alt_input = 0x19;   // number typed on the keypad with Alt
constexpr std::uint16_t bda_buffer_head = 0x1A;
constexpr std::uint16_t bda_buffer_tail = 0x1C;
constexpr std::uint16_t bda_buffer_start = 0x1E; // 16 words, one always free
constexpr std::uint16_t bda_buffer_end = 0x3E;
constexpr std::uint16_t bda_kb_flag_3 = 0x96; // bit 1: last code was E0h

} // namespace platform::keyboard
