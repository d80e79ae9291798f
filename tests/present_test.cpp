// Frame presentation and score digits: exactly the view lines are copied, the
// EGA pages alternate under frame_state 0 then 1, and the digits land in their
// cells on each adapter.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/score_digits.h"
#include "fixture.h"
#include "platform/machine.h"
#include "platform/video_internal.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;
using display::driver;
using startup::config;

// A segment in ordinary RAM, used as the copy source for the adapters other than 'E'.
constexpr std::uint16_t back_buffer = 0x3000;

void start(char letter) {
    testing_support::start_adapter(letter);
    // On 'E' the back buffer is itself a page of video memory, so presenting flips pages instead
    // of copying.
    config.back_buffer_segment = letter == 'E' ? 0xA800 : back_buffer;
}

std::uint8_t screen_byte(char letter, std::uint32_t offset, int plane = 0) {
    // These two are read straight from the plane arrays, since a CPU read would depend on the
    // adapter's read-plane setting. `plane` has no effect for the other adapters.
    if (letter == 'E' || letter == 'M') {
        return video::ega.planes[static_cast<std::size_t>(plane)][offset];
    }
    return platform::read8(config.video_segment, static_cast<std::uint16_t>(offset));
}

std::uint8_t pattern_at(std::uint32_t offset) {
    // offset * 7 alone repeats every 256 bytes. Adding the high byte makes blocks 256 bytes apart
    // differ, and also the banks 0x2000 apart (by 32), so a copy from the wrong bank shows up.
    return static_cast<std::uint8_t>(offset * 7 + (offset >> 8) + 3);
}

TEST(PresentFrame, CopiesExactlyTheViewLines) {
    struct Case {
        char adapter;
        std::uint32_t size;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> copied; // [from, to)
    };
    const Case cases[] = {
        {'C', 0x4000, {{0x2050, 0x2050 + 5680}, {0x00A0, 0x00A0 + 5680}}},
        {'M', 28000, {{0x0140, 0x0140 + 20000}}},
        {'H',
         0x8000,
         {{0x005A, 0x005A + 5670},
          {0x205A, 0x205A + 5670},
          {0x405A, 0x405A + 5580},
          {0x605A, 0x605A + 5580}}},
    };
    for (const Case& c : cases) {
        start(c.adapter);
        for (std::uint32_t i = 0; i < c.size; ++i) {
            platform::write8(back_buffer, static_cast<std::uint16_t>(i), pattern_at(i));
        }
        flight::state.frame_state = 2;
        driver.present_frame();
        EXPECT_EQ(flight::state.frame_state, 1) << c.adapter;
        int wrong = 0;
        for (std::uint32_t i = 0; i < c.size; ++i) {
            bool in = false;
            for (const auto& [from, to] : c.copied) {
                in = in || (i >= from && i < to);
            }
            // Bytes outside the ranges must still be 0, which relies on the adapter starting with
            // a cleared screen.
            const std::uint8_t want = in ? pattern_at(i) : 0;
            // Each mismatch is counted, but only the first five are reported one by one.
            if (screen_byte(c.adapter, i) != want && wrong++ < 5) {
                ADD_FAILURE() << c.adapter << " offset " << std::hex << i;
            }
        }
        EXPECT_EQ(wrong, 0) << c.adapter;
    }
}

// What the timer handler found on its first call; -1 means that it never ran.
struct FlipSeen {
    int calls = 0;
    int frame_state = -1;
    int start_high = -1;
};
FlipSeen seen;

void recording_timer() {
    if (seen.calls++ == 0) {
        seen.frame_state = flight::state.frame_state;
        seen.start_high = video::state.regs.crtc[0x0C];
    }
    // End of interrupt to the interrupt controller; without it no further timer interrupt would be
    // delivered.
    platform::out(0x20, 0x20);
}

TEST(PresentFrame, EgaFlipsPagesUnderFrameStateZero) {
    start('E');
    platform::set_vector(8, recording_timer);
    // The page just drawn goes on display and the other becomes the back buffer. 0xA800 lies 0x800
    // paragraphs, or 0x8000 bytes, above 0xA000, hence start address high byte 0x80; 0xA200 gives
    // 0x20 in the same way.
    const std::pair<std::uint16_t, std::uint8_t> expected[] = {
        {0xA200, 0x80}, {0xA800, 0x20}, {0xA200, 0x80}};
    for (const auto& [segment, start_high] : expected) {
        seen = {};
        flight::state.frame_state = 2;
        platform::raise_irq(0); // delivered as soon as the flip enables interrupts
        driver.present_frame();
        EXPECT_EQ(config.back_buffer_segment, segment);
        EXPECT_EQ(video::state.regs.crtc[0x0C], start_high);
        EXPECT_EQ(video::state.regs.crtc[0x0D], 0);
        EXPECT_EQ(flight::state.frame_state, 1);
        EXPECT_GE(seen.calls, 1);
        // The first tick sees state 0 with the new start address already in place, so the address
        // is written before interrupts come back on and state 1 is set after that.
        EXPECT_EQ(seen.frame_state, 0);
        EXPECT_EQ(seen.start_high, start_high);
    }
}

