/*
 * Leads from the start keys to a running flight. mission_choice resets the flight state, takes a
 * start letter from the keyboard or the demonstration, fills the state through
 * set_initial_conditions, then sets the video mode, hooks the tick handler and draws the screen.
 * The conditions are in place before the tick handler is hooked, and the mode is set before the
 * drawing. The random word in the flight state varies the O, A and D starts. The quit sequence
 * returns early with no tick handler hooked, so the caller has to look at exit_request.
 */
#include "startup/mission.h"

#include <string>

#include "display/driver_table.h"
#include "flight/cargo.h"
#include "flight/flight_state.h"
#include "flight/sound.h"
#include "flight/tick.h"
#include "platform/machine.h"
#include "startup/arith.h"
#include "startup/config.h"
#include "startup/hooks.h"
#include "startup/mission_screen.h"

namespace startup {

using platform::Regs;

namespace {

struct KeyPress {
    std::uint8_t scan;
    std::uint8_t character;
};

// BIOS keyboard function 0 waits until a key arrives and removes it from the buffer.
KeyPress take_key() {
    Regs r;
    r.ax = 0x0000;
    platform::bios_keyboard(r);
    return {r.ah(), r.al()};
}

// Function 1 only looks: the zero flag is set when the buffer is empty, and a waiting key stays
// there for take_key.
bool key_waiting() {
    Regs r;
    r.ax = 0x0100;
    platform::bios_keyboard(r);
    return !r.zf;
}

void write_sync_position(std::uint8_t v) {
    // The position is kept as well as written, because a later mode set reloads the display
    // controller and set_up_mode_and_timing has to write it again.
    config.screen_shift = v;
    platform::out(0x3D4, 0x02);
    platform::out(0x3D5, v);
}

// Space: the picture one position one way; Backspace: the other. Between 42 and 46.
void centring_key(std::uint8_t scan) {
    if (scan == 0x39) {
        // A stored 0 counts as 45, so the first Space gives 44 and the first Backspace 46. A step
        // past 42 or 46 is dropped.
        const int v = config.screen_shift == 0 ? 44 : config.screen_shift - 1;
        if (v >= 42) {
            write_sync_position(static_cast<std::uint8_t>(v));
        }
    } else {
        const int v = (config.screen_shift == 0 ? 45 : config.screen_shift) + 1;
        if (v <= 46) {
            write_sync_position(static_cast<std::uint8_t>(v));
        }
    }
}

// Bits 8 to 23 of a 32-bit field, the lowest byte 0 and the highest byte 0
// (`with_sign`: the sign of the word).
std::int32_t middle_word(std::uint16_t word, bool with_sign) {
    if (with_sign) {
        // FFFFh becomes -256 here, but 16776960 (FFFF00h) on the unsigned path below.
        return static_cast<std::int32_t>(static_cast<std::int16_t>(word)) * 256;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word) << 8);
}

std::uint8_t low_byte(std::uint16_t w) {
    return static_cast<std::uint8_t>(w);
}
std::uint8_t high_byte(std::uint16_t w) {
    return static_cast<std::uint8_t>(w >> 8);
}

void set_up_mode_and_timing() {
    // Modes above 10h skip the whole set-up, palette and one-shot timer included.
    if (config.video_mode > 0x10) {
        return;
    }
    Regs r;
    r.ax = config.video_mode; // AH = 00h: set mode
    platform::bios_video(r);
    r.ax = 0x0B00;
    r.bx = 0x0100; // select CGA palette 0
    platform::bios_video(r);
    if (config.screen_shift != 0) {
        platform::out(0x3D4, 0x02);
        platform::out(0x3D5, config.screen_shift);
    }
    delay(4);
    auto palette = [](std::uint8_t reg, std::uint8_t value) {
        Regs p;
        p.ax = 0x1000;
        p.bx = Regs::make(value, reg);
        platform::bios_video(p);
    };
    if (config.machine_model == 0xFD) {
        palette(1, 0x02);
        palette(2, 0x0C);
        palette(3, 0x0F);
    } else if (fast_timing()) {
        palette(1, 0x12);
        palette(2, 0x14);
        palette(3, 0x3F);
        // Start the one-shot at the start of a vertical retrace.
        for (int i = 0; i < 100000 && (platform::in(0x3DA) & 0x08) != 0; ++i) {}
        // The loop before lets a retrace already under way finish; this one catches the next
        // beginning. The limit of 100000 reads on each keeps a status bit that never changes from
        // hanging the start.
        for (int i = 0; i < 100000 && (platform::in(0x3DA) & 0x08) == 0; ++i) {}
        // Channel 0, low byte then high byte, mode 0: one interrupt when the count runs out.
        platform::out(0x43, 0x30);
        platform::out(0x40, low_byte(flight::state.pit_count_top));
        platform::out(0x40, high_byte(flight::state.pit_count_top));
    }
}

} // namespace

