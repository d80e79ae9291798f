#pragma once
// The instrument panel under the view.
namespace instruments {
void panel_update();      // every frame-loop pass
void draw_engine_field(); // the ENG value, from the tick handler
} // namespace instruments
