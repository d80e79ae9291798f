// Line and span rasterisers: spans on the view rows, byte-edge masks, the row
// dither, the line walk with its tie-break and clipping, the dot, and the EGA
// colour loading and register protocol.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/line_state.h"
#include "fixture.h"
#include "platform/machine.h"
#include "platform/video_internal.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;
using display::adapter;
using display::driver;

// Segment of the plain memory that stands in for the page being drawn on CGA, EGA mono and
// Hercules; start points the configuration at it and clears 32 KB from there.
constexpr std::uint16_t back_buffer = 0x3000;

// A fresh machine with the adapter set up, its mode set and a clear drawing
// buffer. On EGA the view's register state is in force, with page B drawn.
void start(char letter) {
    switch (letter) {
    case 'C':
        testing_support::fresh(testing_support::machine(VideoHardware::cga));
        display::set_up_cga();
        break;
    case 'E':
        testing_support::fresh(testing_support::machine(VideoHardware::ega));
        display::set_up_ega();
        break;
    case 'M':
        testing_support::fresh(testing_support::machine(VideoHardware::ega_mono));
        display::set_up_ega_mono();
        break;
    default:
        testing_support::fresh(testing_support::machine(VideoHardware::hercules));
        display::set_up_hercules();
        break;
    }
    // Hercules is skipped because the video BIOS has no mode number for its graphics.
    if (letter != 'H') {
        platform::Regs r;
        r.ax = startup::config.video_mode;
        platform::bios_video(r);
    }
    display::draw_colour = 0;
    display::outline_mode = 0;
    if (letter == 'E') {
        startup::config.back_buffer_segment = 0xA800;
        platform::out(0x3C4, 2);
        platform::out(0x3C5, 0x0F);
        display::graphics_controller(0, 0x01);
        display::graphics_controller(1, 0x0F);
        // Leaves the Graphics Controller index on Bit Mask, the state that spans and lines must
        // also hand back. Moving this above the two register writes before it would leave the
        // index elsewhere.
        platform::out(0x3CE, 8);
        display::ega_esr_shadow = 0xFF;
        // The cache word holds the pattern in its high byte and the outline mode in its low byte.
        // 0055h therefore means pattern 0 with outline mode 55h, which matches no mode used here,
        // so the first span or line has to load Set/Reset.
        display::ega_colour_cache = 0x0055;
    } else {
        startup::config.back_buffer_segment = back_buffer;
        platform::fill_bytes(back_buffer, 0, 0, 0x8000);
    }
}

// Two-bit pixel value at view x on a view row of the back buffer.
int two_bit_pixel(int x, int row) {
    // The row table gives the byte that holds view x 0, and x is signed from there. The shift
    // rounds down and the mask stays positive, so x -1 is field 3 of the byte before, where a
    // division and remainder would pick byte 0.
    const auto offset =
        static_cast<std::uint16_t>(adapter.row_table[static_cast<std::size_t>(row)] + (x >> 2));
    return (platform::read8(back_buffer, offset) >> (6 - 2 * (x & 3))) & 3;
}

// EGA colour (0-15) at view x on a view row of the page being drawn.
int ega_pixel(int x, int row) {
    // Turns the segment into an offset within a plane: A800h less A000h is 800h paragraphs, or
    // 8000h bytes.
    const std::uint32_t page =
        static_cast<std::uint32_t>(startup::config.back_buffer_segment - 0xA000) << 4;
    // A negative x >> 3 becomes a huge unsigned number, but the sum wraps back, so x -1 lands one
    // byte before the row address.
    const std::uint32_t offset = page + adapter.row_table[static_cast<std::size_t>(row)] +
                                 static_cast<std::uint32_t>(x >> 3);
    int colour = 0;
    for (int p = 0; p < 4; ++p) {
        // Plane p supplies bit p of the colour, and bit 7 of a byte is its leftmost pixel.
        colour |=
            ((video::ega.planes[static_cast<std::size_t>(p)][offset & 0xFFFF] >> (7 - (x & 7))) & 1)
            << p;
    }
    return colour;
}

// The pixels of view x from..to on a row, one hex digit each.
std::string row_pixels(int row, int from, int to) {
    std::string s;
    for (int x = from; x <= to; ++x) {
        // Anything but EGA is read as two-bit fields, so on a one-bit screen a digit would stand
        // for a pair of screen pixels.
        const int v =
            startup::config.adapter_letter == 'E' ? ega_pixel(x, row) : two_bit_pixel(x, row);
        s += "0123456789ABCDEF"[v];
    }
    return s;
}

