#pragma once
// Engine-dust specks: small flickering changes of colour on the non-black parts
// of the shown frame when the engine blows dust near the ground. Their possible
// places are the DUSTMAP entries, used from the front.
#include <cstdint>

namespace display {

// Per-frame step of the frame loop, right after update_fuel_gauge: sets
// dust_count (specks wanted, 0 to 128) and dust_limit (DUSTMAP bytes that may
// be used) from the altitude and the throttle.
void dust_parameters();

// Tick handler, every work pass: undoes the specks of the previous pass and
// draws new ones on the shown screen, as frame_state allows. On EGA it leaves
// the graphics controller for the tick handler to restore.
void dust_specks();

} // namespace display
