// Glyphs, text cells and warning lamps.
#include "display/entries.h"

namespace display {
void cga_draw_glyph(std::uint8_t, std::uint16_t, std::uint16_t) {}
void ega_draw_glyph(std::uint8_t, std::uint16_t, std::uint16_t) {}
void ega_mono_draw_glyph(std::uint8_t, std::uint16_t, std::uint16_t) {}
void hercules_draw_glyph(std::uint8_t, std::uint16_t, std::uint16_t) {}
void cga_draw_lamp(std::uint16_t, std::uint16_t) {}
void ega_draw_lamp(std::uint16_t, std::uint16_t) {}
void ega_mono_draw_lamp(std::uint16_t, std::uint16_t) {}
void hercules_draw_lamp(std::uint16_t, std::uint16_t) {}
} // namespace display
