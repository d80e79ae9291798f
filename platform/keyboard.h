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
std::optional<Key> key_from_name(std::string_view name);

void reset();
// The host presses or releases a physical key at the current virtual time.
void key_down(Key key);
void key_up(Key key);

// Port 60h (data) read by the BIOS handler.
std::uint8_t read_data_port();

// The BIOS keyboard interrupt handler the platform installs on vector 9.
void bios_keyboard_interrupt();
// Interrupt 16h.
void bios(Regs& r);

// Clock events (typematic repeat, scan codes waiting for IRQ 1).
std::uint64_t next_event();
void on_time(std::uint64_t now);

} // namespace platform::keyboard