void set_initial_conditions(char start) {
    flight::FlightState& s = flight::state;
    // Both bytes are taken before the O start alters random_word, so they keep the values at
    // entry.
    const std::uint8_t r0 = low_byte(s.random_word);
    const std::uint8_t r1 = high_byte(s.random_word);
    switch (start) {
    case 'O': {
        s.fuel = flight::full_fuel;
        s.pitch = static_cast<std::int16_t>((r0 & 0x7F) - 40);
        s.roll = static_cast<std::int16_t>((r1 & 0x1F) - 16);
        // O also advances random_word, and the later fields draw on the word as the previous step
        // left it. From 1234h the sum is E6C6h, so pos_x gets (6C6h - 800h) * 256 = -80384;
        // rotating by 2 gives B9B1h and a pos_y word of 433 + 2000 = 2433.
        s.random_word = static_cast<std::uint16_t>(s.random_word + 0xD492);
        s.pos_x = middle_word(static_cast<std::uint16_t>((s.random_word & 0x0FFF) - 0x800), true);
        s.random_word = arith::ror16(s.random_word, 2);
        s.pos_y = static_cast<std::int32_t>(
            static_cast<std::uint32_t>((s.random_word & 0x1FF) + 2000) << 16);
        s.random_word = arith::ror16(s.random_word, 2);
        s.altitude =
            middle_word(static_cast<std::uint16_t>((s.random_word & 0x3FFF) + 0xC000), false);
        // The two bytes rotate separately here, unlike the 16-bit rotations around this step.
        s.random_word = static_cast<std::uint16_t>((arith::ror8(high_byte(s.random_word), 1) << 8) |
                                                   arith::ror8(low_byte(s.random_word), 1));
        s.vel_y = middle_word(static_cast<std::uint16_t>((s.random_word & 0x7FF) + 0x6000), false);
        s.random_word = arith::ror16(s.random_word, 2);
        s.vel_z = static_cast<std::int16_t>(
            static_cast<std::uint16_t>((s.random_word & 0x7FFF) - 0x4000));
        break;
    }
    case 'A': {
        s.pitch = 75;
        s.fuel = 6000;
        // A leaves random_word alone and chains t1 to t4 instead. For 1234h: t1 = 15BCh, t2 =
        // 49BCh, t3 = 3C84h and t4 = 0896h, which makes the vel_y word 896h.
        const std::uint16_t t1 = static_cast<std::uint16_t>((s.random_word & 0x7FF) + 0x1388);
        s.altitude = middle_word(t1, false);
        const std::uint16_t t2 =
            static_cast<std::uint16_t>((((high_byte(t1) + r0) & 0xFF) << 8) | low_byte(t1));
        const std::uint16_t t3 = static_cast<std::uint16_t>((t2 & 0x1FFF) + 0x32C8);
        s.pos_y = middle_word(t3, false);
        const std::uint16_t t4 =
            static_cast<std::uint16_t>(((high_byte(t3) ^ r0) << 8) | (low_byte(t3) ^ r1));
        s.vel_y = middle_word(static_cast<std::uint16_t>((t4 & 0x1FF) + 0x800), false);
        break;
    }
    case 'D':
        s.demo_counter = 50;
        s.engine_on = 1;
        s.throttle = 20;
        s.pitch = 13;
        s.fuel = 6000;
        s.altitude = middle_word(static_cast<std::uint16_t>((r0 & 0x1F) + 0x72), false);
        s.pos_y = middle_word(static_cast<std::uint16_t>((r1 & 0x7F) + 0x1B8), false);
        s.vel_y = middle_word(static_cast<std::uint16_t>(((r0 ^ r1) & 0x7F) + 0x80), false);
        // The word runs from -63 to 64, so it needs the signed conversion.
        s.pos_x = middle_word(static_cast<std::uint16_t>((~r0 & 0x7F) - 63), true);
        break;
    case 'C':
        s.cargo_mode = 1;
        s.score = 0;
        [[fallthrough]];
    case 'G':
        // These are whole field values, not words for middle_word: 0A00h is what the word 0Ah
        // would give.
        s.altitude = 0x0A00;
        s.on_ground = 1;
        s.pos_y = 0x2200;
        break;
    default:
        break;
    }
}

void mission_choice() {
    flight::FlightState& s = flight::state;
    flight::reset_for_flight(s);
    char start = 'D';
    if (s.demo_counter == 0) {
        // Keys pressed earlier are thrown away so that they cannot pick a start.
        while (key_waiting()) {
            take_key();
        }
        for (;;) {
            KeyPress key = take_key();
            // Characters 88h and 11h in a row quit. If the second is another key, it is handled
            // below as an ordinary choice.
            if (key.character == 0x88) {
                key = take_key();
                if (key.character == 0x11) {
                    s.exit_request = 0x63;
                    return;
                }
            }
            bool chosen = true;
            switch (key.scan) {
            case 0x20:
                start = 'D';
                break;
            case 0x2E:
                start = 'C';
                break;
            case 0x22:
                start = 'G';
                break;
            case 0x1E:
                start = 'A';
                break;
            case 0x18:
                start = 'O';
                break;
            case 0x39:
            case 0x0E:
                if (fast_timing()) {
                    centring_key(key.scan);
                }
                chosen = false;
                break;
            default:
                chosen = false;
                break;
            }
            if (chosen) {
                break;
            }
        }
    }
    set_initial_conditions(start);
    flight::set_up_containers(start == 'C');
    platform::trace_event("mission_start", std::string("\"start\":\"") + start + "\"");
    flight::beep();
    set_up_mode_and_timing();
    // With interrupts off, no tick can arrive when only one of the two vectors has changed.
    platform::disable_interrupts();
    platform::set_vector(0x1C, flight::tick_plain_entry);
    if (fast_timing()) {
        platform::set_vector(0x08, flight::tick_fast_entry);
    }
    platform::enable_interrupts();
    platform::set_flight_active(true);
    draw_flight_screen();
}

} // namespace startup
