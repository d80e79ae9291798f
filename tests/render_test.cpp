// Scan-out of the adapters' memory into RGB images, with register writes shown
// where the beam was, and the 4:3 screenshot scaling.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/video.h"
#include "platform/video_internal.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;

// Times are in ticks: 262 lines of 76 ticks make a frame (262 * 76 = 19912), so frame * cga_frame
// + line * cga_line is the first tick of a scan line.
constexpr std::uint64_t cga_frame = 19912;
constexpr std::uint64_t cga_line = 76;

void power_on(VideoHardware hw) {
    platform::MachineConfig config;
    config.video = hw;
    platform::reset_machine(config);
}

// The byte widens into AX with AH zero, which selects the BIOS function that sets a mode.
void set_mode(std::uint8_t mode) {
    platform::Regs r;
    r.ax = mode;
    platform::bios_video(r);
}

// AH holds the function and BX its operands: 0B00h with 0100h picks palette 0 for mode 4, and
// 1000h with 0601h puts 06h into palette register 1.
void call_video(std::uint16_t ax, std::uint16_t bx) {
    platform::Regs r;
    r.ax = ax;
    r.bx = bx;
    platform::bios_video(r);
}

// Sets the clock outright, so the write carries exactly this time. Calls within a test go in
// rising time order.
void out_at(std::uint64_t time, std::uint16_t port, std::uint8_t value) {
    platform::clock.now = time;
    video::out(port, value);
}

// Moves the clock to the start of the next frame: register writes made so far
// are then in force from its first line.
void begin_next_frame(const video::Timing& t) {
    platform::clock.now = video::frame_start(t, platform::clock.now) + t.frame_ticks;
}

// Scans out the frame in progress at its vertical retrace.
const video::Image& scan() {
    // The request has to come first, since next_event() is platform::never while no frame is
    // wanted. Taking the ready flag also clears it, so each scan proves that a new frame was
    // drawn.
    video::request_one_frame();
    platform::clock.now = video::next_event();
    video::on_time(platform::clock.now);
    EXPECT_TRUE(video::take_frame_ready());
    return video::last_image();
}

// Rows are packed without padding and the colour is 0xRRGGBB. There is no bounds check: x and y
// must lie inside the image.
std::uint32_t pixel(const video::Image& img, int x, int y) {
    return img.pixels[static_cast<std::size_t>(y * img.width + x)];
}

// Covers the whole 16 KB: the bank of even lines at 0, the bank of odd lines at 2000h and the
// undisplayed bytes after each.
void fill_cga(std::uint8_t value) {
    for (std::uint16_t off = 0; off < 0x4000; ++off) {
        platform::write8(0xB800, off, value);
    }
}

TEST(RenderCga, SplitColourSetChangesAtTheWrittenLine) {
    power_on(VideoHardware::cga);
    set_mode(4);
    fill_cga(0x55); // colour 1 everywhere
    const std::uint64_t frame = 10 * cga_frame;
    out_at(frame - 500, 0x3D9, 0x10);            // at retrace: palette 0, bright
    out_at(frame + 148 * cga_line, 0x3D9, 0x30); // mid-frame: palette 1, bright
    const video::Image& img = scan();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 200);
    for (int x : {0, 160, 319}) {
        EXPECT_EQ(pixel(img, x, 0), 0x55FF55u);
        EXPECT_EQ(pixel(img, x, 147), 0x55FF55u);
        EXPECT_EQ(pixel(img, x, 148), 0x55FFFFu);
        EXPECT_EQ(pixel(img, x, 199), 0x55FFFFu);
    }
}

TEST(RenderCga, RasterWritesShowWhereTheBeamWas) {
    power_on(VideoHardware::cga);
    set_mode(4); // memory 0: every pixel shows the background of 3D9h
    const std::uint64_t line50 = 3 * cga_frame + 50 * cga_line;
    // Six writes across line 50; a tick is 12 dots, 6 pixels of mode 4.
    const std::uint64_t ticks[6] = {4, 5, 18, 19, 30, 42};
    // The low four bits of 3D9h are the background in mode 4, so the values 31h to 36h step it
    // through colours 1 to 6.
    for (int k = 0; k < 6; ++k) {
        out_at(line50 + ticks[k], 0x3D9, static_cast<std::uint8_t>(0x30 + k + 1));
    }
    // 22h leaves bit 3, video enable, clear. From here the screen is black although the background
    // is still colour 6.
    out_at(3 * cga_frame + 100 * cga_line, 0x3D8, 0x22); // video off from line 100
    const video::Image& img = scan();
    struct Case {
        int x, y;
        std::uint32_t rgb;
    };
    // A write at tick t shows from pixel t * 6: tick 4 turns pixel 24 blue while 23 is still
    // black, and tick 42 turns pixel 252 brown. The last colour then holds on the following lines.
    const Case cases[] = {
        {319, 49, 0x000000}, {23, 50, 0x000000},  {24, 50, 0x0000AA},  {29, 50, 0x0000AA},
        {30, 50, 0x00AA00},  {107, 50, 0x00AA00}, {108, 50, 0x00AAAA}, {114, 50, 0xAA0000},
        {180, 50, 0xAA00AA}, {251, 50, 0xAA00AA}, {252, 50, 0xAA5500}, {319, 50, 0xAA5500},
        {0, 51, 0xAA5500},   {0, 99, 0xAA5500},   {0, 100, 0x000000},  {319, 199, 0x000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixel(img, c.x, c.y), c.rgb) << c.x << "," << c.y;
    }
}

