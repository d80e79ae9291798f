// Display adapters: status timing, EGA graphics controller, memory maps, the
// answers to the detection probes and the BIOS mode set.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/video.h"
#include "platform/video_internal.h"

namespace {

using platform::VideoHardware;
namespace video = platform::video;

void power_on(VideoHardware hw) {
    platform::MachineConfig config;
    config.video = hw;
    platform::reset_machine(config);
}

platform::Regs call_video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
    platform::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    platform::bios_video(r);
    return r;
}

TEST(VideoStatus, BitsFollowTheBeam) {
    struct Case {
        VideoHardware hw;
        std::uint16_t port;
        std::uint64_t now;
        std::uint8_t mask;
        std::uint8_t expected;
    };
    const Case cases[] = {
        // CGA: 76 ticks a line, 53 of them displayed; retrace lines 224-239.
        {VideoHardware::cga, 0x3DA, 0, 0x09, 0x00},
        {VideoHardware::cga, 0x3DA, 53, 0x09, 0x00},
        {VideoHardware::cga, 0x3DA, 54, 0x09, 0x01},
        {VideoHardware::cga, 0x3DA, 199 * 76 + 10, 0x09, 0x00},
        {VideoHardware::cga, 0x3DA, 200 * 76, 0x09, 0x01},
        {VideoHardware::cga, 0x3DA, 224 * 76 - 1, 0x09, 0x01},
        {VideoHardware::cga, 0x3DA, 224 * 76, 0x09, 0x09},
        {VideoHardware::cga, 0x3DA, 240 * 76 - 1, 0x09, 0x09},
        {VideoHardware::cga, 0x3DA, 240 * 76, 0x09, 0x01},
        {VideoHardware::cga, 0x3DA, 19912 * 7 + 100 * 76, 0x09, 0x00},
        // EGA 350 lines: 19931 ticks a frame of 365 lines, retrace from line 350.
        {VideoHardware::ega, 0x3DA, 0, 0x09, 0x00},
        {VideoHardware::ega, 0x3DA, 19111, 0x09, 0x01},
        {VideoHardware::ega, 0x3DA, 19112, 0x09, 0x09},
        {VideoHardware::ega, 0x3DA, 19931 + 10, 0x09, 0x00},
        {VideoHardware::ega_mono, 0x3BA, 19112, 0x09, 0x09},
        // Hercules: bit 7 low during retrace (from line 348 of 370, 23840 ticks).
        {VideoHardware::hercules, 0x3BA, 0, 0x81, 0x80},
        {VideoHardware::hercules, 0x3BA, 22422, 0x81, 0x81},
        {VideoHardware::hercules, 0x3BA, 22423, 0x81, 0x01},
        {VideoHardware::hercules, 0x3BA, 23840, 0x81, 0x80},
    };
    for (const Case& c : cases) {
        power_on(c.hw);
        platform::clock.now = c.now;
        EXPECT_EQ(video::in(c.port) & c.mask, c.expected)
            << "hardware " << static_cast<int>(c.hw) << " at " << c.now;
    }
}

TEST(VideoDetection, ProbesAnswerPerMachine) {
    struct Case {
        VideoHardware hw;
        std::uint8_t mode; // BIOS 0Fh at power-on
        bool ega;          // the information call answers
        std::uint16_t bx;  // its answer
        std::uint16_t cx;
        bool colour_crtc; // 3D5h index 0Fh keeps a value
        bool b000_2000;   // memory answers at B000:2000h
    };
    const Case cases[] = {
        {VideoHardware::all, 3, true, 0x0003, 0x0009, true, true},
        {VideoHardware::cga, 3, false, 0, 0, true, false},
        {VideoHardware::ega, 3, true, 0x0003, 0x0009, true, false},
        {VideoHardware::ega_mono, 7, true, 0x0103, 0x000B, false, true}, // its mode 7 memory
        {VideoHardware::hercules, 7, false, 0, 0, false, true},
        {VideoHardware::none, 7, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hw));
        power_on(c.hw);
        EXPECT_EQ(call_video(0x0F00).al(), c.mode);

        const platform::Regs info = call_video(0x1200, 0x1210, 0xFFFF);
        EXPECT_EQ(info.bx, c.ega ? c.bx : 0x1210);
        EXPECT_EQ(info.cx, c.ega ? c.cx : 0xFFFF);

        platform::out(0x3D4, 0x0F);
        const std::uint8_t first = platform::in(0x3D5);
        platform::out(0x3D5, static_cast<std::uint8_t>(~first));
        EXPECT_EQ(platform::in(0x3D5) == static_cast<std::uint8_t>(~first), c.colour_crtc);

        const std::uint16_t word = platform::read16(0xB000, 0x2000);
        platform::write16(0xB000, 0x2000, static_cast<std::uint16_t>(~word));
        EXPECT_EQ(platform::read16(0xB000, 0x2000) == static_cast<std::uint16_t>(~word),
                  c.b000_2000);
    }
}

