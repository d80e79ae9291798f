#pragma once
// The sky picture: a small globe and stars, drawn right and left of the view's
// centre column. Each record: byte column from the centre byte (rightwards for
// the right list, leftwards for the left one), height in angle units (larger is
// higher), and a pattern word of eight 2-bit pixels (its low byte holds the left
// four).
#include <cstdint>
#include <span>

namespace view {

struct SkyRecord {
    std::uint8_t column = 0;
    std::int16_t height = 0;
    std::uint16_t pattern = 0;
};

// The sky table: 168 records drawn right of the centre, 29 left of it.
struct SkyTable {
    std::span<const SkyRecord> right;
    std::span<const SkyRecord> left;
};
extern const SkyTable sky_table;

} // namespace view
