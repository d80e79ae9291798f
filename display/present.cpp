// Frame presentation and score digits.
//
// The view is drawn off screen and shown at once: copied from the back buffer
// (CGA, EGA mono, Hercules) or shown by switching the displayed EGA page.
// frame_state 0 tells the tick handler's dust step to keep off the screen
// while that happens; 1 says a fresh frame is there.
#include <cstddef>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/entries.h"
#include "display/score_digits.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace display {

std::array<std::uint8_t, 4> score_cells(std::int16_t value) {
    std::array<std::uint8_t, 4> cells{};
    std::uint16_t v = static_cast<std::uint16_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint16_t q = static_cast<std::uint16_t>(v / 10);
        const std::uint8_t r = static_cast<std::uint8_t>(v % 10);
        cells[i] = (q == 0 && r == 0 && i > 0) ? score_blank : r;
        v = q;
    }
    return cells;
}

namespace {

using startup::config;

// Copies `words` 16-bit words from the back buffer to the same offset of video memory.
void copy_to_screen(std::uint16_t offset, std::uint32_t words) {
    platform::copy_bytes(config.back_buffer_segment, offset, config.video_segment, offset,
                         2 * words);
}

void begin_frame() {
    flight::state.frame_state = 0;
}

void end_frame() {
    flight::state.frame_state = 1;
}

// Writes the four cells, units at the byte column, each row at `row_offsets`
// from 2 x (cell) bytes left of it.
template <std::size_t Rows, std::size_t Bytes>
void draw_score_cells(std::int16_t value, std::uint16_t first_byte, std::uint16_t byte_column,
                      const std::array<std::uint16_t, Rows>& row_offsets,
                      const std::array<std::array<std::uint8_t, Bytes>, 11>& digits) {
    static_assert(Bytes == 2 * Rows);
    const std::array<std::uint8_t, 4> cells = score_cells(value);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& glyph = digits[cells[i]];
        const auto k = static_cast<std::uint16_t>(byte_column - 2 * i);
        for (std::size_t row = 0; row < Rows; ++row) {
            const auto offset = static_cast<std::uint16_t>(first_byte + k + row_offsets[row]);
            platform::write8(config.video_segment, offset, glyph[2 * row]);
            platform::write8(config.video_segment, static_cast<std::uint16_t>(offset + 1),
                             glyph[2 * row + 1]);
        }
    }
}

constexpr std::array<std::uint16_t, 7> cga_score_rows = {0, 0x2000, 80, 0x2050, 160, 0x20A0, 240};
constexpr std::array<std::uint16_t, 9> ega_score_rows = {0, 80, 160, 240, 320, 400, 480, 560, 640};
constexpr std::array<std::uint16_t, 9> hercules_score_rows = {0,      0x2000, 0x4000, 0x6000, 90,
                                                              0x205A, 0x405A, 0x605A, 180};

void set_map_mask(std::uint8_t planes) {
    const InterruptsOff off;
    platform::out(seq_index_port, seq_map_mask);
    platform::out(seq_data_port, planes);
}

} // namespace

// Odd lines 3 to 143, then even lines 4 to 144.
void cga_present_frame() {
    begin_frame();
    copy_to_screen(0x2050, 2840);
    copy_to_screen(0x00A0, 2840);
    end_frame();
}

// Shows the page just drawn and makes the other one the drawing page. The
// start address low byte stays 0; nothing waits for the retrace.
void ega_present_frame() {
    begin_frame();
    const std::uint16_t drawn = config.back_buffer_segment;
    config.back_buffer_segment = static_cast<std::uint16_t>(drawn ^ 0x0A00);
    const auto start_high = static_cast<std::uint8_t>(static_cast<std::uint16_t>(drawn << 4) >> 8);
    {
        const InterruptsOff off;
        platform::out(crtc_index_port, 0x0C);
        platform::out(crtc_data_port, start_high);
    }
    end_frame();
}

// Rows 4 to 253.
void ega_mono_present_frame() {
    begin_frame();
    copy_to_screen(0x0140, 10000);
    end_frame();
}

// Lines 4 to 253: the four view stretches, one per bank.
void hercules_present_frame() {
    begin_frame();
    for (std::size_t i = 0; i < 4; ++i) {
        copy_to_screen(driver.view_clear_start[i], driver.view_clear_words[i]);
    }
    end_frame();
}

// Lines 184 to 190.
void cga_draw_score(std::int16_t value, std::uint16_t byte_column) {
    draw_score_cells(value, 0x1CC0, byte_column, cga_score_rows, cga_score_digits);
}

// Rows 324 to 332.
void ega_mono_draw_score(std::int16_t value, std::uint16_t byte_column) {
    draw_score_cells(value, 0x6540, byte_column, ega_score_rows, one_bit_score_digits);
}

// Lines 324 to 332, 5 bytes further right than the column.
void hercules_draw_score(std::int16_t value, std::uint16_t byte_column) {
    draw_score_cells(value, 0x1C7F, byte_column, hercules_score_rows, one_bit_score_digits);
}

// The EGA mono digits in planes 0 and 1; planes 2 and 3 keep the picture.
void ega_draw_score(std::int16_t value, std::uint16_t byte_column) {
    set_map_mask(0x03);
    ega_mono_draw_score(value, byte_column);
    set_map_mask(0x0F);
}

} // namespace display
