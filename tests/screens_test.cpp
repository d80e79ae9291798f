// Title and between-games screens, the picture writer and the flight screen:
// where the raster colours land, the title's delays, the scores, the picture
// writer's stops and EGA streams, and the frame and labels of each adapter.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/driver_table.h"
#include "fixture.h"
#include "instruments/panel.h"
#include "platform/machine.h"
#include "platform/video_internal.h"
#include "startup/mission_screen.h"
#include "startup/picture.h"
#include "startup/screens.h"

namespace {

using platform::VideoHardware;
using startup::config;
namespace video = platform::video;

// Segments, in units of 16 bytes: files go to linear 20000h and the back buffer to 50000h, which
// leaves 192 KB between them.
constexpr std::uint16_t picture_at = 0x2000;
constexpr std::uint16_t back_buffer = 0x5000;

// A fresh machine with one adapter set up and, unless Hercules, its mode set.
void start(char letter) {
    testing_support::start_adapter(letter);
    // Set after the adapter's own setup so that this value stands; the flight screen test checks
    // that only the colour EGA replaces it.
    config.back_buffer_segment = back_buffer;
}

// Bytes into RAM at segment:0; returns their count.
std::uint32_t put_file(std::uint16_t segment, const std::vector<std::uint8_t>& bytes) {
    // The offset is 16 bits wide, so a file has to fit in 64 KB or it would wrap over its own
    // start.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        platform::write8(segment, static_cast<std::uint16_t>(i), bytes[i]);
    }
    return static_cast<std::uint32_t>(bytes.size());
}

// Read map select affects reads only, so looking at a plane leaves the map mask, and with it later
// writes, unchanged.
std::uint8_t plane_byte(int plane, std::uint16_t offset) {
    platform::out(0x3CE, 4); // read map select
    platform::out(0x3CF, static_cast<std::uint8_t>(plane));
    return platform::read8(0xA000, offset);
}

// Places a TITLE (picture and raster table) and a RETITLE picture as the loader
// would, the back buffer right after them.
void place_pictures(const std::vector<std::uint8_t>& title,
                    const std::vector<std::uint8_t>& retitle) {
    config.title_segment = picture_at;
    put_file(config.title_segment, title);
    // Dividing by 16 and adding one always lands past the last byte: 963 bytes take 60 + 1 = 61
    // paragraphs, 976 bytes. The back buffer segment is derived the same way, replacing the one
    // start() chose.
    config.retitle_segment = static_cast<std::uint16_t>(picture_at + title.size() / 16 + 1);
    put_file(config.retitle_segment, retitle);
    config.back_buffer_segment =
        static_cast<std::uint16_t>(config.retitle_segment + retitle.size() / 16 + 1);
}

std::vector<std::pair<std::int16_t, std::uint16_t>> scores;
// Takes the place of the driver's draw_score and keeps the calls in order. The list outlives a
// test case, so a test that compares it clears it first.
void record_score(std::int16_t value, std::uint16_t column) {
    scores.emplace_back(value, column);
}

TEST(PictureWriter, StopsAtTheEndOfTheFile) {
    struct Case {
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> shown; // video bytes from offset 0, then the untouched marker
        std::uint32_t end;
    };
    // A control byte of 01h to 7Fh repeats the next byte that many times, one with the top bit set
    // copies 256 - n bytes, and 00h ends the stream. The first case is three 11h, then FEh copies
    // two bytes, and the zero at offset 5 is the result; the bytes after it are not drawn. A
    // stream cut short ends at the file's size instead.
    const Case cases[] = {
        {{0x03, 0x11, 0xFE, 0x22, 0x33, 0x00, 0x05, 0x44}, {0x11, 0x11, 0x11, 0x22, 0x33}, 5},
        {{0x02, 0x11, 0x05}, {0x11, 0x11}, 3},                         // a run without its byte
        {{0x01, 0x11, 0xFC, 0x22, 0x33}, {0x11, 0x22, 0x33}, 5},       // a literal cut short
        {{0x7F, 0x66, 0x00}, std::vector<std::uint8_t>(127, 0x66), 2}, // the longest run
    };
    for (const Case& c : cases) {
        start('C');
        // 99h occurs in none of the files, so finding it right after the expected bytes shows that
        // nothing more was written.
        platform::fill_bytes(0xB800, 0, 0x99, 0x4000);
        const std::uint32_t end = startup::decode_picture(picture_at, put_file(picture_at, c.file));
        EXPECT_EQ(end, c.end);
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(platform::read8(0xB800, static_cast<std::uint16_t>(i)), c.shown[i]) << i;
        }
        EXPECT_EQ(platform::read8(0xB800, static_cast<std::uint16_t>(c.shown.size())), 0x99);
    }
}

