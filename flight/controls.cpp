#include "flight/controls.h"

namespace flight {
void read_joystick() {}
void apply_roll_lock() {}
void read_keyboard() {}
} // namespace flight
