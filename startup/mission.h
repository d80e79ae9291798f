#pragma once
// Mission choice and initial conditions.
#include <cstdint>

namespace startup {

// Resets the flight, takes the start key (or starts the next demonstration),
// sets the initial conditions, prepares the screen and hooks the tick handler;
// or, after the quit sequence, returns with `exit_request` = 63h.
void mission_choice();

// The initial conditions of one start (O, A, D, C or G), from the current
// `random_word`; the flight has been reset before.
void set_initial_conditions(char start);

} // namespace startup
