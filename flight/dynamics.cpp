#include "flight/dynamics.h"

namespace flight {
void compute_accelerations() {}
void update_fuel_gauge() {}
void integration_step() {}
} // namespace flight
