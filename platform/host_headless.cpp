// The program's entry for every host, and the headless host: the script in
// virtual time as fast as the CPU allows, trace, dumps, screenshots and WAV out.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/host.h"
#include "platform/pc.h"
#include "platform/session.h"

namespace platform {

namespace {

// Written by the signal handler and read on the normal path; volatile sig_atomic_t is the type a
// handler may write portably.
volatile std::sig_atomic_t interrupted = 0;

void on_sigint(int) {
    interrupted = 1;
}

// As the next-event hook this also polls for Ctrl+C, turning the flag into a quit request outside
// the signal handler, where calling input_quit is no longer restricted. The flag is cleared first,
// so one interrupt gives one request.
std::uint64_t headless_next_event() {
    if (interrupted) {
        interrupted = 0;
        input_quit();
    }
    return session_next_event();
}

int run_headless(const HostOptions& options, void (*game_entry)()) {
    std::signal(SIGINT, on_sigint);
    set_end_with_script(true);
    HostHooks hooks;
    hooks.next_event = headless_next_event;
    hooks.on_time = session_on_time;
    hooks.on_frame_pass_head = session_on_pass_head;
    hooks.on_trace = session_on_trace;
    hooks.on_teletype = session_on_teletype;
    hooks.on_frame = session_on_frame;
    boot_machine(options, hooks);
    start_session();

    const auto wall_start = std::chrono::steady_clock::now();
    int status = 0;
    // The game can end by returning or by either exception. ProgramExit carries its own status; a
    // quit request counts as success.
    try {
        game_entry();
    } catch (const ProgramExit& e) {
        status = e.status;
    } catch (const QuitRequest&) {
        status = 0;
    }
    // Measured before finish_session, so the time that call takes stays out of the figures.
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double virtual_s = static_cast<double>(clock.now) / static_cast<double>(pit_hz);
    // The status passed in is replaced by the one finish_session returns.
    status = finish_session(status, options.wav_path);
    set_host_hooks({});
    if (options.benchmark) {
        // A run of 60 virtual seconds in 0.5 wall seconds prints 120 times real time; a wall time
        // of zero prints 0 instead of dividing by it.
        std::printf("frames: %llu frame-loop passes in flight\n"
                    "virtual time: %.3f s\n"
                    "wall time: %.3f s\n"
                    "speed-up: %.0f times real time\n",
                    static_cast<unsigned long long>(session_frame_passes()), virtual_s, wall_s,
                    wall_s > 0 ? virtual_s / wall_s : 0.0);
        std::fflush(stdout);
    }
    return status;
}

} // namespace

int host_main(int argc, char** argv, void (*game_entry)()) {
    HostOptions options = parse_options(argc, argv);
    // A nonzero result is already the exit status, and no host is started.
    if (const int failed = open_session(options)) {
        return failed;
    }
    if (!options.headless) {
        if (const WindowRunner run = window_host()) {
            return run(options, game_entry);
        }
        std::cerr << "kestrano: this build has no window host; running headless\n";
    }
    return run_headless(options, game_entry);
}

} // namespace platform
