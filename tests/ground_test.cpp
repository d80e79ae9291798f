// The ground renderer: level and pitched horizons with the sky, the sloped flat
// ground under roll, the curvature correction of pitch, the planet disc and its
// weights, the EGA register state it leaves, the side edges, and that nothing is
// written outside the view rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/line_state.h"
#include "fixture.h"
#include "platform/machine.h"
#include "platform/video_internal.h"
#include "startup/entry.h"
#include "view/ground.h"
#include "view/sky.h"
#include "view/trig.h"

namespace {

using display::adapter;
using display::driver;
using platform::VideoHardware;
namespace video = platform::video;

constexpr std::uint16_t ram_buffer = 0x5000;
constexpr std::uint8_t sentinel = 0xA5;
constexpr std::int32_t metres = 256;
constexpr std::int32_t blocks = 65536;

bool ega() {
    return startup::config.adapter_letter == 'E';
}

// A fresh machine with the adapter of `letter` chosen from the command line and
// a drawing buffer full of a sentinel. On EGA mode 10h is set, page A800h is
// drawn and the registers are as the previous frame's objects left them.
void start(char letter) {
    const char word[2] = {letter, 0};
    testing_support::fresh(testing_support::machine(VideoHardware::all, word));
    startup::read_command_line();
    startup::detect_machine();
    startup::choose_adapter();
    startup::apply_video_segment_rule();
    ASSERT_EQ(startup::config.adapter_letter, letter);
    view::view = view::ViewState{};
    display::outline_mode = 0;
    if (letter == 'E') {
        platform::Regs r;
        r.ax = 0x0010;
        platform::bios_video(r);
        startup::config.back_buffer_segment = 0xA800;
        platform::out(0x3C4, 2);
        platform::out(0x3C5, 0x0F);
        display::graphics_controller(0, 0x00);
        display::graphics_controller(1, 0x00);
        display::graphics_controller(8, 0xFF);
        display::ega_esr_shadow = 0;
        for (auto& plane : video::ega.planes) {
            plane.fill(sentinel);
        }
    } else {
        startup::config.back_buffer_segment = ram_buffer;
        platform::fill_bytes(ram_buffer, 0, sentinel, 0x10000);
    }
}

void frame(std::int32_t altitude, int pitch, int roll, std::int32_t pos_y = 0) {
    flight::state.altitude = altitude;
    flight::state.pitch = static_cast<std::int16_t>(pitch);
    flight::state.roll = static_cast<std::int16_t>(roll);
    flight::state.pos_y = pos_y;
    view::draw_ground();
}

// A byte of the drawing buffer (on EGA of one plane of the page being drawn).
std::uint8_t buffer_byte(std::uint32_t offset, int plane = 0) {
    if (ega()) {
        return video::ega.planes[static_cast<std::size_t>(plane)][(0x8000 + offset) & 0xFFFF];
    }
    return platform::read8(ram_buffer, static_cast<std::uint16_t>(offset));
}

// Byte i (0 = leftmost) of a view row.
std::uint32_t row_offset(int row, int i) {
    return static_cast<std::uint32_t>(adapter.row_table[static_cast<std::size_t>(row)] -
                                      adapter.bytes_per_row / 2 + i);
}
std::uint8_t row_byte(int row, int i, int plane = 0) {
    return buffer_byte(row_offset(row, i), plane);
}

// Bytes 1 .. bytes_per_row - 2 of a row (the first and last hold the side edges).
bool inner_bytes_are(int row, std::uint8_t value) {
    for (int i = 1; i < adapter.bytes_per_row - 1; ++i) {
        if (row_byte(row, i) != value) {
            return false;
        }
    }
    return true;
}

// CGA pixel value at view x.
int pixel(int row, int x) {
    const auto offset =
        static_cast<std::uint16_t>(adapter.row_table[static_cast<std::size_t>(row)] + (x >> 2));
    return (buffer_byte(offset) >> (6 - 2 * (x & 3))) & 3;
}

// Every view row, every plane: the picture to compare.
std::vector<std::vector<std::uint8_t>> view_rows() {
    std::vector<std::vector<std::uint8_t>> rows;
    for (int r = 0; r <= driver.view_last_row; ++r) {
        std::vector<std::uint8_t> bytes;
        for (int p = 0; p < (ega() ? 4 : 1); ++p) {
            for (int i = 0; i < adapter.bytes_per_row; ++i) {
                bytes.push_back(row_byte(r, i, p));
            }
        }
        rows.push_back(bytes);
    }
    return rows;
}

TEST(Ground, LevelFlightOnCgaFillsFromRow29AndLeavesTheSkyAbove) {
    start('C');
    frame(10 * metres, 0, 0);
    EXPECT_EQ(view::view.horizon_dip, 0);
    EXPECT_EQ(view::view.horizon_row, 29);
    EXPECT_GT(view::view.disc_radius, 4000);
    for (int r = 29; r <= 141; ++r) {
        ASSERT_TRUE(inner_bytes_are(r, 0x55)) << "row " << r;
    }
    // Above the horizon: black, apart from the sky words of the records with
    // heights 1 to 29 (row 29 - height), placed from the centre byte 40.
    std::vector<std::vector<std::uint8_t>> expected(29, std::vector<std::uint8_t>(80, 0));
    auto put = [&](int height, int byte, std::uint16_t pattern) {
        const int r = 29 - height;
        if (r >= 0 && r < 29) {
            expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(byte)] = pattern & 0xFF;
            expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(byte + 1)] =
                pattern >> 8;
        }
    };
    for (const view::SkyRecord& s : view::sky_table.right) {
        put(s.height, 40 + s.column, s.pattern);
    }
    for (const view::SkyRecord& s : view::sky_table.left) {
        put(s.height, 39 - s.column, s.pattern);
    }
    EXPECT_EQ(expected[9][56], 0x0F); // the globe's top word, 770Fh at height 20
    EXPECT_EQ(expected[9][57], 0x77);
    for (int r = 0; r < 29; ++r) {
        for (int i = 1; i < 79; ++i) {
            ASSERT_EQ(row_byte(r, i),
                      expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)])
                << "row " << r << " byte " << i;
        }
    }
}

