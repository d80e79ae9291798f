// Line and span rasterisers: the two-bit layout (CGA, and EGA mono and Hercules
// as logical pixels on one-bit memory) and the planar EGA through Set/Reset.
#include <cstddef>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/entries.h"
#include "display/line_state.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace display {

// Draws horizontal spans and clipped edges into the back buffer. Callers set draw_colour, a byte
// of four 2-bit pixels, before a fill or trace; a trace also takes the edge state left in the
// line_ variables and walks it with one shared loop, which hands each visible position to a
// two-bit or planar dot plotter. The two-bit routines mix the pattern into memory directly. The
// planar ones first turn it into a Set/Reset colour and then work through the Bit Mask, so they
// rely on the graphics controller index staying there.
std::uint8_t draw_colour = 0;
std::uint8_t outline_mode = 0;
// Holds draw_colour in the high byte and outline_mode in the low byte, as last loaded into
// Set/Reset. 0x0055 forces a reload for any pair except colour 0 with outline 0x55; ega_draw_radar
// stores it after changing Set/Reset itself.
std::uint16_t ega_colour_cache = 0x0055;
std::uint8_t span_pattern = 0;

// On the same doubled scale as line_row_twice and line_row_step: row 50 is 100.
std::int16_t line_row_limit = 0;
std::int16_t line_dy = 0;
std::int16_t line_x_step = 0;
std::int16_t line_x_start = 0;
std::int16_t line_row_step = 0;
std::int16_t line_dx = 0;

std::int16_t line_x = 0;
std::int16_t line_row_twice = 0;
std::int16_t line_error = 0;
// Counts the positions still to visit, including those clipped and not plotted.
std::uint16_t line_positions = 0;

// Reduces a repeating pair of 2-bit pixels to one EGA colour. Equal pixels keep their value (0xAA
// gives 2); a pair sharing no bit gives the OR plus 4 (0x66 is 1 and 2, so 3 + 4 = 7). Differing
// nibbles give 12.
std::uint8_t ega_colour_of(std::uint8_t colour, std::uint8_t outline) {
    if (outline == 1 && colour == 0) {
        return 14;
    }
    const int high = colour >> 4;
    const int low = colour & 0x0F;
    if (high != low) {
        return 12;
    }
    const int a = low >> 2;
    const int b = low & 3;
    int c = a | b;
    if (c != 0 && (a & b) == 0) {
        c += 4;
    }
    return static_cast<std::uint8_t>(c);
}

// A cache hit touches no port, so code that changes Set/Reset or moves the index off Bit Mask must
// also invalidate the cache.
void ega_load_colour() {
    const std::uint16_t wanted = static_cast<std::uint16_t>((draw_colour << 8) | outline_mode);
    if (wanted == ega_colour_cache) {
        return;
    }
    // An interrupt between the index and data writes could otherwise move the index and send the
    // colour to another register.
    const InterruptsOff off;
    platform::out(gc_index_port, gc_set_reset);
    platform::out(gc_data_port, ega_colour_of(draw_colour, outline_mode));
    // planar_masked and planar_fill_span write only the data port, so the index must be left here.
    platform::out(gc_index_port, gc_bit_mask);
    ega_colour_cache = wanted;
}

