#pragma once
// The end-of-flight sequences: the crash picture flashed over the view, 25 times
// after a crash and 4 times after a hard landing. The frame loop runs them after a
// drawn frame; the tick handler stays hooked and times them.
#include <cstdint>

namespace startup {

inline constexpr int crash_cycles = 25;
inline constexpr int hard_landing_cycles = 4;

void crash_sequence();
void hard_landing_sequence();

// The routine behind both: `cycles` flashes; `crash` chooses whether the EGA
// draws the picture into its hidden page first.
void end_of_flight_sequence(int cycles, bool crash);

// Draws the CRASH picture in its fill box at `segment` in the adapter's layout
// (on the EGA through the graphics controller, into plane 1 only).
void draw_crash_picture(std::uint16_t segment);

} // namespace startup