TEST(Ground, NoseDownMovesHorizonAndSkyUpByWholeRows) {
    struct Case {
        char letter;
        int level_row;
        int shift;
    };
    for (const Case c : {Case{'C', 29, 20}, {'E', 49, 40}, {'M', 49, 40}, {'H', 49, 40}}) {
        start(c.letter);
        frame(10 * metres, 0, 0);
        EXPECT_EQ(view::view.horizon_row, c.level_row) << c.letter;
        const auto level = view_rows();
        start(c.letter);
        frame(10 * metres, -20, 0);
        EXPECT_EQ(view::view.horizon_row, c.level_row - c.shift) << c.letter;
        const auto down = view_rows();
        for (int r = 0; r + c.shift <= driver.view_last_row; ++r) {
            ASSERT_EQ(down[static_cast<std::size_t>(r)],
                      level[static_cast<std::size_t>(r + c.shift)])
                << c.letter << " row " << r;
        }
    }
}

TEST(Ground, SkyWordsSitAtTheirColumnsAndTiltWithRoll) {
    // Records: the globe's top word (right list, byte column 16, height 20,
    // 770Fh), left stars at column 36, height 26 (3000h) and column 0, height
    // 20 (0030h). Right of the centre the sky rises with positive roll, left of
    // it it sinks. Tall views store each word in two rows.
    struct Case {
        char letter;
        int roll;
        int row;
        int byte; // from the row's first byte
        std::uint8_t first;
        std::uint8_t second;
    };
    for (const Case c : {Case{'C', 0, 9, 56, 0x0F, 0x77},
                         {'C', 10, 4, 56, 0x0F, 0x77},
                         {'C', -10, 14, 56, 0x0F, 0x77},
                         {'C', 0, 3, 3, 0x00, 0x30},
                         {'C', 10, 14, 3, 0x00, 0x30},
                         {'M', 0, 8, 56, 0x0F, 0x77},
                         {'M', 0, 8, 39, 0x30, 0x00},
                         {'H', 0, 8, 61, 0x0F, 0x77},
                         {'H', 20, 42, 8, 0x00, 0x30}}) {
        start(c.letter);
        frame(10 * metres, 0, c.roll);
        const std::string what = std::string(1, c.letter) + " roll " + std::to_string(c.roll) +
                                 " byte " + std::to_string(c.byte);
        for (int k = 0; k < (driver.tall_view ? 2 : 1); ++k) {
            EXPECT_EQ(row_byte(c.row + k, c.byte), c.first) << what;
            EXPECT_EQ(row_byte(c.row + k, c.byte + 1), c.second) << what;
        }
        if (!driver.tall_view) {
            EXPECT_EQ(row_byte(c.row - 1, c.byte + 1), 0) << what;
        }
    }
}

