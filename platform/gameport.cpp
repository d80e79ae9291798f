// The game port: one 558 quad one-shot; stick A's potentiometers set how long
// its X and Y timers stay high after a write, judged against the virtual clock.
#include "platform/gameport.h"

#include <algorithm>
#include <cmath>

namespace platform::gameport {

namespace {

struct GamePort {
    bool attached = false;
    double x = 0.0;
    double y = 0.0;
    bool button1 = false;
    bool button2 = false;
    bool fired = false;         // a write has started the one-shots
    std::uint64_t fired_at = 0; // time of the last write
};

GamePort port;

// Bits 6 and 7 (stick B's buttons) read 1: released. Bits 2 and 3 (stick B's
// timers) read 0: idle.
constexpr std::uint8_t idle_value = 0xC0;

} // namespace

std::uint64_t one_shot_ticks(double position) {
    const double p = std::clamp(position, -1.0, 1.0);
    const double passes = p < 0.0 ? passes_at_centre + p * (passes_at_centre - passes_at_left)
                                  : passes_at_centre + p * (passes_at_right - passes_at_centre);
    return static_cast<std::uint64_t>(std::lround((passes + 1.0) * static_cast<double>(read_cost)));
}

void reset(bool attached) {
    port = GamePort{};
    port.attached = attached;
}

bool attached() {
    return port.attached;
}

void set_stick(double x, double y) {
    port.x = std::clamp(x, -1.0, 1.0);
    port.y = std::clamp(y, -1.0, 1.0);
}

void set_button(int button, bool pressed) {
    if (button == 1) {
        port.button1 = pressed;
    } else if (button == 2) {
        port.button2 = pressed;
    }
}

std::uint8_t in() {
    // The core has charged one port access; a read costs one loop pass.
    consume(read_cost - port_cost);
    if (!port.attached) {
        return 0xFF;
    }
    std::uint8_t value = idle_value;
    if (!port.button1) {
        value |= 0x10;
    }
    if (!port.button2) {
        value |= 0x20;
    }
    if (port.fired) {
        const std::uint64_t elapsed = clock.now - port.fired_at;
        if (elapsed < one_shot_ticks(port.x)) {
            value |= 0x01;
        }
        if (elapsed < one_shot_ticks(port.y)) {
            value |= 0x02;
        }
    }
    return value;
}

void out(std::uint8_t) {
    if (!port.attached) {
        return;
    }
    // A write while the timers still run starts them again from now (here we
    // define this).
    port.fired = true;
    port.fired_at = clock.now;
}

} // namespace platform::gameport
