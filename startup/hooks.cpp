#include "startup/hooks.h"

#include "flight/flight_state.h"
#include "flight/sound.h"
#include "startup/config.h"
#include "startup/printer_dump.h"

namespace startup {

using platform::in;
using platform::out;

platform::InterruptHandler saved_int0 = nullptr;
platform::InterruptHandler saved_int5 = nullptr;
platform::InterruptHandler saved_int8 = nullptr;
platform::InterruptHandler saved_int1c = nullptr;

namespace {

constexpr std::uint16_t game_port = 0x201;

void program_timer_divisor(std::uint8_t low, std::uint8_t high) {
    out(0x43, 0x36); // channel 0, low byte then high byte, mode 3
    out(0x40, low);
    out(0x40, high);
}

} // namespace

void delay(int units) {
    // The product is 32 bits wide, so units from 0 to 65535 fit: 5 units make 327680 passes.
    platform::busy_loop(static_cast<std::uint32_t>(units) * 65536u);
}

// Nothing to acknowledge here: the BIOS timer handler calls vector 1Ch and signals the end of
// interrupt itself.
void idle_handler() {}

void end_of_interrupt_handler() {
    // Without this command the interrupt controller would hold back later timer interrupts.
    out(0x20, 0x20);
}

// Divisions go through the one division routine, which applies the overflow
// rule itself; the handler on vector 0 stands for it should a divide error
// ever be raised, and returns at once.
void division_overflow_handler() {}

void calibrate_thresholds(std::uint16_t x, std::uint16_t y) {
    flight::FlightState& s = flight::state;
    // A quarter of the centre count sets the spacing: x = 100 gives q = 25 and thresholds 25, 75,
    // 125 and 175. Below 4 the quarter is 0 and all four equal the centre.
    const std::uint16_t q = static_cast<std::uint16_t>(x >> 2);
    s.joy_x_low = static_cast<std::uint16_t>(x - q);
    s.joy_x_far_low = static_cast<std::uint16_t>(x - 3 * q);
    s.joy_x_high = static_cast<std::uint16_t>(x + q);
    s.joy_x_far_high = static_cast<std::uint16_t>(x + 3 * q);
    const std::uint16_t r = static_cast<std::uint16_t>(y >> 2);
    s.joy_y_low = static_cast<std::uint16_t>(y - r);
    s.joy_y_far_low = static_cast<std::uint16_t>(y - 3 * r);
    s.joy_y_high = static_cast<std::uint16_t>(y + r);
    s.joy_y_far_high = static_cast<std::uint16_t>(y + 3 * r);
}

void detect_joystick() {
    flight::FlightState& s = flight::state;
    // Present only if every read shows both timers idle and both buttons released.
    bool idle = true;
    for (std::uint32_t i = 0; i < 65536; ++i) {
        if ((in(game_port)&0x33) != 0x30) {
            idle = false;
            break;
        }
    }
    if (!idle) {
        s.joystick_present = 0;
        return;
    }
    s.joystick_present = 1;
    if (config.machine_model == 0xFC) {
        s.joystick_timeout = 272;
    }
    // Interrupts stay off while polls are counted, since a handler running in between would lower
    // the counts. Each way out from here turns them on again.
    platform::disable_interrupts();
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t budget = s.joystick_timeout;
    out(game_port, 0);
    platform::busy_loop(2);
    // Both timer bits must rise after the trigger; an axis that stays low counts as no joystick.
    if ((in(game_port)&0x33) != 0x33) {
        platform::enable_interrupts();
        s.joystick_present = 0;
        return;
    }
    out(game_port, 0);
    platform::busy_loop(2);
    for (;;) {
        const std::uint8_t v = in(game_port);
        if ((v & 0x03) == 0) {
            break;
        }
        // The budget bounds the wait: 272 allows 271 counted polls, and the next one with a timer
        // still running gives up.
        if (--budget == 0) {
            platform::enable_interrupts();
            s.joystick_present = 0;
            return;
        }
        // Each axis counts only the polls at which its own bit is still set, so one loop times
        // both.
        x = static_cast<std::uint16_t>(x + (v & 1));
        y = static_cast<std::uint16_t>(y + ((v >> 1) & 1));
    }
    platform::enable_interrupts();
    calibrate_thresholds(x, y);
}

void machine_set_up() {
    if (fast_timing()) {
        platform::disable_interrupts();
        program_timer_divisor(0x00, 0x04); // divisor 1024, about 1165 interrupts a second
        platform::enable_interrupts();
        platform::busy_loop(65536);
    }
    saved_int0 = platform::get_vector(0x00);
    saved_int5 = platform::get_vector(0x05);
    saved_int1c = platform::get_vector(0x1C);
    saved_int8 = platform::get_vector(0x08);
    detect_joystick();
    platform::disable_interrupts();
    platform::set_vector(0x00, division_overflow_handler);
    platform::set_vector(0x05, print_screen_handler);
    platform::set_vector(0x1C, idle_handler);
    if (fast_timing()) {
        platform::set_vector(0x08, end_of_interrupt_handler);
    }
    platform::enable_interrupts();
}

void install_idle_handlers() {
    platform::disable_interrupts();
    platform::set_vector(0x1C, idle_handler);
    if (fast_timing()) {
        platform::set_vector(0x08, end_of_interrupt_handler);
    }
    platform::enable_interrupts();
}

void orderly_exit() {
    platform::arm_quit(false);
    flight::speaker_off();
    // No tick may arrive while the vectors and the timer rate belong to different set-ups.
    platform::disable_interrupts();
    platform::set_vector(0x05, saved_int5);
    platform::set_vector(0x08, saved_int8);
    platform::set_vector(0x1C, saved_int1c);
    platform::set_vector(0x00, saved_int0);
    program_timer_divisor(0x00, 0x00); // 65536: the BIOS's 18.2 Hz
    platform::enable_interrupts();
    platform::Regs r;
    r.ax = config.startup_video_mode; // AH = 00h: set mode
    platform::bios_video(r);
    platform::write16(config.video_segment, 0, 0x0000);
    delay(5);
    platform::dos_terminate();
}

} // namespace startup
