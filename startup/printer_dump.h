#pragma once
// The print-screen handler (vector 5): dumps the displayed picture to the first
// printer as Epson 9-pin double-density bit-image lines inside a black frame,
// with the flight paused meanwhile. CGA colours print as four shades, EGA mono
// and Hercules pixels as single dots; on the colour EGA the key does nothing.
#include <cstdint>

namespace startup {

// 1 while a dump runs, 0 otherwise.
extern std::uint8_t print_busy;

// How often one byte is offered to a printer that keeps timing out before
// the rest of the dump is given up.
constexpr int print_attempts = 4;

void print_screen_handler();

} // namespace startup
