// Engine dust: how many specks the altitude and throttle ask for and how much
// of the DUSTMAP they may use, the frame_state gate of the tick's dust step,
// which screen bytes take a speck, and the undo that puts the screen back.
#include <gtest/gtest.h>

#include <vector>

#include "display/driver_table.h"
#include "display/dust.h"
#include "display/ega_regs.h"
#include "fixture.h"
#include "platform/machine.h"
#include "platform/video_internal.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;
using flight::state;
using startup::config;

constexpr std::uint16_t dustmap_at = 0x1000;

void set_dustmap(const std::vector<std::uint16_t>& entries) {
    config.dustmap_offset = dustmap_at;
    config.dustmap_end = static_cast<std::uint16_t>(dustmap_at + 2 * entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        platform::write16(platform::program_segment(),
                          static_cast<std::uint16_t>(dustmap_at + 2 * k), entries[k]);
    }
}

TEST(DustParameters, CountAndLimitFromAltitudeAndThrottle) {
    struct Case {
        std::int32_t altitude; // position units
        std::uint8_t throttle;
        std::uint16_t map_bytes;
        std::uint16_t count, limit; // limit 77: left as it was
    };
    const Case cases[] = {
        {41 * 256, 100, 512, 15, 16},          // 25500 / 41 / 41: the first 8 entries
        {41 * 256 + 255, 100, 512, 15, 16},    // whole metres only
        {42 * 256, 100, 512, 0, 77},           // too high
        {0x10000 + 20 * 256, 100, 512, 0, 77}, // 256 m up or more
        {14 * 256, 100, 512, 128, 448},        // 130 specks, capped
        {10 * 256, 100, 512, 128, 512},        // lowest flight: the whole map
        {10 * 256, 100, 100, 128, 100},        // a short map limits the walk
        {22 * 256, 10, 512, 5, 320},           // lowest running throttle: still 5
        {23 * 256, 10, 512, 0, 77},            // 4 is too few
        {15 * 256, 0, 512, 0, 77},             // engine idle
    };
    for (const Case& c : cases) {
        testing_support::fresh(testing_support::machine(VideoHardware::cga));
        config.dustmap_offset = dustmap_at;
        config.dustmap_end = static_cast<std::uint16_t>(dustmap_at + c.map_bytes);
        state.altitude = c.altitude;
        state.throttle = c.throttle;
        state.dust_count = 99;
        state.dust_limit = 77;
        display::dust_parameters();
        EXPECT_EQ(state.dust_count, c.count) << c.altitude << " " << int(c.throttle);
        EXPECT_EQ(state.dust_limit, c.limit) << c.altitude << " " << int(c.throttle);
    }
}

// Plain screens: a DUSTMAP over bytes 0..15 of video memory, each holding a
// different pattern of pixels.
struct PlainScreen {
    char adapter;
    std::uint16_t segment;
};

void start_plain(PlainScreen p) {
    testing_support::start_adapter(p.adapter);
    config.video_segment = p.segment;
}

std::uint8_t screen(PlainScreen p, std::uint16_t at) {
    return platform::read8(p.segment, at);
}

const PlainScreen plain_screens[] = {{'C', 0xB800}, {'M', 0xA000}, {'H', 0xB000}};

// Only bytes with a bit in 0Ch and a bit in C0h flip their bit 0; entries at or
// beyond the limit are never used.
TEST(DustSpecks, WhichBytesTakeASpeck) {
    struct Case {
        std::uint8_t before, after;
    };
    const Case bytes[] = {{0xCC, 0xCD}, {0x44, 0x45}, {0x88, 0x89}, {0xFF, 0xFE},
                          {0xC0, 0xC0}, {0x0C, 0x0C}, {0x33, 0x33}, {0x00, 0x00}};
    for (PlainScreen p : plain_screens) {
        start_plain(p);
        // Entry 0 and entry 9 hold CCh and are not visited: seed 2 walks
        // entries 1, 2, ..., and the limit 18 stops it before entry 9.
        std::vector<std::uint16_t> map;
        for (std::uint16_t k = 0; k < 10; ++k) {
            map.push_back(static_cast<std::uint16_t>(0x100 + k));
            platform::write8(p.segment, static_cast<std::uint16_t>(0x100 + k),
                             k >= 1 && k <= 8 ? bytes[k - 1].before : 0xCC);
        }
        set_dustmap(map);
        state.frame_state = 1;
        state.random_word = 2;
        state.dust_count = 9;
        state.dust_limit = 18;
        display::dust_specks();
        EXPECT_EQ(state.frame_state, 2);
        EXPECT_EQ(screen(p, 0x100), 0xCC) << p.adapter << ": entry 0 not visited";
        for (std::size_t k = 1; k <= 8; ++k) {
            EXPECT_EQ(screen(p, static_cast<std::uint16_t>(0x100 + k)), bytes[k - 1].after)
                << p.adapter << " entry " << k;
        }
        EXPECT_EQ(screen(p, 0x109), 0xCC) << p.adapter << ": entry 9 is beyond the limit";
    }
}