// Fills the walk state as the outline emitter does, top end first, and walks.
void walk(int x0, int r0, int x1, int r1) {
    // The end at r0 must not lie below r1: line_dy and the position count use r1 - r0 unsigned by
    // any abs, so a line given bottom end first would get a negative height and too few positions.
    const int dx = x1 - x0;
    // Rows are kept doubled throughout the walk, so the limit, the start row and the step of 2
    // must all use the same scale. CGA's last row 141 gives a limit of 282.
    display::line_row_limit = static_cast<std::int16_t>(2 * driver.view_last_row);
    display::line_x_start = static_cast<std::int16_t>(x0);
    display::line_x_step = static_cast<std::int16_t>(dx < 0 ? -1 : dx > 0 ? 1 : 0);
    display::line_dx = static_cast<std::int16_t>(std::abs(dx));
    display::line_dy = static_cast<std::int16_t>(r1 - r0);
    display::line_row_step = static_cast<std::int16_t>(r1 > r0 ? 2 : 0);
    display::line_x = static_cast<std::int16_t>(x0);
    display::line_row_twice = static_cast<std::int16_t>(2 * r0);
    display::line_error = 0;
    // The walk moves either sideways or down, never diagonally, so it visits |dx| + dy + 1
    // positions. From (0,1) to (3,2) that is 5: (0,1), (1,1), (1,2), (2,2), (3,2).
    display::line_positions = static_cast<std::uint16_t>(std::abs(dx) + (r1 - r0) + 1);
    driver.trace_line();
}

// Both ends are inclusive view x values. The rasteriser takes the row's address, not its number,
// so it cannot derive the dither phase itself; parity supplies it.
void span(int left, int right, int row, int parity = 0) {
    driver.fill_span(static_cast<std::int16_t>(left), static_cast<std::int16_t>(right),
                     adapter.row_table[static_cast<std::size_t>(row)],
                     static_cast<std::uint16_t>(parity));
}

// Draws the full view width at known rows and compares entire scan lines, which checks the row
// table, the interleaved banks and the view's x bounds together.
TEST(Spans, LevelFlightRowsCoverTheViewColumns) {
    struct Case {
        char adapter;
        int row;
        std::uint16_t line_start; // offset of the scan line's first byte
        int bytes;
        std::uint8_t last_byte; // the pattern's share of the byte holding view_x_max
    };
    const Case cases[] = {
        {'C', 0, 0x2050, 80, 0xC0},             // line 3, odd bank
        {'C', 1, 0x00A0, 80, 0xC0},             // line 4
        {'C', 141, 0x1680, 80, 0xC0},           // line 144
        {'M', 0, 400, 80, 0xC0},                // row 5
        {'H', 0, 0x2000 + 90, 90, 0xC0},        // line 5, bank 1
        {'H', 248, 0x2000 + 90 * 63, 90, 0xC0}, // line 253, bank 1
    };
    for (const Case& c : cases) {
        start(c.adapter);
        // A solid pattern passes through the one-bit dither unchanged, so the same expected bytes
        // serve every adapter in the table.
        display::draw_colour = 0xFF;
        span(driver.view_x_min, driver.view_x_max, c.row, 1);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.bytes), 0xFF);
        expected.front() = 0x00; // the side strip's byte is the frame's
        expected.back() = c.last_byte;
        std::vector<std::uint8_t> got;
        for (int b = 0; b < c.bytes; ++b) {
            got.push_back(
                platform::read8(back_buffer, static_cast<std::uint16_t>(c.line_start + b)));
        }
        EXPECT_EQ(got, expected) << c.adapter << " row " << c.row;
        // The byte before the line belongs to another scan line or to a gap, and would be hit by a
        // left edge placed one line start too early.
        EXPECT_EQ(platform::read8(back_buffer, static_cast<std::uint16_t>(c.line_start - 1)), 0)
            << c.adapter << " row " << c.row;
    }
}

