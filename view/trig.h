#pragma once
// Fixed-point trigonometry and the per-frame view geometry.
//
// Angles are in units of 0.3 degree (1200 to a turn, 300 to a right angle);
// trigonometric values are Q15 (32767 stands for 1.0).
#include <array>
#include <cstdint>
#include <string>

namespace view {

// sine_table[k] = 32767 x sin(k x 0.3 degree) for k = 0..299, as stored (a few
// entries near 36.6 and 87.6..89.4 degrees differ from the rounded sine by a
// unit or so). The words before it read as 0 (k = -8..-1) and the seven words
// after it as 32767 (k = 300..306), so the lookups below need no folding.
extern const std::int16_t* const sine_table;
constexpr int sine_table_first = -8;
constexpr int sine_table_last = 306;

// sine(k) for |k| <= 306; cosine(k) for |k| <= 308 (0 beyond 300).
std::int16_t sine(int k);
std::int16_t cosine(int k);

// a x b / 32768, and 2 x (a x b / 65536), both rounded down, from the exact
// 32-bit product; the result is taken as 16 bits. Signed and unsigned forms.
std::int16_t mul_q15(std::int16_t a, std::int16_t b);
std::int16_t mul_q15_even(std::int16_t a, std::int16_t b);
std::uint16_t mul_q15_unsigned(std::uint16_t a, std::uint16_t b);
std::uint16_t mul_q15_even_unsigned(std::uint16_t a, std::uint16_t b);

constexpr std::int16_t planet_radius = 6400; // blocks of 256 m
constexpr std::int16_t arc_per_angle = 34;   // blocks of ground per angle unit
constexpr std::int16_t horizon_scale = 190;  // CGA rows per unit of tangent

// The quantities the view computes once per frame and shares between its parts.
struct ViewState {
    std::int16_t horizon_altitude = 0x7FFF; // altitude >> 16 the horizon was computed for
    std::int16_t disc_radius = 0x7FFF;      // planet outline radius, CGA rows
    std::int16_t horizon_dip = 0;           // horizon below the local horizontal, angle units
    std::int16_t horizon_arc = 128;         // ground distance to the horizon, blocks
    std::int16_t view_roll = 0x7FFF;        // the roll roll_shear was built for
    std::int16_t roll_magnitude = 0;        // |view_roll|
    std::array<std::int16_t, 128> roll_shear{};
    std::int16_t view_pitch = 0;         // pitch as the frame began
    std::int16_t pitch_rotation = 0;     // share of view_pitch turned into a rotation
    std::int16_t pitch_screen_shift = 0; // share of view_pitch shifting the picture, rows
    std::int16_t travel_angle = 0x7FFF;  // (pos_y >> 16) / 34 of the previous frame
    std::int16_t horizon_row = 0;        // view row of the horizon straight ahead
};

extern ViewState view;

// Horizon distance, dip, arc and disc radius for the present altitude block;
// nothing is done while the block stays the same.
void update_horizon();
// The roll offset table for the present roll; nothing is done while it stays.
void update_roll_shear();
// Splits view_pitch into a rotation of object points and a picture shift.
void split_pitch();

// The per-frame view quantities as a JSON object, for the harness.
std::string view_json();

} // namespace view
