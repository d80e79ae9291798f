#include "startup/screens.h"

#include <array>
#include <string>

#include "display/driver_table.h"
#include "flight/flight_state.h"
#include "flight/sound.h"
#include "platform/machine.h"
#include "startup/config.h"
#include "startup/hooks.h"
#include "startup/picture.h"

namespace startup {

using platform::in;
using platform::out;

namespace {

constexpr std::uint8_t model_at = 0xFC;
constexpr std::uint8_t model_pcjr = 0xFD;
constexpr std::uint8_t hercules_modes_above = 0x10; // modes above this are set by hand

constexpr std::uint16_t mode_control_port = 0x3D8;
constexpr std::uint16_t colour_select_port = 0x3D9;
constexpr std::uint16_t status_port = 0x3DA;
constexpr std::uint8_t status_not_active = 0x01;
constexpr std::uint8_t status_retrace = 0x08;
constexpr std::uint8_t display_off = 0x02; // graphics, video disabled
constexpr std::uint8_t display_on = 0x0A;  // graphics, video enabled

// The raster display: 359 frames (about six seconds) of 160 lines of 6
// colour-select values, from the byte after the title picture's end byte.
constexpr int raster_frames = 359;
constexpr int raster_lines = 160;
constexpr int raster_line_bytes = 6;
std::array<std::uint8_t, raster_lines * raster_line_bytes> raster_table;

// Where the RETITLE file ends: the loader put the back buffer right after it. On
// the EGA the flight screen points back_buffer_segment at a video page, so the
// value found before the first flight is kept.
std::uint16_t retitle_end = 0;

void set_mode(std::uint8_t mode) {
    platform::Regs r;
    r.ax = mode; // AH = 00h
    platform::bios_video(r);
}

void select_cga_palette_0() {
    platform::Regs r;
    r.ax = 0x0B00;
    r.bx = 0x0100;
    platform::bios_video(r);
}

void set_palette_registers(std::uint8_t one, std::uint8_t two, std::uint8_t three) {
    const std::uint8_t values[3] = {one, two, three};
    for (std::uint8_t reg = 1; reg <= 3; ++reg) {
        platform::Regs r;
        r.ax = 0x1000;
        r.bx = platform::Regs::make(values[reg - 1], reg);
        platform::bios_video(r);
    }
}

std::uint32_t title_area() {
    return static_cast<std::uint32_t>(config.retitle_segment - config.title_segment) * 16u;
}

std::uint32_t retitle_area() {
    if (config.back_buffer_segment < 0xA000) {
        retitle_end = config.back_buffer_segment;
    }
    if (retitle_end <= config.retitle_segment) {
        return 0;
    }
    return static_cast<std::uint32_t>(retitle_end - config.retitle_segment) * 16u;
}

// The raster table after the title stream's end byte; bytes beyond the TITLE
// file read as 0.
void load_raster_table(std::uint32_t end_byte) {
    const std::uint32_t area = title_area();
    for (std::size_t i = 0; i < raster_table.size(); ++i) {
        const std::uint32_t at = end_byte + 1 + static_cast<std::uint32_t>(i);
        raster_table[i] =
            at < area ? platform::read8(config.title_segment, static_cast<std::uint16_t>(at)) : 0;
    }
}

// Polls the status port until (status & bit) == want. A frame is about 10000
// polls; the bound keeps a missing status register from hanging the title.
void wait_status(std::uint8_t bit, bool want) {
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        const std::uint8_t status = in(status_port);
        if (((status & bit) != 0) == want) {
            return;
        }
    }
}

// One line of raster colours. In virtual time a CGA line is 76 PIT ticks, a port
// access 2 and busy_loop(n) (67n + 8) / 16 ticks: busy_loop(2) twice is 16,
// busy_loop(4) 17, busy_loop(7) 29. The pass is 7 port accesses (14 ticks) and
// pauses of 17, 16 and 29: 76 ticks, exactly one line, when the status read finds
// the display active. From the pass start the writes land at ticks 2, 4 (bytes 1
// and 2), 8, 10 (bytes 3 and 4), 29 and 47 (bytes 5 and 6), the status read at
// tick 6. Found in blanking, the pass is one tick (four 8088 clocks) shorter,
// which walks it back into the displayed part of the line.
void raster_pass(const std::uint8_t* b) {
    out(colour_select_port, b[0]);
    out(colour_select_port, b[1]);
    const std::uint8_t status = in(status_port);
    const bool active = (status & status_not_active) == 0;
    out(colour_select_port, b[2]);
    out(colour_select_port, b[3]);
    if (active) {
        platform::busy_loop(4);
    } else {
        platform::busy_loop(2);
        platform::busy_loop(2);
    }
    out(colour_select_port, b[4]);
    platform::busy_loop(2);
    platform::busy_loop(2);
    out(colour_select_port, b[5]);
    platform::busy_loop(7);
}

void raster_display() {
    platform::disable_interrupts();
    for (int frame = 0; frame < raster_frames; ++frame) {
        wait_status(status_retrace, true);
        wait_status(status_retrace, false);
        out(mode_control_port, display_on);
        if (config.machine_model == model_at) {
            continue;
        }
        // Ten horizontal blanking intervals: the first begins with the picture's
        // line 0, the tenth ends line 9.
        for (int i = 0; i < 10; ++i) {
            wait_status(status_not_active, false);
            wait_status(status_not_active, true);
        }
        // The blanking is found at tick 54 or 55 of line 9; 20 more ticks start
        // the first pass 2 or 1 ticks before line 10, so that table line k is drawn
        // on line 10 + k with its bytes at pixels 0, 12, 36, 48, 162 and 270 (six
        // further right when the blanking was found at tick 55).
        platform::busy_loop(1);
        platform::busy_loop(2);
        platform::busy_loop(2);
        for (int line = 0; line < raster_lines; ++line) {
            raster_pass(&raster_table[static_cast<std::size_t>(line * raster_line_bytes)]);
        }
    }
    platform::enable_interrupts();
}

} // namespace

