// End-of-flight sequences: where the crash box lands on each adapter, how many
// flashes and page changes a sequence makes, the silenced warning, the display
// switching of fast timing, and the tick-timed length under plain timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/driver_table.h"
#include "fixture.h"
#include "flight/tick.h"
#include "platform/machine.h"
#include "platform/video_internal.h"
#include "startup/sequences.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;
using display::driver;
using startup::config;

constexpr std::uint16_t crash_data = 0x4000;  // offset of CRASH in the program segment
constexpr std::uint16_t back_buffer = 0x3000; // segment
constexpr std::uint8_t untouched = 0x11;

std::uint8_t crash_byte(int row, int column) {
    return static_cast<std::uint8_t>(row * 37 + column * 5 + 1);
}

// An adapter in its play mode, a CRASH file, the plain or fast tick handler on
// its vector (with `crashed` set it only counts), interrupts on.
void start(char letter, bool fast = false) {
    testing_support::start_adapter(letter);
    config.timing_switch = fast ? ' ' : 'X';
    config.crash_offset = crash_data;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 80; ++column) {
            platform::write8(platform::program_segment(),
                             static_cast<std::uint16_t>(crash_data + 80 * row + column),
                             crash_byte(row, column));
        }
    }
    if (letter == 'E') {
        config.back_buffer_segment = 0xA800; // page A shown, page B drawn
        platform::out(0x3D4, 0x0C);
        platform::out(0x3D5, 0x20);
        for (auto& plane : video::ega.planes) {
            plane.fill(untouched);
        }
    } else {
        config.back_buffer_segment = back_buffer;
        platform::fill_bytes(config.video_segment, 0, untouched, 0x8000);
    }
    video::restart_log();
    flight::state.crashed = 1;
    if (fast) {
        platform::out(0x43, 0x30);
        platform::out(0x40, 0x19);
        platform::out(0x40, 0x37);
        platform::set_vector(8, flight::tick_fast_entry);
    } else {
        platform::set_vector(0x1C, flight::tick_plain_entry);
    }
    platform::enable_interrupts();
}

// What the box puts at a screen line and byte: -1 nothing, -2 fill, else the
// CRASH row whose byte `source` shows there.
struct Expected {
    int row;
    int source;
};

Expected expected_at(char letter, int line, int byte) {
    switch (letter) {
    case 'C':
        if (line < 3 || line > 144 || byte < 1 || byte > 78) {
            return {-1, 0};
        }
        return line >= 48 && line <= 97 ? Expected{(line - 48) / 2, byte} : Expected{-2, 0};
    case 'H':
        if (line < 4 || line > 251 || byte < 1 || byte > 88) {
            return {-1, 0};
        }
        return line >= 76 && line <= 175 && byte >= 5 && byte <= 82
                   ? Expected{(line - 76) / 4, byte - 4}
                   : Expected{-2, 0};
    default:
        if (line < 5 || line > 253 || byte < 1 || byte > 78) {
            return {-1, 0};
        }
        return line >= 78 && line <= 177 ? Expected{(line - 78) / 4, byte} : Expected{-2, 0};
    }
}

std::uint32_t line_address(char letter, int line) {
    switch (letter) {
    case 'C':
        return 0x2000u * (line % 2) + 80u * (line / 2);
    case 'H':
        return 0x2000u * (line % 4) + 90u * (line / 4);
    default:
        return 80u * line;
    }
}

std::uint8_t screen_byte(char letter, std::uint32_t offset, int plane = 0) {
    if (letter == 'E' || letter == 'M') {
        return video::ega.planes[static_cast<std::size_t>(plane)][offset];
    }
    return platform::read8(config.video_segment, static_cast<std::uint16_t>(offset));
}

TEST(CrashPicture, BoxCoversItsLinesWithFillAndRowsOnEveryAdapter) {
    struct Case {
        char adapter;
        int lines;
        int bytes_per_line;
        std::uint32_t page; // EGA: offset of the drawn page in the planes
    };
    const Case cases[] = {
        {'C', 200, 80, 0}, {'M', 350, 80, 0}, {'H', 348, 90, 0}, {'E', 260, 80, 0x8000}};
    for (const Case& c : cases) {
        start(c.adapter);
        const std::uint16_t segment =
            c.adapter == 'E' ? config.back_buffer_segment : config.video_segment;
        startup::draw_crash_picture(segment);
        int wrong = 0;
        for (int line = 0; line < c.lines && wrong < 5; ++line) {
            for (int byte = 0; byte < c.bytes_per_line; ++byte) {
                const Expected e = expected_at(c.adapter, line, byte);
                const std::uint32_t at = c.page + line_address(c.adapter, line) + byte;
                // EGA: plane 1 takes the data, the other planes 0.
                const std::uint8_t fill = c.adapter == 'E' ? 0xFF : 0xAA;
                const std::uint8_t want = e.row == -1   ? untouched
                                          : e.row == -2 ? fill
                                                        : crash_byte(e.row, e.source);
                const std::uint8_t got = screen_byte(c.adapter, at, c.adapter == 'E' ? 1 : 0);
                bool ok = got == want;
                if (c.adapter == 'E') {
                    for (int plane : {0, 2, 3}) {
                        ok = ok && screen_byte('E', at, plane) == (e.row == -1 ? untouched : 0);
                    }
                }
                if (!ok) {
                    ADD_FAILURE() << c.adapter << " line " << line << " byte " << byte << ": "
                                  << int(got) << " != " << int(want);
                    ++wrong;
                    break;
                }
            }
        }
        if (c.adapter == 'E') {
            // The shown page keeps the view; Enable Set/Reset and its shadow end at 0.
            EXPECT_EQ(video::ega.planes[1][0x2000 + 80 * 100 + 10], untouched);
            EXPECT_EQ(video::ega.gc[1], 0);
            EXPECT_EQ(display::ega_esr_shadow, 0);
            EXPECT_EQ(video::ega.gc[0], 0);
        }
    }
}

