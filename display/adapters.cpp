// The four adapter set-ups: each fills the driver table, the row table and the
// companion values once at start-up.
#include "display/driver_table.h"
#include "display/entries.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace display {

// The entry points in the table stay null until one of the set-ups below has run, so nothing may
// be drawn through it before then.
DriverTable driver;
AdapterCompanions adapter;
std::uint8_t ega_esr_shadow = 0;

namespace {

using startup::config;

// Segment of the BIOS data area, where the BIOS keeps its own record of the active display.
constexpr std::uint16_t bda = 0x0040;

// The display the BIOS should consider active, when the command line gave no mode.
void claim_colour_display() {
    // Bits 4 and 5 of the equipment word give the initial display type. Clearing bit 4 turns 11b
    // (monochrome) into 10b (80-column colour): 0030h becomes 0020h, other bits kept.
    platform::write16(bda, 0x10, platform::read16(bda, 0x10) & static_cast<std::uint16_t>(~0x0010));
    // The current mode byte and the CRTC port base must agree: mode 3 is colour text, with its
    // CRTC at 3D4h.
    platform::write8(bda, 0x49, 3);
    platform::write16(bda, 0x63, 0x03D4);
}

// Counterpart for the monochrome adapters: mode 7 is monochrome text, with its CRTC at 3B4h.
void claim_monochrome_display() {
    platform::write16(bda, 0x10, platform::read16(bda, 0x10) | 0x0020);
    platform::write8(bda, 0x49, 7);
    platform::write16(bda, 0x63, 0x03B4);
}

// What one adapter's set-up writes: its driver table and the companions.
struct AdapterValues {
    // The tables below fill these fields by position up to the driver table, so a new or moved
    // field must be changed in all four. Swapping the two bools would still compile.
    char letter;
    char picture_ext;
    char font_ext;
    bool forces_plain_timing;
    bool monochrome;
    std::uint8_t default_mode;
    std::uint16_t video_segment;
    std::uint16_t bytes_per_row;
    std::uint16_t horizon_row_step;
    DriverTable table;
};

// Each clear stretch is 1440 words, 36 rows of 80 bytes, so 0050h + 0B40h gives the next start,
// 0B90h. Both buffer and screen use two 8 KB banks.
const AdapterValues cga_values = {
    'C',
    'C',
    'L',
    false,
    false,
    0x04,
    0xB800,
    80,
    32,
    {.present_frame = cga_present_frame,
     .draw_glyph = cga_draw_glyph,
     .draw_score = cga_draw_score,
     .draw_lamp = cga_draw_lamp,
     .fill_span = two_bit_fill_span,
     .trace_line = two_bit_trace_line,
     .draw_radar = cga_draw_radar,
     .view_clear_start = {0x0050, 0x0B90, 0x2050, 0x2B90},
     .view_clear_words = {1440, 1440, 1440, 1440},
     .tall_view = 0,
     .view_last_row = 141,
     .view_centre_row = 30,
     .view_x_min = -156,
     .view_x_max = 156,
     .projection_x_scale = 227,
     .projection_y_scale = -190,
     .radar_mark_offsets = {0x36B5, 0x36B5, 0x36B5, 0x36B5},
     .panel_line_offsets = {0x17C0, 0x19A0, 0x1B80, 0x1D60},
     .back_buffer_size = 16384},
};
// The stretches cover 63 + 62 + 62 + 62 = 249 rows, matching view_last_row 248. The back buffer
// size is 0 because ega_present_frame switches between two pages of video memory instead of
// copying.
const AdapterValues ega_values = {
    'E',
    'E',
    'H',
    true,
    false,
    0x10,
    0xA000,
    80,
    16,
    {.present_frame = ega_present_frame,
     .draw_glyph = ega_draw_glyph,
     .draw_score = ega_draw_score,
     .draw_lamp = ega_draw_lamp,
     .fill_span = planar_fill_span,
     .trace_line = planar_trace_line,
     .draw_radar = ega_draw_radar,
     .view_clear_start = {0x0190, 0x1540, 0x28A0, 0x3C00},
     .view_clear_words = {2520, 2480, 2480, 2480},
     .tall_view = 1,
     .view_last_row = 248,
     .view_centre_row = 50,
     .view_x_min = -312,
     .view_x_max = 312,
     .projection_x_scale = 454,
     .projection_y_scale = -380,
     .radar_mark_offsets = {0x6F95, 0x6FE5, 0xCF95, 0xCFE5},
     .panel_line_offsets = {0x0140, 0x0780, 0x0DC0, 0x1400},
     .back_buffer_size = 0},
};
// Same card memory layout as the colour EGA, but drawn into a back buffer of 350 rows x 80 bytes =
// 28000 and copied. The x range and x scale are half the colour EGA's.
const AdapterValues ega_mono_values = {
    'M',
    'M',
    'H',
    true,
    true,
    0x0F,
    0xA000,
    80,
    16,
    {.present_frame = ega_mono_present_frame,
     .draw_glyph = ega_mono_draw_glyph,
     .draw_score = ega_mono_draw_score,
     .draw_lamp = ega_mono_draw_lamp,
     .fill_span = dithered_fill_span,
     .trace_line = two_bit_trace_line,
     .draw_radar = one_bit_draw_radar,
     .view_clear_start = {0x0190, 0x1540, 0x28A0, 0x3C00},
     .view_clear_words = {2520, 2480, 2480, 2480},
     .tall_view = 1,
     .view_last_row = 248,
     .view_centre_row = 50,
     .view_x_min = -156,
     .view_x_max = 156,
     .projection_x_scale = 227,
     .projection_y_scale = -380,
     .radar_mark_offsets = {0x4F95, 0x4FE5, 0x4F95, 0x4FE5},
     .panel_line_offsets = {0x5280, 0x58C0, 0x5F00, 0x6540},
     .back_buffer_size = 28000},
};
// hercules_present_frame copies exactly these clear stretches, so changing them also changes what
// is shown.
const AdapterValues hercules_values = {
    'H',
    'H',
    'H',
    true,
    true,
    0x3F,
    0xB000,
    90,
    16,
    {.present_frame = hercules_present_frame,
     .draw_glyph = hercules_draw_glyph,
     .draw_score = hercules_draw_score,
     .draw_lamp = hercules_draw_lamp,
     .fill_span = dithered_fill_span,
     .trace_line = two_bit_trace_line,
     .draw_radar = hercules_draw_radar,
     .view_clear_start = {0x005A, 0x205A, 0x405A, 0x605A},
     .view_clear_words = {2835, 2835, 2790, 2790},
     .tall_view = 1,
     .view_last_row = 248,
     .view_centre_row = 50,
     .view_x_min = -176,
     .view_x_max = 176,
     .projection_x_scale = 255,
     .projection_y_scale = -380,
     .radar_mark_offsets = {0x3665, 0x3665, 0x5665, 0x7665},
     .panel_line_offsets = {0x1739, 0x18FB, 0x1ABD, 0x1C7F},
     .back_buffer_size = 32768},
};

// Each entry is the offset of the middle byte of a view row, which is why the lamp routines
// subtract 40 to count from the left edge.
void fill_row_table(char letter) {
    if (letter == 'C') {
        adapter.row_count = 150;
        for (int r = 0; r < 150; ++r) {
            const int line = r + 3;
            adapter.row_table[r] =
                static_cast<std::uint16_t>(0x2000 * (line % 2) + 80 * (line / 2) + 40);
        }
    } else if (letter == 'H') {
        adapter.row_count = 300;
        for (int r = 0; r < 300; ++r) {
            const int line = r + 5;
            adapter.row_table[r] =
                static_cast<std::uint16_t>(0x2000 * (line % 4) + 90 * (line / 4) + 45);
        }
    } else {
        // Letters E and M: memory is linear, so row 0 is at 80 x 5 + 40 = 440.
        adapter.row_count = 300;
        for (int r = 0; r < 300; ++r) {
            adapter.row_table[r] = static_cast<std::uint16_t>(80 * (r + 5) + 40);
        }
    }
}

// Graphics mode 720 x 348, page 0, cleared, video on.
void program_hercules() {
    // Values for CRTC registers 0 to 11. 2Dh is 45 characters of 16 pixels, 720 across; 57h is 87
    // character rows of 4 lines (register 9 holds 3), 348 down.
    static constexpr std::uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                              0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    // Graphics mode has to be permitted here before the mode port accepts it; the upper page stays
    // disabled.
    platform::out(0x3BF, 0x01);
    // Graphics with the video bit clear, so the picture stays dark while the CRTC is loaded and
    // memory is cleared.
    platform::out(0x3B8, 0x02);
    for (std::uint8_t i = 0; i < 12; ++i) {
        platform::out(0x3B4, i);
        platform::out(0x3B5, crtc[i]);
    }
    for (std::uint32_t offset = 0; offset < 32768; offset += 2) {
        platform::write16(0xB000, static_cast<std::uint16_t>(offset), 0x0000);
    }
    // Same mode with bit 3 set: video on, now that page 0 is black.
    platform::out(0x3B8, 0x0A);
}

void set_up(const AdapterValues& v) {
    adapter.picture_ext = v.picture_ext;
    adapter.font_ext = v.font_ext;
    config.adapter_letter = v.letter;
    // Overrides any earlier timing choice; the CGA leaves the switch as it found it.
    if (v.forces_plain_timing) {
        config.timing_switch = 'X';
    }
    // A mode that is already set is kept, and the BIOS data area is then left alone as well.
    if (config.video_mode == 0) {
        if (v.monochrome) {
            claim_monochrome_display();
        } else {
            claim_colour_display();
        }
        config.video_mode = v.default_mode;
    }
    config.video_segment = v.video_segment;
    fill_row_table(v.letter);
    adapter.bytes_per_row = v.bytes_per_row;
    adapter.horizon_row_step = v.horizon_row_step;
    driver = v.table;
    // Only the Hercules is switched to graphics here, by direct port writes; for the others the
    // mode is just recorded in config.
    if (v.letter == 'H') {
        program_hercules();
    }
}

} // namespace

void set_up_cga() {
    set_up(cga_values);
}
void set_up_ega() {
    set_up(ega_values);
}
void set_up_ega_mono() {
    set_up(ega_mono_values);
}
void set_up_hercules() {
    set_up(hercules_values);
}

} // namespace display
