// The PC speaker: PIT channel 2 and port 61h, kept as a timeline of segments in
// virtual time, and its rendering to 16-bit samples and WAV files.
#include "platform/speaker.h"

#include <algorithm>
#include <fstream>

namespace platform::speaker {

namespace {

// 8253 channel 2. After a control word the counter stops (output high) until
// its count is written; mode 3 then gives a square wave of `count` ticks,
// restarted whenever the gate (port 61h bit 0) opens. A count written without
// a new control word restarts the wave at once (here we define this; the chip
// would finish the current half period first).
struct Channel2 {
    std::uint8_t mode = 0;
    std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool low_written = false; // first byte of a two-byte count seen
    std::uint8_t low_byte = 0;
    bool loaded = false;     // counting
    std::uint32_t count = 0; // 1..65536
};

struct Speaker {
    Channel2 channel;
    std::uint8_t port61 = 0;       // bit 0 gate, bit 1 speaker data
    std::uint64_t phase_start = 0; // last restart of the wave
    std::vector<Segment> timeline{Segment{}};
};

Speaker spk;

bool same_sound(const Segment& a, const Segment& b) {
    return a.on == b.on && a.divisor == b.divisor && a.phase_start == b.phase_start;
}

// Only mode 3 (and its alias 7) makes a tone; the pulses of the other modes
// are heard as clicks at most and are kept as silence.
bool audible() {
    return (spk.port61 & 0x03) == 0x03 && spk.channel.loaded && (spk.channel.mode & 3) == 3;
}

void update_timeline() {
    Segment now{clock.now, false, 0, 0};
    if (audible()) {
        now.on = true;
        now.divisor = spk.channel.count;
        now.phase_start = spk.phase_start;
    }
    std::vector<Segment>& t = spk.timeline;
    if (same_sound(t.back(), now)) {
        return;
    }
    if (t.back().start == now.start) {
        t.pop_back(); // superseded at the same instant
        if (!t.empty() && same_sound(t.back(), now)) {
            return;
        }
    }
    t.push_back(now);
}

void load_count(std::uint32_t value) {
    spk.channel.count = value == 0 ? 65536 : value;
    spk.channel.loaded = true;
    spk.phase_start = clock.now;
    update_timeline();
}

// Integral of the wave from the segment's phase start to time `u`, with time
// in units of 1 / wav_rate tick and levels of +1 and -1.
std::int64_t wave_integral(const Segment& s, std::uint64_t u) {
    const std::uint64_t high = (static_cast<std::uint64_t>(s.divisor) + 1) / 2;
    const std::uint64_t low = s.divisor - high;
    const std::uint64_t period_u = static_cast<std::uint64_t>(s.divisor) * wav_rate;
    const std::uint64_t high_u = high * wav_rate;
    const std::uint64_t d = u - s.phase_start * wav_rate;
    const std::uint64_t periods = d / period_u;
    const std::uint64_t r = d % period_u;
    const std::int64_t partial =
        r <= high_u ? static_cast<std::int64_t>(r) : static_cast<std::int64_t>(2 * high_u - r);
    return static_cast<std::int64_t>(periods * (high - low) * wav_rate) + partial;
}

void put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    f.write(b, 2);
}

void put32(std::ofstream& f, std::uint32_t v) {
    put16(f, static_cast<std::uint16_t>(v));
    put16(f, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

void reset() {
    spk = Speaker{};
}

std::uint8_t read_port61() {
    return spk.port61;
}

void write_port61(std::uint8_t value) {
    const bool opening = !(spk.port61 & 0x01) && (value & 0x01);
    spk.port61 = value;
    if (opening && spk.channel.loaded) {
        spk.phase_start = clock.now;
    }
    update_timeline();
}

void write_channel2_mode(std::uint8_t mode_byte) {
    const std::uint8_t access = (mode_byte >> 4) & 3;
    if (access == 0) {
        return; // counter latch: the output runs on
    }
    Channel2& c = spk.channel;
    c.access = access;
    c.mode = (mode_byte >> 1) & 7;
    c.low_written = false;
    c.loaded = false;
    update_timeline();
}

void write_channel2_data(std::uint8_t value) {
    Channel2& c = spk.channel;
    switch (c.access) {
    case 1:
        load_count(value);
        break;
    case 2:
        load_count(static_cast<std::uint32_t>(value) << 8);
        break;
    default:
        if (!c.low_written) {
            c.low_byte = value;
            c.low_written = true;
        } else {
            c.low_written = false;
            load_count(c.low_byte | (static_cast<std::uint32_t>(value) << 8));
        }
        break;
    }
}

const std::vector<Segment>& timeline() {
    return spk.timeline;
}

int wave_level(const Segment& segment, std::uint64_t t) {
    const std::uint64_t high = (static_cast<std::uint64_t>(segment.divisor) + 1) / 2;
    return (t - segment.phase_start) % segment.divisor < high ? 1 : -1;
}

std::vector<std::int16_t> render(std::uint64_t end) {
    const std::vector<Segment>& t = spk.timeline;
    const std::uint64_t count = end * wav_rate / pit_hz;
    std::vector<std::int16_t> samples(count);
    std::size_t seg = 0;
    for (std::uint64_t n = 0; n < count; ++n) {
        // Sample n covers [a, b) in units of 1 / wav_rate tick.
        const std::uint64_t a = n * pit_hz;
        const std::uint64_t b = a + pit_hz;
        while (seg + 1 < t.size() && t[seg + 1].start * wav_rate <= a) {
            ++seg;
        }
        std::int64_t area = 0;
        for (std::size_t i = seg; i < t.size() && t[i].start * wav_rate < b; ++i) {
            if (!t[i].on) {
                continue;
            }
            const std::uint64_t from = std::max(a, t[i].start * wav_rate);
            const std::uint64_t to = i + 1 < t.size() ? std::min(b, t[i + 1].start * wav_rate) : b;
            if (to > from) {
                area += wave_integral(t[i], to) - wave_integral(t[i], from);
            }
        }
        const std::int64_t scaled = area * wav_amplitude;
        const std::int64_t half = static_cast<std::int64_t>(pit_hz / 2);
        const std::int64_t rounded =
            (scaled >= 0 ? scaled + half : scaled - half) / static_cast<std::int64_t>(pit_hz);
        samples[n] = static_cast<std::int16_t>(rounded);
    }
    return samples;
}

bool write_wav(const std::string& path, std::uint64_t end) {
    const std::vector<std::int16_t> samples = render(end);
    std::ofstream f(path, std::ios::binary);
    if (!f) {
        return false;
    }
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + data_bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);           // fmt chunk size
    put16(f, 1);            // PCM
    put16(f, 1);            // mono
    put32(f, wav_rate);     // sample rate
    put32(f, wav_rate * 2); // byte rate
    put16(f, 2);            // block align
    put16(f, 16);           // bits per sample
    f.write("data", 4);
    put32(f, data_bytes);
    for (const std::int16_t s : samples) {
        put16(f, static_cast<std::uint16_t>(s));
    }
    return static_cast<bool>(f);
}

} // namespace platform::speaker
