/*
 * Lays out the globe and the stars as two record lists that are worked out at compile time. Each
 * list starts from its base records and then repeats some of them one turn higher or lower, so
 * that the same picture is found at both ends of the travel angle's range. The finished lists live
 * in static storage, and sky_table gives out views of them.
 */
#include "view/sky.h"

#include <array>
#include <cstddef>

namespace view {

namespace {

// The globe: heights 20 down to 3, byte columns 14, 16, 18 and 20; 0 marks no record.
// clang-format off
constexpr std::uint16_t globe[18][4] = {
    {0,      0x770F, 0,      0},      // 20
    {0x0100, 0x7755, 0x007C, 0},      // 19
    {0x3700, 0x7F55, 0xC07F, 0},      // 18
    {0x7700, 0x7FD5, 0x7077, 0},      // 17
    {0x7703, 0x7F77, 0x7C77, 0},      // 16
    {0x770F, 0x7F77, 0x7F77, 0},      // 15
    {0xD70F, 0x7677, 0x57A7, 0},      // 14
    {0xD73F, 0x7A77, 0x57AA, 0x00C0}, // 13
    {0xF73F, 0x6F77, 0x55AA, 0x00C0}, // 12
    {0xF73F, 0xAF77, 0x75A9, 0x00C0}, // 11
    {0xF7FF, 0xBEAA, 0x75A9, 0x00F0}, // 10
    {0xFAFF, 0xFEBE, 0x77A9, 0x00F0}, // 9
    {0xFAFF, 0xFEBE, 0x7FA9, 0x00F0}, // 8
    {0xFAFF, 0xAAAA, 0x7FA9, 0x00F0}, // 7
    {0xF7FF, 0xAA76, 0x75AA, 0x00F0}, // 6
    {0xFD3F, 0x5555, 0xA5AA, 0x00C0}, // 5
    {0x3C33, 0x1111, 0x2312, 0x00C0}, // 4
    {0xC30C, 0x4444, 0x8C48, 0},      // 3
};

constexpr SkyRecord right_stars[26] = {
    {12, 280, 0x00F0}, {18, 276, 0x3000}, {20, 296, 0x0300}, {24, 294, 0x0300},
    {26, 268, 0x0003}, {24, 260, 0x0030}, {6, 228, 0x0003},  {8, 212, 0x3000},
    {6, 160, 0xF000},  {26, 160, 0xF000}, {32, 163, 0x00F0}, {8, 146, 0x0003},
    {20, 130, 0x0030}, {24, 84, 0x0003},  {16, 80, 0x0300},  {22, 66, 0x3000},
    {22, 48, 0x0300},  {6, 34, 0x000F},   {6, 10, 0x0300},   {36, 36, 0x0030},
    {28, 8, 0x0030},   {32, -16, 0x0030}, {16, -40, 0x00F0}, {8, 912, 0x00F0},
    {38, 808, 0x00F0}, {18, 576, 0x00F0},
};

constexpr SkyRecord left_stars[17] = {
    {12, 286, 0x0030}, {10, 246, 0x0030}, {34, 208, 0x3000}, {18, 88, 0xF000},
    {18, 87, 0xF000},  {20, 62, 0x0003},  {0, 14, 0x0300},   {0, 20, 0x0030},
    {2, 26, 0x0003},   {10, 30, 0x0030},  {10, 2, 0x0F00},   {36, 26, 0x3000},
    {32, 18, 0x3000},  {12, -120, 0x3000}, {30, 1062, 0x00F0}, {28, 702, 0x00F0},
    {12, 516, 0x00F0},
};
// clang-format on

// One turn of the planet in angle units: repeats keep the sky in place when the
// travel angle jumps by a whole turn as the down-range position wraps.
constexpr int turn = 1200;

// Only the height changes: a star at 212 raised by one turn stands at 1412.
constexpr SkyRecord raised(const SkyRecord& r, int by) {
    return {r.column, static_cast<std::int16_t>(r.height + by), r.pattern};
}

template <std::size_t N>
struct SkyList {
    std::array<SkyRecord, N> records{};
    std::size_t size = 0;
    // There is no check for a full list here, but the lists are built in constant evaluation,
    // where one record too many stops the compilation.
    constexpr void add(const SkyRecord& r) { records[size++] = r; }
};

constexpr void add_globe(SkyList<168>& out, int raise) {
    constexpr std::uint8_t columns[4] = {14, 16, 18, 20};
    for (int row = 0; row < 18; ++row) {
        for (int c = 0; c < 4; ++c) {
            // Zero words are left out instead of being stored; 62 of the 72 cells hold a pattern,
            // so each call adds 62 records.
            if (globe[row][c] != 0) {
                out.add({columns[c], static_cast<std::int16_t>(20 - row + raise), globe[row][c]});
            }
        }
    }
}

// The capacity is the exact sum of the steps: 62 globe records, 26 stars, 62 globe records a turn
// higher, 16 raised stars and 2 lowered ones make 168.
constexpr SkyList<168> build_right() {
    SkyList<168> out;
    add_globe(out, 0);
    for (const SkyRecord& s : right_stars) {
        out.add(s);
    }
    add_globe(out, turn);
    // The bounds are positions in right_stars, so reordering that table changes which stars are
    // repeated.
    for (int i = 7; i <= 22; ++i) { // (8, 212) to (16, -40)
        out.add(raised(right_stars[i], turn));
    }
    out.add(raised(right_stars[23], -turn)); // (8, 912)
    out.add(raised(right_stars[24], -turn)); // (38, 808)
    return out;
}

constexpr SkyList<29> build_left() {
    SkyList<29> out;
    for (const SkyRecord& s : left_stars) {
        out.add(s);
    }
    for (int i = 3; i <= 13; ++i) { // (18, 88) to (12, -120)
        out.add(raised(left_stars[i], turn));
    }
    // The star (30, 1062) one turn lower: 1062 - 1200 = -138.
    out.add({30, -138, 0x00F0});
    return out;
}

constexpr SkyList<168> right_list = build_right();
constexpr SkyList<29> left_list = build_left();
// A full list also means that no zero-filled record is left at its end for the spans to expose.
static_assert(right_list.size == 168 && left_list.size == 29);

} // namespace

const SkyTable sky_table = {right_list.records, left_list.records};

} // namespace view