TEST(Spans, TwoBitMasksAtByteEdges) {
    struct Case {
        int left, right;
        std::uint8_t background, colour;
        // Bytes are counted from the start of the scan line; byte 40 holds view x 0 to 3.
        std::vector<std::uint8_t> bytes_38_to_42;
    };
    // Traced for -3..5: byte 39 holds x -4 to -1 and loses its first field, giving 3Fh; byte 40 is
    // whole; byte 41 has x 4 and 5, giving F0h. For 1..2 in AAh over 55h, the fields read 01 10 10
    // 01, which is 69h.
    const Case cases[] = {
        {0, 0, 0x00, 0xFF, {0x00, 0x00, 0xC0, 0x00, 0x00}},
        {0, 3, 0x00, 0xFF, {0x00, 0x00, 0xFF, 0x00, 0x00}},
        {1, 2, 0x00, 0xFF, {0x00, 0x00, 0x3C, 0x00, 0x00}},
        {1, 2, 0x55, 0xAA, {0x55, 0x55, 0x69, 0x55, 0x55}}, // the other fields keep their pixels
        {-3, 5, 0x00, 0xFF, {0x00, 0x3F, 0xFF, 0xF0, 0x00}},
        {0, 7, 0x00, 0xAA, {0x00, 0x00, 0xAA, 0xAA, 0x00}},  // starts on field 0: first byte whole
        {-8, 4, 0x00, 0x55, {0x55, 0x55, 0x55, 0x40, 0x00}}, // odd count of whole bytes
        {-7, 8, 0xFF, 0x00, {0xC0, 0x00, 0x00, 0x00, 0x3F}},
    };
    for (const Case& c : cases) {
        start('C');
        const std::uint16_t row_address = adapter.row_table[10];
        // Fills the whole 80-byte line, since the row address points at its byte 40. A nonzero
        // background shows whether the edge masks keep neighbouring fields.
        platform::fill_bytes(back_buffer, static_cast<std::uint16_t>(row_address - 40),
                             c.background, 80);
        display::draw_colour = c.colour;
        span(c.left, c.right, 10);
        std::vector<std::uint8_t> got;
        for (int b = 38; b <= 42; ++b) {
            got.push_back(
                platform::read8(back_buffer, static_cast<std::uint16_t>(row_address - 40 + b)));
        }
        EXPECT_EQ(got, c.bytes_38_to_42) << c.left << ".." << c.right;
    }
}

TEST(Spans, OneBitRowDitherThinsHighBitPatterns) {
    struct Case {
        char adapter;
        std::uint8_t colour;
        int parity;
        std::uint8_t shown;
    };
    // AAh, 22h and 88h have just the high bit of their pairs set and are masked with 88h on odd
    // parity and 22h on even: AAh gives 88h or 22h, while 22h on an odd row vanishes. Parity 3
    // acts like 1, so the low bit decides. 55h and FFh also set low bits and stay whole.
    const Case cases[] = {
        {'M', 0xAA, 1, 0x88}, {'M', 0xAA, 0, 0x22}, {'M', 0xAA, 3, 0x88}, {'M', 0x55, 1, 0x55},
        {'M', 0x55, 0, 0x55}, {'M', 0xFF, 0, 0xFF}, {'M', 0x22, 1, 0x00}, {'H', 0xAA, 0, 0x22},
        {'H', 0x88, 1, 0x88}, {'C', 0xAA, 1, 0xAA}, // CGA shows the pattern as it is
    };
    for (const Case& c : cases) {
        start(c.adapter);
        display::draw_colour = c.colour;
        // Four logical pixels fill a byte, so -8..7 is exactly four whole bytes, from two before
        // the row address to one after. No edge mask can disturb the first and last bytes read
        // below.
        span(-8, 7, 20, c.parity);
        const std::uint16_t row_address = adapter.row_table[20];
        EXPECT_EQ(platform::read8(back_buffer, static_cast<std::uint16_t>(row_address - 2)),
                  c.shown)
            << c.adapter << " " << int{c.colour} << " parity " << c.parity;
        EXPECT_EQ(platform::read8(back_buffer, static_cast<std::uint16_t>(row_address + 1)),
                  c.shown);
        // On the one-bit screens the thinned pattern is also left in span_pattern, so the shared
        // state is checked along with the pixels.
        if (c.adapter != 'C') {
            EXPECT_EQ(display::span_pattern, c.shown);
        }
    }
}

