#pragma once
// Flight dynamics: accelerations and fuel gauge every frame, the integration
// step eight times a second.
namespace flight {
// Thrust, gravity, centrifugal and coriolis terms into accel_x/y/z (frame loop).
void compute_accelerations();
// fuel_percent from fuel; an empty tank stops the engine (frame loop, after the above).
void update_fuel_gauge();
// Fuel burn, throttle decay, velocities and positions, then the contact test
// (tick handler, even sub-ticks).
void integration_step();
} // namespace flight
