// The radar panel.
#include "display/entries.h"

namespace display {
void cga_draw_radar() {}
void ega_draw_radar() {}
void one_bit_draw_radar() {}
void hercules_draw_radar() {}
} // namespace display
