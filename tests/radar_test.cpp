// The radar panel: where the picture lands on each adapter and in which EGA
// colours, the base and container marks beside the craft's place, the range
// limits, and nothing at all while the radar is off.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>

#include "display/driver_table.h"
#include "display/ega_regs.h"
#include "display/entries.h"
#include "fixture.h"
#include "platform/machine.h"
#include "platform/video_internal.h"
#include "view/world.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;
using display::adapter;
using display::driver;
using flight::state;
using startup::config;

constexpr std::uint16_t back_buffer = 0x3000;
constexpr std::uint16_t radar_at = 0x1000;
constexpr std::size_t ega_page_b = 0x8000; // A800h, the page being drawn

void clear_containers() {
    for (int k = view::first_container; k < view::first_container + view::container_count; ++k) {
        view::object_table[static_cast<std::size_t>(k)].shape = view::shape_id::empty;
    }
}

// A fresh machine with the adapter set up, its mode set, a RADAR of `rows`
// rows of `fill`, and a cleared drawing buffer (EGA: page B, text state).
void start(char letter, int rows, std::uint8_t fill = 0xAA) {
    testing_support::start_adapter(letter);
    config.radar_offset = radar_at;
    config.radar_end = static_cast<std::uint16_t>(radar_at + 27 * rows);
    platform::fill_bytes(platform::program_segment(), radar_at, fill,
                         static_cast<std::uint32_t>(27 * rows));
    if (letter == 'E') {
        config.back_buffer_segment = 0xA800;
        for (auto& plane : video::ega.planes) {
            std::fill(plane.begin(), plane.end(), 0);
        }
        platform::out(0x3C4, 2);
        platform::out(0x3C5, 0x0F);
        display::graphics_controller(1, 0x00);
        display::graphics_controller(8, 0xFF);
        display::ega_esr_shadow = 0;
    } else {
        config.back_buffer_segment = back_buffer;
        platform::fill_bytes(back_buffer, 0, 0, 0x10000);
    }
    clear_containers();
    state.radar_on = 1;
}

// The drawing buffer's pixel x (right of the centre pixel; one-bit screens in
// screen pixels, Hercules measured from 5 bytes further right) on view row r:
// a 2-bit value on CGA, a 4-bit colour on EGA, 0 or 1 on the one-bit screens.
int pixel(char letter, int x, int row) {
    const int per_byte = letter == 'C' ? 4 : 8;
    const auto at = static_cast<std::uint16_t>(adapter.row_table[static_cast<std::size_t>(row)] +
                                               x / per_byte + (letter == 'H' ? 5 : 0));
    const int bit = x % per_byte;
    if (letter == 'C') {
        return (platform::read8(back_buffer, at) >> (6 - 2 * bit)) & 3;
    }
    if (letter == 'E') {
        int colour = 0;
        for (int p = 0; p < 4; ++p) {
            colour |=
                ((video::ega.planes[static_cast<std::size_t>(p)][ega_page_b + at] >> (7 - bit)) & 1)
                << p;
        }
        return colour;
    }
    return (platform::read8(back_buffer, at) >> (7 - bit)) & 1;
}

// A picture of AAh bytes, as each adapter shows it: CGA colour 2 everywhere;
// the others every other pixel, on EGA white in the first four rows and the
// first byte of each row, colour 6 in the next 25, nothing in the 27th.
int picture_pixel(char letter, int rows, int x, int row) {
    if (letter == 'C') {
        return row >= 74 && row < 74 + rows && x >= 52 && x < 160 ? 2 : 0;
    }
    if (row < 112 || row >= 112 + rows || x < 104 || x >= 320 || (x & 1) != 0) {
        return 0;
    }
    if (letter != 'E') {
        return 1;
    }
    const int byte = x / 8 - 13;
    if (row - 112 < 4 || byte == 0) {
        return 15;
    }
    return byte == 26 ? 0 : 6;
}

using Marks = std::map<std::pair<int, int>, int>; // (x, row) -> value

void mark_run(Marks& m, int row, int first, int last, int value, int step = 1) {
    for (int x = first; x <= last; x += step) {
        m[{x, row}] = value;
    }
}

// The home base is at the craft's place (u = v = 0); a container lies 1280 m
// right and 1024 m down from it.
void place_craft_and_container() {
    state.pos_x = 0;
    state.pos_y = 0;
    view::ObjectRecord& c = view::object_table[view::first_container + 5];
    c.shape = view::shape_id::container;
    c.x = 1280 * 256;
    c.y = 1024 * 256;
}

// The object table is program data that lives across tests: keep it as found.
class Radar : public ::testing::Test {
  protected:
    void TearDown() override { view::object_table = saved_; }

