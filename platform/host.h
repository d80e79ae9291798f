#pragma once
// The program's hosts: the command line, then the game run headless (script in;
// trace, dumps, screenshots and sound out) or in a window.
namespace platform {

// Runs the program: parses the options, builds the machine, calls `game_entry`
// (the program's own entry) and returns the process exit status.
int host_main(int argc, char** argv, void (*game_entry)());

} // namespace platform