// Non-EGA adapters: the view comes back by a copy; a stub in its place notes
// whether the box was on the screen and wipes it as the copy would.
int restores = 0;
int restores_over_the_picture = 0;

void restore_view_stub() {
    ++restores;
    if (platform::read8(config.video_segment,
                        static_cast<std::uint16_t>(line_address(config.adapter_letter, 6) + 1)) !=
        untouched) {
        ++restores_over_the_picture;
    }
    platform::fill_bytes(config.video_segment, 0, untouched, 0x8000);
}

// EGA: the real page flip, noting the start address it leaves.
void (*ega_present_frame)() = nullptr;
std::vector<std::uint8_t> shown_pages;

void noting_present_frame() {
    ega_present_frame();
    shown_pages.push_back(video::state.regs.crtc[0x0C]);
}

// The tick entry, noting every change of the CGA mode control register that a
// timer interrupt finds.
std::vector<std::uint8_t> mode_changes;
void (*tick_entry)() = nullptr;

void noting_tick_entry() {
    tick_entry();
    const std::uint8_t mode = video::state.regs.mode_control;
    if (mode_changes.empty() || mode_changes.back() != mode) {
        mode_changes.push_back(mode);
    }
}

TEST(EndOfFlight, FlashCountsAndWarningPerAdapterAndSequence) {
    struct Case {
        char adapter;
        bool crash;
        int flashes;
        std::uint16_t warn_after;
    };
    const Case cases[] = {
        {'C', true, 25, 0},
        {'C', false, 4, 0},
        {'M', true, 25, 0},
        {'H', false, 4, 0},
        {'E', true, 25, 1331}, // the EGA crash draws its picture instead of
                               // silencing
        {'E', false, 4, 0},
    };
    for (const Case& c : cases) {
        start(c.adapter);
        flight::state.warn_divisor = 1331;
        restores = restores_over_the_picture = 0;
        if (c.adapter != 'E') {
            driver.present_frame = restore_view_stub;
        } else {
            ega_present_frame = driver.present_frame;
            driver.present_frame = noting_present_frame;
            shown_pages.clear();
        }
        if (c.crash) {
            startup::crash_sequence();
        } else {
            startup::hard_landing_sequence();
        }
        const std::string what = std::string(1, c.adapter) + (c.crash ? " crash" : " hard");
        EXPECT_EQ(flight::state.warn_divisor, c.warn_after) << what;
        if (c.adapter != 'E') {
            EXPECT_EQ(restores, c.flashes) << what;
            EXPECT_EQ(restores_over_the_picture, c.flashes) << what;
            continue;
        }
        // 2N page changes, the drawn page first; the page shown before is shown after.
        std::vector<std::uint8_t> want;
        for (int i = 0; i < c.flashes; ++i) {
            want.push_back(0x80);
            want.push_back(0x20);
        }
        EXPECT_EQ(shown_pages, want) << what;
        EXPECT_EQ(config.back_buffer_segment, 0xA800) << what;
        // Only the crash draws, once, into the page that was hidden.
        const std::uint8_t box_fill = video::ega.planes[1][0x8000 + 80 * 6 + 1];
        EXPECT_EQ(box_fill, c.crash ? 0xFF : untouched) << what;
        EXPECT_EQ(video::ega.planes[1][0x2000 + 80 * 6 + 1], untouched) << what;
    }
}

TEST(EndOfFlight, FastTimingBlanksTheCgaAroundEveryRedrawAndPlainTimingNever) {
    for (const bool fast : {true, false}) {
        start('C', fast);
        driver.present_frame = restore_view_stub;
        tick_entry = fast ? flight::tick_fast_entry : flight::tick_plain_entry;
        platform::set_vector(fast ? 8 : 0x1C, noting_tick_entry);
        platform::out(0x3D8, 0x0A);
        mode_changes.clear();
        startup::hard_landing_sequence();
        // Plain timing: the BIOS timer ticks and the register stays as it was.
        std::vector<std::uint8_t> want = {0x0A};
        if (fast) {
            for (int i = 0; i < 2 * startup::hard_landing_cycles; ++i) {
                want.push_back(0x02);
                want.push_back(0x0A);
            }
        }
        EXPECT_EQ(mode_changes, want) << (fast ? "fast" : "plain");
    }
}

// Under plain timing every tick wait ends two BIOS ticks after the one before
// (the pauses are shorter than that), so 25 cycles last 100 BIOS ticks, about 5.5 s.
TEST(EndOfFlight, PlainTimingCrashLastsTwoBiosTicksPerTickWait) {
    start('M');
    driver.present_frame = restore_view_stub;
    restores = restores_over_the_picture = 0;
    const std::uint64_t begin = platform::now_ticks();
    startup::crash_sequence();
    const std::uint64_t bios_ticks = (platform::now_ticks() - begin) / 65536;
    EXPECT_GE(bios_ticks, 98u);
    EXPECT_LE(bios_ticks, 101u);
    EXPECT_EQ(restores, 25);
}

} // namespace
