#include "startup/mission_screen.h"

#include "display/driver_table.h"
#include "instruments/panel.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace startup {

namespace {

using platform::fill_bytes;
using platform::write16;

// Every bit set: colour 3 on the CGA, colour 15 on the EGA.
constexpr std::uint8_t full = 0xFF;
// A side border: the last byte of one scan line (0Fh) and the first of the next (F0h).
constexpr std::uint16_t side_border = 0xF00F;

void border_words(std::uint16_t first, std::uint16_t stride, int count) {
    const std::uint16_t seg = config.video_segment;
    for (int n = 0; n < count; ++n) {
        write16(seg, static_cast<std::uint16_t>(first + stride * n), side_border);
    }
}

void full_bytes(std::uint16_t offset, std::uint32_t count) {
    fill_bytes(config.video_segment, offset, full, count);
}

void set_palette_register(std::uint8_t reg, std::uint8_t value) {
    platform::Regs r;
    r.ax = 0x1000;
    r.bx = platform::Regs::make(value, reg);
    platform::bios_video(r);
}

// Colour EGA: the flight palette, the two pages at 2000h and 8000h with the panel
// at 0 shown below the line-compare split, and the drawing state the view expects.
void ega_frame() {
    struct PaletteEntry {
        std::uint8_t reg, value;
    };
    static constexpr PaletteEntry flight_palette[] = {
        {1, 0x12}, {2, 0x24},  {3, 0x36},  {5, 0x02},  {6, 0x04},  {7, 0x06},
        {4, 0x01}, {11, 0x06}, {12, 0x30}, {14, 0x38}, {15, 0x3F},
    };
    for (const PaletteEntry& p : flight_palette) {
        set_palette_register(p.reg, p.value);
    }
    config.back_buffer_segment = 0xA800;
    platform::out(0x3D4, 0x0C); // start address high: page A at 2000h
    platform::out(0x3D5, 0x20);
    platform::out(0x3D4, 0x18); // line compare: the panel from scan line 260
    platform::out(0x3D5, 0x04);
    platform::out(0x3C4, 0x02); // sequencer index: map mask, for the tick handler
    platform::out(0x3CE, 0x08); // graphics controller index: bit mask, for the view
    display::ega_esr_shadow = 0;
    border_words(0x209F, 80, 256);
    full_bytes(0x2000, 160);  // page rows 0 and 1
    full_bytes(0x7000, 160);  // page rows 256 and 257
    full_bytes(0x0000, 7200); // the panel memory, 90 rows
    platform::copy_bytes(config.video_segment, 0x2000, config.video_segment, 0x8000, 20800);
}

void cga_frame() {
    border_words(0x004F, 80, 73); // even lines
    border_words(0x204F, 80, 73); // odd lines
    for (const std::uint16_t line : {0x0000, 0x2000, 0x16D0, 0x36D0}) {
        full_bytes(line, 80); // scan lines 0, 1, 146 and 147
    }
    full_bytes(0x1770, 2000); // scan lines 150 to 199, both banks
    full_bytes(0x3770, 2000);
}

void ega_mono_frame() {
    platform::out(0x3C4, 0x02);
    platform::out(0x3C5, 0x0F); // video and intensity planes alike
    border_words(0x009F, 80, 256);
    full_bytes(0x0000, 160);  // rows 0 and 1
    full_bytes(0x5000, 160);  // rows 256 and 257
    full_bytes(0x5140, 7200); // rows 260 to 349, the panel
}

// Four banks of 90-byte lines. In banks 1 to 3 the first border word starts at the
// last byte of the bank before, and the last line's right edge is a single byte.
void hercules_frame() {
    const std::uint16_t seg = config.video_segment;
    fill_bytes(seg, 0x0000, 0x00, 0x8000);
    border_words(0x0059, 90, 65);
    border_words(0x1FFF, 90, 65);
    border_words(0x3FFF, 90, 64);
    platform::write8(seg, static_cast<std::uint16_t>(0x3FFF + 90 * 64), 0x0F);
    border_words(0x5FFF, 90, 64);
    platform::write8(seg, static_cast<std::uint16_t>(0x5FFF + 90 * 64), 0x0F);
    for (const std::uint16_t line : {0x0000, 0x2000, 0x1680, 0x3680}) {
        full_bytes(line, 90); // scan lines 0, 1, 256 and 257
    }
    for (const std::uint16_t first : {0x16DA, 0x36DA, 0x56DA, 0x76DA}) {
        full_bytes(first, 1890); // scan lines 260 to 343, the panel
    }
}

} // namespace

void draw_flight_screen() {
    switch (config.adapter_letter) {
    case 'E':
        ega_frame();
        break;
    case 'C':
        cga_frame();
        break;
    case 'M':
        ega_mono_frame();
        break;
    case 'H':
        hercules_frame();
        break;
    default:
        return;
    }
    if (display::driver.back_buffer_size != 0) {
        // The off-screen frame starts with the same frame and panel.
        platform::copy_bytes(config.video_segment, 0, config.back_buffer_segment, 0,
                             display::driver.back_buffer_size);
    }
    for (std::size_t i = 0; i < instruments::label_lines.size(); ++i) {
        instruments::print_text(instruments::label_lines[i], display::driver.panel_line_offsets[i],
                                instruments::colour_3);
    }
}

} // namespace startup
