#pragma once
// The program's hosts: the command line, then the game run headless (script in;
// trace, dumps, screenshots and sound out) or in a window.
#include <string>

#include "platform/pc.h"

namespace platform {

// What the command line asked for.
struct HostOptions {
    bool headless = false;
    std::string script_path;
    std::string trace_path;
    std::string wav_path;
    int screenshot_scale = 0; // 0: native size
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
