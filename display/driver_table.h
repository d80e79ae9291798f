#pragma once
// The display driver table: the seven entry points of the chosen adapter and the
// numbers that describe its screen. Filled once at start-up by the adapter's
// set-up; code outside display/ draws only through it.
#include <array>
#include <cstdint>

namespace display {

struct DriverTable {
    void (*present_frame)() = nullptr;
    void (*draw_glyph)(std::uint8_t code, std::uint16_t colour_mask,
                       std::uint16_t offset) = nullptr;
    void (*draw_score)(std::int16_t value, std::uint16_t byte_column) = nullptr;
    void (*draw_lamp)(std::uint16_t byte_column, std::uint16_t pattern) = nullptr;
    void (*fill_span)(std::int16_t left_x, std::int16_t right_x, std::uint16_t row_address,
                      std::uint16_t row_parity) = nullptr;
    void (*trace_line)() = nullptr;
    void (*draw_radar)() = nullptr;
    std::array<std::uint16_t, 4> view_clear_start{};
    std::array<std::uint16_t, 4> view_clear_words{};
    std::uint8_t tall_view = 0;
    std::int16_t view_last_row = 0;
    std::int16_t view_centre_row = 0;
    std::int16_t view_x_min = 0;
    std::int16_t view_x_max = 0;
    std::int16_t projection_x_scale = 0;
    std::int16_t projection_y_scale = 0;
    std::array<std::uint16_t, 4> radar_mark_offsets{};
    std::array<std::uint16_t, 4> panel_line_offsets{};
    std::uint16_t back_buffer_size = 0;
};

// Companion values written by the set-up.
struct AdapterCompanions {
    std::uint16_t bytes_per_row = 0;
    std::uint16_t horizon_row_step = 0;
    char picture_ext = ' ';
    char font_ext = ' ';
    std::uint16_t row_count = 0; // entries in row_table: 150 or 300
    std::array<std::uint16_t, 300> row_table{};
};

extern DriverTable driver;
extern AdapterCompanions adapter;

// The value last written to the EGA's Enable Set/Reset register by the drawing
// code; the tick handler restores the register from it.
extern std::uint8_t ega_esr_shadow;

// The four set-ups, one per adapter letter.
void set_up_cga();
void set_up_ega();
void set_up_ega_mono();
void set_up_hercules();

} // namespace display
