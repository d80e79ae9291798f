#pragma once
// What every host does around the game: the command line, the script played
// in virtual time, the trace, state dumps, screenshots, and the recording of
// every input as a script that replays the run exactly.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"

namespace platform {

// The command line. `--help` and `--version` print and exit with 0; a bad
// option prints a message and exits with 2.
HostOptions parse_options(int argc, char** argv);
const char* usage_text();

// The window host, where the build has one: host_sdl.cpp registers it at start
// (it is linked into the program only, beside the platform library).
using WindowRunner = int (*)(const HostOptions& options, void (*game_entry)());
void register_window_host(WindowRunner run);
WindowRunner window_host();

// Opens what the options name (script, trace, recording) and makes them the
// current session. Returns 0, or the exit status when a file fails.
int open_session(HostOptions& options);
// Plugs a host into the core and powers the machine on: hooks, reset, the
// monochrome tint and the program segment from the command words.
void boot_machine(const HostOptions& options, const HostHooks& hooks);
// After boot_machine: the script's stick lines at time 0 place the stick
// before start-up reads it; a recording notes the stick present at start.
void start_session();
// Closes the session: the open key holds and the end go into the recording,
// the WAV file is written. Returns `status`, or 1 if a file could not be written.
int finish_session(int status, const std::string& wav_path);

// The headless host ends the run when the script is used up.
void set_end_with_script(bool end);

// Hooks for the core, the same in every host.
std::uint64_t session_next_event();
void session_on_time(std::uint64_t now);
void session_on_pass_head();
void session_on_frame();
void session_on_trace(std::string_view event, std::string_view extra);
void session_on_teletype(char c);

// Input from a host: applied to the devices now and written to the recording.
void input_key(keyboard::Key key, bool down);
void input_stick(double x, double y);
void input_button(int button, bool down);
// The window closed or Ctrl+C: the orderly exit.
void input_quit();

// Frame-loop passes seen so far (the benchmark's frame count).
std::uint64_t session_frame_passes();

// A virtual time in milliseconds as a script writes it: enough decimals that
// parsing it back gives exactly `ticks` again.
std::string ticks_to_ms_text(std::uint64_t ticks);
// The script name of a key ("A", "Kp7", "Up"), or empty for a key without one.
std::string key_name(keyboard::Key key);
// A stick position as the recording writes it: the shortest text that reads
// back as the same value.
std::string stick_text(double v);

} // namespace platform
