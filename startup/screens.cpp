#include "startup/screens.h"

#include <string>

#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/hooks.h"

namespace startup {

void title_screen() {
    install_idle_handlers();
    platform::trace_event("title");
}

void between_games_screen() {
    install_idle_handlers();
    flight::FlightState& s = flight::state;
    if (s.score > s.high_score) {
        s.high_score = s.score;
    }
    platform::trace_event("between_games", "\"score\":" + std::to_string(s.score) +
                                               ",\"high_score\":" + std::to_string(s.high_score));
}

} // namespace startup
