// Glyphs and lamps: which glyph a code draws, where the rows of a cell land on
// each adapter, the colour masks (EGA through Set/Reset) and the lamp blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/entries.h"
#include "fixture.h"
#include "platform/machine.h"
#include "platform/video_internal.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;
using display::driver;
using startup::config;

// RAM segment that the C, M and H adapters draw lamps into. The E cases replace it with a page of
// EGA memory, so this value means nothing there.
constexpr std::uint16_t back_buffer = 0x3000;
constexpr std::uint16_t chars_at = 0x1000;

// Byte j of glyph k in the test's CHARS: distinct everywhere, glyph 11 solid paper.
std::uint8_t glyph_byte(int k, int j) {
    // The sum wraps at 256 through the cast. Glyph 33 ('Q') starts with 33 * 7 + 1 = 232, or E8h,
    // and its second byte is F5h. Glyph 11 is FFh throughout, so a masked space cell shows the
    // bare mask.
    return k == 11 ? 0xFF : static_cast<std::uint8_t>(k * 7 + j * 13 + 1);
}

// Each case calls this first, so that nothing drawn by the case before can satisfy or spoil its
// checks.
void start(char letter) {
    testing_support::start_adapter(letter);
    // A glyph row is two bytes: 10 rows make 20 bytes on C, 18 rows make 36 on the others. The
    // stride must match what the driver uses, or every glyph after the first is read from the
    // wrong place.
    const int glyph_bytes = letter == 'C' ? 20 : 36;
    config.chars_offset = chars_at;
    // 80 glyphs cover indexes 0 to 79, the highest that glyph_index gives (code 127).
    for (int k = 0; k < 80; ++k) {
        for (int j = 0; j < glyph_bytes; ++j) {
            platform::write8(platform::program_segment(),
                             static_cast<std::uint16_t>(chars_at + k * glyph_bytes + j),
                             glyph_byte(k, j));
        }
    }
    config.back_buffer_segment = letter == 'E' ? 0xA800 : back_buffer;
    if (letter == 'E') {
        platform::out(0x3C4, 2); // the text state: Map Mask 0Fh, ESR 0, Bit Mask FFh
        platform::out(0x3C5, 0x0F);
        display::graphics_controller(1, 0x00);
        display::graphics_controller(8, 0xFF);
        // The shadow has to agree with the 0 just written to register 1, since the drawing code is
        // given both as its starting state.
        display::ega_esr_shadow = 0;
    } else {
        // The checks around a lamp expect 0 in the neighbouring bytes, so the buffer must start
        // out cleared.
        platform::fill_bytes(back_buffer, 0, 0, 0x8000);
    }
}

// Offset of byte b of scan line y in each layout.
std::uint16_t line_offset(char letter, int y, int b) {
    switch (letter) {
    case 'C':
        return static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2) + b);
    case 'H':
        return static_cast<std::uint16_t>(0x2000 * (y % 4) + 90 * (y / 4) + b);
    default:
        return static_cast<std::uint16_t>(80 * y + b);
    }
}

// A byte of video memory (EGA: the given plane).
std::uint8_t screen_byte(char letter, std::uint16_t offset, int plane = 0) {
    // M is read from plane 0 of the EGA model as well, through the default argument; only C and H
    // go through the video segment.
    if (letter == 'E' || letter == 'M') {
        return video::ega.planes[static_cast<std::size_t>(plane)][offset];
    }
    return platform::read8(config.video_segment, offset);
}

