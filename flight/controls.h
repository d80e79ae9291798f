#pragma once
// Joystick and keyboard controls, read by the tick handler.
namespace flight {
void read_joystick();   // work tick step 5
void apply_roll_lock(); // work tick step 8
void read_keyboard();   // work tick step 10
} // namespace flight
