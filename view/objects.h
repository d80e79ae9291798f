#pragma once
// The object pass: for every object of the world whose shape applies at the
// craft's altitude and position, its parts are brought into view space (with the
// planet's curvature for the large shapes and the pitch rotation), clipped and
// emitted.
#include <cstdint>
#include <string>

#include "view/clip.h"
#include "view/world.h"

namespace view {

// The craft's position, copied once per pass with interrupts disabled (the tick
// handler changes it; the copy must be consistent).
struct CraftSnapshot {
    std::int32_t pos_x = 0;
    std::int32_t pos_y = 0;
    std::int32_t altitude = 0;
};
extern CraftSnapshot craft_snapshot;

// Working data of the pass.
struct ObjectPass {
    std::uint16_t shape_scale = 0;    // the current shape's scale word
    std::int16_t collision_depth = 0; // the current shape's collision depth
    // Curvature constants in the current shape's unit.
    std::int16_t scale_shift = 0;
    std::int16_t cull_distance = 0;
    std::int16_t arc_unit = 0;
    std::int16_t chord_limit = 0;
    bool curved = false;
    // The craft relative to the current object, in shape units, wrapping.
    std::int16_t rx = 0;
    std::int16_t ry = 0;
    std::int16_t rz = 0;
};

extern ObjectPass object_pass;

// Once a frame after draw_ground: places the shadow, splits the pitch and draws
// every object in table order. May set crashed.
void draw_objects();

// Sets up the pass for one object (its scale, collision depth, curvature
// constants and the relative craft position); false when its altitude band or
// position window leaves it out.
bool set_up_object(const ObjectRecord& record, const Shape& shape);

// Brings one shape vertex into view space and appends it to vertex_list; false
// when the vertex rejects its whole part.
bool transform_vertex(const ShapeVertex& vertex);

// Records 10..137 as a JSON array of {present, x, y, points}, for the harness.
std::string containers_json();

} // namespace view
