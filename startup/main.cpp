// Kestrano: the program.
#include "platform/host.h"
#include "startup/entry.h"
#include "startup/harness.h"

// Registers the harness hooks first, then hands program_entry to the platform's host_main.
int main(int argc, char** argv) {
    platform::register_game_hooks(startup::harness_hooks());
    return platform::host_main(argc, argv, startup::program_entry);
}
