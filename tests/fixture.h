#pragma once
// A fresh virtual PC and a fresh game for each test.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "display/driver_table.h"
#include "flight/flight_state.h"
#include "platform/pc.h"
#include "startup/config.h"

namespace testing_support {

inline platform::MachineConfig machine(platform::VideoHardware video, const char* word1 = "",
                                       const char* word2 = "") {
    platform::MachineConfig m;
    m.video = video;
    std::snprintf(m.cmd_word1, sizeof m.cmd_word1, "%s", word1);
    std::snprintf(m.cmd_word2, sizeof m.cmd_word2, "%s", word2);
    return m;
}

inline void fresh(const platform::MachineConfig& m) {
    platform::set_host_hooks({});
    platform::reset_machine(m);
    platform::set_up_program_segment();
    flight::state = flight::FlightState{};
    startup::config = startup::Config{};
    display::driver = display::DriverTable{};
    display::adapter = display::AdapterCompanions{};
}

// A fresh machine with one adapter (C, E, M or H) set up in its play mode, as
// start-up leaves it before the data files are loaded.
inline void start_adapter(char letter) {
    using platform::VideoHardware;
    const VideoHardware hw = letter == 'C'   ? VideoHardware::cga
                             : letter == 'E' ? VideoHardware::ega
                             : letter == 'M' ? VideoHardware::ega_mono
                                             : VideoHardware::hercules;
    fresh(machine(hw));
    switch (letter) {
    case 'C':
        display::set_up_cga();
        break;
    case 'E':
        display::set_up_ega();
        break;
    case 'M':
        display::set_up_ega_mono();
        break;
    default:
        display::set_up_hercules();
        break;
    }
    if (letter != 'H') {
        platform::Regs r;
        r.ax = startup::config.video_mode; // AH = 00h: set mode
        platform::bios_video(r);
    }
}

// A scratch directory, removed at the end of the test.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        path = std::filesystem::temp_directory_path() /
               ("kestrano-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    void write(const std::string& file, std::size_t size, unsigned char fill = 0xFF) const {
        std::ofstream f(path / file, std::ios::binary);
        f << std::string(size, static_cast<char>(fill));
    }
};

} // namespace testing_support
