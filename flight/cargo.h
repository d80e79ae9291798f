#pragma once
// Cargo and refuelling.
namespace flight {
void set_up_containers(bool with_shapes); // mission start
void cargo_step();                        // every frame-loop pass
void request_refuel();                    // key R on the ground
void refuel_transfer();                   // every work tick
} // namespace flight
