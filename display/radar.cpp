// The radar panel: the RADAR picture in the lower right of the view, with a
// hollow marker for every base and a dot for every container within range,
// placed by their distance from the craft. Drawn into the drawing buffer over
// the finished view, just before the frame is presented.
#include <cstdint>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/entries.h"
#include "display/line_state.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/arith.h"
#include "startup/config.h"
#include "view/world.h"

namespace display {

namespace {

using arith::s16;
using arith::s32;
using arith::u16;
using arith::u32;
using arith::u8;
using startup::config;

constexpr u16 radar_row_bytes = 27;
constexpr u16 radar_byte_column = 13; // picture's left byte, right of the centre byte
constexpr int cga_top_row = 74;
constexpr int tall_top_row = 112;
constexpr u16 hercules_shift = 5; // Hercules rows are 90 bytes: 5 more right of centre

// How far a mark lies from the craft, in radar pixels: u across, v down.
struct RadarPlace {
    s16 u = 0;
    s16 v = 0;
};

// CGA: 128 m a pixel across, 4/3 x 128 m down. The others: 64 m across,
// 2/3 x 128 m down.
struct RadarScale {
    int u_shift; // the 24-bit difference is shifted left by 8 - u_shift
    int v_divisor_shift;
    s16 u_limit;
    s16 v_limit;
};
constexpr RadarScale cga_scale{7, 2, 45, 30};
constexpr RadarScale fine_scale{6, 1, 90, 60};

// The 16 bits above bit `shift` of a 24-bit difference of whole metres: the
// upper half of the difference shifted left within 24 bits, so it wraps beyond
// the 16-bit range.
s16 scaled_difference(s32 to, s32 from, int shift) {
    const u32 d = static_cast<u32>(arith::sub32(to, from));
    return static_cast<s16>(static_cast<u16>(d >> shift));
}

// The place of a point with whole-metre coordinates, or false when it lies off
// the radar.
bool radar_place(s32 x_metres, s32 y_metres, const RadarScale& scale, RadarPlace& place) {
    const flight::FlightState& s = flight::state;
    const s32 craft_x = arith::sar32(s.pos_x, 8);
    const s32 craft_y = arith::sar32(s.pos_y, 8);
    const s16 u = scaled_difference(x_metres, craft_x, scale.u_shift);
    const s16 t = scaled_difference(y_metres, craft_y, 7);
    const s16 v = static_cast<s16>((3 * static_cast<s32>(t)) >> scale.v_divisor_shift);
    if (u > scale.u_limit || u < -scale.u_limit || v > scale.v_limit || v < -scale.v_limit) {
        return false;
    }
    place = {u, v};
    return true;
}

// Calls mark_base for every base and mark_container for every container in
// range.
template <typename BaseMark, typename ContainerMark>
void for_each_mark(const RadarScale& scale, BaseMark mark_base, ContainerMark mark_container) {
    for (std::size_t e = 0; e + view::base_entry_size <= view::base_table.size();
         e += view::base_entry_size) {
        const u8* b = &view::base_table[e];
        if (b[2] == 0x80) {
            break;
        }
        // 24-bit values, low 16 bits first, sign-extended.
        const s32 x = static_cast<s32>(static_cast<u32>(b[0] | b[1] << 8 | b[2] << 16) << 8) >> 8;
        const s32 y = static_cast<s32>(static_cast<u32>(b[3] | b[4] << 8 | b[5] << 16) << 8) >> 8;
        RadarPlace place;
        if (radar_place(x, y, scale, place)) {
            mark_base(place);
        }
    }
    for (int k = view::first_container; k < view::first_container + view::container_count; ++k) {
        const view::ObjectRecord& rec = view::object_table[static_cast<std::size_t>(k)];
        if (rec.shape == view::shape_id::empty) {
            continue;
        }
        RadarPlace place;
        if (radar_place(arith::sar32(rec.x, 8), arith::sar32(rec.y, 8), scale, place)) {
            mark_container(place);
        }
    }
}

u16 row_address(int row) {
    return adapter.row_table[static_cast<std::size_t>(row)];
}

u16 plus(u16 offset, int delta) {
    return static_cast<u16>(offset + delta);
}

// Visits the picture's rows: row(k, source offset, byte count, row address). A
// last partial row is copied as far as the file goes; rows past the end of
// row_table are dropped.
template <typename Row>
void for_each_picture_row(int top_row, Row row) {
    const int rows_available = adapter.row_count - top_row;
    u16 source = config.radar_offset;
    for (int k = 0; k < rows_available && source < config.radar_end; ++k) {
        const u16 left = static_cast<u16>(config.radar_end - source);
        const u16 bytes = left < radar_row_bytes ? left : radar_row_bytes;
        row(k, source, bytes, row_address(top_row + k));
        source = plus(source, radar_row_bytes);
    }
}

void copy_picture_bytes(u16 source, u16 destination, u16 count) {
    platform::copy_bytes(platform::program_segment(), source, config.back_buffer_segment,
                         destination, count);
}

// --- CGA: two bits a pixel ------------------------------------------------------------

// Replaces the pixels of `mask` with `pattern` in the two bytes holding view x
// (the first field of both words' left byte is pixel x).
void cga_marker_row(int row, int x, u16 pattern, u16 mask) {
    const u16 at = plus(row_address(row), x >> 2);
    const int shift = 2 * (x & 3);
    const u16 m = static_cast<u16>(mask >> shift);
    const u16 p = static_cast<u16>(pattern >> shift);
    const u16 seg = config.back_buffer_segment;
    const u16 old =
        static_cast<u16>(platform::read8(seg, at) << 8 | platform::read8(seg, plus(at, 1)));
    const u16 now = static_cast<u16>((old & ~m) | (p & m));
    platform::write8(seg, at, static_cast<u8>(now >> 8));
    platform::write8(seg, plus(at, 1), static_cast<u8>(now));
}

// --- EGA and the one-bit screens: eight pixels a byte -----------------------------------

// Marker rows as eight pixels from p (bit 7) to p + 7 (bit 0).
constexpr u8 marker_full = 0x7F;   // p+1 .. p+7
constexpr u8 marker_sides = 0x41;  // p+1 and p+7
constexpr u8 marker_dotted = 0x55; // p+1, p+3, p+5, p+7
constexpr u8 marker_dot = 0x1C;    // p+3 .. p+5
constexpr int base_p = 210;
constexpr int base_r = 183;
constexpr int container_r = 185;

// The two bytes holding pixels p to p + 7 right of the centre pixel and their masks.
struct MarkerBytes {
    u16 at;
    u8 left;
    u8 right;
};
MarkerBytes marker_bytes(int row, int p, u8 pixels, u16 extra) {
    const u16 mask = static_cast<u16>((pixels << 8) >> (p & 7));
    return {plus(row_address(row), (p >> 3) + extra), static_cast<u8>(mask >> 8),
            static_cast<u8>(mask)};
}

// EGA: the Bit Mask is selected and Set/Reset fills every plane with colour 1;
// a read loads the latches, the write back colours the masked pixels.
void ega_marker_byte(u16 at, u8 mask) {
    if (mask == 0) {
        return;
    }
    platform::out(gc_data_port, mask);
    const u16 seg = config.back_buffer_segment;
    platform::write8(seg, at, platform::read8(seg, at));
}

void ega_marker_row(int row, int p, u8 pixels) {
    const MarkerBytes b = marker_bytes(row, p, pixels, 0);
    ega_marker_byte(b.at, b.left);
    ega_marker_byte(plus(b.at, 1), b.right);
}

// One-bit memory: the marker only adds lit pixels.
void one_bit_marker_row(int row, int p, u8 pixels, u16 extra) {
    const MarkerBytes b = marker_bytes(row, p, pixels, extra);
    const u16 seg = config.back_buffer_segment;
    platform::write8(seg, b.at, static_cast<u8>(platform::read8(seg, b.at) | b.left));
    const u16 next = plus(b.at, 1);
    platform::write8(seg, next, static_cast<u8>(platform::read8(seg, next) | b.right));
}

// EGA mono and Hercules; `extra` moves every byte right (5 on Hercules).
void one_bit_radar(u16 extra) {
    if (flight::state.radar_on == 0) {
        return;
    }
    for_each_picture_row(tall_top_row, [&](int, u16 source, u16 bytes, u16 row) {
        copy_picture_bytes(source, plus(row, radar_byte_column + extra), bytes);
    });
    for_each_mark(
        fine_scale,
        [&](RadarPlace at) {
            const int p = at.u + base_p;
            const int r = at.v + base_r;
            one_bit_marker_row(r, p, marker_dotted, extra);
            for (int i = 1; i <= 4; ++i) {
                one_bit_marker_row(r + i, p, marker_sides, extra);
            }
            one_bit_marker_row(r + 5, p, marker_dotted, extra);
        },
        [&](RadarPlace at) {
            const int p = at.u + base_p;
            const int r = at.v + container_r;
            one_bit_marker_row(r, p, marker_dot, extra);
            one_bit_marker_row(r + 1, p, marker_dot, extra);
        });
}

} // namespace

void cga_draw_radar() {
    if (flight::state.radar_on == 0) {
        return;
    }
    for_each_picture_row(cga_top_row, [](int, u16 source, u16 bytes, u16 row) {
        copy_picture_bytes(source, plus(row, radar_byte_column), bytes);
    });
    // Four pixels from x: colour 1 all across, or colour 1 at the ends and 0 inside.
    constexpr u16 square_edge = 0x5500;
    constexpr u16 square_sides = 0x4100;
    constexpr u16 four_pixels = 0xFF00;
    constexpr u16 dot = 0x5000;
    constexpr u16 two_pixels = 0xF000;
    for_each_mark(
        cga_scale,
        [](RadarPlace at) {
            const int x = at.u + 106;
            const int r = at.v + 109;
            cga_marker_row(r, x, square_edge, four_pixels);
            cga_marker_row(r + 1, x, square_sides, four_pixels);
            cga_marker_row(r + 2, x, square_sides, four_pixels);
            cga_marker_row(r + 3, x, square_edge, four_pixels);
        },
        [](RadarPlace at) {
            const int x = at.u + 107;
            const int r = at.v + 110;
            cga_marker_row(r, x, dot, two_pixels);
            cga_marker_row(r + 1, x, dot, two_pixels);
        });
}

void ega_draw_radar() {
    if (flight::state.radar_on == 0) {
        return;
    }
    // The first four rows white where bits are set, as plain writes in the
    // text state.
    constexpr int white_rows = 4;
    for_each_picture_row(tall_top_row, [](int k, u16 source, u16 bytes, u16 row) {
        if (k < white_rows) {
            copy_picture_bytes(source, plus(row, radar_byte_column), bytes);
        }
    });
    {
        // The rest: the first byte white, the next 25 in colour 6 (planes 1 and
        // 2 take the data, Set/Reset puts 0 into planes 0 and 3), the last byte
        // left alone.
        const InterruptsOff off;
        graphics_controller(gc_set_reset, 0x00);
        platform::out(gc_index_port, gc_enable_set_reset);
        for_each_picture_row(tall_top_row, [](int k, u16 source, u16 bytes, u16 row) {
            if (k < white_rows) {
                return;
            }
            const u16 at = plus(row, radar_byte_column);
            platform::out(gc_data_port, 0x00);
            copy_picture_bytes(source, at, 1);
            platform::out(gc_data_port, 0x09);
            if (bytes > 1) {
                const u16 coloured = bytes < radar_row_bytes ? static_cast<u16>(bytes - 1) : 25;
                copy_picture_bytes(plus(source, 1), plus(at, 1), coloured);
            }
        });
        platform::out(gc_data_port, 0x00);
    }
    const InterruptsOff off;
    graphics_controller(gc_set_reset, 0x01);
    graphics_controller(gc_enable_set_reset, 0x0F);
    platform::out(gc_index_port, gc_bit_mask);
    // Set/Reset no longer holds the colour of the last line or span.
    ega_colour_cache = 0x0055;
    for_each_mark(
        fine_scale,
        [](RadarPlace at) {
            const int p = at.u + base_p;
            const int r = at.v + base_r;
            ega_marker_row(r, p, marker_full);
            for (int i = 1; i <= 4; ++i) {
                ega_marker_row(r + i, p, marker_sides);
            }
            ega_marker_row(r + 5, p, marker_full);
        },
        [](RadarPlace at) {
            const int p = at.u + base_p;
            const int r = at.v + container_r;
            ega_marker_row(r, p, marker_dot);
            ega_marker_row(r + 1, p, marker_dot);
        });
    platform::out(gc_data_port, 0xFF);
    graphics_controller(gc_enable_set_reset, 0x00);
}

void one_bit_draw_radar() {
    one_bit_radar(0);
}

void hercules_draw_radar() {
    one_bit_radar(hercules_shift);
}

} // namespace display