TEST(RenderCga, SyncPositionShiftsThePicture) {
    struct Case {
        std::uint8_t sync;
        int screen_x; // where memory pixel 8 of line 10 appears
    };
    // One step of the sync position is one character, 8 pixels in mode 4, and a later sync moves
    // the picture left: x = 8 + (2Dh - sync) * 8, so 2Ah gives 8 + 3 * 8 = 32.
    for (const Case c : {Case{0x2D, 8}, Case{0x2E, 0}, Case{0x2C, 16}, Case{0x2A, 32}}) {
        power_on(VideoHardware::cga);
        set_mode(4);
        platform::write8(0xB800, 5 * 80 + 2, 0xC0); // line 10, pixel 8: colour 3
        platform::out(0x3D4, 2);
        platform::out(0x3D5, c.sync);
        const video::Image& img = scan();
        EXPECT_EQ(pixel(img, c.screen_x, 10), 0xFFFFFFu) << int{c.sync};
        EXPECT_EQ(pixel(img, c.screen_x + 1, 10), 0x000000u) << int{c.sync};
    }
}

TEST(RenderEga, LineCompareSplitShowsMemoryFromZero) {
    power_on(VideoHardware::ega);
    set_mode(0x10);
    // The map mask is the colour number: writing FFh sets the bits in just those planes, so eight
    // pixels take that colour as long as the other planes still hold zero.
    auto fill_row = [](std::uint16_t offset, std::uint8_t colour) {
        platform::out(0x3C4, 2);
        platform::out(0x3C5, colour);
        for (std::uint16_t i = 0; i < 80; ++i) {
            platform::write8(0xA000, static_cast<std::uint16_t>(offset + i), 0xFF);
        }
    };
    fill_row(0x2000, 1);            // page row 0
    fill_row(0x2000 + 259 * 80, 3); // page row 259
    fill_row(0x2000 + 260 * 80, 5); // never shown: the split comes first
    fill_row(0x0000, 2);            // panel row 0
    fill_row(0x0050, 4);            // panel row 1
    platform::out(0x3C4, 2);        // page row 1: colours 6 and 8
    platform::out(0x3C5, 6);
    platform::write8(0xA000, 0x2050, 0xFF);
    platform::out(0x3C5, 8);
    platform::write8(0xA000, 0x2051, 0xFF);
    platform::out(0x3D4, 0x0C);
    platform::out(0x3D5, 0x20); // start address 2000h
    // Register 18h takes only the low eight bits. The ninth, 100h, sits in the overflow register
    // and has to be there already from the mode set.
    platform::out(0x3D4, 0x18);
    platform::out(0x3D5, 0x04); // line compare 104h = 260
    begin_next_frame(video::ega350_timing);
    const video::Image& img = scan();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 350);
    EXPECT_EQ(pixel(img, 0, 0), 0x0000AAu);
    EXPECT_EQ(pixel(img, 7, 1), 0xAA5500u);
    EXPECT_EQ(pixel(img, 8, 1), 0x555555u);
    EXPECT_EQ(pixel(img, 639, 259), 0x00AAAAu);
    EXPECT_EQ(pixel(img, 0, 260), 0x00AA00u);
    EXPECT_EQ(pixel(img, 639, 261), 0xAA0000u);
    EXPECT_EQ(pixel(img, 0, 349), 0x000000u);
}

TEST(RenderEga, CgaModeThroughPaletteRegisters) {
    power_on(VideoHardware::all);
    set_mode(4);
    call_video(0x0B00, 0x0100);             // palette 0: 12h, 14h, 16h
    platform::write8(0xB800, 0x0000, 0x1B); // pixels 0, 1, 2, 3
    EXPECT_FALSE(video::handles(0x3D9));    // no colour select on an EGA
    begin_next_frame(video::cga_timing);
    const video::Image& img = scan();
    ASSERT_EQ(img.width, 320);
    EXPECT_EQ(pixel(img, 0, 0), 0x000000u);
    EXPECT_EQ(pixel(img, 1, 0), 0x55FF55u);
    EXPECT_EQ(pixel(img, 2, 0), 0xFF5555u);
    EXPECT_EQ(pixel(img, 3, 0), 0xFFFF55u);
    call_video(0x1000, 0x0601); // register 1 = 06h: brown on RGBI
    begin_next_frame(video::cga_timing);
    EXPECT_EQ(pixel(scan(), 1, 0), 0xAA5500u);
}

