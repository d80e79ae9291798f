// Frame presentation and score digits.
#include "display/entries.h"
#include "flight/flight_state.h"
#include "platform/machine.h"

namespace display {

namespace {
void show_frame() {
    flight::state.frame_state = 0;
    flight::state.frame_state = 1;
    platform::frame_done();
}
} // namespace

void cga_present_frame() { show_frame(); }
void ega_present_frame() { show_frame(); }
void ega_mono_present_frame() { show_frame(); }
void hercules_present_frame() { show_frame(); }
void cga_draw_score(std::int16_t, std::uint16_t) {}
void ega_draw_score(std::int16_t, std::uint16_t) {}
void ega_mono_draw_score(std::int16_t, std::uint16_t) {}
void hercules_draw_score(std::int16_t, std::uint16_t) {}

} // namespace display