TEST(LineWalk, PositionsOfTheStaircase) {
    struct Case {
        const char* what;
        int x0, r0, x1, r1;
        std::vector<std::string> rows; // view x -6..6 of rows r0-1 .. r0+rows-2
    };
    // A dot at x lights x - 1 and x, so a row of n neighbouring dots is n + 1 pixels wide. The
    // steep line visits (1,3), (0,3), (0,4), (0,5), (-1,5), (-1,6), (-1,7), which gives widths 3,
    // 2, 3, 2, 2. The blank first and last rows prove that nothing spills above or below.
    const Case cases[] = {
        {"(0,0) to (3,1): sideways first on a tie",
         0,
         1,
         3,
         2,
         {"0000000000000", "0000033300000", "0000003333000", "0000000000000"}},
        {"both ends equal: one dot two units wide",
         2,
         5,
         2,
         5,
         {"0000000000000", "0000000330000", "0000000000000"}},
        {"horizontal: dx + 1 dots on one row",
         -2,
         7,
         3,
         7,
         {"0000000000000", "0003333333000", "0000000000000"}},
        {"leftward and steep",
         1,
         3,
         -1,
         7,
         {"0000000000000", "0000033300000", "0000033000000", "0000333000000", "0000330000000",
          "0000330000000", "0000000000000"}},
        {"vertical: one dot per row",
         4,
         2,
         4,
         4,
         {"0000000000000", "0000000003300", "0000000003300", "0000000003300", "0000000000000"}},
    };
    for (const Case& c : cases) {
        start('C');
        display::draw_colour = 0xFF;
        walk(c.x0, c.r0, c.x1, c.r1);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(row_pixels(c.r0 - 1 + static_cast<int>(i), -6, 6), c.rows[i])
                << c.what << ", row " << i;
        }
    }
}

TEST(LineWalk, ClippingIsAsymmetric) {
    struct Case {
        const char* what;
        char adapter;
        int x0, r0, x1, r1;
        int from, to; // view x shown
        std::string row;
    };
    // The CGA bounds are -156 and 156. A dot on the left bound is not drawn from either direction.
    // One on the right bound is drawn when a rightward line arrives from inside: 150 to 160 plots
    // dots 150 to 156, lighting 149 to 156, but 160 to 150 starts plotting at 155. A vertical line
    // on the right bound is dropped on CGA but drawn on EGA, where the bound is 312.
    const Case cases[] = {
        {"leftward from beyond the right bound", 'C', 160, 4, 150, 4, 148, 159, "033333330000"},
        {"rightward may plot at the right bound", 'C', 150, 4, 160, 4, 148, 159, "033333333000"},
        {"leftward stops at the left bound", 'C', -150, 4, -160, 4, -159, -148, "000333333300"},
        {"rightward from beyond the left bound", 'C', -160, 4, -150, 4, -159, -148, "000333333300"},
        {"leftward starting on the left bound", 'C', -156, 4, -160, 4, -159, -148, "000000000000"},
        {"rightward starting on the right bound", 'C', 156, 4, 160, 4, 148, 159, "000000000000"},
        {"vertical on the right bound", 'C', 156, 4, 156, 5, 150, 159, "0000000000"},
        {"vertical inside the right bound", 'C', 155, 4, 155, 5, 150, 159, "0000330000"},
        {"vertical on the left bound", 'C', -156, 4, -156, 5, -159, -150, "0000000000"},
        {"EGA vertical on the right bound", 'E', 312, 4, 312, 5, 306, 315, "0000033000"},
        {"EGA vertical on the left bound", 'E', -312, 4, -312, 5, -315, -306, "0000000000"},
        {"EGA leftward from beyond", 'E', 316, 4, 305, 4, 300, 315, "0000333333330000"},
        {"EGA rightward to beyond", 'E', 305, 4, 316, 4, 300, 315, "0000333333333000"},
    };
    for (const Case& c : cases) {
        start(c.adapter);
        // FFh reads back as 3 on both adapters, as a CGA field and as an EGA colour, so the
        // expected strings share one digit.
        display::draw_colour = 0xFF;
        walk(c.x0, c.r0, c.x1, c.r1);
        EXPECT_EQ(row_pixels(c.r0, c.from, c.to), c.row) << c.what;
    }
}

TEST(LineWalk, StopsAtTheRowLimit) {
    start('C');
    display::draw_colour = 0x55;
    // The line is 22 rows long, but the last CGA view row is 141, so the walk has to end on the
    // row limit well before its position count runs out.
    walk(0, 139, 0, 160);
    EXPECT_EQ(row_pixels(139, -1, 0), "11");
    EXPECT_EQ(row_pixels(141, -1, 0), "11");
    EXPECT_EQ(row_pixels(142, -1, 0), "00"); // below the view, nothing
    start('C');
    display::draw_colour = 0x55;
    // A sloping line crosses the limit between sideways steps: on row 141 it plots dots 1 to 4,
    // then the step down to 142 must end it. The wide blank check catches a walk that goes on
    // sideways below the view.
    walk(0, 140, 30, 150);
    EXPECT_EQ(row_pixels(141, -2, 5), "00111110");
    EXPECT_EQ(row_pixels(142, -10, 40), std::string(51, '0'));
}

