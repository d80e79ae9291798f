#include "flight/tick.h"

#include "display/driver_table.h"
#include "display/dust.h"
#include "flight/cargo.h"
#include "flight/controls.h"
#include "flight/dynamics.h"
#include "flight/flight_state.h"
#include "flight/sound.h"
#include "instruments/panel.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace flight {

using platform::in;
using platform::out;

namespace {

constexpr std::uint16_t colour_select = 0x3D9;
constexpr std::uint16_t cga_status = 0x3DA;

void load_pit_count(std::uint16_t count) {
    out(0x40, static_cast<std::uint8_t>(count));
    out(0x40, static_cast<std::uint8_t>(count >> 8));
}

bool is_ega() {
    return startup::config.adapter_letter == 'E';
}

void ega_graphics_controller(std::uint8_t index, std::uint8_t value) {
    out(0x3CE, index);
    out(0x3CF, value);
}

// Which panel refresh flag the new even sub-tick clears.
void clear_refresh_flags(FlightState& s) {
    switch (s.sub_tick) {
    case 12:
        s.msg_drawn_a = 0;
        break;
    case 28:
        s.msg_drawn_b = 0;
        break;
    case 0:
    case 16:
        s.pos_row_drawn = 0;
        break;
    case 8:
    case 24:
        s.vel_row_drawn = 0;
        break;
    case 4:
    case 20:
        s.fuel_row_drawn = 0;
        break;
    default:
        break;
    }
}

} // namespace

void tick_plain_entry() {
    FlightState& s = state;
    s.tick_divider = static_cast<std::int8_t>(s.tick_divider - 1);
    if (s.tick_divider < 0) {
        s.tick_divider = 17;
    }
    if (s.tick_divider == 16 || s.tick_divider == 8) {
        return;
    }
    work_tick();
}

void tick_fast_entry() {
    FlightState& s = state;
    if (s.tick_divider & 1) {
        // Mid-frame: the lower part of the picture in the second colour set.
        load_pit_count(s.pit_count_bottom);
        out(colour_select, 0x30);
    } else {
        // Retrace phase: wait for the vertical retrace (it comes within a fraction
        // of a millisecond; the bound only guards against a status port that
        // never shows it).
        for (int i = 0; i < 20000 && (in(cga_status)&0x08) == 0; ++i) {}
        load_pit_count(s.pit_count_top);
        out(colour_select, 0x10);
    }
    out(0x20, 0x20);
    s.tick_divider = static_cast<std::int8_t>(s.tick_divider - 1);
    if (s.tick_divider < 0) {
        s.tick_divider = 119;
    }
    if (s.tick_divider % 8 == 0 || s.tick_divider == 60) {
        work_tick();
    }
}

void work_tick() {
    FlightState& s = state;
    if (s.crashed == 1) {
        return;
    }
    const bool saved_interrupts = platform::interrupts_enabled();
    platform::enable_interrupts();
    if (is_ega()) {
        // The text state the tick's own drawing needs.
        out(0x3C5, 0x0F);
        ega_graphics_controller(1, 0x00);
        ega_graphics_controller(8, 0xFF);
    }
    s.sub_tick = static_cast<std::uint8_t>((s.sub_tick + 1) & 31);
    read_joystick();
    if ((s.sub_tick & 1) == 0) {
        clear_refresh_flags(s);
    }
    update_pips();
    apply_roll_lock();
    if ((s.paused & 1) == 0 && s.frame_watchdog >= 0) {
        s.frame_watchdog = static_cast<std::int8_t>(s.frame_watchdog - 1);
        if ((s.sub_tick & 1) == 0) {
            integration_step();
            instruments::draw_engine_field();
        }
    }
    read_keyboard();
    refuel_transfer();
    display::dust_specks();
    s.random_word = static_cast<std::uint16_t>(s.random_word + 0x715D);
    if (is_ega()) {
        // Back to the drawing code's state; the index is left at the bit mask.
        out(0x3C5, 0x0F);
        ega_graphics_controller(1, display::ega_esr_shadow);
        ega_graphics_controller(3, 0x00);
        ega_graphics_controller(5, 0x00);
        out(0x3CE, 0x08);
    }
    if (!saved_interrupts) {
        platform::disable_interrupts();
    }
}

} // namespace flight
