#pragma once
// The instrument panel under the view: four lines of 40 character cells with
// fixed labels, value fields redrawn at the tick handler's cadence, a message
// field, and the two warning lamps in the top corners of the view.
#include <array>
#include <cstdint>
#include <string_view>

namespace instruments {

// Text colour masks: glyph paper takes the colour, ink stays black.
constexpr std::uint16_t colour_1 = 0x5555;
constexpr std::uint16_t colour_2 = 0xAAAA;
constexpr std::uint16_t colour_3 = 0xFFFF; // the panel's own colour

// The label lines, drawn once per flight in colour 3. "@" is the per-cent sign.
extern const std::array<std::string_view, 4> label_lines;

// Screen offset of cell k (0..39) of panel line n (1..4).
std::uint16_t panel_cell(int line, int cell);

// Draws text into consecutive cells from offset. "_" is a blank cell in colour 3;
// every other character takes `colour`. Returns colour.
std::uint16_t print_text(std::string_view text, std::uint16_t offset, std::uint16_t colour);

// A signed value right-aligned in `width` cells from offset. A negative value is
// shown as "=" (the minus glyph) and its complement, so one less than its
// magnitude; digits that do not fit are lost.
void print_number(std::int16_t value, int width, std::uint16_t offset, std::uint16_t colour);

// Metres, in metres ("M ") up to 9999 either way, else in kilometres ("KM"),
// the unit in the two cells after the field.
void print_distance(std::int32_t metres, int width, std::uint16_t offset, std::uint16_t colour);

void panel_update();      // every frame-loop pass, after the view
void draw_engine_field(); // the ENG value, from the tick handler after an integration step

} // namespace instruments
