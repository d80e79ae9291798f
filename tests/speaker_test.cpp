// The speaker: its timeline from PIT channel 2 and port 61h, and the rendered
// WAV file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/speaker.h"

namespace sp = platform::speaker;

namespace {

class SpeakerTest : public ::testing::Test {
  protected:
    // Interrupts stay off so that waits end exactly where asked.
    void SetUp() override {
        platform::reset_machine(platform::MachineConfig{});
        platform::disable_interrupts();
    }
    void TearDown() override { platform::enable_interrupts(); }

    static void tone(std::uint16_t divisor) {
        platform::out(0x43, 0xB6);
        platform::out(0x42, static_cast<std::uint8_t>(divisor));
        platform::out(0x42, static_cast<std::uint8_t>(divisor >> 8));
    }
    static void port61(std::uint8_t set, std::uint8_t clear) {
        const std::uint8_t v = platform::in(0x61);
        platform::out(0x61, static_cast<std::uint8_t>((v | set) & ~clear));
    }
    static void wait_until(std::uint64_t t) { platform::consume(t - platform::clock.now); }
};

TEST_F(SpeakerTest, TimelineFollowsGateDataAndDivisor) {
    ASSERT_EQ(sp::timeline().size(), 1u);
    EXPECT_FALSE(sp::timeline()[0].on);

    tone(1193);
    port61(0x03, 0);
    const std::uint64_t t_on = platform::clock.now;
    wait_until(100000);
    tone(3072); // a new control word and count: silent for the two data writes
    const std::uint64_t t_change = platform::clock.now;
    wait_until(200000);
    port61(0, 0x02); // speaker data off, gate still open
    const std::uint64_t t_off = platform::clock.now;
    port61(0, 0x02); // no change: no new segment
    wait_until(300000);
    port61(0x02, 0); // data back on: the wave ran on under the open gate
    const std::uint64_t t_again = platform::clock.now;
    wait_until(400000);
    port61(0, 0x03);
    const std::uint64_t t_end = platform::clock.now;

    const std::vector<sp::Segment>& t = sp::timeline();
    ASSERT_GE(t.size(), 6u);
    const sp::Segment& last = t.back();
    EXPECT_EQ(last.start, t_end);
    EXPECT_FALSE(last.on);

    std::vector<sp::Segment> on;
    for (const sp::Segment& s : t) {
        if (s.on) {
            on.push_back(s);
        }
    }
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0].start, t_on);
    EXPECT_EQ(on[0].divisor, 1193u);
    EXPECT_EQ(on[1].start, t_change);
    EXPECT_EQ(on[1].divisor, 3072u);
    EXPECT_EQ(on[1].phase_start, t_change);
    EXPECT_EQ(on[2].start, t_again);
    EXPECT_EQ(on[2].divisor, 3072u);
    EXPECT_EQ(on[2].phase_start, t_change);
    for (std::size_t i = 1; i < t.size(); ++i) {
        EXPECT_LT(t[i - 1].start, t[i].start);
        EXPECT_FALSE(t[i - 1].on == t[i].on && t[i - 1].divisor == t[i].divisor &&
                     t[i - 1].phase_start == t[i].phase_start);
        if (t[i].start == t_off) {
            EXPECT_FALSE(t[i].on);
        }
    }
}

