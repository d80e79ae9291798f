/*
 * Checks the warning pips and the beep by what they leave in port 61h and in the speaker's
 * recorded timeline. Tests set the warning divisor in the global flight state, step the sub-tick
 * by hand through 0 to 31, and compare the newest timeline segment with the port's low two bits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "flight/flight_state.h"
#include "flight/sound.h"
#include "platform/machine.h"
#include "platform/speaker.h"

using testing_support::fresh;
using testing_support::machine;

namespace {

namespace sp = platform::speaker;

class Sound : public ::testing::Test {
  protected:
    flight::FlightState& s = flight::state;
    // The silent test never sets a warning divisor, so it depends on the state this leaves.
    void SetUp() override { fresh(machine(platform::VideoHardware::cga)); }
    // The newest segment is the speaker's present state; fetch it again after each step, as a
    // growing vector can move its elements.
    static const sp::Segment& now() { return sp::timeline().back(); }
    // One work tick's speaker step at this sub-tick.
    void pips_at(int sub_tick) {
        s.sub_tick = static_cast<std::uint8_t>(sub_tick);
        flight::update_pips();
    }
};

TEST_F(Sound, SilentAtEveryTickWithoutAWarning) {
    platform::out(0x61, 0x03);
    for (int t = 0; t < 32; ++t) {
        platform::out(0x61, 0x4B);
        pips_at(t);
        EXPECT_EQ(platform::in(0x61), 0x48) << "sub-tick " << t;
    }
}

TEST_F(Sound, FourPipsEveryCycleAtTheDivisorOfTheMoment) {
    std::vector<std::uint32_t> pips;
    for (int t = 0; t < 32; ++t) {
        // A different divisor at each sub-tick shows when a pip sounded: 4267 is 4467 - 100 * 2,
        // so sub-tick 2. The four expected values mean sub-ticks 0, 2, 4 and 6.
        s.warn_divisor = static_cast<std::uint16_t>(4467 - 100 * t);
        pips_at(t);
        EXPECT_EQ(platform::in(0x61) & 0x03, now().on ? 0x03 : 0x00) << "sub-tick " << t;
        if (now().on) {
            pips.push_back(now().divisor);
        }
    }
    EXPECT_EQ(pips, (std::vector<std::uint32_t>{4467, 4267, 4067, 3867}));
}

TEST_F(Sound, WarningFromSubTick9WaitsForTheNextCycle) {
    s.warn_divisor = 1331;
    for (int t = 9; t < 32; ++t) {
        pips_at(t);
        EXPECT_FALSE(now().on) << "sub-tick " << t;
    }
    pips_at(0);
    EXPECT_TRUE(now().on);
    EXPECT_EQ(now().divisor, 1331u);
}

TEST_F(Sound, BeepSoundsAndPutsPort61Back) {
    platform::out(0x61, 0x4C);
    const std::uint64_t start = platform::now_ticks();
    flight::beep();
    EXPECT_EQ(platform::in(0x61), 0x4C);
    EXPECT_FALSE(now().on);
    // The last on segment is the beep: 388 Hz, as long as the busy wait.
    const std::vector<sp::Segment>& t = sp::timeline();
    ASSERT_GE(t.size(), 2u);
    const sp::Segment& tone = t[t.size() - 2];
    EXPECT_TRUE(tone.on);
    EXPECT_EQ(tone.divisor, 3072u);
    EXPECT_GE(tone.start, start);
    // The closing silent segment starts where the tone ends. The bounds are 20 and 40 ms.
    const std::uint64_t length = now().start - tone.start;
    EXPECT_GT(length, platform::pit_hz / 50); // about 29 ms
    EXPECT_LT(length, platform::pit_hz / 25);
}

TEST_F(Sound, BeepDuringAPipLeavesTheSpeakerOnAtTheBeepTone) {
    s.warn_divisor = 1331;
    pips_at(2);
    ASSERT_TRUE(now().on);
    flight::beep();
    EXPECT_TRUE(now().on);
    // The beep puts back port 61h but not the divisor, so the interrupted pip goes on at 3072
    // until sub-tick 3 silences it.
    EXPECT_EQ(now().divisor, 3072u);
    EXPECT_EQ(platform::in(0x61) & 0x03, 0x03);
    pips_at(3);
    EXPECT_FALSE(now().on);
}

TEST_F(Sound, SpeakerOffKeepsTheOtherBits) {
    platform::out(0x61, 0xFF);
    flight::speaker_off();
    EXPECT_EQ(platform::in(0x61), 0xFC);
}

} // namespace
