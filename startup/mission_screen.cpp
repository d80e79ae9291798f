#include "startup/mission_screen.h"

namespace startup {
void draw_flight_screen() {}
} // namespace startup
