#pragma once
// The game port at 201h: a write fires the four one-shots; a read shows which are
// still running (bits 0-3) and the buttons (bits 4-7, 0 while pressed).
#include <cstdint>

#include "platform/pc.h"

namespace platform::gameport {

// Power-on state; `attached` plugs a joystick into stick A. Without one every
// read gives FFh, as on a PC whose port has nothing plugged in (the one-shots
// of open inputs never time out and the button lines float high), so a
// presence test that expects idle timers sees none.
void reset(bool attached);
bool attached();
// Stick A position, -1.0 .. 1.0 on each axis (clamped), and its two buttons
// (`button` 1 or 2).
void set_stick(double x, double y);
void set_button(int button, bool pressed);

std::uint8_t in();
void out(std::uint8_t value);

// Loop passes, at the cost of one read each, that a one-shot stays high with the
// stick at -1, 0 and +1; linear in the position between them.
constexpr int passes_at_left = 8;
constexpr int passes_at_centre = 64;
constexpr int passes_at_right = 124;
// Virtual time of one game-port read: one pass of the game's counting loop.
constexpr std::uint64_t read_cost = 10;

// How long a one-shot stays high after a write, in PIT ticks: (passes + 1) x
// read_cost. Each read shows the state at the end of its cost, so a counting
// loop whose first read starts less than read_cost ticks after the write sees
// the bit set on exactly `passes` reads.
std::uint64_t one_shot_ticks(double position);

} // namespace platform::gameport