  private:
    decltype(view::object_table) saved_ = view::object_table;
};

TEST_F(Radar, MarksForABaseAndAContainer) {
    struct Case {
        char adapter;
        int rows;
    };
    for (const Case c : {Case{'C', 68}, Case{'E', 137}, Case{'M', 137}, Case{'H', 137}}) {
        start(c.adapter, c.rows);
        place_craft_and_container();
        driver.draw_radar();
        Marks m;
        int x0, x1, r0, r1;
        if (c.adapter == 'C') {
            // Hollow square 106..109, rows 109..112, replacing the picture;
            // container (u 10, v 6) 2 x 2 at 117, 118, rows 116, 117.
            mark_run(m, 109, 106, 109, 1);
            mark_run(m, 112, 106, 109, 1);
            for (int r = 110; r <= 111; ++r) {
                m[{106, r}] = 1;
                m[{107, r}] = 0;
                m[{108, r}] = 0;
                m[{109, r}] = 1;
            }
            mark_run(m, 116, 117, 118, 1);
            mark_run(m, 117, 117, 118, 1);
            x0 = 40, x1 = 170, r0 = 70, r1 = 145;
        } else {
            // Rectangle over 211..217, rows 183..188 (one-bit screens: dotted top
            // and bottom); container (u 20, v 12) at 233..235, rows 197, 198.
            const int step = c.adapter == 'E' ? 1 : 2;
            mark_run(m, 183, 211, 217, 1, step);
            mark_run(m, 188, 211, 217, 1, step);
            for (int r = 184; r <= 187; ++r) {
                m[{211, r}] = 1;
                m[{217, r}] = 1;
            }
            mark_run(m, 197, 233, 235, 1);
            mark_run(m, 198, 233, 235, 1);
            x0 = 96, x1 = 330, r0 = 108, r1 = 252;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int x = x0; x <= x1; ++x) {
                const auto mark = m.find({x, r});
                const int want =
                    mark != m.end() ? mark->second : picture_pixel(c.adapter, c.rows, x, r);
                ASSERT_EQ(pixel(c.adapter, x, r), want) << c.adapter << " x " << x << " row " << r;
            }
        }
        if (c.adapter == 'E') {
            EXPECT_EQ(video::ega.gc[1], 0); // Enable Set/Reset back to 0
            EXPECT_EQ(video::ega.gc[8], 0xFF);
            EXPECT_TRUE(platform::interrupts_enabled());
        }
    }
}

TEST_F(Radar, NothingWhileOff) {
    for (char a : {'C', 'E', 'M', 'H'}) {
        start(a, 137);
        place_craft_and_container();
        state.radar_on = 0;
        driver.draw_radar();
        for (int r = 0; r < adapter.row_count; ++r) {
            for (int x = 0; x < 360; ++x) {
                ASSERT_EQ(pixel(a, x, r), 0) << a << " x " << x << " row " << r;
            }
        }
    }
}

// Bases come and go at the range limits: CGA |u| <= 45, |v| <= 30 (128 m a
// pixel across, 4/3 x 128 m down); the others |u| <= 90, |v| <= 60 (64 m
// across, 2/3 x 128 m down). Differences are floored, and wrap in 24 bits.
TEST_F(Radar, BasesAtTheRangeLimits) {
    struct Case {
        std::int32_t craft_x_m, craft_y_m;
        bool cga, fine;
    };
    const Case cases[] = {
        {-5760, 0, true, true},  {-5824, 0, true, false},  {-5888, 0, false, false},
        {5760, 0, true, true},   {5761, 0, false, false},  {0, -5247, true, true},
        {0, -5248, true, false}, {0, -5376, false, false}, {0, 5120, true, true},
        {0, 5121, false, false},
    };
    for (const Case& c : cases) {
        for (char a : {'C', 'M'}) {
            start(a, 0);
            state.pos_x = c.craft_x_m * 256;
            state.pos_y = c.craft_y_m * 256;
            driver.draw_radar();
            bool drawn = false;
            for (std::uint32_t i = 0; i < 0x8000 && !drawn; ++i) {
                drawn = platform::read8(back_buffer, static_cast<std::uint16_t>(i)) != 0;
            }
            EXPECT_EQ(drawn, a == 'C' ? c.cga : c.fine)
                << a << " craft " << c.craft_x_m << ", " << c.craft_y_m;
        }
    }
    // 2^23 m away the 24-bit difference wraps to the craft's place.
    start('C', 0);
    state.pos_x = INT32_MIN;
    driver.draw_radar();
    EXPECT_EQ(pixel('C', 106, 109), 1);
    EXPECT_EQ(pixel('C', 109, 112), 1);
}

} // namespace