TEST(RenderEga, MonochromeModeInPhosphorColours) {
    power_on(VideoHardware::ega_mono);
    set_mode(0x0F);
    const std::uint8_t masks[3] = {0x0F, 0x01, 0x04};
    for (std::uint16_t i = 0; i < 3; ++i) {
        platform::out(0x3C4, 2);
        platform::out(0x3C5, masks[i]);
        platform::write8(0xA000, i, 0xFF);
    }
    const video::Image& img = scan();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 350);
    EXPECT_EQ(pixel(img, 0, 0), 0xFCD000u); // video and intensity: bright
    EXPECT_EQ(pixel(img, 8, 0), 0xD08000u); // video only: normal
    // The three bytes written cover pixels 0 to 23, so pixel 24 is the first one left untouched.
    EXPECT_EQ(pixel(img, 24, 0), 0x000000u);
    video::set_mono_tint(video::MonoTint::green);
    EXPECT_EQ(pixel(scan(), 0, 0), 0x00FC00u);
    // Amber has to be back before the test ends, because the Hercules test compares with amber
    // values.
    video::set_mono_tint(video::MonoTint::amber);
}

TEST(RenderHercules, PageZeroInFourBanks) {
    power_on(VideoHardware::hercules);
    // 3BFh has to permit graphics before 3B8h can turn it on; 0Ah is graphics with video enabled
    // on page 0.
    video::out(0x3BF, 0x01);
    video::out(0x3B8, 0x0A);
    struct Dot {
        int x, y;
        std::uint16_t offset;
        std::uint8_t bit;
    };
    // The offset is (y % 4) * 2000h + (y / 4) * 90 + x / 8 and the bit 80h >> (x % 8). For (9, 5)
    // that is 2000h + 90 + 1 = 205Bh, bit 40h.
    const Dot dots[] = {{0, 0, 0x0000, 0x80}, {9, 5, 0x205B, 0x40}, {719, 347, 0x7E95, 0x01}};
    for (const Dot& d : dots) {
        platform::write8(0xB000, d.offset, d.bit);
    }
    const video::Image& img = scan();
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 348);
    for (const Dot& d : dots) {
        EXPECT_EQ(pixel(img, d.x, d.y), 0xD08000u) << d.x << "," << d.y;
        // The neighbour on the left must be dark; the dot at x = 0 has none, so its right one is
        // checked.
        EXPECT_EQ(pixel(img, d.x == 0 ? 1 : d.x - 1, d.y), 0x000000u);
    }
    video::out(0x3B8, 0x02); // video off
    EXPECT_EQ(pixel(scan(), 0, 0), 0x000000u);
}

TEST(RenderEvents, ScanOutIsAnEventOnlyWhileFramesAreWanted) {
    power_on(VideoHardware::cga);
    EXPECT_EQ(video::next_event(), platform::never);
    platform::clock.now = 100;
    video::request_one_frame();
    EXPECT_EQ(video::next_event(), 224 * cga_line);
    video::on_time(video::next_event());
    EXPECT_TRUE(video::take_frame_ready());
    EXPECT_FALSE(video::take_frame_ready());
    EXPECT_EQ(video::next_event(), platform::never);

    // Unlike the single request, this stays in force: each scan-out schedules another one a frame
    // later until it is switched off.
    video::request_frames(true);
    const std::uint64_t first = video::next_event();
    video::on_time(first);
    EXPECT_EQ(video::next_event(), first + cga_frame);
    video::request_frames(false);
    EXPECT_EQ(video::next_event(), platform::never);
}

TEST(RenderScale, AspectCorrectedToFourByThree) {
    video::Image img;
    img.width = 320;
    img.height = 200;
    for (int y = 0; y < 200; ++y) {
        // Every pixel holds its own row number, so a scaled pixel tells which source row it came
        // from.
        for (int x = 0; x < 320; ++x) {
            img.pixels.push_back(static_cast<std::uint32_t>(y));
        }
    }
    const video::Image one = video::aspect_corrected(img, 1);
    ASSERT_EQ(one.width, 320);
    ASSERT_EQ(one.height, 240);
    // An output row samples the source at its centre: rows 0 to 5 take source rows 0, 1, 2, 2, 3
    // and 4, so one row in five is doubled.
    for (int r = 0; r < 240; ++r) {
        EXPECT_EQ(one.pixels[static_cast<std::size_t>(r) * 320],
                  static_cast<std::uint32_t>((2 * r + 1) * 200 / 480));
    }
    const video::Image five = video::aspect_corrected(img, 5);
    ASSERT_EQ(five.width, 1600);
    ASSERT_EQ(five.height, 1200);
    // At five times the size 1200 / 200 is whole, so each source row must appear exactly six
    // times.
    std::vector<int> rows(200, 0);
    for (int r = 0; r < 1200; ++r) {
        ++rows[five.pixels[static_cast<std::size_t>(r) * 1600]];
    }
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 6), 200);
    EXPECT_EQ(five.pixels[4], five.pixels[0]);

    video::Image herc;
    herc.width = 720;
    herc.height = 348;
    herc.pixels.assign(720 * 348, 0);
    const video::Image h = video::aspect_corrected(herc, 1);
    // The width is kept and the height follows from it alone: 720 * 3 / 4 = 540.
    EXPECT_EQ(h.width, 720);
    EXPECT_EQ(h.height, 540);
}

} // namespace
