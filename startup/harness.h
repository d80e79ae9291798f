#pragma once
// What the game shows the test harness: its state as JSON, and fields by name.
#include "platform/machine.h"

namespace startup {
platform::GameHooks harness_hooks();
std::string state_json();
} // namespace startup
