#pragma once
// The PC speaker: descent-warning pips and the beep.
namespace flight {
void update_pips(); // work tick step 7
void beep();
void speaker_off();
} // namespace flight
