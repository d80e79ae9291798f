#pragma once
// Flight dynamics: accelerations and fuel gauge every frame, the integration
// step eight times a second.
namespace flight {
void compute_accelerations();
void update_fuel_gauge();
void integration_step();
} // namespace flight
