/*
 * Gives the platform layer access to the running game: its state as JSON, and a way to set flight
 * fields by name. harness_hooks bundles the functions, and state_json joins the flight, view and
 * container reports with config_json. The flight and machine parts read the live globals, so a
 * report shows their values at the moment of the call, and a field set by name changes
 * flight::state itself.
 */
#include "startup/harness.h"

#include <cstdio>

#include "flight/flight_state.h"
#include "startup/config.h"
#include "view/objects.h"
#include "view/trig.h"

namespace startup {

namespace {

std::string quoted_char(char c) {
    std::string s = "\"";
    if (c == '"' || c == '\\') {
        s += '\\';
    }
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
        s += buffer;
    } else {
        s += c;
    }
    return s + "\"";
}

bool set_flight_field(std::string_view name, long long value) {
    return flight::set_field(flight::state, name, value);
}

bool known_flight_field(std::string_view name) {
    return flight::has_field(name);
}

} // namespace

std::string config_json() {
    const Config& c = config;
    std::string s = "{";
    s += "\"adapter_letter\":" + quoted_char(c.adapter_letter);
    s += ",\"timing_switch\":" + quoted_char(c.timing_switch);
    // to_string takes the byte fields as integers, so mode 4 prints as the digit 4 and not as a
    // control character.
    s += ",\"video_mode\":" + std::to_string(c.video_mode);
    s += ",\"startup_video_mode\":" + std::to_string(c.startup_video_mode);
    s += ",\"video_segment\":" + std::to_string(c.video_segment);
    s += ",\"machine_model\":" + std::to_string(c.machine_model);
    s += ",\"crash_offset\":" + std::to_string(c.crash_offset);
    s += ",\"chars_offset\":" + std::to_string(c.chars_offset);
    s += ",\"radar_offset\":" + std::to_string(c.radar_offset);
    s += ",\"radar_end\":" + std::to_string(c.radar_end);
    s += ",\"dustmap_offset\":" + std::to_string(c.dustmap_offset);
    s += ",\"dustmap_end\":" + std::to_string(c.dustmap_end);
    s += ",\"title_segment\":" + std::to_string(c.title_segment);
    s += ",\"retitle_segment\":" + std::to_string(c.retitle_segment);
    s += ",\"back_buffer_segment\":" + std::to_string(c.back_buffer_segment);
    // The scores come from flight::state, not from config.
    s += ",\"score\":" + std::to_string(flight::state.score);
    s += ",\"high_score\":" + std::to_string(flight::state.high_score);
    s += ",\"screen_shift\":" + std::to_string(c.screen_shift);
    s += "}";
    return s;
}

std::string state_json() {
    // Each part is already a complete JSON value and goes in without quotes.
    std::string s = "{\"flight\":" + flight::to_json(flight::state);
    s += ",\"view\":" + view::view_json();
    s += ",\"containers\":" + view::containers_json();
    s += ",\"machine\":" + config_json();
    s += "}";
    return s;
}

platform::GameHooks harness_hooks() {
    platform::GameHooks h;
    h.state_json = state_json;
    h.set_field = set_flight_field;
    h.known_field = known_flight_field;
    return h;
}

} // namespace startup
