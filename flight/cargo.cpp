#include "flight/cargo.h"

namespace flight {
void set_up_containers(bool) {}
void cargo_step() {}
void refuel_request() {}
void refuel_step() {}
} // namespace flight
