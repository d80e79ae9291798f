#pragma once
// The ground and horizon: sky, flat ground or the planet's disc.
namespace view {
void draw_ground();
} // namespace view
