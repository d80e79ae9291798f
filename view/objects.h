#pragma once
// The object pass: shapes chosen, transformed, clipped and emitted.
namespace view {
void draw_objects();
} // namespace view