TEST(VideoMemory, NothingAnswersReadsFF) {
    power_on(VideoHardware::cga);
    platform::write8(0xA000, 0x0010, 0x12);
    EXPECT_EQ(platform::read8(0xA000, 0x0010), 0xFF);
    EXPECT_EQ(platform::read8(0xB000, 0x0000), 0xFF);
    // The CGA's 16 KB repeat through BFFFFh.
    platform::write8(0xB800, 0x0123, 0x5A);
    EXPECT_EQ(platform::read8(0xBC00, 0x0123), 0x5A);

    power_on(VideoHardware::none);
    platform::write8(0xB000, 0x0FFF, 0x34);
    EXPECT_EQ(platform::read8(0xB000, 0x0FFF), 0x34);
    EXPECT_EQ(platform::read8(0xB000, 0x1000), 0xFF);
    EXPECT_EQ(platform::read8(0xB800, 0x0000), 0xFF);
}

TEST(VideoMemory, HerculesPagesAndConfigurationSwitch) {
    power_on(VideoHardware::hercules);
    platform::write8(0xB000, 0x7FFF, 0x11);
    EXPECT_EQ(platform::read8(0xB000, 0x7FFF), 0x11);
    // Page 1 answers at B800h only when the configuration switch maps it.
    platform::write8(0xB800, 0x0000, 0x22);
    EXPECT_EQ(platform::read8(0xB800, 0x0000), 0xFF);
    platform::out(0x3BF, 0x03);
    platform::write8(0xB800, 0x0000, 0x22);
    EXPECT_EQ(platform::read8(0xB800, 0x0000), 0x22);
    EXPECT_EQ(video::herc.memory[0x8000], 0x22);
    platform::out(0x3BF, 0x01);
    EXPECT_EQ(platform::read8(0xB800, 0x0000), 0xFF);
}

// EGA graphics controller, mode 10h. Planes at offset 0 hold 0Fh, 33h, 55h, FFh;
// at offset 1: 81h, 42h, 24h, 18h.
class EgaController : public ::testing::Test {
  protected:
    void SetUp() override {
        power_on(VideoHardware::ega);
        call_video(0x0010);
        const std::uint8_t at0[4] = {0x0F, 0x33, 0x55, 0xFF};
        const std::uint8_t at1[4] = {0x81, 0x42, 0x24, 0x18};
        for (int p = 0; p < 4; ++p) {
            seq(2, static_cast<std::uint8_t>(1 << p));
            video::write(0xA0000, at0[p]);
            video::write(0xA0001, at1[p]);
        }
        seq(2, 0x0F);
    }
    static void seq(std::uint8_t index, std::uint8_t value) {
        video::out(0x3C4, index);
        video::out(0x3C5, value);
    }
    static void gc(std::uint8_t index, std::uint8_t value) {
        video::out(0x3CE, index);
        video::out(0x3CF, value);
    }
    static std::array<std::uint8_t, 4> planes_at(std::uint32_t offset) {
        return {video::ega.planes[0][offset], video::ega.planes[1][offset],
                video::ega.planes[2][offset], video::ega.planes[3][offset]};
    }
};

TEST_F(EgaController, WriteModeZero) {
    struct Case {
        const char* what;
        std::uint8_t set_reset, enable, function, bit_mask, map_mask, cpu;
        std::array<std::uint8_t, 4> expected;
    };
    const Case cases[] = {
        {"set/reset through bit mask",
         0x05,
         0x0F,
         0x00,
         0x3C,
         0x0F,
         0x00,
         {0x3F, 0x03, 0x7D, 0xC3}},
        {"cpu data rotated by 4, XOR",
         0x00,
         0x00,
         0x18 | 4,
         0xFF,
         0x0F,
         0x0F,
         {0xFF, 0xC3, 0xA5, 0x0F}},
        {"enable set/reset on plane 0 only",
         0x01,
         0x01,
         0x00,
         0xFF,
         0x0F,
         0xAA,
         {0xFF, 0xAA, 0xAA, 0xAA}},
        {"AND", 0x00, 0x00, 0x08, 0xFF, 0x0F, 0x3C, {0x0C, 0x30, 0x14, 0x3C}},
        {"OR under map mask 0101b", 0x00, 0x00, 0x10, 0xFF, 0x05, 0x80, {0x8F, 0x33, 0xD5, 0xFF}},
    };
    for (const Case& c : cases) {
        SetUp();
        gc(0, c.set_reset);
        gc(1, c.enable);
        gc(3, c.function);
        gc(8, c.bit_mask);
        seq(2, c.map_mask);
        (void)video::read(0xA0000); // load the latches
        video::write(0xA0000, c.cpu);
        EXPECT_EQ(planes_at(0), c.expected) << c.what;
    }
}

