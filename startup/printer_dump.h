#pragma once
// The print-screen handler: dumps the screen to the printer.
namespace startup {
void print_screen_handler();
} // namespace startup
