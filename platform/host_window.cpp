// The window host's arithmetic: picture layout, key table, pacing, controller
// axes and speaker synthesis (no SDL here; host_sdl.cpp uses these).
#include "platform/host_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace platform::window {

// --- Picture ------------------------------------------------------------------------

Layout layout_picture(int src_w, int src_h, int out_w, int out_h) {
    Layout l;
    if (src_w <= 0 || src_h <= 0 || out_w <= 0 || out_h <= 0) {
        return l;
    }
    // The largest 4:3 rectangle in the drawable.
    int w = std::min(out_w, out_h * 4 / 3);
    int h = w * 3 / 4;
    // Whole-number factors a x b with a * src_w : b * src_h = 4 : 3.
    const long long g = std::gcd(4LL * src_h, 3LL * src_w);
    const long long a = 4LL * src_h / g;
    const long long b = 3LL * src_w / g;
    const long long k = std::min(out_w / (a * src_w), out_h / (b * src_h));
    // Taken when it fills most of the 4:3 area; a small whole-number picture in
    // a large window would waste the window.
    if (k >= 1 && 8 * k * a * src_w >= 7LL * w) {
        l.exact = true;
        l.scale_x = static_cast<int>(k * a);
        l.scale_y = static_cast<int>(k * b);
        w = l.scale_x * src_w;
        h = l.scale_y * src_h;
    } else {
        l.scale_x = std::max(1, (w + src_w - 1) / src_w);
        l.scale_y = std::max(1, (h + src_h - 1) / src_h);
    }
    l.w = w;
    l.h = h;
    l.x = (out_w - w) / 2;
    l.y = (out_h - h) / 2;
    return l;
}

Size window_size(int scale, int desktop_w, int desktop_h) {
    int s = scale;
    if (s <= 0) {
        s = 5;
        while (s > 1 && (320 * s * 10 > desktop_w * 9 || 240 * s * 10 > desktop_h * 9)) {
            --s;
        }
    }
    return {320 * s, 240 * s};
}

int screenshot_scale_for(int src_w, int shown_w) {
    if (src_w <= 0) {
        return 1;
    }
    return std::clamp((shown_w + src_w / 2) / src_w, 1, 8);
}

std::string screenshot_name(int number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "kestrano-%04d.png", number);
    return buffer;
}

// --- Keys ---------------------------------------------------------------------------

namespace {

struct UsageKey {
    int usage;
    std::uint8_t scan;
    bool extended;
};

// USB HID usage -> PC set-1 make code. Both Ctrl, Shift and Alt keys act as
// the left ones, and the keypad's Enter as the main one, so that every key
// the PC receives has a script name.
constexpr std::array<UsageKey, 62> usage_keys{{
    {4, 0x1E, false},   {5, 0x30, false},   {6, 0x2E, false},  {7, 0x20, false},
    {8, 0x12, false},   {9, 0x21, false},   {10, 0x22, false}, {11, 0x23, false},
    {12, 0x17, false},  {13, 0x24, false},  {14, 0x25, false}, {15, 0x26, false},
    {16, 0x32, false},  {17, 0x31, false},  {18, 0x18, false}, {19, 0x19, false},
    {20, 0x10, false},  {21, 0x13, false},  {22, 0x1F, false}, {23, 0x14, false},
    {24, 0x16, false},  {25, 0x2F, false},  {26, 0x11, false}, {27, 0x2D, false},
    {28, 0x15, false},  {29, 0x2C, false}, // A..Z
    {30, 0x02, false},  {31, 0x03, false},  {32, 0x04, false}, {33, 0x05, false},
    {34, 0x06, false},  {35, 0x07, false},  {36, 0x08, false}, {37, 0x09, false},
    {38, 0x0A, false},  {39, 0x0B, false},                                       // 1..9, 0
    {40, 0x1C, false},                                                           // Enter
    {41, 0x01, false},                                                           // Esc
    {42, 0x0E, false},                                                           // Backspace
    {44, 0x39, false},                                                           // Space
    {45, 0x0C, false},                                                           // -
    {46, 0x0D, false},                                                           // =
    {70, 0x37, true},                                                            // Print Screen
    {79, 0x4D, true},   {80, 0x4B, true},   {81, 0x50, true},  {82, 0x48, true}, // arrows
    {86, 0x4A, false},                                                           // keypad -
    {87, 0x4E, false},                                                           // keypad +
    {88, 0x1C, false},                                                           // keypad Enter
    {89, 0x4F, false},  {90, 0x50, false},  {91, 0x51, false}, {92, 0x4B, false},
    {93, 0x4C, false},  {94, 0x4D, false},  {95, 0x47, false}, {96, 0x48, false},
    {97, 0x49, false},  {98, 0x52, false},  // keypad 1..9, 0
    {224, 0x1D, false}, {228, 0x1D, false}, // Ctrl
}};

constexpr std::array<UsageKey, 4> modifier_keys{{
    {225, 0x2A, false},
    {229, 0x2A, false}, // Shift
    {226, 0x38, false},
    {230, 0x38, false}, // Alt
}};

} // namespace

