#pragma once
// The world: the object table, the twelve shapes it places, and the base table.
//
// An object record places a shape at a position on the planet. A shape is a
// header (unit, collision depth, altitude band, position window) and a list of
// parts, each a filled polygon or an open outline of up to 10 vertices in shape
// units relative to the object's position (z is height above the ground).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace view {

// --- Shapes ------------------------------------------------------------------------

struct ShapeVertex {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;
};

enum class PartKind : std::uint8_t { polygon = 0, outline = 1 };

constexpr int max_part_vertices = 10;

struct ShapePart {
    PartKind kind = PartKind::polygon;
    std::uint8_t colour = 0; // colour pattern byte
    std::uint8_t count = 0;  // vertices used
    std::array<ShapeVertex, max_part_vertices> vertices{};

    constexpr std::span<const ShapeVertex> points() const { return {vertices.data(), count}; }
};

constexpr ShapePart make_part(PartKind kind, std::uint8_t colour,
                              std::initializer_list<ShapeVertex> vertices) {
    ShapePart p{kind, colour, static_cast<std::uint8_t>(vertices.size()), {}};
    int i = 0;
    for (const ShapeVertex& v : vertices) {
        p.vertices[static_cast<std::size_t>(i++)] = v;
    }
    return p;
}

// The eight header words. Word 0, `scale`, holds byte_shift in its low byte and
// bit_shift in its high byte: the shape's unit is 2^(8 x byte_shift + bit_shift)
// position units. Altitudes and windows are in 256-m blocks.
struct ShapeHeader {
    std::uint16_t scale = 0;
    std::int16_t collision_depth = 0; // a drawn point nearer than this is a crash; 0 never
    std::int16_t max_altitude = 0;
    std::int16_t min_altitude = 0;
    std::int16_t max_dx = 0;
    std::int16_t min_dx = 0;
    std::int16_t max_dy = 0;
    std::int16_t min_dy = 0;
};

constexpr std::uint16_t make_scale(int byte_shift, int bit_shift) {
    return static_cast<std::uint16_t>(byte_shift | (bit_shift << 8));
}
constexpr int byte_shift_of(std::uint16_t scale) {
    return scale & 0xFF;
}
constexpr int bit_shift_of(std::uint16_t scale) {
    return scale >> 8;
}

struct Shape {
    ShapeHeader header;
    std::span<const ShapePart> parts;
};

// Shape references held in an object record's `shape` word.
namespace shape_id {
constexpr std::uint16_t empty = 0;
constexpr std::uint16_t far_craters = 1;
constexpr std::uint16_t craters_8m = 2;
constexpr std::uint16_t craters_1m = 3;
constexpr std::uint16_t craters_16th = 4;
constexpr std::uint16_t base_markings = 5;
constexpr std::uint16_t station_pad = 6;
constexpr std::uint16_t beacon_tower = 7;
constexpr std::uint16_t home_pad = 8;
constexpr std::uint16_t domes = 9;
constexpr std::uint16_t old_landing_site = 10;
constexpr std::uint16_t container = 11;
constexpr std::uint16_t shadow = 12;
constexpr std::uint16_t end_of_table = 0xFFFF;
} // namespace shape_id

constexpr int shape_count = 12;

// The shape for a reference 1..12.
const Shape& shape_of(std::uint16_t id);

// --- Object table --------------------------------------------------------------------

struct ObjectRecord {
    std::uint16_t shape = shape_id::empty; // 0 empty slot, FFFFh end of the table
    std::int32_t x = 0;                    // position units (1/256 m)
    std::int32_t y = 0;
    std::uint8_t points = 0; // containers: score value, 0 until the cargo step sets it
    std::uint8_t spare = 0;
};

constexpr int object_count = 139;   // records before the end marker
constexpr int first_container = 10; // records 10..137
constexpr int container_count = 128;
constexpr int shadow_index = 138;

// 139 records and the end marker (a record whose shape is FFFFh). Containers are
// moved and given or stripped of their shape by the cargo code; the shadow's
// position is rewritten by every object pass.
extern std::array<ObjectRecord, object_count + 1> object_table;
inline ObjectRecord& shadow_record() {
    return object_table[shadow_index];
}

// --- Base table ----------------------------------------------------------------------

// Follows the end marker: 8-byte entries of whole metres, x and y signed 24-bit
// (low 16 bits first), then an unsigned 16-bit radius: the half-width of the
// square in which the craft counts as at the base. The entry whose byte 2 (the
// top byte of x) is 80h ends it.
constexpr int base_entry_size = 8;
extern const std::array<std::uint8_t, 3 * base_entry_size> base_table;

} // namespace view