TEST_F(SpeakerTest, SoundNeedsBothBitsAndALoadedSquareWave) {
    struct Case {
        std::uint8_t mode_byte;
        std::uint8_t port61;
        bool on;
    };
    const Case cases[] = {
        {0xB6, 0x03, true},  {0xB6, 0x01, false}, {0xB6, 0x02, false},
        {0xB6, 0x4F, true},  {0xBE, 0x03, true}, // mode 7 is mode 3
        {0xB4, 0x03, false},                     // mode 2: pulses, no tone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.mode_byte) << " " << int(c.port61));
        SetUp();
        platform::out(0x43, c.mode_byte);
        platform::out(0x42, 0x00);
        platform::out(0x42, 0x0C);
        platform::out(0x61, c.port61);
        EXPECT_EQ(platform::in(0x61), c.port61) << "port 61h keeps what was written";
        EXPECT_EQ(sp::timeline().back().on, c.on);
        if (c.on) {
            EXPECT_EQ(sp::timeline().back().divisor, 0x0C00u);
        }
    }
    // A count of 0 is 65536; a mode byte alone stops the counter.
    SetUp();
    platform::out(0x61, 0x03);
    platform::out(0x43, 0xB6);
    platform::out(0x42, 0);
    EXPECT_FALSE(sp::timeline().back().on);
    platform::out(0x42, 0);
    EXPECT_TRUE(sp::timeline().back().on);
    EXPECT_EQ(sp::timeline().back().divisor, 65536u);
    platform::out(0x43, 0xB6);
    EXPECT_FALSE(sp::timeline().back().on);
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST_F(SpeakerTest, WavOfOneKilohertzToneHasItsFrequencyAndLength) {
    // 1193 gives 1000.15 Hz, for one second from 0.5 s, then 0.5 s of silence.
    const std::uint64_t start = 596591; // exactly the start of sample 22050
    wait_until(start - 4 * platform::port_cost);
    tone(1193);
    platform::out(0x61, 0x03); // each port write takes effect after its cost
    ASSERT_EQ(sp::timeline().back().start, start);
    const std::uint64_t stop = start + platform::pit_hz; // sample 66150
    wait_until(stop - platform::port_cost);
    platform::out(0x61, 0x00);
    ASSERT_EQ(sp::timeline().back().start, stop);
    const std::uint64_t end = 2 * platform::pit_hz;

    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / "kestrano_speaker_test.wav").string();
    ASSERT_TRUE(sp::write_wav(path, end));
    const std::vector<unsigned char> b = read_file(path);
    std::remove(path.c_str());
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(b[20] | (b[21] << 8), 1); // PCM
    EXPECT_EQ(b[22] | (b[23] << 8), 1); // mono
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(b[34] | (b[35] << 8), 16); // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const std::uint32_t bytes = le32(b, 40);
    EXPECT_EQ(bytes, 2u * 88200u);
    ASSERT_EQ(b.size(), 44u + bytes);

    std::vector<int> s(bytes / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(b[44 + 2 * i] | (b[45 + 2 * i] << 8));
    }
    int crossings = 0;
    int peak = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if ((s[i - 1] < 0) != (s[i] < 0)) {
            ++crossings;
        }
        peak = std::max(peak, std::abs(s[i]));
    }
    EXPECT_NEAR(crossings, 2000, 2);
    EXPECT_EQ(peak, sp::wav_amplitude);
    // Aligned to virtual time: silence before the tone, the wave's high half
    // from its first sample on, and silence from the sample where it stops.
    EXPECT_EQ(s[22049], 0);
    EXPECT_EQ(s[22050], sp::wav_amplitude);
    EXPECT_NE(s[66149], 0);
    for (std::size_t i = 66150; i < s.size(); ++i) {
        ASSERT_EQ(s[i], 0) << i;
    }
}

TEST_F(SpeakerTest, WaveIsAveragedOverEachSample) {
    // 298 kHz, far above the sample rate: area averaging leaves near silence
    // where point sampling would give full-scale noise.
    tone(4);
    platform::out(0x61, 0x03);
    const std::vector<std::int16_t> s = sp::render(596591); // half a second
    ASSERT_EQ(s.size(), 22050u);
    int peak = 0;
    for (const std::int16_t v : s) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_LE(peak, sp::wav_amplitude / 8);
    // A sample that straddles a change from high to low averages the two.
    SetUp();
    tone(2386); // 500 Hz: 1193 ticks high, then low
    platform::out(0x61, 0x03);
    const std::uint64_t on = sp::timeline().back().start;
    const std::vector<std::int16_t> w = sp::render(platform::pit_hz / 100);
    const double edge = static_cast<double>(on + 1193) * 44100.0 / platform::pit_hz;
    const std::size_t n = static_cast<std::size_t>(edge);
    EXPECT_EQ(w[n - 1], sp::wav_amplitude);
    EXPECT_EQ(w[n + 1], -sp::wav_amplitude);
    const double fraction = edge - static_cast<double>(n);
    EXPECT_NEAR(w[n], sp::wav_amplitude * (2 * fraction - 1), 2.0);
}

} // namespace
