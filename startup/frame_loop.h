#pragma once
// The frame loop and its game states.
namespace startup {

// Shows the title once, then cycles between-games screen, mission choice and
// flights until the quit sequence; returns for the orderly exit.
void frame_loop();

} // namespace startup
