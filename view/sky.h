#pragma once
// The sky picture: a small globe and stars, drawn right and left of the view's
// centre column. Each record: byte column from the centre byte, height in angle
// units (larger is higher), and a pattern word of eight 2-bit pixels (its low
// byte holds the left four).
#include <cstdint>
#include <vector>

namespace view {

struct SkyRecord {
    std::uint8_t column;
    std::int16_t height;
    std::uint16_t pattern;
};

// 168 records drawn right of the centre, 29 left of it.
const std::vector<SkyRecord>& sky_right();
const std::vector<SkyRecord>& sky_left();

} // namespace view