std::optional<keyboard::Key> pc_key(int usage) {
    for (const UsageKey& u : usage_keys) {
        if (u.usage == usage) {
            return keyboard::Key{u.scan, u.extended};
        }
    }
    for (const UsageKey& u : modifier_keys) {
        if (u.usage == usage) {
            return keyboard::Key{u.scan, u.extended};
        }
    }
    return std::nullopt;
}

// --- Game controller ----------------------------------------------------------------

double stick_axis(int raw) {
    const int magnitude = std::min(std::abs(raw), 32767);
    if (magnitude <= axis_dead_zone) {
        return 0.0;
    }
    const double v = static_cast<double>(magnitude - axis_dead_zone) / (32767 - axis_dead_zone);
    const double q = std::round(v * 10000.0) / 10000.0;
    return raw < 0 ? -q : q;
}

// --- Pacing -------------------------------------------------------------------------

std::int64_t wall_due(const Pacer& p, std::uint64_t v) {
    const std::uint64_t d = v - p.virtual_origin;
    const std::uint64_t ns = d / pit_hz * 1'000'000'000ULL + d % pit_hz * 1'000'000'000ULL / pit_hz;
    return p.wall_origin_ns + static_cast<std::int64_t>(ns);
}

std::int64_t pace(Pacer& p, std::uint64_t v, std::int64_t wall_ns) {
    const std::int64_t due = wall_due(p, v);
    if (due > wall_ns) {
        return due - wall_ns;
    }
    const std::int64_t lag = wall_ns - due;
    if (lag > max_lag_ns) {
        p.wall_origin_ns += lag - max_lag_ns;
    }
    return 0;
}

// --- Sound --------------------------------------------------------------------------

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double cutoff_hz = 9000;
constexpr double highpass_hz = 30;
// Level of the square wave: its band-limited overshoot and the high-pass's
// swing at a tone's start bring the peak to about -16 dBFS.
constexpr double peak = 0.12;
constexpr std::uint32_t min_divisor = pit_hz / 20000;

// The windowed-sinc impulse (unit area) at x samples from its centre.
double impulse(double x) {
    const double f = 2 * cutoff_hz / audio_rate;
    const double half = SpeakerSynth::half;
    if (x <= -half || x >= half) {
        return 0;
    }
    const double sinc = x == 0 ? 1.0 : std::sin(pi * f * x) / (pi * f * x);
    const double window = 0.42 + 0.5 * std::cos(pi * x / half) + 0.08 * std::cos(2 * pi * x / half);
    return f * sinc * window;
}

int level_at(const speaker::Segment& s, std::uint64_t t) {
    if (!s.on || s.divisor < min_divisor) {
        return 0;
    }
    return speaker::wave_level(s, t);
}

} // namespace

