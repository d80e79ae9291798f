#include "startup/sequences.h"

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace startup {

namespace {

constexpr std::uint16_t cga_mode_control = 0x3D8;
constexpr std::uint8_t display_off = 0x02; // 320 x 200 graphics, video off
constexpr std::uint8_t display_on = 0x0A;  // the same, video on

constexpr std::uint32_t short_pause = 1200;
constexpr std::uint32_t long_pause = 8000;

constexpr std::uint16_t crash_row_bytes = 80;
constexpr std::uint16_t crash_rows = 25;
constexpr std::uint16_t shown_bytes = 78; // bytes 1 to 78 of every row

// How the box is laid out in one stretch of lines: `fill_before` lines of fill,
// then every CRASH row on `repeat` consecutive lines, then `fill_after` lines of
// fill. Hercules lines are wider than the row and pad it on both sides.
struct BoxLayout {
    std::uint16_t first_offset;
    std::uint16_t line_step;
    std::uint16_t fill_before;
    std::uint16_t repeat;
    std::uint16_t fill_after;
    std::uint16_t pad_left;  // bytes of fill before the row
    std::uint16_t pad_right; // bytes of fill after it
};

// CGA: even bank from scan line 4, odd bank from scan line 3; each row lands on
// two neighbouring scan lines (48 and 49 for row 0).
constexpr BoxLayout cga_even_bank = {0x00A1, 80, 22, 1, 24, 0, 0};
constexpr BoxLayout cga_odd_bank = {0x2051, 80, 23, 1, 23, 0, 0};
// EGA and EGA mono: lines 5 to 253, each row on 4 lines.
constexpr BoxLayout ega_box = {0x0191, 80, 73, 4, 76, 0, 0};
// Hercules, one bank (add bank x 2000h): bank lines 1 to 62, 88 bytes wide.
constexpr BoxLayout hercules_bank = {0x005B, 90, 18, 1, 19, 4, 6};

void fill_line(std::uint16_t segment, std::uint16_t offset, std::uint16_t bytes,
               std::uint16_t fill) {
    platform::fill_words(segment, offset, fill, bytes / 2u);
}

void draw_box(std::uint16_t segment, const BoxLayout& box, std::uint16_t bank_offset,
              std::uint16_t fill) {
    const std::uint16_t source_segment = platform::program_segment();
    const auto width = static_cast<std::uint16_t>(box.pad_left + shown_bytes + box.pad_right);
    auto offset = static_cast<std::uint16_t>(box.first_offset + bank_offset);
    const auto next_line = [&] { offset = static_cast<std::uint16_t>(offset + box.line_step); };
    for (std::uint16_t i = 0; i < box.fill_before; ++i, next_line()) {
        fill_line(segment, offset, width, fill);
    }
    for (std::uint16_t row = 0; row < crash_rows; ++row) {
        const auto source =
            static_cast<std::uint16_t>(config.crash_offset + row * crash_row_bytes + 1);
        for (std::uint16_t k = 0; k < box.repeat; ++k, next_line()) {
            fill_line(segment, offset, box.pad_left, fill);
            const auto at = static_cast<std::uint16_t>(offset + box.pad_left);
            platform::copy_bytes(source_segment, source, segment, at, shown_bytes);
            fill_line(segment, static_cast<std::uint16_t>(at + shown_bytes), box.pad_right, fill);
        }
    }
    for (std::uint16_t i = 0; i < box.fill_after; ++i, next_line()) {
        fill_line(segment, offset, width, fill);
    }
}

// EGA: planes 0, 2 and 3 take 0 from Set/Reset, plane 1 the written data. The
// tick handler rewrites Enable Set/Reset from the shadow, so the two change
// together with interrupts off.
void set_enable_set_reset(std::uint8_t value) {
    const display::InterruptsOff off;
    display::graphics_controller(display::gc_enable_set_reset, value);
    display::ega_esr_shadow = value;
}

void draw_ega_crash_picture(std::uint16_t page_segment) {
    {
        const display::InterruptsOff off;
        display::graphics_controller(display::gc_set_reset, 0x00);
    }
    set_enable_set_reset(0x0D);
    draw_box(page_segment, ega_box, 0, 0xFFFF);
    set_enable_set_reset(0x00);
}

// The tick handler changes tick_divider at every timer interrupt; this waits for
// its bit 0 to go from 0 to 1 and back to 0.
void tick_wait() {
    while ((flight::state.tick_divider & 1) == 0) {
        platform::busy_loop(1);
    }
    while ((flight::state.tick_divider & 1) != 0) {
        platform::busy_loop(1);
    }
}

void switch_display(std::uint8_t mode) {
    platform::out(cga_mode_control, mode);
}

// Under fast timing the CGA screen is blanked while it is redrawn.
void blank_before_redraw() {
    if (fast_timing()) {
        tick_wait();
        platform::busy_loop(short_pause);
        switch_display(display_off);
    }
}

void settle_after_redraw() {
    tick_wait();
    platform::busy_loop(short_pause);
    if (fast_timing()) {
        switch_display(display_on);
    }
    platform::busy_loop(long_pause);
}

} // namespace

void draw_crash_picture(std::uint16_t segment) {
    switch (config.adapter_letter) {
    case 'C':
        draw_box(segment, cga_even_bank, 0, 0xAAAA);
        draw_box(segment, cga_odd_bank, 0, 0xAAAA);
        break;
    case 'E':
        draw_ega_crash_picture(segment);
        break;
    case 'M':
        draw_box(segment, ega_box, 0, 0xAAAA);
        break;
    case 'H':
        for (std::uint16_t bank = 0; bank < 4; ++bank) {
            draw_box(segment, hercules_bank, static_cast<std::uint16_t>(bank * 0x2000), 0xAAAA);
        }
        break;
    default:
        break;
    }
}

void end_of_flight_sequence(int cycles, bool crash) {
    const bool ega = config.adapter_letter == 'E';
    if (ega && crash) {
        draw_crash_picture(config.back_buffer_segment);
    } else {
        flight::state.warn_divisor = 0;
    }
    for (int i = 0; i < cycles; ++i) {
        blank_before_redraw();
        if (ega) {
            display::driver.present_frame();
        } else {
            draw_crash_picture(config.video_segment);
        }
        settle_after_redraw();
        blank_before_redraw();
        display::driver.present_frame();
        settle_after_redraw();
    }
}

void crash_sequence() {
    end_of_flight_sequence(crash_cycles, true);
}

void hard_landing_sequence() {
    end_of_flight_sequence(hard_landing_cycles, false);
}

} // namespace startup
