#pragma once
// The ground and horizon: sky, flat ground or the planet's disc.
#include <cstdint>

namespace view {

// Once a frame, before the objects: curvature correction of pitch, the per-frame
// view quantities, then the background of the view into the drawing buffer.
void draw_ground();

} // namespace view
