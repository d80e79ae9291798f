// The game port as the game's presence test and counting loop see it.
#include <gtest/gtest.h>

#include "platform/gameport.h"
#include "platform/pc.h"

namespace gp = platform::gameport;

namespace {

constexpr std::uint16_t port = 0x201;
constexpr int budget = 136; // the counting loop's pass budget on a PC

class GamePortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::MachineConfig config;
        config.joystick = true;
        platform::reset_machine(config);
    }
};

// The game's presence test: every read, ANDed with 33h, must give 30h.
bool presence_test(int reads) {
    for (int i = 0; i < reads; ++i) {
        if ((platform::in(port)&0x33) != 0x30) {
            return false;
        }
    }
    return true;
}

struct Counts {
    int x = 0;
    int y = 0;
    bool timed_out = false;
};

// The game's counting loop, with interrupts disabled and a short wait after
// the write; every pass costs one read.
Counts count_passes(std::uint32_t wait_passes) {
    Counts c;
    platform::disable_interrupts();
    int left = budget;
    platform::out(port, 0);
    platform::busy_loop(wait_passes);
    for (;;) {
        const std::uint8_t v = platform::in(port);
        if ((v & 3) == 0) {
            break;
        }
        if (--left == 0) {
            c.timed_out = true;
            break;
        }
        c.x += v & 1;
        c.y += (v >> 1) & 1;
    }
    platform::enable_interrupts();
    return c;
}

TEST_F(GamePortTest, WithoutJoystickReadsFFAndPresenceTestFails) {
    platform::reset_machine(platform::MachineConfig{});
    EXPECT_FALSE(gp::attached());
    platform::out(port, 0);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(platform::in(port), 0xFF);
    }
    EXPECT_FALSE(presence_test(65536));
}

TEST_F(GamePortTest, IdleStickPassesPresenceTest) {
    EXPECT_TRUE(gp::attached());
    EXPECT_TRUE(presence_test(65536));
    gp::set_button(1, true);
    EXPECT_FALSE(presence_test(1)) << "a button held at start: no joystick";
}

TEST_F(GamePortTest, ReadCostsOneLoopPass) {
    const std::uint64_t t0 = platform::clock.now;
    platform::disable_interrupts();
    for (int i = 0; i < 100; ++i) {
        platform::in(port);
    }
    platform::enable_interrupts();
    EXPECT_EQ(platform::clock.now - t0, 100 * gp::read_cost);
}

TEST_F(GamePortTest, CountingLoopMeasuresStickPosition) {
    struct Case {
        double x, y;
        int count_x, count_y;
    };
    const Case cases[] = {
        {-1.0, 1.0, gp::passes_at_left, gp::passes_at_right},
        {0.0, 0.0, gp::passes_at_centre, gp::passes_at_centre},
        {1.0, -1.0, gp::passes_at_right, gp::passes_at_left},
        {-0.5, 0.5, 36, 94},
        {-3.0, 2.0, gp::passes_at_left, gp::passes_at_right}, // clamped
    };
    for (const std::uint32_t wait : {0u, 1u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "wait " << wait << " x " << c.x << " y " << c.y);
            gp::set_stick(c.x, c.y);
            const Counts n = count_passes(wait);
            EXPECT_FALSE(n.timed_out);
            EXPECT_EQ(n.x, c.count_x);
            EXPECT_EQ(n.y, c.count_y);
        }
    }
}

TEST_F(GamePortTest, CalibratedThresholdsSeparateCentreFromFullDeflection) {
    // Calibration at rest gives X; the thresholds are X -+ X/4 and X -+ 3X/4.
    const int x = count_passes(2).x;
    const int q = x >> 2;
    EXPECT_GT(gp::passes_at_left, 0);
    EXPECT_LT(gp::passes_at_left, x - 3 * q);
    EXPECT_GT(gp::passes_at_right, x + 3 * q);
    EXPECT_LT(gp::passes_at_right, budget - 1);
}

TEST_F(GamePortTest, StatusBitsAndButtons) {
    struct Case {
        bool button1, button2;
        std::uint8_t value;
    };
    const Case cases[] = {
        {false, false, 0xF0},
        {true, false, 0xE0},
        {false, true, 0xD0},
        {true, true, 0xC0},
    };
    for (const Case& c : cases) {
        gp::set_button(1, c.button1);
        gp::set_button(2, c.button2);
        EXPECT_EQ(platform::in(port), c.value);
    }
    // Right after a write both of stick A's timers run; stick B's stay idle.
    gp::set_button(1, false);
    gp::set_button(2, false);
    platform::out(port, 0);
    EXPECT_EQ(platform::in(port), 0xF3);
}

} // namespace