TEST(LineWalk, DotReplacesTwoUnitsAcrossBytes) {
    struct Case {
        char adapter;
        int x;
        std::uint16_t first; // offset from the row address of the first byte shown
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        // CGA x 0: pixels 159 and 160, field 3 of byte 39 and field 0 of byte 40.
        {'C', 0, 0xFFFF, {0x03, 0xC0}},
        {'C', 1, 0xFFFF, {0x00, 0xF0}},
        {'C', 3, 0xFFFF, {0x00, 0x0F}},
        // Logical pixels: x 0 lights screen pixels 318 to 321 (EGA mono), 358 to 361 (Hercules).
        {'M', 0, 0xFFFF, {0x03, 0xC0}},
        {'H', 2, 0xFFFF, {0x00, 0x3C}},
    };
    for (const Case& c : cases) {
        start(c.adapter);
        display::draw_colour = 0xFF;
        // Equal ends give zero dx and dy and a position count of 1, so the walk plots a single
        // dot.
        walk(c.x, 9, c.x, 9);
        // FFFFh works as -1 because the cast wraps the sum to 16 bits, giving the byte before the
        // row address.
        const auto at = static_cast<std::uint16_t>(adapter.row_table[9] + c.first);
        EXPECT_EQ(platform::read8(back_buffer, at), c.bytes[0]) << c.adapter << " x " << c.x;
        EXPECT_EQ(platform::read8(back_buffer, static_cast<std::uint16_t>(at + 1)), c.bytes[1])
            << c.adapter << " x " << c.x;
    }
    // EGA: x 0 covers bit 0 of byte 39 and bit 7 of byte 40; x 7 bits 6 and 7 of byte 40.
    start('E');
    display::draw_colour = 0x55;
    walk(0, 9, 0, 9);
    walk(7, 11, 7, 11);
    EXPECT_EQ(row_pixels(9, -2, 2), "01100");
    EXPECT_EQ(row_pixels(11, 4, 9), "001100");
}

TEST(EgaColour, FromPatternAndOutlineMode) {
    struct Case {
        std::uint8_t colour, outline, ega;
    };
    // Black, 55h, AAh and FFh map to 0 to 3. Repeating nibbles with three bits set give 3, two
    // adjacent bits (wrapping round) give 7, and a single bit gives 5 or 6 by its place in the
    // pair. 56h and 05h, whose nibbles differ, give 12. Outline mode 1 turns black into 14 but
    // leaves 55h at 1.
    const Case cases[] = {
        {0x00, 0, 0}, {0x55, 0, 1},  {0xAA, 0, 2},  {0xFF, 0, 3},  {0x77, 0, 3},
        {0xBB, 0, 3}, {0xDD, 0, 3},  {0xEE, 0, 3},  {0x11, 0, 5},  {0x44, 0, 5},
        {0x22, 0, 6}, {0x88, 0, 6},  {0x33, 0, 7},  {0xCC, 0, 7},  {0x66, 0, 7},
        {0x99, 0, 7}, {0x56, 0, 12}, {0x05, 1, 12}, {0x00, 1, 14}, {0x55, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display::ega_colour_of(c.colour, c.outline), c.ega)
            << int{c.colour} << "/" << int{c.outline};
    }
}