TEST(Ground, EgaSkyDoublesPixelsIntoColours4_11_15) {
    start('E');
    frame(10 * metres, 0, 0);
    // Globe top word 770Fh at rows 8 and 9, bytes 56-57: CGA pixels 0 0 3 3 | 1 3 1 3.
    // Left star at byte column 0, height 20, 0030h: one byte further right than
    // on the other adapters, at byte 40.
    for (int row : {8, 9}) {
        for (int plane = 0; plane < 4; ++plane) {
            EXPECT_EQ(row_byte(row, 56, plane), 0x0F) << row << " plane " << plane;
            EXPECT_EQ(row_byte(row, 57, plane), plane == 2 ? 0xFF : 0x33)
                << row << " plane " << plane;
            EXPECT_EQ(row_byte(row, 40, plane), 0x30) << row << " plane " << plane;
            EXPECT_EQ(row_byte(row, 39, plane), 0x00) << row << " plane " << plane;
        }
    }
    // The ground: colour 1, plane 0 only.
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(row_byte(100, 40, plane), plane == 0 ? 0xFF : 0x00) << plane;
    }
}

TEST(Ground, RollSlopesTheFlatHorizonFromOneEnd) {
    // Row counts of filled bytes at the rising end; the end byte itself holds
    // the side edge, so n filled bytes show as n - 1 ground bytes beside it.
    struct Case {
        int roll;
        int first_row;
        bool from_right;
        int full_from;
    };
    const int counts[] = {1, 4, 7, 10, 13, 17};
    for (const Case c : {Case{10, 17, true, 42}, {-10, 16, false, 41}}) {
        start('C');
        frame(10 * metres, 0, c.roll);
        ASSERT_EQ(view::view.horizon_row, 29);
        auto run = [&](int row) {
            int n = 0;
            while (n < 78 && row_byte(row, c.from_right ? 78 - n : 1 + n) == 0x55) {
                ++n;
            }
            return n;
        };
        EXPECT_EQ(run(c.first_row - 1), 0) << c.roll;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(run(c.first_row + k) + 1, counts[k])
                << "roll " << c.roll << " row " << c.first_row + k;
        }
        EXPECT_FALSE(inner_bytes_are(c.full_from - 1, 0x55)) << c.roll;
        for (int r = c.full_from; r <= 141; ++r) {
            ASSERT_TRUE(inner_bytes_are(r, 0x55)) << "roll " << c.roll << " row " << r;
        }
    }
}

TEST(Ground, CurvatureCorrectionRaisesPitchAsTheGroundCurvesAway) {
    struct Case {
        int from_block;
        int to_block;
        int pitch;
        int corrected;
    };
    for (const Case c : {Case{0, -34, 0, 1}, // 34 blocks ahead: one unit nose up
                         {0, -68, 0, 2},
                         {0, -102, 0, 0}, // a jump of 3: left alone
                         {0, 34, 5, 4},
                         {0, 68, 5, 5},      // -2: left alone
                         {33, -33, 7, 7},    // both truncate to angle 0
                         {0, -68, 299, 300}, // clamped at the limits
                         {0, -34, 300, 300},
                         {0, 34, -304, -304},
                         {0, 34, -303, -304}}) {
        start('C');
        frame(10 * metres, c.pitch, 0, c.from_block * blocks);
        EXPECT_EQ(flight::state.pitch, c.pitch) << "first frame: no correction";
        frame(10 * metres, c.pitch, 0, c.to_block * blocks);
        EXPECT_EQ(flight::state.pitch, c.corrected) << c.from_block << " to " << c.to_block;
        EXPECT_EQ(view::view.view_pitch, c.pitch);
        EXPECT_EQ(view::view.travel_angle, c.to_block / 34);
        EXPECT_EQ(view::view.horizon_row, view::view.horizon_dip + c.corrected + 29);
    }
}

