#pragma once
// Machine set-up after the data files are loaded, the handlers that stand in
// for the tick handler between flights, and the orderly exit.
#include <cstdint>

#include "platform/machine.h"

namespace startup {

// The vectors of interrupts 0, 5, 8 and 1Ch as found at start.
extern platform::InterruptHandler saved_int0;
extern platform::InterruptHandler saved_int5;
extern platform::InterruptHandler saved_int8;
extern platform::InterruptHandler saved_int1c;

// Start-up after loading: timer speed-up, vectors saved, joystick, hooks.
void machine_set_up();
// Joystick presence and calibration (part of machine_set_up).
void detect_joystick();
// The thresholds from the centre counts.
void calibrate_thresholds(std::uint16_t x, std::uint16_t y);

// Handlers.
void idle_handler();              // vector 1Ch between flights
void end_of_interrupt_handler();  // vector 8 between flights, fast timing
void division_overflow_handler(); // vector 0

// Vector 1Ch to the idle handler and, under fast timing, vector 8 to the
// end-of-interrupt handler, with interrupts disabled.
void install_idle_handlers();

// Delay: n units of 65536 passes of an empty counting loop.
void delay(int units);

// Speaker off, vectors back, timer back to 65536, start-up video mode, exit 0.
[[noreturn]] void orderly_exit();

} // namespace startup
