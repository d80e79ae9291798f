#pragma once
// The tick handler: 16 work ticks a second from the timer interrupt.
namespace flight {

// Vector 1Ch, called by the BIOS timer service (plain timing).
void tick_plain_entry();
// Vector 8, the hardware timer interrupt itself (fast timing on the CGA).
void tick_fast_entry();
// The work common to both entries.
void work_tick();

} // namespace flight