namespace {

std::uint16_t drawing_segment() {
    return startup::config.back_buffer_segment;
}

std::uint16_t at(std::uint16_t row_address, int byte_delta) {
    return static_cast<std::uint16_t>(row_address + byte_delta);
}

// --- Two-bit layout ------------------------------------------------------------------

// Fields a to b (0 leftmost) of a byte of four 2-bit pixels.
constexpr std::uint8_t field_mask(int a, int b) {
    // Needs a <= b. Fields 1 to 2 give 0x3F & 0xFC = 0x3C.
    return static_cast<std::uint8_t>((0xFF >> (2 * a)) & (0xFF << (2 * (3 - b))));
}

void two_bit_masked(std::uint16_t segment, std::uint16_t offset, std::uint8_t mask,
                    std::uint8_t colour) {
    const std::uint8_t old = platform::read8(segment, offset);
    platform::write8(segment, offset, static_cast<std::uint8_t>((old & ~mask) | (colour & mask)));
}

// A dot covers x - 1 and x.
void two_bit_dot(std::uint16_t segment, std::uint16_t row_address, int x) {
    static constexpr std::uint8_t dot_masks[4] = {0xC0, 0xF0, 0x3C, 0x0F};
    // The shift rounds down and the mask stays 0 to 3, so x left of centre works too: x = -1 is
    // field 3 of the byte before the row address.
    const std::uint16_t offset = at(row_address, x >> 2);
    const int f = x & 3;
    two_bit_masked(segment, offset, dot_masks[f], draw_colour);
    // Pixel x - 1 is then the last field of the previous byte: x = 4 sets pixel 4 in byte 1 and
    // pixel 3 in byte 0.
    if (f == 0) {
        two_bit_masked(segment, static_cast<std::uint16_t>(offset - 1), 0x03, draw_colour);
    }
}

// Both ends are inclusive, and left_x must not exceed right_x. For 2 to 9, byte 2 gets mask 0xF0,
// byte 0 gets 0x0F, and byte 1 is filled whole.
void two_bit_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                  std::uint8_t colour) {
    const std::uint16_t segment = drawing_segment();
    int left_byte = left_x >> 2;
    const int left_field = left_x & 3;
    const int right_byte = right_x >> 2;
    const int right_field = right_x & 3;
    if (left_byte == right_byte) {
        two_bit_masked(segment, at(row_address, left_byte), field_mask(left_field, right_field),
                       colour);
        return;
    }
    two_bit_masked(segment, at(row_address, right_byte), field_mask(0, right_field), colour);
    if (left_field != 0) {
        two_bit_masked(segment, at(row_address, left_byte), field_mask(left_field, 3), colour);
        ++left_byte;
    }
    // After a partial left byte nothing may remain between the ends, as with 2 to 5.
    if (right_byte > left_byte) {
        platform::fill_bytes(segment, at(row_address, left_byte), colour,
                             static_cast<std::uint32_t>(right_byte - left_byte));
    }
}

// --- Planar EGA ----------------------------------------------------------------------

// Bits a to b (0 leftmost, bit 7) of a planar byte.
constexpr std::uint8_t bit_mask(int a, int b) {
    return static_cast<std::uint8_t>((0xFF >> a) & (0xFF << (7 - b)));
}

// Bit Mask, then read (loads the latches) and write back: the masked pixels
// take the Set/Reset colour in every plane. The index register is at Bit Mask.
void planar_masked(std::uint16_t segment, std::uint16_t offset, std::uint8_t mask) {
    platform::out(gc_data_port, mask);
    const std::uint8_t latched = platform::read8(segment, offset);
    platform::write8(segment, offset, latched);
}

void planar_dot(std::uint16_t segment, std::uint16_t row_address, int x) {
    static constexpr std::uint8_t dot_masks[8] = {0x80, 0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03};
    const std::uint16_t offset = at(row_address, x >> 3);
    const int b = x & 7;
    planar_masked(segment, offset, dot_masks[b]);
    if (b == 0) {
        planar_masked(segment, static_cast<std::uint16_t>(offset - 1), 0x01);
    }
}

// --- The line walk -------------------------------------------------------------------

