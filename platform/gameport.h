#pragma once
// The game port at 201h: a write fires the four one-shots; a read shows which are
// still running (bits 0-3) and the buttons (bits 4-7, 0 while pressed).
#include <cstdint>

#include "platform/pc.h"

namespace platform::gameport {

void reset(bool attached);
bool attached();
// Stick A position, -1.0 .. 1.0 on each axis, and its two buttons.
void set_stick(double x, double y);
void set_button(int button, bool pressed);

std::uint8_t in();
void out(std::uint8_t value);

// Loop passes, at the cost of one read each, that a one-shot stays high with the
// stick at -1, 0 and +1.
constexpr int passes_at_left = 8;
constexpr int passes_at_centre = 64;
constexpr int passes_at_right = 124;
// Virtual time of one game-port read: one pass of the game's counting loop.
constexpr std::uint64_t read_cost = 10;

} // namespace platform::gameport