TEST(PictureWriter, LongestLiteralIsCopied) {
    start('C');
    // 80h is the largest literal, 256 - 128 = 128 bytes. With the control byte before them the
    // ending zero is at offset 129.
    std::vector<std::uint8_t> file{0x80};
    for (int i = 0; i < 128; ++i) {
        file.push_back(static_cast<std::uint8_t>(i + 1));
    }
    file.push_back(0x00);
    EXPECT_EQ(startup::decode_picture(picture_at, put_file(picture_at, file)), 129u);
    EXPECT_EQ(platform::read8(0xB800, 0), 1);
    EXPECT_EQ(platform::read8(0xB800, 127), 128);
    EXPECT_EQ(platform::read8(0xB800, 128), 0);
}

// Runs past the end of displayed video memory: nothing wraps onto offset 0 or
// lands beyond it, and the second EGA stream is still found after the first's end.
TEST(PictureWriter, StopsAtTheEndOfVideoMemory) {
    for (const char letter : {'C', 'E'}) {
        start(letter);
        const std::uint32_t limit = startup::displayed_video_bytes(letter);
        // The first byte differs from all that follow, so a run wrapping round to offset 0 would
        // overwrite 77h with 55h.
        std::vector<std::uint8_t> file{0x01, 0x77};
        // Adds runs of 127 until they pass the limit by at least 200 bytes, whatever limit the
        // adapter has.
        for (std::uint32_t n = 0; n * 127 < limit + 200; ++n) {
            file.insert(file.end(), {0x7F, 0x55});
        }
        file.push_back(0x00);
        const auto first_end = static_cast<std::uint32_t>(file.size() - 1);
        // A second stream of one byte for the EGA. It starts right after the first's zero, so its
        // own zero is at first_end + 3; the CGA reads one stream and stops at first_end.
        file.insert(file.end(), {0x01, 0x66, 0x00});
        // The mark goes just past the displayed bytes, into all four planes at once, and has to
        // survive both streams.
        if (letter == 'E') {
            platform::write8(0xA000, static_cast<std::uint16_t>(limit), 0xAB);
        }
        const std::uint32_t end = startup::decode_picture(picture_at, put_file(picture_at, file));
        if (letter == 'C') {
            EXPECT_EQ(end, first_end);
            EXPECT_EQ(platform::read8(0xB800, 0), 0x77); // B800:4000h is offset 0 again
            EXPECT_EQ(platform::read8(0xB800, 0x3FFF), 0x55);
        } else {
            EXPECT_EQ(end, first_end + 3);
            EXPECT_EQ(plane_byte(0, 0), 0x77);
            EXPECT_EQ(plane_byte(1, static_cast<std::uint16_t>(limit - 1)), 0x55);
            EXPECT_EQ(plane_byte(2, 0), 0x66);
            // The second stream holds a single byte, so offset 1 of its planes stays clear
            // although the first stream filled the others.
            EXPECT_EQ(plane_byte(3, 1), 0x00);
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(plane_byte(p, static_cast<std::uint16_t>(limit)), 0xAB) << p;
            }
        }
    }
}

