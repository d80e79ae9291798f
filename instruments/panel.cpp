#include "instruments/panel.h"

namespace instruments {
void panel_update() {}
void draw_engine_field() {}
} // namespace instruments
