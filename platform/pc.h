#pragma once
// The virtual PC behind machine.h: its configuration, its clock and the hooks by
// which the devices meet. Only platform/ includes this header.
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace platform {

// PIT input clock: ticks per second.
constexpr std::uint64_t pit_hz = 1193182;
constexpr std::uint64_t never = ~std::uint64_t{0};

enum class VideoHardware {
    all,      // an EGA with a colour display, and a Hercules card beside it
    cga,      // a genuine CGA
    ega,      // an EGA with a colour display
    ega_mono, // an EGA with a monochrome display
    hercules, // a Hercules graphics card
    none,     // a monochrome text adapter only
};

struct MachineConfig {
    VideoHardware video = VideoHardware::all;
    std::uint8_t model = 0xFF;     // BIOS model byte: FFh PC, FCh AT, FDh PCjr
    std::uint16_t memory_kb = 640; // conventional memory
    std::uint32_t frame_ticks = 0; // cost of one frame-loop pass; 0: the default
    std::string data_dir = ".";    // the default drive
    std::string drive_a_dir;       // drive A: (empty: none)
    bool joystick = false;         // a joystick on the game port at start
    char cmd_word1[9] = {};        // the command line's first two words
    char cmd_word2[9] = {};
};

// Frame-loop speed when none is given, in passes a second.
constexpr std::uint32_t default_fps = 10;

// Costs of the cost model, in PIT ticks.
constexpr std::uint64_t port_cost = 2;       // one IN or OUT
constexpr std::uint64_t bios_call_cost = 24; // one BIOS or DOS service call

// The virtual clock. `consume` is foreground CPU time: interrupts that fall
// within it are delivered (when enabled) and their handlers' own time is added.
struct Clock {
    std::uint64_t now = 0;
};
extern Clock clock;

void consume(std::uint64_t ticks);
// Deliver every pending interrupt now if interrupts are enabled.
void service_interrupts();
// Advance to the next event of any device (HLT). Returns false if none exists.
bool advance_to_next_event();

// A device has planned a new event: the clock must look at every device again.
void replan();

// Interrupt controller: raise an interrupt request line (0..7).
void raise_irq(int line);

// Reset the whole machine to its power-on state with this configuration,
// including the BIOS's own vectors and data area. Used by hosts and tests.
void reset_machine(const MachineConfig& config);
const MachineConfig& machine_config();
// Build the program segment prefix from the configured command words (after reset).
void set_up_program_segment();

// Quit plumbing for hosts: ask the game to end through its orderly exit.
void request_quit();
bool quit_requested();
// Throws QuitRequest when a quit is pending and armed.
void check_quit();

// Hooks by which the host learns of events (set by the host, may be null).
struct HostHooks {
    std::uint64_t (*next_event)() = nullptr; // the host's next timed input
    void (*on_time)(std::uint64_t now) = nullptr;
    void (*on_frame_pass_head)() = nullptr;
    void (*on_trace)(std::string_view event, std::string_view extra) = nullptr;
    void (*on_teletype)(char c) = nullptr;
    void (*on_frame)() = nullptr; // a frame asked for has been scanned out
};
void set_host_hooks(const HostHooks& hooks);
const GameHooks& game_hooks();
// BIOS teletype output reaches the host's text output through this.
void teletype(char c);
bool flight_active();

// What timer channel 0 is doing, for tests: its mode and loaded count.
struct TimerChannelView {
    std::uint8_t mode = 0;
    std::uint32_t count = 0;
    std::uint64_t next_interrupt = never;
};
TimerChannelView timer_channel0();

// Thrown by dos_terminate; the host catches it and ends the process.
struct ProgramExit {
    int status = 0;
};

} // namespace platform