TEST(PictureWriter, EgaStreamsGoToPlanePairsAndTheMapMaskEndsFull) {
    start('E');
    // The first stream puts two F0h into planes 0 and 1. The second begins again at offset 0: FFh
    // is a literal of 256 - 255 = 1 byte, so planes 2 and 3 get one 0Fh.
    const std::uint32_t end = startup::decode_picture(
        picture_at, put_file(picture_at, {0x02, 0xF0, 0x00, 0xFF, 0x0F, 0x00}));
    EXPECT_EQ(end, 5u);
    const std::uint8_t expected[4][2] = {{0xF0, 0xF0}, {0xF0, 0xF0}, {0x0F, 0x00}, {0x0F, 0x00}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(plane_byte(p, 0), expected[p][0]) << p;
        EXPECT_EQ(plane_byte(p, 1), expected[p][1]) << p;
    }
    // Written without touching the map mask: the byte reaches all four planes only if the decoder
    // left the mask at 0Fh.
    platform::write8(0xA000, 100, 0xC3);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(plane_byte(p, 100), 0xC3) << p;
    }
}

TEST(BetweenGames, PrintsScoreAndHighScoreAfterTheUpdate) {
    struct Case {
        std::int16_t score, high_score, high_after;
    };
    // The high score only rises: 9 against 4 makes it 9, while 3 against 8 leaves 8. The new value
    // is the one that must be drawn, after the score itself.
    const Case cases[] = {{0, 0, 0}, {7, 7, 7}, {9, 4, 9}, {3, 8, 8}};
    for (const Case& c : cases) {
        start('C');
        place_pictures({0x00}, {0x01, 0x5A, 0x00});
        display::driver.draw_score = record_score;
        scores.clear();
        flight::state.score = c.score;
        flight::state.high_score = c.high_score;
        startup::between_games_screen();
        EXPECT_EQ(flight::state.high_score, c.high_after);
        EXPECT_EQ(scores, (std::vector<std::pair<std::int16_t, std::uint16_t>>{
                              {c.score, 0x1E}, {c.high_after, 0x42}}));
        EXPECT_EQ(platform::read8(0xB800, 0), 0x5A);
        EXPECT_EQ(platform::video::state.regs.mode_control & 0x08, 0x08) << "display back on";
    }
}

// Under plain timing the title stays for a fixed number of delay units (with the
// 5 units after the mode set), and Hercules gets no BIOS mode set at all.
TEST(Title, PlainTimingDelaysAndHerculesSetsNoMode) {
    struct Case {
        char letter;
        std::uint8_t model;
        double units;
    };
    // For the CGA the 5 units of the mode set are included: 20 + 5 on model FFh, 30 + 5 on FCh and
    // 15 + 5 on FDh. Hercules on FFh waits the same 20 without them.
    const Case cases[] = {{'C', 0xFF, 25}, {'C', 0xFC, 35}, {'C', 0xFD, 20}, {'H', 0xFF, 20}};
    // One unit is 274432 ticks, a little under 14 CGA frames.
    const double unit_ticks = 65536.0 * 67 / 16;
    for (const Case& c : cases) {
        start(c.letter);
        config.timing_switch = 'X';
        config.machine_model = c.model;
        place_pictures({0x01, 0x5A, 0x00}, {0x01, 0xA5, 0x00});
        const std::uint16_t seg = config.video_segment;
        // A BIOS mode set stores the new mode at 40:49h, so ABh survives only where none is made.
        // It has to be planted after start(), which sets a mode itself.
        platform::write8(0x40, 0x49, 0xAB); // the BIOS's current mode
        const std::uint64_t before = platform::now_ticks();
        startup::title_screen();
        // The tolerance of 0.05 units, about 13700 ticks, is less than one CGA frame and leaves
        // room for the drawing.
        EXPECT_NEAR(static_cast<double>(platform::now_ticks() - before) / unit_ticks, c.units, 0.05)
            << c.letter << int{c.model};
        EXPECT_EQ(platform::read8(seg, 0), 0x5A);
        display::driver.draw_score = record_score;
        startup::between_games_screen();
        EXPECT_EQ(platform::read8(seg, 0), 0xA5);
        EXPECT_EQ(platform::read8(0x40, 0x49) == 0xAB, c.letter == 'H') << c.letter;
    }
}

