#pragma once
// The flight screen: the view frame, the panel background and the label lines.
namespace startup {
void draw_flight_screen();
} // namespace startup