TEST_F(EgaController, LatchesComeFromTheLastRead) {
    // Bit mask 0: every plane takes its latch, so a byte is copied across planes.
    (void)video::read(0xA0001);
    gc(8, 0x00);
    video::write(0xA0000, 0xFF);
    EXPECT_EQ(planes_at(0), (std::array<std::uint8_t, 4>{0x81, 0x42, 0x24, 0x18}));
}

TEST_F(EgaController, ReadModes) {
    gc(4, 2); // read map select
    EXPECT_EQ(video::read(0xA0000), 0x55);
    gc(4, 3);
    EXPECT_EQ(video::read(0xA0001), 0x18);

    // Read mode 1: which pixels at offset 0 have colour 5 (planes 0 and 2 set, 1 and 3 clear).
    gc(5, 0x08);
    gc(2, 0x05);
    gc(7, 0x0F);
    EXPECT_EQ(video::read(0xA0000), 0x00); // plane 3 is set everywhere: no pixel is colour 5
    gc(7, 0x07);                           // plane 3 does not count
    // Colour (p2 p1 p0) = 101b where p0=1, p1=0, p2=1: bits of 0Fh & ~33h & 55h = 04h.
    EXPECT_EQ(video::read(0xA0000), 0x04);
    gc(7, 0x00);
    EXPECT_EQ(video::read(0xA0000), 0xFF);
}

TEST(VideoModeSet, ClearsMemoryAndLoadsRegisters) {
    power_on(VideoHardware::cga);
    platform::write8(0xB800, 0x1000, 0x77);
    call_video(0x0004);
    EXPECT_EQ(platform::read8(0xB800, 0x1000), 0x00);
    EXPECT_EQ(video::state.regs.mode_control, 0x2A);
    EXPECT_EQ(video::state.regs.colour_select, 0x30);
    EXPECT_EQ(call_video(0x0F00).ax, 0x2804);
    call_video(0x0B00, 0x0100); // palette 0
    EXPECT_EQ(video::state.regs.colour_select, 0x10);
    call_video(0x1000, 0x3F01); // no palette registers on a CGA
    EXPECT_EQ(video::state.regs.colour_select, 0x10);
    // Text mode: memory becomes blanks in attribute 07h.
    call_video(0x0003);
    EXPECT_EQ(platform::read16(0xB800, 0x0000), 0x0720);

    power_on(VideoHardware::ega);
    video::ega.planes[2][0x100] = 0x99;
    call_video(0x0010);
    EXPECT_EQ(video::ega.planes[2][0x100], 0x00);
    const std::array<std::uint8_t, 16> mode_10h{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    EXPECT_EQ(video::state.regs.palette, mode_10h);
    EXPECT_EQ(video::state.regs.crtc[0x07] & 0x10, 0x10); // line compare bit 8
    call_video(0x1000, 0x2406);                           // register 6 = 24h
    EXPECT_EQ(video::state.regs.palette[6], 0x24);

    // Mode 4 on an EGA: the CGA palettes go into palette registers 1-3.
    call_video(0x0004);
    EXPECT_EQ(video::state.regs.palette[1], 0x13);
    call_video(0x0B00, 0x0100);
    EXPECT_EQ(video::state.regs.palette[1], 0x12);
    EXPECT_EQ(video::state.regs.palette[2], 0x14);
    EXPECT_EQ(video::state.regs.palette[3], 0x16);
    platform::write8(0xB800, 0x2001, 0xC3);
    EXPECT_EQ(platform::read8(0xB800, 0x2001), 0xC3);
    EXPECT_EQ(platform::read8(0xA000, 0x0000), 0xFF); // A000h is not mapped in mode 4
}

TEST(VideoModeSet, MonochromeOnlyMachinesSetModeSeven) {
    power_on(VideoHardware::hercules);
    call_video(0x0004);
    EXPECT_EQ(call_video(0x0F00).al(), 7);
}

} // namespace