TEST(Ground, PlanetDiscRadiusAndWeightsShapeTheEdgeRows) {
    // The disc's edge rows below the horizon point: each row's span is drawn as
    // the circle steps down onto it, so row k is as wide as the circle half a
    // row higher. The decision variable steps as for a circle whatever the
    // weights, so weights wx and wy widen the figure by sqrt(wy / wx).
    struct Case {
        int block;
        int radius;
        double widen;
        int rows;
    };
    for (const Case c : {Case{12, 3200, 1.0, 4}, {1000, 336, std::sqrt(1.2), 8}}) {
        start('C');
        frame(c.block * blocks, 0, 0);
        ASSERT_EQ(view::view.disc_radius, c.radius);
        EXPECT_EQ(display::draw_colour, 0x55);
        const int top = view::view.horizon_row;
        const int v = view::mul_q15(static_cast<std::int16_t>(c.radius), 32767);
        for (int k = 1; k <= c.rows; ++k) {
            int w = 0;
            while (w < 156 && pixel(top + k, w + 1) == 1) {
                ++w;
            }
            EXPECT_EQ(pixel(top + k, -w), 1) << c.block << " k " << k;
            EXPECT_NE(pixel(top + k, -w - 1), 1) << c.block << " k " << k;
            const double h = k - 0.5;
            const double expected = c.widen * std::sqrt(2.0 * v * h - h * h);
            EXPECT_NEAR(w, expected, 2.0) << c.block << " k " << k;
        }
        if (c.block == 12) {
            for (int r = top + 5; r <= 141; ++r) {
                ASSERT_TRUE(inner_bytes_are(r, 0x55)) << "band row " << r;
            }
        }
    }
}

TEST(Ground, EgaLeavesTheObjectsDrawingState) {
    struct Case {
        std::int32_t altitude;
        int pitch;
        int roll;
        std::uint16_t colour_cache;
    };
    // The disc's spans load colour 55h; a disc whose edge rows all lie above
    // the view draws only the band. A rolled disc ends its spans with the
    // narrow top of its cap: the band below must still be whole.
    for (const Case c : {Case{10 * metres, 0, 20, 0x0055},
                         {1000 * blocks, -60, 5, 0x5500},
                         {12 * blocks, 0, 20, 0x5500},
                         {12 * blocks, 0, -20, 0x5500},
                         {12 * blocks, -60, 5, 0x0055}}) {
        start('E');
        frame(c.altitude, c.pitch, c.roll);
        const std::string what = std::to_string(c.altitude) + " roll " + std::to_string(c.roll);
        EXPECT_EQ(video::ega.seq[2], 0x0F) << what;
        EXPECT_EQ(video::ega.gc[0], 0x01) << what;
        EXPECT_EQ(video::ega.gc[1] & 0x0F, 0x0F) << what;
        EXPECT_EQ(video::ega.gc_index, 1) << what;
        EXPECT_EQ(display::ega_esr_shadow, 0xFF) << what;
        EXPECT_EQ(display::ega_colour_cache, c.colour_cache) << what;
        for (int r = 215; r <= 248; ++r) {
            for (int plane = 0; plane < 4; ++plane) {
                for (int i = 1; i < 79; ++i) {
                    ASSERT_EQ(row_byte(r, i, plane), plane == 0 ? 0xFF : 0x00)
                        << what << " row " << r;
                }
            }
        }
    }
}

struct EdgeSeries {
    std::uint16_t first;
    std::uint16_t step;
    int count;
};

