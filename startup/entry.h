#pragma once
// Program entry and machine detection.
#include <string_view>

namespace startup {

// The whole program: start-up, the frame loop, the orderly exit.
void program_entry();

// Start-up steps, in order (the tests call them one by one).
void read_command_line();
void detect_machine(); // model byte, start-up mode, memory probe
void choose_adapter(); // the detection tree and the adapter set-up
void apply_video_segment_rule();

// One of the start-up messages through the teletype service, then exit 0.
[[noreturn]] void fail_with_message(std::string_view text);

} // namespace startup