TEST(Glyphs, CodeChoosesTheGlyph) {
    struct Case {
        int code, glyph;
    };
    // Codes 48 to 127 give code - 48, so 'A' is 65 - 48 = 17 and 127 is 79. Codes outside that
    // range fall back to glyph 11, the space.
    const Case cases[] = {{'0', 0},  {'9', 9},  {':', 10}, {'=', 13}, {'@', 16},
                          {'A', 17}, {'Z', 42}, {127, 79}, {' ', 11}, {'/', 11},
                          {0, 11},   {128, 11}, {255, 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(display::glyph_index(static_cast<std::uint8_t>(c.code)), c.glyph) << c.code;
    }
}

TEST(Glyphs, RowsLandOnConsecutiveScanLines) {
    struct Case {
        char adapter;
        std::uint16_t mask;
        int top_line, first_byte, rows;
    };
    // On H the first byte is 9 rather than 4, because the 80-byte picture sits 5 bytes in on the
    // 90-byte line.
    const Case cases[] = {
        {'C', 0x5555, 152, 4, 10}, {'C', 0xFFFF, 152, 4, 10}, {'M', 0xAAAA, 264, 4, 18},
        {'M', 0xFFFF, 264, 4, 18}, {'H', 0x5555, 264, 9, 18}, {'H', 0xAAAA, 264, 9, 18},
    };
    for (const Case& c : cases) {
        start(c.adapter);
        // Cell 2 of the first panel line; code 200 draws the space glyph.
        driver.draw_glyph('Q', c.mask,
                          static_cast<std::uint16_t>(driver.panel_line_offsets[0] + 4));
        driver.draw_glyph(200, c.mask,
                          static_cast<std::uint16_t>(driver.panel_line_offsets[0] + 6));
        const int q = 'Q' - 48;
        for (int i = 0; i < c.rows; ++i) {
            const std::uint16_t at = line_offset(c.adapter, c.top_line + i, c.first_byte);
            // Only the low mask byte matters here, as a glyph byte has 8 bits. Both halves of
            // every mask in the table are equal, so the same expression also serves for the second
            // byte.
            EXPECT_EQ(screen_byte(c.adapter, at), glyph_byte(q, 2 * i) & c.mask)
                << c.adapter << " row " << i;
            EXPECT_EQ(screen_byte(c.adapter, static_cast<std::uint16_t>(at + 1)),
                      glyph_byte(q, 2 * i + 1) & c.mask)
                << c.adapter << " row " << i;
            // The space glyph is all ones, so these two bytes must equal the low and high halves
            // of the mask. This also shows that the second cell starts two bytes after the first
            // and leaves it intact.
            EXPECT_EQ(screen_byte(c.adapter, static_cast<std::uint16_t>(at + 2)), 0xFF & c.mask);
            EXPECT_EQ(screen_byte(c.adapter, static_cast<std::uint16_t>(at + 3)),
                      0xFF & (c.mask >> 8));
        }
        // The lines just below and just above the cell must stay blank, which catches a wrong row
        // count or a start one line off.
        EXPECT_EQ(screen_byte(c.adapter, line_offset(c.adapter, c.top_line + c.rows, c.first_byte)),
                  0);
        EXPECT_EQ(screen_byte(c.adapter, line_offset(c.adapter, c.top_line - 1, c.first_byte)), 0);
    }
}

// Paper colour 15 for FFFFh, 9 (planes 0 and 3) for low bits 1 or 0, 13
// (planes 0, 2 and 3) for low bits 2; ink black; the cell replaces the picture.
TEST(Glyphs, EgaMaskChoosesThePaperColour) {
    struct Case {
        std::uint16_t mask;
        int glyph_planes; // planes that receive the glyph; the others get 0
    };
    // The last two masks differ from the patterned ones in all but their low two bits, so they
    // show that those bits alone pick the colour.
    const Case cases[] = {
        {0xFFFF, 0x0F}, {0x5555, 0x09}, {0xAAAA, 0x0D}, {0x0000, 0x09}, {0x0002, 0x0D}};
    for (const Case& c : cases) {
        start('E');
        for (auto& plane : video::ega.planes) {
            // A nonzero background proves that planes outside the paper colour are really written
            // with 0; a skipped plane would still hold A5h.
            std::fill(plane.begin(), plane.end(), 0xA5);
        }
        driver.draw_glyph('K', c.mask, 0x0780);
        const int k = 'K' - 48;
        for (int i = 0; i < 18; ++i) {
            for (int p = 0; p < 4; ++p) {
                const auto at = static_cast<std::uint16_t>(0x0780 + 80 * i);
                // Coloured cells are the plain glyph; only the colour 3 cell goes through the mask.
                const std::uint8_t glyph =
                    (c.mask & 3) == 3 ? glyph_byte(k, 2 * i) & c.mask : glyph_byte(k, 2 * i);
                // For mask AAAAh the planes are 0Dh, so planes 0, 2 and 3 carry the glyph and
                // plane 1 must read 0 on each of the 18 lines.
                const std::uint8_t want = (c.glyph_planes >> p) & 1 ? glyph : 0;
                EXPECT_EQ(screen_byte('E', at, p), want)
                    << "mask " << c.mask << " row " << i << " plane " << p;
            }
        }
        // The line after the cell keeps the background: a nineteenth row would have replaced it.
        EXPECT_EQ(screen_byte('E', 0x0780 + 80 * 18, 1), 0xA5);
        // Enable Set/Reset must be back at 0, or later processor writes would have their data
        // replaced by the Set/Reset colour.
        EXPECT_EQ(video::ega.gc[1], 0);
    }
}

TEST(Lamps, BlocksInTheDrawingBuffer) {
    struct Case {
        char adapter;
        std::uint16_t column, pattern;
        int first_line, lines, first_byte;
    };
    // The column is a byte position in an 80-byte line. H adds its 5-byte margin, so columns 2 and
    // 76 land on bytes 7 and 81.
    const Case cases[] = {
        {'C', 2, 0x5555, 8, 12, 2},    {'C', 76, 0xAAAA, 8, 12, 76}, {'M', 2, 0x5555, 17, 20, 2},
        {'M', 76, 0xAAAA, 17, 20, 76}, {'H', 2, 0x5555, 16, 20, 7},  {'H', 76, 0xAAAA, 16, 20, 81},
    };
    for (const Case& c : cases) {
        start(c.adapter);
        driver.draw_lamp(c.column, c.pattern);
        // Lamps are read from the RAM buffer, unlike glyphs, which the tests above find in video
        // memory.
        auto at = [&](int line, int b) {
            return platform::read8(back_buffer, line_offset(c.adapter, line, c.first_byte + b));
        };
        for (int y = c.first_line; y < c.first_line + c.lines; ++y) {
            // The pattern is stored low byte first and is exactly one word wide, so the bytes at
            // -1 and 2 stay 0.
            EXPECT_EQ(at(y, 0), c.pattern & 0xFF) << c.adapter << " line " << y;
            EXPECT_EQ(at(y, 1), c.pattern >> 8) << c.adapter << " line " << y;
            EXPECT_EQ(at(y, -1), 0);
            EXPECT_EQ(at(y, 2), 0);
        }
        EXPECT_EQ(at(c.first_line - 1, 0), 0) << c.adapter;
        EXPECT_EQ(at(c.first_line + c.lines, 0), 0) << c.adapter;
    }
}

// The space glyph on row 11 of the page being drawn, never the displayed one.
TEST(Lamps, EgaSpaceGlyphInLampColour) {
    struct Case {
        std::uint16_t drawing_segment, pattern;
        int planes;
    };
    // Pattern 5555h lights plane 0 alone, AAAAh plane 1 alone, and FFFFh all four.
    const Case cases[] = {{0xA800, 0x5555, 0x01},
                          {0xA800, 0xAAAA, 0x02},
                          {0xA800, 0xFFFF, 0x0F},
                          {0xA200, 0x5555, 0x01}};
    for (const Case& c : cases) {
        start('E');
        // This must follow start, which sets the segment to A800h for every E case.
        config.back_buffer_segment = c.drawing_segment;
        // Plane offsets count from segment A000h, so A800h is 800h paragraphs further, or offset
        // 8000h, and A200h is 2000h.
        const std::uint16_t page = c.drawing_segment == 0xA800 ? 0x8000 : 0x2000;
        const std::uint16_t shown = c.drawing_segment == 0xA800 ? 0x2000 : 0x8000;
        driver.draw_lamp(76, c.pattern);
        // Rows 10 and 29 are the neighbours of the 18 lit rows 11 to 28 and must stay dark.
        for (int row = 10; row <= 29; ++row) {
            for (int p = 0; p < 4; ++p) {
                const bool lit = row >= 11 && row <= 28 && ((c.planes >> p) & 1);
                const auto at = static_cast<std::uint16_t>(page + 80 * row + 76);
                EXPECT_EQ(screen_byte('E', at, p), lit ? 0xFF : 0x00)
                    << "row " << row << " plane " << p;
                EXPECT_EQ(screen_byte('E', static_cast<std::uint16_t>(at + 1), p),
                          lit ? 0xFF : 0x00);
                EXPECT_EQ(screen_byte('E', static_cast<std::uint16_t>(shown + 80 * row + 76), p),
                          0);
            }
        }
        EXPECT_EQ(video::ega.gc[1], 0);
    }
}

} // namespace
