#pragma once
// The PC speaker: PIT channel 2 (ports 42h, 43h) gated by port 61h. What the cone
// does is kept as a timeline of level changes in virtual time, which the hosts
// play (band-limited, in the window) or write as a WAV file (headless).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace platform::speaker {

void reset();

// Port 61h and PIT channel 2 (the PIT forwards channel 2 and mode bytes for it).
std::uint8_t read_port61();
void write_port61(std::uint8_t value);
void write_channel2_mode(std::uint8_t mode_byte);
void write_channel2_data(std::uint8_t value);

// One stretch of speaker activity: from `start` (PIT ticks), the cone follows a
// square wave of 1,193,182 / divisor Hz while `on`; silence otherwise.
// The wave is high for the first (divisor + 1) / 2 ticks of each period,
// counted from `phase_start` (the last count load or gate opening). A new
// segment begins whenever sound, divisor or phase changes; silent segments
// carry divisor 0.
struct Segment {
    std::uint64_t start = 0;
    bool on = false;
    std::uint32_t divisor = 0; // 65536 for a count of 0
    std::uint64_t phase_start = 0;
};
const std::vector<Segment>& timeline();

// The square wave's level (+1 high, -1 low) at time `t` within an on segment.
int wave_level(const Segment& segment, std::uint64_t t);

// Output samples of the headless rendering.
constexpr std::uint32_t wav_rate = 44100;
constexpr int wav_amplitude = 5193; // about -16 dBFS

// The timeline from time 0 to `end` rendered as samples at wav_rate: sample n
// is the average of the wave over n/wav_rate .. (n+1)/wav_rate seconds, times
// wav_amplitude; silence is 0. floor(end x wav_rate / pit_hz) samples.
std::vector<std::int16_t> render(std::uint64_t end);

// Write the timeline from time 0 to `end` (PIT ticks) as a mono 16-bit
// 44.1 kHz WAV file. Returns false if the file cannot be written.
bool write_wav(const std::string& path, std::uint64_t end);

} // namespace platform::speaker