// Fast timing on a CGA: in the last of the 359 frames, table line k lands on scan
// line 10 + k, its six bytes at the same ticks of every line.
TEST(Title, RasterColoursLandAtFixedPointsOfEachLine) {
    for (const std::uint8_t model : {0xFF, 0xFC}) {
        start('C');
        config.machine_model = model;
        std::vector<std::uint8_t> title{0x01, 0x00, 0x00};
        for (int j = 0; j < 960; ++j) {
            title.push_back(static_cast<std::uint8_t>(j * 7 + 3));
        }
        place_pictures(title, {0x00});
        const std::uint64_t before = platform::now_ticks();
        startup::title_screen();
        // The mode set's 5 units are not part of the raster frames and come off before the rest is
        // divided into frames.
        const double delay_ticks = 5 * 65536.0 * 67 / 16;
        const double frames = (static_cast<double>(platform::now_ticks() - before) - delay_ticks) /
                              video::cga_timing.frame_ticks;
        EXPECT_GT(frames, 358.5); // the raster frames after the 5 delay units
        EXPECT_LT(frames, 360.0);
        std::vector<video::RegWrite> writes;
        for (const video::RegWrite& w : video::state.log) {
            if (w.target == video::RegTarget::colour_select) {
                writes.push_back(w);
            }
        }
        // The AT has passed the same check of the title's length by now; it only has to leave the
        // colour register alone.
        if (model == 0xFC) {
            EXPECT_TRUE(writes.empty()) << "no raster colours on the AT";
            continue;
        }
        ASSERT_EQ(writes.size(), 960u);
        const std::uint32_t ticks_into_line[6] = {0, 2, 6, 8, 27, 45};
        // The loop may start on either of two ticks. The other writes are measured from this one,
        // so their spacing is checked exactly.
        const std::uint32_t first = writes[0].time % 76;
        EXPECT_LE(first, 1u);
        for (std::size_t j = 0; j < writes.size(); ++j) {
            const std::uint64_t t = writes[j].time % video::cga_timing.frame_ticks;
            if (t / 76 != 10 + j / 6 || t % 76 != first + ticks_into_line[j % 6] ||
                writes[j].value != (title[3 + j] & 0x3F)) {
                ADD_FAILURE() << "write " << j << " at line " << t / 76 << " tick " << t % 76
                              << " value " << int{writes[j].value};
                // One shifted write usually shifts the rest too, so only the first is reported.
                break;
            }
        }
    }
}

std::map<std::uint16_t, std::pair<char, std::uint16_t>> glyphs;
// Keyed by video offset, so the order of drawing does not matter, and a second glyph at the same
// place replaces the first.
void record_glyph(std::uint8_t code, std::uint16_t colour, std::uint16_t offset) {
    glyphs[offset] = {static_cast<char>(code), colour};
}

TEST(FlightScreen, LabelLinesAreFortyCellsInTheirOrder) {
    // The flight screen test reads exactly 40 cells back for each line, so a shorter or longer
    // label would not match there.
    for (const auto& line : instruments::label_lines) {
        EXPECT_EQ(line.size(), 40u) << line;
    }
    EXPECT_EQ(instruments::label_lines[2].substr(14, 4), "PTCH");
    EXPECT_EQ(instruments::label_lines[3].substr(10, 1), "@");
}