// Walks the rest of the edge from the hand-over state, plotting through `dot`.
// `x_min` is exclusive on every path; `x_max` is exclusive for leftward lines,
// inclusive for rightward ones, and for vertical ones as `vertical_max_inclusive`.
template <typename Dot>
void walk_line(int x_min, int x_max, bool vertical_max_inclusive, Dot dot) {
    int x = line_x;
    int row2 = line_row_twice;
    int e = line_error;
    int n = line_positions;
    const int dx = line_dx;
    const int dy = line_dy;
    const int row_step = line_row_step;
    const int limit = line_row_limit;
    const auto& rows = adapter.row_table;
    auto row_address = [&rows](int r2) { return rows[static_cast<std::size_t>(r2 >> 1)]; };
    // The loops stop when --n reaches exactly 0, so a zero count must not enter them.
    if (n <= 0) {
        return;
    }

    if (line_x_step == 0) {
        const bool inside = x > x_min && (vertical_max_inclusive ? x <= x_max : x < x_max);
        if (!inside) {
            return;
        }
        for (;;) {
            dot(row_address(row2), x);
            row2 += row_step;
            // The limit is tested only after a step, so the starting row must already be a valid
            // table row.
            if (row2 > limit || --n == 0) {
                return;
            }
        }
    }

    if (line_x_step < 0) {
        if (x <= x_min) {
            return;
        }
        for (;;) {
            // A line starting beyond the right edge is walked unplotted until it enters the view,
            // which keeps the error term and count right.
            if (x < x_max) {
                dot(row_address(row2), x);
            }
            if (e < 0) {
                row2 += row_step;
                e += dx;
                if (row2 > limit) {
                    return;
                }
            } else {
                --x;
                e -= dy;
                if (x <= x_min) {
                    return;
                }
            }
            if (--n == 0) {
                return;
            }
        }
    }

    // A line starting on x_max draws nothing, though one that walks onto x_max is plotted there.
    if (x >= x_max) {
        return;
    }
    for (;;) {
        if (x > x_min) {
            dot(row_address(row2), x);
        }
        if (e < 0) {
            row2 += row_step;
            e += dx;
            if (row2 > limit) {
                return;
            }
        } else {
            ++x;
            e -= dy;
            if (x > x_max) {
                return;
            }
        }
        if (--n == 0) {
            return;
        }
    }
}

// A dot also covers x - 1, so the leftmost one, at -311, reaches pixel -312.
constexpr int ega_x_min = -312;
constexpr int ega_x_max = 312;

} // namespace

void two_bit_fill_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                       std::uint16_t) {
    two_bit_span(left_x, right_x, row_address, draw_colour);
}

// Patterns that use only the high bit of each field (AAh and the like) would
// show as solid on one-bit memory; alternate rows keep every other dot of them.
void dithered_fill_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                        std::uint16_t row_parity) {
    std::uint8_t pattern = draw_colour;
    if ((pattern & 0x55) == 0) {
        pattern &= (row_parity & 1) ? 0xDD : 0x77;
    }
    span_pattern = pattern;
    two_bit_span(left_x, right_x, row_address, pattern);
}

void planar_fill_span(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                      std::uint16_t) {
    // Must come before any masked write, since it loads the colour and, when it does so, selects
    // Bit Mask.
    ega_load_colour();
    const std::uint16_t segment = drawing_segment();
    int left_byte = left_x >> 3;
    const int left_bit = left_x & 7;
    const int right_byte = right_x >> 3;
    const int right_bit = right_x & 7;
    const InterruptsOff off;
    if (left_byte == right_byte) {
        planar_masked(segment, at(row_address, left_byte), bit_mask(left_bit, right_bit));
        return;
    }
    planar_masked(segment, at(row_address, right_byte), bit_mask(0, right_bit));
    if (left_bit != 0) {
        planar_masked(segment, at(row_address, left_byte), bit_mask(left_bit, 7));
        ++left_byte;
    }
    if (right_byte > left_byte) {
        // The mask still holds an edge's bits; without this the whole bytes would be only partly
        // coloured.
        platform::out(gc_data_port, 0xFF);
        platform::fill_bytes(segment, at(row_address, left_byte), 0xFF,
                             static_cast<std::uint32_t>(right_byte - left_byte));
    }
}

void two_bit_trace_line() {
    const std::uint16_t segment = drawing_segment();
    // Vertical lines exclude view_x_max here, while the planar trace includes its right limit.
    walk_line(
        driver.view_x_min, driver.view_x_max, false,
        [segment](std::uint16_t row_address, int x) { two_bit_dot(segment, row_address, x); });
}

void planar_trace_line() {
    ega_load_colour();
    const std::uint16_t segment = drawing_segment();
    // Held for the whole walk, because each dot sets the mask, loads the latches and writes as one
    // sequence.
    const InterruptsOff off;
    walk_line(ega_x_min, ega_x_max, true,
              [segment](std::uint16_t row_address, int x) { planar_dot(segment, row_address, x); });
}

} // namespace display