TEST(EgaColour, SetResetReloadsOnlyWhenTheCacheDiffers) {
    start('E');
    display::draw_colour = 0x66;
    span(-4, 3, 30);
    EXPECT_EQ(video::ega.gc[0], 7);
    EXPECT_EQ(display::ega_colour_cache, 0x6600);
    EXPECT_EQ(row_pixels(30, -5, 4), "0777777770");

    // The cache matches: Set/Reset is not written again.
    display::graphics_controller(0, 0x0A);
    // The Set/Reset write above moved the controller index, so it goes back to Bit Mask, where
    // start leaves it, before the next span.
    platform::out(0x3CE, 8);
    span(-4, 3, 31);
    // 0Ah is a deliberately wrong colour for pattern 66h: a reload would have put 7 back, so its
    // survival in the register and in the pixels proves that the cached word was trusted.
    EXPECT_EQ(video::ega.gc[0], 0x0A);
    EXPECT_EQ(row_pixels(31, -5, 4), "0AAAAAAAA0");

    // A black outline is dark grey.
    display::outline_mode = 1;
    display::draw_colour = 0x00;
    walk(0, 40, 3, 40);
    // Pattern 0 and outline mode 1 pack to 0001h. The earlier 6600h differs, so colour 14 is
    // loaded.
    EXPECT_EQ(display::ega_colour_cache, 0x0001);
    EXPECT_EQ(row_pixels(40, -2, 4), "0EEEEE0");

    // The ground renderer's 0055h forces a reload even for colour 55h.
    display::outline_mode = 0;
    display::draw_colour = 0x55;
    // The wanted word is 5500h, not 0055h, so the two differ although both contain 55h. Set/Reset
    // still holds 14 from the outline; pixels of colour 1 show that it was reloaded.
    display::ega_colour_cache = 0x0055;
    span(-1, 1, 50);
    EXPECT_EQ(row_pixels(50, -2, 2), "01110");
}

TEST(EgaRasters, PartialAndWholeBytes) {
    struct Case {
        int left, right;
    };
    // The cases take one pixel at either end of a byte, a partial byte, whole bytes alone, and
    // whole bytes with partial ends. -17..16 has four whole bytes with a single pixel on each
    // side.
    const Case cases[] = {{0, 0},  {7, 7},    {-8, -1},  {1, 7},
                          {-3, 9}, {-16, 15}, {-17, 16}, {-312, 311}};
    for (const Case& c : cases) {
        start('E');
        display::draw_colour = 0x55;
        span(c.left, c.right, 60);
        std::string expected;
        // The expected string spans the full 640-pixel line, so a stray pixel far from the span
        // fails too.
        for (int x = -320; x <= 319; ++x) {
            expected += (x >= c.left && x <= c.right) ? '1' : '0';
        }
        EXPECT_EQ(row_pixels(60, -320, 319), expected) << c.left << ".." << c.right;
        EXPECT_EQ(row_pixels(61, -320, 319), std::string(640, '0'));
    }
}

// Whenever interrupts are on, Enable Set/Reset holds ega_esr_shadow, and lines
// and spans leave the index at Bit Mask.
TEST(EgaRasters, RegistersAfterEachRoutine) {
    struct Case {
        const char* what;
        // True keeps the view state that start sets up; false switches to the text state, with
        // Enable Set/Reset 0 and a full Bit Mask, before the routine runs.
        bool view_state;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"fill_span", true, [] { span(-100, 100, 5); }},
        {"trace_line", true, [] { walk(-50, 3, 60, 90); }},
        {"trace_line clipped", true, [] { walk(400, 3, -400, 9); }},
        {"draw_glyph colour 1", false, [] { driver.draw_glyph('A', 0x5555, 0x0140); }},
        {"draw_glyph colour 2", false, [] { driver.draw_glyph('A', 0xAAAA, 0x0140); }},
        {"draw_glyph colour 3", false, [] { driver.draw_glyph('A', 0xFFFF, 0x0140); }},
        {"draw_lamp", false, [] { driver.draw_lamp(2, 0x5555); }},
        {"draw_score", false, [] { driver.draw_score(1234, 30); }},
        {"present_frame", false, [] { driver.present_frame(); }},
    };
    for (const Case& c : cases) {
        start('E');
        if (!c.view_state) {
            display::graphics_controller(1, 0x00);
            display::graphics_controller(8, 0xFF);
            // The shadow has to change together with the register, because the check after drawing
            // compares the two.
            display::ega_esr_shadow = 0;
        }
        display::draw_colour = 0xAA;
        c.draw();
        EXPECT_TRUE(platform::interrupts_enabled()) << c.what;
        // Enable Set/Reset has one bit for each of the four planes, while the shadow may hold FFh,
        // so the comparison masks the high bits away.
        EXPECT_EQ(video::ega.gc[1], display::ega_esr_shadow & 0x0F) << c.what;
        // Map Mask must again enable all four planes, or later drawing would miss some of them.
        EXPECT_EQ(video::ega.seq[2], 0x0F) << c.what;
        if (c.view_state) {
            EXPECT_EQ(video::ega.gc_index, 8) << c.what;
        }
    }
}

} // namespace