TEST(DustSpecks, FrameStateGate) {
    const PlainScreen p = plain_screens[0];
    start_plain(p);
    set_dustmap({0x200, 0x201, 0x202, 0x203});
    for (std::uint16_t k = 0; k < 4; ++k) {
        platform::write8(p.segment, static_cast<std::uint16_t>(0x200 + k), 0xCC);
    }
    state.random_word = 2;
    state.dust_count = 3;
    state.dust_limit = 8;

    // 0: present_frame is at work; the screen and the drawn record stay.
    state.frame_state = 0;
    state.dust_seed = 0x1234;
    display::dust_specks();
    EXPECT_EQ(state.frame_state, 0);
    EXPECT_EQ(state.dust_seed, 0x1234);
    EXPECT_EQ(screen(p, 0x201), 0xCC);

    // 1: a fresh frame, nothing to undo; new specks drawn.
    state.frame_state = 1;
    display::dust_specks();
    EXPECT_EQ(state.frame_state, 2);
    EXPECT_EQ(state.dust_seed, 2);
    EXPECT_EQ(state.dust_count_drawn, 3);
    EXPECT_EQ(state.dust_limit_drawn, 8);
    EXPECT_EQ(screen(p, 0x201), 0xCD);
    EXPECT_EQ(screen(p, 0x203), 0xCD);

    // 2 with no specks wanted: the old ones are undone, the state stays 2.
    state.dust_count = 0;
    state.random_word = 4;
    display::dust_specks();
    EXPECT_EQ(state.frame_state, 2);
    EXPECT_EQ(state.dust_seed, 4);
    EXPECT_EQ(state.dust_count_drawn, 0);
    for (std::uint16_t k = 0; k < 4; ++k) {
        EXPECT_EQ(screen(p, static_cast<std::uint16_t>(0x200 + k)), 0xCC);
    }
    // And the next pass has nothing to undo.
    display::dust_specks();
    EXPECT_EQ(screen(p, 0x201), 0xCC);
}

// A busy screen and a full map: after several passes with changing seeds,
// counts and limits (strides that revisit entries included), one pass with no
// specks leaves the screen exactly as it was.
TEST(DustSpecks, UndoRestoresTheScreen) {
    for (PlainScreen p : plain_screens) {
        start_plain(p);
        std::vector<std::uint16_t> map;
        for (std::uint16_t k = 0; k < 256; ++k) {
            map.push_back(static_cast<std::uint16_t>((k * 37) % 300 + 0x400)); // repeats too
        }
        set_dustmap(map);
        std::vector<std::uint8_t> before(0x800);
        for (std::uint16_t a = 0; a < before.size(); ++a) {
            before[a] = static_cast<std::uint8_t>(a * 73 + (a >> 3));
            platform::write8(p.segment, a, before[a]);
        }
        state.frame_state = 1;
        bool changed = false;
        const std::uint16_t seeds[] = {0x0C54, 0x0100, 0x715D, 0x0002, 0xE2BA};
        const std::uint16_t counts[] = {128, 40, 5, 128, 77};
        const std::uint16_t limits[] = {512, 16, 200, 512, 511};
        for (int pass = 0; pass < 5; ++pass) {
            state.random_word = seeds[pass];
            state.dust_count = counts[pass];
            state.dust_limit = limits[pass];
            display::dust_specks();
            for (std::uint16_t a = 0; a < before.size() && !changed; ++a) {
                changed = platform::read8(p.segment, a) != before[a];
            }
        }
        EXPECT_TRUE(changed) << p.adapter;
        state.dust_count = 0;
        display::dust_specks();
        for (std::uint16_t a = 0; a < before.size(); ++a) {
            ASSERT_EQ(platform::read8(p.segment, a), before[a]) << p.adapter << " byte " << a;
        }
    }
}

// EGA: specks on the displayed page only (the one that is not being drawn),
// only where pixels 0 to 5 are not black, inverting plane 0 of the two
// rightmost pixels; the next pass takes them all away again, also where the
// speck turned a colour 1 pixel black.
TEST(DustSpecks, EgaSpecksOnTheDisplayedPage) {
    testing_support::fresh(testing_support::machine(VideoHardware::ega));
    display::set_up_ega();
    platform::Regs r;
    r.ax = config.video_mode;
    platform::bios_video(r);
    platform::out(0x3C4, 2);
    config.back_buffer_segment = 0xA800; // page A (offset 2000h) is shown
    set_dustmap({0x04FF, 0x0500, 0x0501, 0x0502, 0x0503, 0x0504});
    struct Byte {
        std::uint8_t planes[4];
        bool speck;
    };
    const Byte bytes[] = {
        {{0x00, 0xFF, 0x00, 0x00}, true},  // all colour 2
        {{0xFF, 0xFF, 0xFF, 0xFF}, true},  // all colour 15
        {{0x00, 0xBF, 0x00, 0x00}, false}, // pixel 1 black
        {{0xFF, 0x00, 0x00, 0x00}, true},  // colour 1: the rightmost two turn black
        {{0x00, 0xFE, 0x00, 0x00}, true},  // pixel 7 black: it takes colour 1
    };
    auto& planes = video::ega.planes;
    for (std::size_t k = 0; k < 5; ++k) {
        for (std::size_t p = 0; p < 4; ++p) {
            planes[p][0x2500 + k] = bytes[k].planes[p];
            planes[p][0x8500 + k] = bytes[k].planes[p];
        }
    }
    state.frame_state = 1;
    state.random_word = 2; // entries 1 to 5
    state.dust_count = 5;
    state.dust_limit = 12;
    display::dust_specks();
    for (std::size_t k = 0; k < 5; ++k) {
        for (std::size_t p = 0; p < 4; ++p) {
            const std::uint8_t want =
                p == 0 && bytes[k].speck ? bytes[k].planes[0] ^ 0x03 : bytes[k].planes[p];
            EXPECT_EQ(planes[p][0x2500 + k], want) << "byte " << k << " plane " << p;
            EXPECT_EQ(planes[p][0x8500 + k], bytes[k].planes[p]) << "drawing page untouched";
        }
    }
    state.dust_count = 0;
    display::dust_specks();
    for (std::size_t k = 0; k < 5; ++k) {
        for (std::size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(planes[p][0x2500 + k], bytes[k].planes[p]) << "undo: byte " << k;
        }
    }
}

} // namespace
