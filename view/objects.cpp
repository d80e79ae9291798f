// The object pass: shape choice by altitude and position, curvature, pitch
// rotation, then clipping and emission part by part.
#include "view/objects.h"

#include <cstdlib>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/line_state.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/arith.h"
#include "startup/config.h"
#include "view/emit.h"
#include "view/trig.h"

namespace view {

// One copy serves a whole pass, so the shadow and the other objects are placed against the same
// craft position even if a tick moves the craft meanwhile.
CraftSnapshot craft_snapshot;
ObjectPass object_pass;

namespace {

using arith::hi16;
using arith::lo16;
using arith::s16;
using arith::s32;
using arith::sar32;
using arith::shl16;
using arith::sub16;
using arith::sub32;

// 16-bit results that must not overflow: false when the exact value does not fit.
bool fits16(int v) {
    return v >= -32768 && v <= 32767;
}

void snapshot_craft() {
    platform::disable_interrupts();
    craft_snapshot.pos_x = flight::state.pos_x;
    craft_snapshot.pos_y = flight::state.pos_y;
    craft_snapshot.altitude = flight::state.altitude;
    platform::enable_interrupts();
}

// The shadow falls ahead and to the left: 2 m and 0.5 m per metre of height
// above the contact level of 10 m.
void place_shadow() {
    // At 100 m above the contact level a is 25600, so the shadow lies 50 m towards smaller x and
    // 200 m towards smaller y, the direction in which depth grows.
    const s32 a = sub32(craft_snapshot.altitude, flight::contact_altitude);
    shadow_record().x = sub32(craft_snapshot.pos_x, sar32(a, 1));
    shadow_record().y = sub32(craft_snapshot.pos_y, arith::shl32(a, 1));
}

// Planet's curvature: the ground drops away as 1 - cos of the ground angle, and
// beyond 50 angle units of arc a coordinate becomes the chord of its arc.
bool apply_curvature(s16& x, s16& depth, s16& height) {
    const ObjectPass& op = object_pass;
    if (x < -op.cull_distance || x > op.cull_distance || depth < -op.cull_distance ||
        depth > op.cull_distance) {
        return false; // beyond the horizon
    }
    const int m = std::max(std::abs(int{x}), std::abs(int{depth}));
    const int q = m / op.arc_unit;
    // The larger of the two distances alone sets the ground angle q. At q = 50 the cosine is
    // 31650, and 1117 x 6400 >> 15 gives a fall of 218 blocks, which the shift turns into shape
    // units.
    const std::uint16_t fall =
        mul_q15_unsigned(static_cast<std::uint16_t>(32767 - cosine(q)), planet_radius);
    const s16 drop = shl16(static_cast<s16>(fall), op.scale_shift);
    const int lowered = int{height} - int{drop};
    if (!fits16(lowered)) {
        return false;
    }
    height = static_cast<s16>(lowered);
    // 1700 << 4 is 27200 and fits 16 bits; at a shift of 5 chord_limit would have wrapped to
    // -11136 and every coordinate would pass the test below.
    if (op.scale_shift <= 4) {
        const auto chord = [&op](s16& c) {
            if (std::abs(int{c}) > op.chord_limit) {
                // The sign is restored last, so both directions round alike. With scale_shift 0, c
                // = 3400 gives a = 100, sine 16383 and a chord of 3198.
                const int a = c / op.arc_unit;
                const s16 length =
                    shl16(mul_q15_even(sine(std::abs(a)), planet_radius), op.scale_shift);
                c = a < 0 ? arith::neg16(length) : length;
            }
        };
        chord(x);
        chord(depth);
    }
    return true;
}

bool rotate_pitch(s16& depth, s16& height) {
    const std::int16_t r = view.pitch_rotation;
    // Skipping the products keeps unrotated points exact: cosine(0) is 32767, so a depth of 1000
    // would come back as 998.
    if (r == 0) {
        return true;
    }
    const s16 cs = cosine(r);
    const s16 sn = sine(r);
    const int d = int{mul_q15_even(depth, cs)} + int{mul_q15_even(height, sn)};
    const int h = int{mul_q15_even(height, cs)} - int{mul_q15_even(depth, sn)};
    if (!fits16(d) || !fits16(h)) {
        return false;
    }
    // Written only after both results exist, since each of them needs the old depth and the old
    // height.
    depth = static_cast<s16>(d);
    height = static_cast<s16>(h);
    return true;
}

void draw_shape(const Shape& shape) {
    for (const ShapePart& part : shape.parts) {
        display::outline_mode = static_cast<std::uint8_t>(part.kind);
        display::draw_colour = part.colour;
        vertex_list.clear();
        bool rejected = false;
        for (const ShapeVertex& v : part.points()) {
            // Vertices are appended only on success, so a part rejected midway leaves a partial
            // list for the next clear() to remove. Later parts of the shape still get their turn.
            if (!transform_vertex(v)) {
                rejected = true;
                break;
            }
        }
        if (rejected) {
            continue;
        }
        clip_part();
        emit_part();
    }
}

// EGA: Bit Mask back to FFh and Enable Set/Reset to 0 once the view is drawn.
void end_ega_drawing() {
    if (startup::config.adapter_letter != 'E') {
        return;
    }
    const display::InterruptsOff off;
    display::graphics_controller(display::gc_bit_mask, 0xFF);
    display::graphics_controller(display::gc_enable_set_reset, 0x00);
    display::ega_esr_shadow = 0;
}

} // namespace

bool set_up_object(const ObjectRecord& record, const Shape& shape) {
    ObjectPass& op = object_pass;
    const ShapeHeader& h = shape.header;
    const s32 dx = sub32(craft_snapshot.pos_x, record.x);
    const s32 dy = sub32(craft_snapshot.pos_y, record.y);
    const s16 block = hi16(craft_snapshot.altitude);
    const s16 block_dx = hi16(dx);
    const s16 block_dy = hi16(dy);
    if (block < h.min_altitude || block > h.max_altitude || block_dx < h.min_dx ||
        block_dx > h.max_dx || block_dy < h.min_dy || block_dy > h.max_dy) {
        return false;
    }
    op.shape_scale = h.scale;
    op.collision_depth = h.collision_depth;
    const int byte_shift = byte_shift_of(h.scale);
    const int bit_shift = bit_shift_of(h.scale);
    // Curvature applies to units coarser than 1 m; at 1 m and finer the ground counts as flat, and
    // the constants below keep their old, unread values.
    op.curved = byte_shift >= 2 || (byte_shift == 1 && bit_shift != 0);
    if (byte_shift >= 2) {
        op.scale_shift = 0;
        op.cull_distance = view.horizon_arc;
        op.arc_unit = arc_per_angle;
        op.chord_limit = 1700;
    } else if (op.curved) {
        op.scale_shift = static_cast<s16>(8 - bit_shift);
        const int cull = view.horizon_arc << op.scale_shift;
        // In the 8 m unit the shift is 5, so an arc of 1054 blocks becomes 33728. Held at 32767,
        // it cannot turn negative and cull everything.
        op.cull_distance = static_cast<s16>(cull > 0x7FFF ? 0x7FFF : cull);
        op.arc_unit = shl16(arc_per_angle, op.scale_shift);
        op.chord_limit = shl16(1700, op.scale_shift);
    }
    const int unit_shift = 8 * byte_shift + bit_shift;
    // Keeping the low 16 bits makes a shape repeat every 65536 units: 4096 m at 1/16 m, 65536 m at
    // 1 m. The windows tested above limit which repetition can be seen.
    op.rx = lo16(sar32(dx, unit_shift));
    op.ry = lo16(sar32(dy, unit_shift));
    op.rz = lo16(sar32(craft_snapshot.altitude, unit_shift));
    return true;
}

bool transform_vertex(const ShapeVertex& vertex) {
    const ObjectPass& op = object_pass;
    s16 x = sub16(vertex.x, op.rx);
    s16 depth = sub16(op.ry, vertex.y);
    s16 height = sub16(vertex.z, op.rz);
    // The differences wrap, so a vertex 40000 units ahead arrives as -25536 and drops its part, as
    // does one more than 16384 units behind or to the left.
    if (x < -16384 || depth < -16384) {
        return false;
    }
    // Curvature comes first because its distances run along level ground; the pitch rotation mixes
    // height into depth.
    if (op.curved && !apply_curvature(x, depth, height)) {
        return false;
    }
    if (!rotate_pitch(depth, height)) {
        return false;
    }
    vertex_list.append({x, depth, height});
    return true;
}

void draw_objects() {
    // The shadow needs the fresh snapshot, and split_pitch must run before the first vertex
    // because rotate_pitch reads its result.
    snapshot_craft();
    place_shadow();
    split_pitch();
    for (const ObjectRecord& record : object_table) {
        if (record.shape == shape_id::end_of_table) {
            break;
        }
        if (record.shape == shape_id::empty) {
            continue;
        }
        // shape_of does no range check, so the end marker and empty slots have to be filtered out
        // before this call.
        const Shape& shape = shape_of(record.shape);
        if (set_up_object(record, shape)) {
            draw_shape(shape);
        }
    }
    end_ega_drawing();
}

std::string containers_json() {
    std::string s = "[";
    for (int i = first_container; i < first_container + container_count; ++i) {
        const ObjectRecord& r = object_table[static_cast<std::size_t>(i)];
        if (i > first_container) {
            s += ",";
        }
        // Empty slots are listed with present 0, so the array index plus first_container is the
        // record number. x and y stay in the table's units of 1/256 m.
        s += "{\"present\":" + std::to_string(r.shape != shape_id::empty ? 1 : 0) +
             ",\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) +
             ",\"points\":" + std::to_string(r.points) + "}";
    }
    return s + "]";
}

} // namespace view