TEST(FlightScreen, FrameAndLabelsPerAdapter) {
    struct Case {
        char letter;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> bytes; // video offset, value
    };
    // Border words whose first byte a full line covers show FFh there.
    const Case cases[] = {
        {'C',
         {{0x009F, 0x0F},
          {0x00A0, 0xF0},
          {0x209F, 0x0F},
          {0x20A0, 0xF0},
          {0x004F, 0xFF},
          {0x16CF, 0x0F},
          {0x00A5, 0x00},
          {0x16D0, 0xFF},
          {0x36D0, 0xFF},
          {0x1770, 0xFF},
          {0x3F3F, 0xFF}}},
        {'E',
         {{0x20EF, 0x0F},
          {0x20F0, 0xF0},
          {0x209F, 0xFF},
          {0x709F, 0xFF},
          {0x1C1F, 0xFF},
          {0x1C20, 0x00},
          {0x2100, 0x00},
          {0x80EF, 0x0F},
          {0x80F0, 0xF0},
          {0xD09F, 0xFF}}},
        {'M',
         {{0x00EF, 0x0F},
          {0x00F0, 0xF0},
          {0x009F, 0xFF},
          {0x509F, 0xFF},
          {0x5140, 0xFF},
          {0x6D5F, 0xFF},
          {0x6D60, 0x00},
          {0x0100, 0x00}}},
        {'H',
         {{0x00B3, 0x0F},
          {0x00B4, 0xF0},
          {0x0059, 0xFF},
          {0x1FFF, 0x0F},
          {0x2000, 0xFF},
          {0x567F, 0x0F},
          {0x5680, 0x00},
          {0x767F, 0x0F},
          {0x7680, 0x00},
          {0x16DA, 0xFF},
          {0x7E3B, 0xFF},
          {0x7E3C, 0x00},
          {0x0100, 0x00}}},
    };
    for (const Case& c : cases) {
        start(c.letter);
        if (c.letter == 'H') {
            // No mode set clears the Hercules memory, so it is filled with rubbish and the zeros
            // expected below show that the screen code cleared it.
            platform::fill_bytes(0xB000, 0, 0x5A, 0x8000); // cleared first
        }
        // Any value but zero will do; the EGA case checks that drawing the screen puts it back to
        // 0.
        display::ega_esr_shadow = 5;
        display::driver.draw_glyph = record_glyph;
        glyphs.clear();
        startup::draw_flight_screen();
        for (const auto& [offset, value] : c.bytes) {
            EXPECT_EQ(platform::read8(config.video_segment, offset), value)
                << c.letter << " " << std::hex << offset;
        }
        for (std::size_t n = 0; n < 4; ++n) {
            std::string shown;
            for (int k = 0; k < 40; ++k) {
                // Cells are two bytes apart. A cell that was never drawn gets an empty entry from
                // the map, so it shows up as a mismatch in the text.
                const auto& g = glyphs[static_cast<std::uint16_t>(
                    display::driver.panel_line_offsets[n] + 2 * k)];
                shown += g.first;
                EXPECT_EQ(g.second, instruments::colour_3);
            }
            EXPECT_EQ(shown, instruments::label_lines[n]) << c.letter;
        }
        if (c.letter == 'E') {
            // A800:0 is A000:8000h, the second page in video memory. The start address 2000h shows
            // the first, and line compare puts the panel below it.
            EXPECT_EQ(config.back_buffer_segment, 0xA800);
            EXPECT_EQ(display::ega_esr_shadow, 0);
            EXPECT_EQ(video::state.regs.crtc[0x0C], 0x20);
            EXPECT_EQ(video::state.regs.crtc[0x18], 0x04);
            const std::uint8_t palette[16] = {0x00, 0x12, 0x24, 0x36, 0x01, 0x02, 0x04, 0x06,
                                              0x38, 0x39, 0x3A, 0x06, 0x30, 0x3D, 0x38, 0x3F};
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(video::state.regs.palette[static_cast<std::size_t>(i)], palette[i]) << i;
            }
            // The EGA's back buffer is that second page, already covered by the offsets from 80EFh
            // on, so the comparison with RAM is for the others.
            continue;
        }
        EXPECT_EQ(config.back_buffer_segment, back_buffer);
        // Seven shares no factor with rows of 80 or 90 bytes, so the samples move through every
        // column while reading only a seventh of the buffer.
        for (std::uint32_t i = 0; i < display::driver.back_buffer_size; i += 7) {
            ASSERT_EQ(platform::read8(back_buffer, static_cast<std::uint16_t>(i)),
                      platform::read8(config.video_segment, static_cast<std::uint16_t>(i)))
                << c.letter << " " << i;
        }
    }
}

} // namespace
