#pragma once
// Machine configuration: values fixed at start-up and read everywhere.
#include <cstdint>
#include <string>

namespace startup {

struct Config {
    char adapter_letter = ' ';   // C, E, M or H once the set-up has run
    char timing_switch = ' ';    // blank: fast timing allowed
    std::uint8_t video_mode = 0; // BIOS mode used for play (3Fh: Hercules)
    std::uint8_t startup_video_mode = 0;
    std::uint8_t machine_model = 0;  // BIOS model byte
    std::uint16_t video_segment = 0; // displayed video memory
    std::uint16_t back_buffer_segment = 0;
    // Where the loaded data files lie.
    std::uint16_t crash_offset = 0;
    std::uint16_t chars_offset = 0;
    std::uint16_t radar_offset = 0;
    std::uint16_t radar_end = 0;
    std::uint16_t dustmap_offset = 0;
    std::uint16_t dustmap_end = 0;
    std::uint16_t title_segment = 0;
    std::uint16_t retitle_segment = 0;
    std::uint8_t screen_shift = 0; // CRTC horizontal sync chosen with the centring keys
};

extern Config config;

// Fast timing: only when the switch is a blank.
inline bool fast_timing() {
    return config.timing_switch == ' ';
}

std::string config_json();

} // namespace startup
