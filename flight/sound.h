#pragma once
// The PC speaker through PIT channel 2: descent-warning pips and the beep.
namespace flight {
// Pips at sub-ticks 0, 2, 4 and 6 while warn_divisor holds a tone; the speaker is
// off at every other work tick (tick handler, every work tick).
void update_pips();
// A short 388 Hz beep; port 61h is put back as it was found.
void beep();
// Disconnects the speaker: bits 0 and 1 of port 61h cleared, the others kept.
void speaker_off();
} // namespace flight
