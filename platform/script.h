#pragma once
// Timed input scripts: one action a line, "T action args", T in virtual
// milliseconds since start, "#" starts a comment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

struct ScriptAction {
    enum class Kind { key_down, key_up, stick, button, set, dump, screenshot, quit };
    Kind kind = Kind::quit;
    std::uint64_t time = 0; // PIT ticks
    int line = 0;
    keyboard::Key key{};
    double x = 0, y = 0;
    int button = 0;
    bool down = false;
    std::string name; // field name or file path
    long long value = 0;
};

struct Script {
    std::vector<ScriptAction> actions; // in time order
    bool joystick_at_start = false;    // a stick line at time 0
};

// Parse a whole script. On a malformed line returns nothing and sets `error`
// to a message naming the line. `known_field` checks the names of set lines.
std::optional<Script> parse_script(std::string_view text, std::string& error,
                                   bool (*known_field)(std::string_view));

// Milliseconds to PIT ticks.
constexpr std::uint64_t ms_to_ticks(double ms) {
    return static_cast<std::uint64_t>(ms * 1193182.0 / 1000.0 + 0.5);
}

} // namespace platform