TEST(Score, LeadingZerosBlank) {
    struct Case {
        std::int16_t value;
        std::array<std::uint8_t, 4> cells; // units first
    };
    const std::uint8_t b = display::score_blank;
    // The units digit is shown even for 0. Above 9999 the low four digits remain, and their zeros
    // are not blanked: 10005 gives 0005.
    const Case cases[] = {
        {0, {0, b, b, b}},    {7, {7, b, b, b}},     {105, {5, 0, 1, b}},   {1000, {0, 0, 0, 1}},
        {9999, {9, 9, 9, 9}}, {10005, {5, 0, 0, 0}}, {20000, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display::score_cells(c.value), c.cells) << c.value;
    }
}

// 105 at column 30: blank, "1", "0", "5" with the units cell at bytes 30 and 31.
TEST(Score, DigitsLandInTheirCells) {
    struct Case {
        char adapter;
        int top_line, rows, shift; // shift: bytes right of the column (Hercules 5)
    };
    const Case cases[] = {{'C', 184, 7, 0}, {'M', 324, 9, 0}, {'H', 324, 9, 5}, {'E', 324, 9, 0}};
    for (const Case& c : cases) {
        start(c.adapter);
        // Byte address of a screen line: CGA interleaves two banks, Hercules four with 90-byte
        // rows, and the others are linear.
        auto offset = [&](int y, int b) -> std::uint32_t {
            switch (c.adapter) {
            case 'C':
                return 0x2000u * (y % 2) + 80u * (y / 2) + b;
            case 'H':
                return 0x2000u * (y % 4) + 90u * (y / 4) + b;
            default:
                return 80u * y + b;
            }
        };
        if (c.adapter == 'E') {
            // A non-zero background shows whether a plane was left alone or overwritten with
            // zeros.
            for (auto& plane : video::ega.planes) {
                std::fill(plane.begin(), plane.end(), 0x5A);
            }
        }
        driver.draw_score(105, 30);
        // Left to right here, the reverse of the units-first order of score_cells.
        const std::uint8_t digits[4] = {display::score_blank, 1, 0, 5};
        for (int cell = 0; cell < 4; ++cell) {
            for (int row = 0; row < c.rows; ++row) {
                for (int half = 0; half < 2; ++half) {
                    const std::uint32_t at =
                        offset(c.top_line + row, 24 + 2 * cell + half + c.shift);
                    const std::uint8_t want =
                        c.adapter == 'C'
                            ? display::cga_score_digits[digits[cell]][2 * row + half]
                            : display::one_bit_score_digits[digits[cell]][2 * row + half];
                    EXPECT_EQ(screen_byte(c.adapter, at), want)
                        << c.adapter << " cell " << cell << " row " << row;
                    if (c.adapter == 'E') {
                        EXPECT_EQ(screen_byte('E', at, 1), want);
                        EXPECT_EQ(screen_byte('E', at, 2), 0x5A); // planes 2 and 3 keep the picture
                        EXPECT_EQ(screen_byte('E', at, 3), 0x5A);
                    }
                }
            }
        }
        // The line above, the line below and the bytes on either side of the four cells must keep
        // the background.
        const std::uint8_t untouched = c.adapter == 'E' ? 0x5A : 0x00;
        EXPECT_EQ(screen_byte(c.adapter, offset(c.top_line - 1, 30 + c.shift)), untouched)
            << c.adapter;
        EXPECT_EQ(screen_byte(c.adapter, offset(c.top_line + c.rows, 30 + c.shift)), untouched)
            << c.adapter;
        EXPECT_EQ(screen_byte(c.adapter, offset(c.top_line, 32 + c.shift)), untouched) << c.adapter;
        EXPECT_EQ(screen_byte(c.adapter, offset(c.top_line, 23 + c.shift)), untouched) << c.adapter;
        if (c.adapter == 'E') {
            // The sequencer's map mask must be back at all four planes, or later drawing would
            // miss planes 2 and 3.
            EXPECT_EQ(video::ega.seq[2], 0x0F);
        }
    }
}

} // namespace
