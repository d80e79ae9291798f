// Glyphs, text cells and warning lamps.
//
// A glyph is AND-ed with a colour mask: set bits are paper and take the
// colour, clear bits are ink and stay black. Cells go straight onto the
// visible screen; lamps go into the drawing buffer.
#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/entries.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace display {

std::uint8_t glyph_index(std::uint8_t code) {
    if (code >= 48 && code <= 127) {
        return static_cast<std::uint8_t>(code - 48);
    }
    return space_glyph;
}

namespace {

using startup::config;

constexpr std::uint16_t two_bit_glyph_bytes = 20; // 10 rows of 2 bytes
constexpr std::uint16_t one_bit_glyph_bytes = 36; // 18 rows of 2 bytes

std::uint16_t glyph_address(std::uint8_t code, std::uint16_t glyph_bytes) {
    return static_cast<std::uint16_t>(config.chars_offset + glyph_bytes * glyph_index(code));
}

std::uint16_t glyph_row(std::uint16_t glyph, int row) {
    return platform::read16(platform::program_segment(),
                            static_cast<std::uint16_t>(glyph + 2 * row));
}

std::uint16_t plus(std::uint16_t offset, int delta) {
    return static_cast<std::uint16_t>(offset + delta);
}

// Rows alternate between the even and odd banks.
std::uint16_t cga_row_offset(int i) {
    return static_cast<std::uint16_t>(80 * (i / 2) + 0x2000 * (i % 2));
}
// Rows cycle through the four banks.
std::uint16_t hercules_row_offset(int i) {
    return static_cast<std::uint16_t>(90 * (i / 4) + 0x2000 * (i % 4));
}
std::uint16_t ega_row_offset(int i) {
    return static_cast<std::uint16_t>(80 * i);
}

template <typename RowOffset>
void draw_one_bit_cell(std::uint8_t code, std::uint16_t mask, std::uint16_t offset,
                       RowOffset row_offset) {
    const std::uint16_t glyph = glyph_address(code, one_bit_glyph_bytes);
    for (int i = 0; i < 18; ++i) {
        platform::write16(config.video_segment, plus(offset, row_offset(i)),
                          static_cast<std::uint16_t>(glyph_row(glyph, i) & mask));
    }
}

// The EGA mono cell coloured through Set/Reset: the planes whose Enable
// Set/Reset bit is set receive 0, the others the glyph. A mask whose low two
// bits are 3 draws the plain cell (paper in colour 15).
void draw_ega_cell(std::uint8_t code, std::uint16_t mask, std::uint16_t offset,
                   std::uint8_t enable_for_colour_1, std::uint8_t enable_for_colour_2) {
    const int colour = mask & 3;
    if (colour == 3) {
        draw_one_bit_cell(code, mask, offset, ega_row_offset);
        return;
    }
    const InterruptsOff off;
    graphics_controller(gc_set_reset, 0x00);
    graphics_controller(gc_enable_set_reset,
                        colour == 2 ? enable_for_colour_2 : enable_for_colour_1);
    draw_one_bit_cell(code, 0xFFFF, offset, ega_row_offset);
    graphics_controller(gc_enable_set_reset, 0x00);
}

} // namespace

void cga_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset) {
    const std::uint16_t glyph = glyph_address(code, two_bit_glyph_bytes);
    for (int i = 0; i < 10; ++i) {
        platform::write16(config.video_segment, plus(offset, cga_row_offset(i)),
                          static_cast<std::uint16_t>(glyph_row(glyph, i) & colour_mask));
    }
}

void ega_mono_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset) {
    draw_one_bit_cell(code, colour_mask, offset, ega_row_offset);
}

void hercules_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset) {
    draw_one_bit_cell(code, colour_mask, offset, hercules_row_offset);
}

// Paper in colour 9 (planes 0 and 3) or 13 (planes 0, 2 and 3).
void ega_draw_glyph(std::uint8_t code, std::uint16_t colour_mask, std::uint16_t offset) {
    draw_ega_cell(code, colour_mask, offset, 0x06, 0x02);
}

// Lamps: a block of the pattern at the view's top corners, into the drawing buffer.

void cga_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern) {
    std::uint16_t start = plus(adapter.row_table[5], byte_column - 40);
    for (int pair = 0; pair < 6; ++pair) {
        platform::write16(config.back_buffer_segment, start, pattern);
        platform::write16(config.back_buffer_segment, plus(start, 0x2000), pattern);
        start = plus(start, 80);
    }
}

void ega_mono_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern) {
    const std::uint16_t start = plus(adapter.row_table[12], byte_column - 40);
    for (int row = 0; row < 20; ++row) {
        platform::write16(config.back_buffer_segment, plus(start, 80 * row), pattern);
    }
}

void hercules_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern) {
    const std::uint16_t start = plus(adapter.row_table[11], byte_column - 40);
    for (int group = 0; group < 5; ++group) {
        for (int bank = 0; bank < 4; ++bank) {
            platform::write16(config.back_buffer_segment, plus(start, 90 * group + 0x2000 * bank),
                              pattern);
        }
    }
}

// The space glyph on row 11 of the page being drawn: colour 1 (plane 0 only),
// colour 2 (plane 1 only) or the plain cell.
void ega_draw_lamp(std::uint16_t byte_column, std::uint16_t pattern) {
    const std::uint16_t page = static_cast<std::uint16_t>(config.back_buffer_segment << 4);
    const std::uint16_t offset = plus(page, 880 + byte_column);
    draw_ega_cell(' ', pattern, offset, 0x0E, 0x0D);
}

} // namespace display