void title_screen() {
    install_idle_handlers();
    platform::trace_event("title");
    flight::speaker_off();
    if (config.video_mode <= hercules_modes_above) {
        set_mode(config.video_mode);
        select_cga_palette_0();
        if (fast_timing()) {
            out(colour_select_port, 0x10);
        }
        delay(5);
        if (config.machine_model == model_pcjr) {
            set_palette_registers(0x02, 0x0C, 0x0F);
            decode_picture(config.title_segment, title_area());
            delay(15);
            return;
        }
        if (config.adapter_letter == 'E' || fast_timing()) {
            set_palette_registers(0x12, 0x14, 0x17);
            if (fast_timing()) {
                out(mode_control_port, display_off); // while the picture is written
            }
        }
    }
    const std::uint32_t end_byte = decode_picture(config.title_segment, title_area());
    if (!fast_timing()) {
        delay(config.machine_model == model_at ? 30 : 20);
        return;
    }
    if (config.machine_model != model_at) {
        load_raster_table(end_byte);
    }
    raster_display();
}

void between_games_screen() {
    install_idle_handlers();
    flight::speaker_off();
    if (config.video_mode <= hercules_modes_above) {
        set_mode(config.video_mode);
        if (config.screen_shift != 0) {
            out(0x3D4, 0x02); // horizontal sync position
            out(0x3D5, config.screen_shift);
        }
    }
    flight::beep();
    delay(4);
    if (fast_timing()) {
        out(mode_control_port, display_off);
    }
    decode_picture(config.retitle_segment, retitle_area());
    flight::FlightState& s = flight::state;
    if (s.score > s.high_score) {
        s.high_score = s.score;
    }
    platform::trace_event("between_games", "\"score\":" + std::to_string(s.score) +
                                               ",\"high_score\":" + std::to_string(s.high_score));
    display::driver.draw_score(s.score, 0x1E);
    display::driver.draw_score(s.high_score, 0x42);
    if (fast_timing()) {
        out(mode_control_port, display_on);
    }
}

} // namespace startup