std::vector<EdgeSeries> edge_series(char letter) {
    switch (letter) {
    case 'C':
        return {{0x004F, 80, 73}, {0x204F, 80, 73}};
    case 'E':
        return {{0x00EF, 80, 253}};
    case 'M':
        return {{0x009F, 80, 256}};
    default:
        return {{0x0059, 90, 65}, {0x1FFF, 90, 65}, {0x3FFF, 90, 64}, {0x5FFF, 90, 64}};
    }
}

TEST(Ground, SideEdgesRedrawnAfterTheGround) {
    for (char letter : {'C', 'E', 'M', 'H'}) {
        start(letter);
        frame(10 * metres, 0, 0);
        for (const EdgeSeries& s : edge_series(letter)) {
            for (int n = 0; n < s.count; ++n) {
                const std::uint32_t at = static_cast<std::uint16_t>(s.first + s.step * n);
                for (int plane = 0; plane < (ega() ? 4 : 1); ++plane) {
                    ASSERT_EQ(buffer_byte(at, plane), 0x0F) << letter << " " << at;
                    ASSERT_EQ(buffer_byte(at + 1, plane), 0xF0) << letter << " " << at;
                }
            }
        }
    }
}

TEST(Ground, NothingWrittenOutsideTheViewRows) {
    // Untouched bytes keep the sentinel; the clear stretches outside the view
    // rows stay cleared; view rows and edge words may hold anything.
    struct Attitude {
        std::int32_t altitude;
        int pitch;
        int roll;
    };
    const Attitude attitudes[] = {
        {10 * metres, 0, 0},        {12 * blocks, -304, 20},   {12 * blocks, 300, -20},
        {1000 * blocks, -304, -20}, {1000 * blocks, 300, 20},  {1000 * blocks, -1000, 0},
        {1000 * blocks, 2000, 7},   {10 * metres, -2000, -20}, {25390 * blocks, -304, 20},
        {25390 * blocks, 200, -20}, {3 * blocks, 60, 20},
    };
    for (char letter : {'C', 'E', 'M', 'H'}) {
        for (const Attitude& a : attitudes) {
            start(letter);
            frame(a.altitude, a.pitch, a.roll);
            const std::size_t size = ega() ? 0x8000 : 0x10000;
            std::vector<std::uint8_t> kind(size, 0); // 0 untouched, 1 cleared, 2 anything
            for (int i = 0; i < 4; ++i) {
                for (std::uint32_t k = 0;
                     k < 2u * driver.view_clear_words[static_cast<std::size_t>(i)]; ++k) {
                    kind[driver.view_clear_start[static_cast<std::size_t>(i)] + k] = 1;
                }
            }
            for (int r = 0; r <= driver.view_last_row; ++r) {
                for (int i = 0; i < adapter.bytes_per_row; ++i) {
                    kind[row_offset(r, i)] = 2;
                }
            }
            for (const EdgeSeries& s : edge_series(letter)) {
                for (int n = 0; n < s.count; ++n) {
                    kind[static_cast<std::uint16_t>(s.first + s.step * n)] = 2;
                    kind[static_cast<std::uint16_t>(s.first + s.step * n + 1)] = 2;
                }
            }
            const std::string what = std::string(1, letter) + " altitude " +
                                     std::to_string(a.altitude) + " pitch " +
                                     std::to_string(a.pitch) + " roll " + std::to_string(a.roll);
            for (int plane = 0; plane < (ega() ? 4 : 1); ++plane) {
                for (std::uint32_t at = 0; at < size; ++at) {
                    if (kind[at] == 0) {
                        ASSERT_EQ(buffer_byte(at, plane), sentinel) << what << " offset " << at;
                    } else if (kind[at] == 1) {
                        ASSERT_EQ(buffer_byte(at, plane), 0) << what << " offset " << at;
                    }
                }
            }
            if (ega()) {
                for (std::uint32_t at = 0; at < 0x8000; ++at) {
                    ASSERT_EQ(video::ega.planes[0][at], sentinel) << what << " other page " << at;
                }
            }
        }
    }
}

} // namespace