SpeakerSynth::SpeakerSynth(int volume) : kernel_(phases) {
    const double v = std::clamp(volume, 0, 100) / 100.0;
    gain_ = peak * v * v * 32767.0;
    // Tap j of phase p: how much of a step at fraction p / phases after sample
    // n arrives between samples n + j - half and n + j - half + 1.
    for (int p = 0; p < phases; ++p) {
        const double frac = static_cast<double>(p) / phases;
        double sum = 0;
        for (int j = 0; j < 2 * half; ++j) {
            const double hi = j - half + 1 - frac;
            const double lo = hi - 1;
            constexpr int n = 16; // Simpson's rule over one sample
            double area = impulse(lo) + impulse(hi);
            for (int i = 1; i < n; ++i) {
                area += (i % 2 ? 4 : 2) * impulse(lo + static_cast<double>(i) / n);
            }
            kernel_[static_cast<std::size_t>(p)][static_cast<std::size_t>(j)] =
                static_cast<float>(area / (3 * n));
            sum += area / (3 * n);
        }
        // Each step adds exactly its height once all of it has arrived.
        for (float& tap : kernel_[static_cast<std::size_t>(p)]) {
            tap = static_cast<float>(tap / sum);
        }
    }
}

void SpeakerSynth::step(std::uint64_t t, int level) {
    if (level == level_) {
        return;
    }
    const double delta = level - level_;
    level_ = level;
    // Sample m stands for time (m - half) / audio_rate: the output runs half a
    // kernel late, so that a step's earliest tap never falls before sample 0.
    const std::uint64_t pos = t * audio_rate;
    const std::uint64_t n = pos / pit_hz + half;
    const std::uint64_t p = (pos % pit_hz) * phases / pit_hz;
    const std::size_t offset = static_cast<std::size_t>(n + 1 - half - next_sample_);
    if (pending_.size() < offset + 2 * half) {
        pending_.resize(offset + 2 * half, 0.0);
    }
    const auto& taps = kernel_[static_cast<std::size_t>(p)];
    for (std::size_t j = 0; j < 2 * half; ++j) {
        pending_[offset + j] += delta * taps[j];
    }
}

void SpeakerSynth::render(const std::vector<speaker::Segment>& timeline, std::uint64_t until,
                          std::vector<std::int16_t>& out) {
    // Segments that start before `until` are final; one starting at `until`
    // may still be replaced, so the walk stays on the segment before it.
    while (segment_ < timeline.size()) {
        const speaker::Segment& s = timeline[segment_];
        const std::uint64_t next_start =
            segment_ + 1 < timeline.size() ? timeline[segment_ + 1].start : never;
        if (next_start <= done_ && next_start < until) {
            ++segment_;
            continue;
        }
        if (done_ >= until) {
            break;
        }
        const std::uint64_t end = std::min(next_start, until);
        if (s.start >= done_) {
            step(s.start, level_at(s, s.start));
        }
        if (s.on && s.divisor >= min_divisor) {
            const std::uint64_t d = s.divisor;
            const std::uint64_t high = (d + 1) / 2;
            const std::uint64_t from = std::max({done_, s.start, s.phase_start});
            for (std::uint64_t rise = s.phase_start + (from - s.phase_start) / d * d; rise < end;
                 rise += d) {
                if (rise >= from) {
                    step(rise, 1);
                }
                const std::uint64_t fall = rise + high;
                if (fall >= from && fall < end) {
                    step(fall, -1);
                }
            }
        }
        done_ = end;
    }
    // Samples before the first tap that a later step can reach are final.
    const std::uint64_t limit = until * audio_rate / pit_hz + 1;
    const double r = 1.0 - 2 * pi * highpass_hz / audio_rate;
    std::size_t used = 0;
    while (next_sample_ < limit) {
        const double diff = used < pending_.size() ? pending_[used] : 0.0;
        ++used;
        integral_ += diff;
        hp_out_ = integral_ - hp_in_ + r * hp_out_;
        hp_in_ = integral_;
        const double v = std::clamp(hp_out_ * gain_, -32767.0, 32767.0);
        out.push_back(static_cast<std::int16_t>(std::lround(v)));
        ++next_sample_;
    }
    pending_.erase(pending_.begin(),
                   pending_.begin() + static_cast<std::ptrdiff_t>(std::min(used, pending_.size())));
}

} // namespace platform::window
