// The ground renderer: clears the view, draws the sky, the flat ground or the
// planet's disc, and the side edges, into the drawing buffer.
#include "view/ground.h"

#include <algorithm>
#include <cstdlib>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/line_state.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/arith.h"
#include "startup/config.h"
#include "view/sky.h"
#include "view/trig.h"

namespace view {

namespace {

using display::adapter;
using display::driver;
using display::graphics_controller;
using display::InterruptsOff;
using platform::out;

constexpr std::int16_t pitch_min = -304;
constexpr std::int16_t pitch_max = 300;

bool is_ega() {
    return startup::config.adapter_letter == 'E';
}
std::uint16_t buffer() {
    return startup::config.back_buffer_segment;
}
// Pitch-based row counts are doubled in the tall view, which has two rows for each row of the
// normal one.
int tall_factor() {
    return driver.tall_view ? 2 : 1;
}

// Step 1: the craft keeps its attitude in space while the ground curves away.
void curvature_correction() {
    flight::FlightState& s = flight::state;
    // The high word of pos_y divided by 34 gives the new travel angle, so a high word of 374 gives
    // 11.
    const std::int16_t t = static_cast<std::int16_t>(static_cast<std::int16_t>(s.pos_y >> 16) / 34);
    std::int16_t p0 = 0;
    {
        const InterruptsOff off; // the tick handler's controls change pitch too
        p0 = s.pitch;
        const std::int16_t difference = arith::sub16(view.travel_angle, t);
        // Pitch takes up the change in travel angle, so the sum of the two, which draw_sky uses,
        // stays the same unless the clamp cuts in. Going from 10 to 11 gives a difference of -1
        // and lowers pitch by 1. A larger jump leaves pitch alone and only records the new angle.
        if (difference >= -1 && difference <= 2) {
            s.pitch = static_cast<std::int16_t>(
                std::clamp(p0 + difference, int{pitch_min}, int{pitch_max}));
        }
    }
    // view_pitch keeps the pitch from before the correction, while flight::state holds the
    // corrected one.
    view.view_pitch = p0;
    view.travel_angle = t;
}

void clear_view() {
    for (int i = 0; i < 4; ++i) {
        platform::fill_words(buffer(), driver.view_clear_start[i], 0x0000,
                             driver.view_clear_words[i]);
    }
}

// One sky word; on EGA a CGA pixel becomes two EGA pixels: 1 colour 4, 2 colour 11,
// 3 colour 15.
void store_sky_word(std::uint16_t offset, std::uint16_t pattern) {
    if (!is_ega()) {
        platform::write16(buffer(), offset, pattern);
        return;
    }
    // Each 2-bit pixel is split into its low and high bit, and each bit is then doubled to cover
    // two one-bit EGA pixels. The byte 0x1B (pixels 0, 1, 2, 3) gives 0x33 for plane 2 and 0x0F
    // for planes 0, 1 and 3.
    const std::uint16_t low = pattern & 0x5555;
    const std::uint16_t high = pattern & 0xAAAA;
    const InterruptsOff off; // the sequencer index must still be Map Mask
    out(display::seq_data_port, 0x04);
    platform::write16(buffer(), offset, static_cast<std::uint16_t>(low | (low << 1)));
    out(display::seq_data_port, 0x0B);
    platform::write16(buffer(), offset, static_cast<std::uint16_t>(high | (high >> 1)));
}

void draw_sky() {
    const flight::FlightState& s = flight::state;
    // Sky rows are worked out at normal height and doubled only when stored, so the tall view's
    // centre row is halved here.
    const int cr = driver.tall_view ? driver.view_centre_row / 2 : driver.view_centre_row;
    const int b = s.pitch + cr - 1 + view.travel_angle;
    auto draw = [&](const SkyRecord& rec, bool right) {
        // The shear is added on the right and subtracted on the left, which tilts the sky about
        // the view's centre. The mask keeps the index within 0 to 127.
        const int shear = view.roll_shear[rec.column & 127];
        const int r = right ? b - rec.height + shear : b - rec.height - shear;
        if (r < 0) {
            return;
        }
        const int last = driver.view_last_row;
        auto offset_for = [&](int row) {
            const std::uint16_t base = adapter.row_table[static_cast<std::size_t>(row)];
            if (right) {
                return static_cast<std::uint16_t>(base + rec.column);
            }
            const int left_shift = is_ega() ? 0 : 1;
            return static_cast<std::uint16_t>(base - rec.column - left_shift);
        };
        if (!driver.tall_view) {
            if (r > last) {
                return;
            }
            store_sky_word(offset_for(r), rec.pattern);
        } else {
            // A record covers rows 2r and 2r + 1, so 2r must be below the last row. With a last
            // row of 255, r = 127 fills rows 254 and 255, and r = 128 is dropped.
            if (2 * r >= last) {
                return;
            }
            store_sky_word(offset_for(2 * r), rec.pattern);
            store_sky_word(offset_for(2 * r + 1), rec.pattern);
        }
    };
    for (const SkyRecord& rec : sky_table.right) {
        draw(rec, true);
    }
    for (const SkyRecord& rec : sky_table.left) {
        draw(rec, false);
    }
}

void set_up_ground_colour() {
    if (!is_ega()) {
        return;
    }
    // store_sky_word leaves Map Mask at 0x0B, so all four planes are enabled again before any
    // ground is drawn.
    out(display::seq_data_port, 0x0F);
    const InterruptsOff off;
    display::ega_colour_cache = 0x0055;
    // With Set/Reset at 1 and enabled for all four planes, ground stores write colour 1 whatever
    // byte the processor sends; the Bit Mask alone picks the pixels.
    graphics_controller(display::gc_set_reset, 0x01);
    graphics_controller(display::gc_enable_set_reset, 0x0F);
    // The index is left on Bit Mask, so a later write to the data port alone changes that
    // register.
    out(display::gc_index_port, display::gc_bit_mask);
    display::ega_esr_shadow = 0xFF;
}

// EGA: whole-byte stores take the Set/Reset colour only where the Bit Mask lets
// them; after the disc's spans it may still hold a partial byte's mask.
void whole_bytes_mask() {
    if (is_ega()) {
        const InterruptsOff off;
        graphics_controller(display::gc_bit_mask, 0xFF);
    }
}

// 0x55 is four CGA pixels of value 1, or every second dot on a one-bit screen. On EGA the colour
// comes from Set/Reset instead.
std::uint8_t ground_byte() {
    return is_ega() ? 0xFF : 0x55;
}

// row_table points at the middle of a row, so with 80 bytes per row the first byte lies 40 before
// the entry.
std::uint16_t row_first_byte(int row) {
    return static_cast<std::uint16_t>(adapter.row_table[static_cast<std::size_t>(row)] -
                                      adapter.bytes_per_row / 2);
}

void fill_whole_rows(int from, int to) {
    for (int r = std::max(from, 0); r <= to && r <= driver.view_last_row; ++r) {
        platform::fill_bytes(buffer(), row_first_byte(r), ground_byte(), adapter.bytes_per_row);
    }
}

void flat_ground() {
    const int roll = view.view_roll;
    // This is how many rows above the horizon row the slope starts. A roll of 10 gives 22 in the
    // tall view and 12 otherwise; only a roll of 0 gives 0.
    const int a = driver.tall_view ? (roll * 9) >> 2 : (roll * 5) >> 2;
    const int last = driver.view_last_row;
    whole_bytes_mask();
    if (a == 0) {
        fill_whole_rows(view.horizon_row, last);
        return;
    }
    // The sloping horizon is walked as a staircase: n is the width in bytes of the ground wedge on
    // row r, and e decides between widening it and moving down a row. With a row step of 25 and a
    // roll magnitude of 10, the first rows get 1, 3 and 6 bytes. Rows above the view are walked
    // without drawing, so the wedge has the right width on entering it.
    int r = view.horizon_row - std::abs(a);
    int n = 0;
    int e = 0;
    const int bytes = adapter.bytes_per_row;
    for (;;) {
        // Once the wedge spans the row, everything below is solid ground.
        if (n >= bytes) {
            fill_whole_rows(r, last);
            return;
        }
        if (e >= 0) {
            ++n;
            e -= view.roll_magnitude;
            continue;
        }
        if (r >= 0 && r <= last) {
            // A negative slope grows the wedge from the left edge, a positive one from the right
            // edge.
            if (a < 0) {
                platform::fill_bytes(buffer(), row_first_byte(r), ground_byte(),
                                     static_cast<std::uint32_t>(n));
            } else {
                const std::uint16_t last_byte = static_cast<std::uint16_t>(
                    adapter.row_table[static_cast<std::size_t>(r)] + bytes / 2 - 1);
                platform::fill_bytes(buffer(), static_cast<std::uint16_t>(last_byte - n + 1),
                                     ground_byte(), static_cast<std::uint32_t>(n));
            }
        }
        e += adapter.horizon_row_step;
        ++r;
        if (r > last) {
            return;
        }
    }
}

// Rows outside the view are skipped.
void span(int row, int left, int right, int d) {
    if (row < 0 || row > driver.view_last_row) {
        return;
    }
    driver.fill_span(static_cast<std::int16_t>(left), static_cast<std::int16_t>(right),
                     adapter.row_table[static_cast<std::size_t>(row)],
                     static_cast<std::uint16_t>(d));
}

void planet_disc() {
    const int last = driver.view_last_row;
    const int x_min = driver.view_x_min;
    const int x_max = driver.view_x_max;
    display::draw_colour = 0x55;
    const int radius = view.disc_radius;
    // wx and wy are the weights of one column and one row in the circle's arithmetic, so that x
    // and y can be compared although pixels are not square.
    int wx = 1;
    int wy = 1;
    if (radius <= 400) {
        wx = 5;
        wy = 6;
    }
    if (driver.tall_view && !is_ega()) {
        wx *= 4;
    }
    // Roll stays within -20..20 in flight; the bound keeps a forced value inside the table.
    const int g =
        std::clamp(is_ega() ? 10 * view.roll_magnitude / 3 : 5 * view.roll_magnitude / 3, 0, 300);
    // The centre lies v rows below the horizon row and u columns to one side, so the outline
    // passes through column 0 on the horizon row at any roll.
    int v = mul_q15(static_cast<std::int16_t>(radius), cosine(static_cast<std::int16_t>(g)));
    if (driver.tall_view) {
        v *= 2;
    }
    const int u = mul_q15(static_cast<std::int16_t>(radius), sine(static_cast<std::int16_t>(g)));

    // The chord on the horizon row is 2u wide with one end at column 0. The roll's sign picks the
    // side, and without roll it is a single point.
    const int l0 = view.view_roll >= 0 ? 0 : -2 * u;
    const int r0 = view.view_roll >= 0 ? 2 * u : 0;
    int left = l0;
    int right = r0;
    int top = view.horizon_row;
    // The circle is drawn from two mirrored chords, top moving down and bottom moving up, until
    // they meet at the centre row.
    int bottom = view.horizon_row + 2 * v;
    int x = u * wx;
    int y = v * wy;
    int d = 3 - 2 * y;

    // Clamp the span; true when it covers the whole width.
    auto clamp = [&]() {
        // The captured left and right are changed for good. A side held at its limit passes it
        // again at the next widening, so the full width is still noticed.
        if (left <= x_min) {
            left = x_min;
            if (right > x_max) {
                return true;
            }
        } else if (right > x_max) {
            right = x_max;
        }
        return false;
    };
    auto both_halves = [&]() {
        if (top >= 0) {
            span(top, left, right, d);
        }
        if (bottom <= last) {
            span(bottom, left, right, d);
        }
    };

    bool in_loop_b = false;
    // Loop A: where the circle is flatter than 45 degrees.
    for (;;) {
        if (clamp()) {
            break;
        }
        // Past 45 degrees the outline moves more by rows than by columns, so loop B steps a row
        // each turn and widens only when d calls for it.
        if (x > y) {
            in_loop_b = true;
            break;
        }
        if (top >= last) {
            break;
        }
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            y -= wy;
            --bottom;
            ++top;
            both_halves();
        }
        x += wx;
        ++right;
        --left;
    }
    // Loop B: steeper than 45 degrees.
    while (in_loop_b) {
        if (clamp()) {
            break;
        }
        // At y = 0 top and bottom have met on the centre row and the disc is complete.
        if (y <= 0 || top >= last) {
            break;
        }
        if (d < 0) {
            d += 4 * y + 6;
        } else {
            d += -4 * (x - y) + 10;
            x += wx;
            ++right;
            --left;
        }
        y -= wy;
        --bottom;
        ++top;
        both_halves();
    }
    // The cap above the horizon row, when the disc is turned by roll.
    if (view.view_roll != 0 && view.horizon_row >= 0) {
        // The loops above draw from the row below the horizon downwards, so this part starts one
        // row lower and steps up before each span, taking in the horizon row itself. The chord
        // narrows by a column at each end per turn until cx reaches 0.
        int r = view.horizon_row + 1;
        int cx = u * wx;
        int cy = v * wy;
        int cd = 3 - 2 * cy;
        int cl = l0;
        int crt = r0;
        for (;;) {
            if (cx <= 0 || r <= 0 || cl > x_max || crt <= x_min) {
                break;
            }
            if (cd >= 0) {
                cd += -4 * cx + 6;
            } else {
                cd += -4 * (cx - cy) + 10;
                cy += wy;
                --r;
                if (r <= last) {
                    span(r, std::max(cl, x_min), std::min(crt, x_max), cd);
                }
            }
            cx -= wx;
            --crt;
            ++cl;
        }
    }
    // The band between, where the chord is wider than the view.
    whole_bytes_mask();
    // If the loops stopped because the chord filled the width, the rows between top and bottom are
    // still undrawn. If the halves met or top reached the last row, the range is empty.
    fill_whole_rows(std::max(top + 1, 0), std::min(bottom - 1, last));
}

void side_edges() {
    const std::uint16_t seg = buffer();
    switch (startup::config.adapter_letter) {
    case 'C':
        // Each word straddles two scan lines: its low byte 0x0F marks the right end of one line
        // and its high byte 0xF0 the left end of the next. The second loop does the same in the
        // other interlace bank, at 0x2000.
        for (int n = 0; n <= 72; ++n) {
            platform::write16(seg, static_cast<std::uint16_t>(0x004F + 80 * n), 0xF00F);
        }
        for (int n = 0; n <= 72; ++n) {
            platform::write16(seg, static_cast<std::uint16_t>(0x204F + 80 * n), 0xF00F);
        }
        break;
    case 'E': {
        const InterruptsOff off;
        graphics_controller(display::gc_bit_mask, 0xFF);
        // Set/Reset is switched off so that the edge bytes themselves reach the planes. This
        // register has to be selected last, because the write after the loop goes to the data port
        // alone.
        graphics_controller(display::gc_enable_set_reset, 0x00);
        for (int n = 0; n <= 252; ++n) {
            platform::write16(seg, static_cast<std::uint16_t>(0x00EF + 80 * n), 0xF00F);
        }
        out(display::gc_data_port,
            0xFF); // Enable Set/Reset, still selected: the objects draw through Set/Reset
        break;
    }
    case 'M':
        for (int n = 0; n <= 255; ++n) {
            platform::write16(seg, static_cast<std::uint16_t>(0x009F + 80 * n), 0xF00F);
        }
        break;
    case 'H':
        for (int n = 0; n <= 64; ++n) {
            platform::write16(seg, static_cast<std::uint16_t>(0x0059 + 90 * n), 0xF00F);
            // The first word here ends one bank and starts the next: 0x1FFF closes bank 0 and
            // 0x2000 is the left end of bank 1's first line. From n = 1 on, words straddle two
            // lines of the same bank.
            platform::write16(seg, static_cast<std::uint16_t>(0x1FFF + 90 * n), 0xF00F);
        }
        for (int n = 0; n <= 63; ++n) {
            platform::write16(seg, static_cast<std::uint16_t>(0x3FFF + 90 * n), 0xF00F);
            platform::write16(seg, static_cast<std::uint16_t>(0x5FFF + 90 * n), 0xF00F);
        }
        break;
    default:
        break;
    }
}

} // namespace

void draw_ground() {
    // The order matters: pitch is corrected before the sky and horizon row use it, the shear table
    // is refreshed before draw_sky reads it, the ground colour is set after the sky has changed
    // Map Mask, and the edges go last so that ground fills cannot cover them.
    curvature_correction();
    update_horizon();
    clear_view();
    update_roll_shear();
    draw_sky();
    set_up_ground_colour();
    view.horizon_row = static_cast<std::int16_t>(
        (view.horizon_dip + flight::state.pitch) * tall_factor() + driver.view_centre_row - 1);
    // Above a radius of 4000 the horizon is drawn as a straight line instead of a circle.
    if (view.disc_radius > 4000) {
        flat_ground();
    } else {
        planet_disc();
    }
    side_edges();
}

} // namespace view
