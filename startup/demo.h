#pragma once
// The demonstration pilot: flies the craft to the origin of the map and lands it,
// moving roll, pitch and throttle by at most one step per frame, as a player would.
namespace startup {

// One frame's step; the frame loop calls it while `demo_counter` is not 0. On the
// ground it stops the engine and counts the frame off `demo_counter`.
void demonstration_step();

} // namespace startup
