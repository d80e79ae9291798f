#pragma once
// Joystick and keyboard controls, read by the tick handler.
#include <array>
#include <cstdint>

namespace flight {
void read_joystick();   // work tick step 5: axes on even sub-ticks, buttons every tick
void apply_roll_lock(); // work tick step 8: roll held at 0 while steeply pitched
void read_keyboard();   // work tick step 10: at most one key

// A pilot input hands the craft to the player: the demonstration ends and the
// pause is lifted. Also used by the refuel request.
void take_over();

// Where Ctrl-S copies the first 8192 words of screen memory. Nothing reads it back.
extern std::array<std::uint16_t, 8192> snapshot_buffer;
} // namespace flight
