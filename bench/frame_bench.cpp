// One whole frame pass (ground, objects, panel, radar, present) on each adapter
// in a busy scene: standing at the home base in a cargo mission with the radar
// on. Beside it, a plain memset plus memcpy of the same view area, the least a
// frame could cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "display/driver_table.h"
#include "flight/cargo.h"
#include "flight/dynamics.h"
#include "flight/flight_state.h"
#include "flight/touchdown.h"
#include "instruments/panel.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "startup/config.h"
#include "startup/data_files.h"
#include "startup/entry.h"
#include "startup/hooks.h"
#include "startup/mission.h"
#include "view/ground.h"
#include "view/objects.h"

namespace {

struct Adapter {
    const char* word;
    platform::VideoHardware video;
    std::size_t view_bytes; // the view area that present_frame shows
};

const Adapter adapters[] = {
    {"c", platform::VideoHardware::cga, 142 * 80},
    {"e", platform::VideoHardware::all, 249 * 80},
    {"m", platform::VideoHardware::all, 250 * 80},
    {"h", platform::VideoHardware::all, 250 * 90},
};

// Start the program up to a cargo mission on the ground at the home base.
void start_cargo_mission(const Adapter& a) {
    platform::MachineConfig m;
    m.video = a.video;
    m.data_dir = KESTRANO_DATA_DIR;
    std::snprintf(m.cmd_word1, sizeof m.cmd_word1, "%s", a.word);
    platform::set_host_hooks({});
    platform::reset_machine(m);
    platform::set_up_program_segment();
    flight::state = flight::FlightState{};
    startup::config = startup::Config{};
    startup::read_command_line();
    startup::detect_machine();
    startup::choose_adapter();
    startup::apply_video_segment_rule();
    startup::load_data_files();
    startup::machine_set_up();
    platform::keyboard::key_down(*platform::keyboard::key_from_name("C"));
    startup::mission_choice();
    platform::keyboard::key_up(*platform::keyboard::key_from_name("C"));
    flight::state.radar_on = 1;
}

void frame_pass() {
    flight::state.frame_watchdog = 32;
    flight::cargo_step();
    flight::compute_accelerations();
    flight::update_fuel_gauge();
    flight::update_descent_warning();
    view::draw_ground();
    view::draw_objects();
    instruments::panel_update();
    display::driver.draw_radar();
    display::driver.present_frame();
}

void BM_FramePass(benchmark::State& state) {
    const Adapter& a = adapters[state.range(0)];
    start_cargo_mission(a);
    for (auto _ : state) {
        frame_pass();
    }
    state.SetLabel(std::string("adapter ") + a.word);
}

void BM_MemsetMemcpyOfTheViewArea(benchmark::State& state) {
    const Adapter& a = adapters[state.range(0)];
    std::vector<std::uint8_t> back(a.view_bytes);
    std::vector<std::uint8_t> screen(a.view_bytes);
    for (auto _ : state) {
        std::memset(back.data(), 0x55, back.size());
        benchmark::DoNotOptimize(back.data());
        std::memcpy(screen.data(), back.data(), screen.size());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string("adapter ") + a.word);
}

} // namespace

BENCHMARK(BM_FramePass)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetMemcpyOfTheViewArea)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
