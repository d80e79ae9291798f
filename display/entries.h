#pragma once
// The drawing routines behind the driver table, one set per adapter.
#include <cstdint>

namespace display {

// Frame presentation and score digits.
void cga_present_frame();
void ega_present_frame();
void ega_mono_present_frame();
void hercules_present_frame();
void cga_draw_score(std::int16_t value, std::uint16_t byte_column);
void ega_draw_score(std::int16_t value, std::uint16_t byte_column);
void ega_mono_draw_score(std::int16_t value, std::uint16_t byte_column);
void hercules_draw_score(std::int16_t value, std::uint16_t byte_column);

// Glyphs and lamps. A character code picks CHARS glyph code - 48 for codes 48
// to 127 and the space glyph (solid paper) for every other code.
inline constexpr std::uint8_t space_glyph = 11;
std::uint8_t glyph_index(std::uint8_t code);
void cga_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset);
void ega_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset);
void ega_mono_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset);
void hercules_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset);
void cga_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern);
void ega_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern);
void ega_mono_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern);
void hercules_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern);

// Lines and spans.
void two_bit_fill_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                       std::uint16_t row_parity);
void dithered_fill_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                        std::uint16_t row_parity);
void planar_fill_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                      std::uint16_t row_parity);
void two_bit_trace_line();
void planar_trace_line();

// Radar panel.
void cga_draw_radar();
void ega_draw_radar();
void one_bit_draw_radar();
void hercules_draw_radar();

} // namespace display
