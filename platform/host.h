#pragma once
// The program's hosts: the command line, then the game run headless (script in;
// trace, dumps, screenshots and sound out) or in a window.
#include <string>

#include "platform/pc.h"
#include "platform/video.h"

namespace platform {

// What the command line asked for.
struct HostOptions {
    bool headless = false;
    std::string script_path;
    std::string trace_path;
    std::string wav_path;
    std::string printer_path; // receives what is printed; empty: dropped
    int screenshot_scale = 0; // 0: native size
    std::string record_path;  // every input written as a script
    bool benchmark = false;   // headless, as fast as possible, with timings
    // The window host.
    int window_scale = 0; // starting size in 320 x 240 units; 0: what fits the desktop
    bool fullscreen = false;
    video::MonoTint tint = video::MonoTint::amber;
    bool mute = false;
    int volume = 100; // 0..100
    MachineConfig machine;
};

// Runs the program: parses the options, builds the machine, calls `game_entry`
// (the program's own entry) and returns the process exit status.
int host_main(int argc, char** argv, void (*game_entry)());

#ifdef KESTRANO_HAVE_SDL
// The window host (only in builds with SDL2).
int run_window(const HostOptions& options, void (*game_entry)());
#endif

} // namespace platform
