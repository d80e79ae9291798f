// The hosts without a display: picture layout, the key table, controller axes,
// real-time pacing on a fake clock, the speaker synthesis, and the recording
// read back as a script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/gameport.h"
#include "platform/host_window.h"
#include "platform/script.h"
#include "platform/session.h"

namespace win = platform::window;

namespace {

// --- Picture layout ---------------------------------------------------------------

struct LayoutCase {
    // The source is in picture pixels and the output in window pixels; x, y, w and h give the
    // rectangle inside the window.
    int src_w, src_h, out_w, out_h;
    // True when whole-number scaling alone gives the final size, so no smoothing step is needed.
    bool exact;
    int x, y, w, h, scale_x, scale_y;
};

TEST(HostLayout, KeepsTheMonitorShapeSharpAtEverySize) {
    // In 1920 x 1080 the height limits: w is 1080 * 4 / 3 = 1440 and x is (1920 - 1440) / 2 = 240.
    // The factors round up, 1440 / 320 = 4.5 to 5 and 1080 / 200 = 5.4 to 6. In 1000 x 500, w is
    // cut from 666.7 to 666 and h from 499.5 to 499.
    const LayoutCase cases[] = {
        // 320 x 200 is exact at 5 x 6 when that fills the window.
        {320, 200, 1600, 1200, true, 0, 0, 1600, 1200, 5, 6},
        {320, 200, 1700, 1300, true, 50, 50, 1600, 1200, 5, 6},
        {320, 200, 3200, 2400, true, 0, 0, 3200, 2400, 10, 12},
        // Otherwise nearest neighbour to at least the size, then smooth.
        {320, 200, 1280, 960, false, 0, 0, 1280, 960, 4, 5},
        {320, 200, 1920, 1080, false, 240, 0, 1440, 1080, 5, 6},
        {320, 200, 2000, 1500, false, 0, 0, 2000, 1500, 7, 8}, // 1600 x 1200 wastes it
        {640, 350, 640, 480, false, 0, 0, 640, 480, 1, 2},
        {720, 348, 1280, 960, false, 0, 0, 1280, 960, 2, 3},
        {720, 348, 1000, 500, false, 167, 0, 666, 499, 1, 2},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.src_w) + "x" + std::to_string(c.src_h) + " in " +
                     std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
        const win::Layout l = win::layout_picture(c.src_w, c.src_h, c.out_w, c.out_h);
        EXPECT_EQ(l.exact, c.exact);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.y, c.y);
        EXPECT_EQ(l.w, c.w);
        EXPECT_EQ(l.h, c.h);
        EXPECT_EQ(l.scale_x, c.scale_x);
        EXPECT_EQ(l.scale_y, c.scale_y);
        // Whole pixels rarely give an exact 4:3, so a small error is allowed: 666 x 499 gives 1998
        // - 1996 = 2.
        EXPECT_LE(std::abs(3 * l.w - 4 * l.h), 4) << "not 4:3";
        // The enlarged picture must be at least as large as the rectangle, so that the smooth step
        // only ever shrinks it.
        EXPECT_GE(l.scale_x * c.src_w, l.w);
        EXPECT_GE(l.scale_y * c.src_h, l.h);
    }
    // An empty picture or a window without area gives an empty rectangle instead of a division by
    // zero.
    EXPECT_EQ(win::layout_picture(0, 0, 800, 600).w, 0);
    EXPECT_EQ(win::layout_picture(320, 200, 0, 0).w, 0);
}

TEST(HostLayout, WindowAndScreenshotSizes) {
    // Window sizes are multiples of 320 x 240 whatever the adapter, so factor 3 gives 960 x 720.
    EXPECT_EQ(win::window_size(3, 1920, 1080).w, 960);
    EXPECT_EQ(win::window_size(3, 1920, 1080).h, 720);
    // Factor 0 means choose one from the screen. 90 % of 1080 is 972, which holds 4 * 240 = 960
    // but not 1200.
    EXPECT_EQ(win::window_size(0, 1920, 1080).h, 960);  // 4 fits 90 % of 1080
    EXPECT_EQ(win::window_size(0, 3840, 2160).w, 1600); // no larger than 5
    EXPECT_EQ(win::window_size(0, 640, 480).w, 320);    // at least 1
    EXPECT_EQ(win::screenshot_scale_for(320, 1280), 4);
    // 1280 / 720 is 1.78 and gives 2; a picture already wider than the target stays at 1, never 0.
    EXPECT_EQ(win::screenshot_scale_for(720, 1280), 2);
    EXPECT_EQ(win::screenshot_scale_for(720, 100), 1);
    EXPECT_EQ(win::screenshot_name(1), "kestrano-0001.png");
    EXPECT_EQ(win::screenshot_name(123), "kestrano-0123.png");
}

// --- Keys ---------------------------------------------------------------------------

TEST(HostKeys, LettersAndDigitsByPosition) {
    // Keys are looked up by USB HID usage number, where 4 to 29 are A to Z. That is a position on
    // the keyboard, independent of the layout chosen on the host.
    for (int i = 0; i < 26; ++i) {
        const auto key = win::pc_key(4 + i);
        ASSERT_TRUE(key) << "usage " << 4 + i;
        EXPECT_EQ(platform::key_name(*key), std::string(1, static_cast<char>('A' + i)));
    }
    for (int i = 0; i < 10; ++i) {
        const auto key = win::pc_key(30 + i); // 1..9, then 0
        ASSERT_TRUE(key);
        // Usages 30 to 38 are the digits 1 to 9 and 39 is 0, hence the modulo: i = 9 gives 10 % 10
        // = 0.
        EXPECT_EQ(platform::key_name(*key), std::string(1, static_cast<char>('0' + (i + 1) % 10)));
    }
}

TEST(HostKeys, TableGivesTheHarnessKeys) {
    // Several usages share a name: 40 and 88 are both Enter, and the left and right Ctrl, Shift
    // and Alt are not told apart.
    const std::pair<int, const char*> cases[] = {
        {40, "Enter"},  {41, "Esc"},         {42, "Backspace"}, {44, "Space"}, {45, "Minus"},
        {46, "Equals"}, {70, "PrintScreen"}, {79, "Right"},     {80, "Left"},  {81, "Down"},
        {82, "Up"},     {86, "KpMinus"},     {87, "KpPlus"},    {88, "Enter"}, {89, "Kp1"},
        {93, "Kp5"},    {97, "Kp9"},         {98, "Kp0"},       {224, "Ctrl"}, {228, "Ctrl"},
        {225, "Shift"}, {229, "Shift"},      {226, "Alt"},      {230, "Alt"},
    };
    for (const auto& [usage, name] : cases) {
        const auto key = win::pc_key(usage);
        // The assertion has to stop the test here, because the next line dereferences the
        // optional.
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(platform::key_name(*key), name) << "usage " << usage;
    }
    // F11 and F12 belong to the host; keys the game never reads are not sent.
    for (int usage : {win::usage_f11, win::usage_f12, 43, 58, 57, 0, 300}) {
        // Usage 300 lies past the 256 values walked below, so a number out of range must give an
        // empty result too.
        EXPECT_FALSE(win::pc_key(usage)) << "usage " << usage;
    }
    // Every key the PC can receive has a name, so that a recording can hold it.
    for (int usage = 0; usage < 256; ++usage) {
        if (const auto key = win::pc_key(usage)) {
            EXPECT_FALSE(platform::key_name(*key).empty()) << "usage " << usage;
        }
    }
}

TEST(HostKeys, StickAxesHaveADeadZoneAndFullRange) {
    // A straight line from 8000 to 32767 would give 0.50002 for 20384 and 0.00004 for 8001. The
    // exact 0.5 and 0 wanted here mean that the result is rounded to coarser steps.
    const std::pair<int, double> cases[] = {
        {0, 0.0},       {7999, 0.0},  {-8000, 0.0},   {32767, 1.0},
        {-32768, -1.0}, {20384, 0.5}, {-20384, -0.5}, {8001, 0.0},
    };
    for (const auto& [raw, want] : cases) {
        EXPECT_DOUBLE_EQ(win::stick_axis(raw), want) << "raw " << raw;
    }
    // Starts below the lowest possible value, -1, so the first comparison passes.
    double last = -2;
    for (int raw = -32768; raw <= 32767; raw += 97) {
        const double v = win::stick_axis(raw);
        EXPECT_GE(v, last);
        // The range has no positive 32768, so the lowest value is paired with 32767; both must
        // give full deflection.
        EXPECT_EQ(v, -win::stick_axis(raw == -32768 ? 32767 : -raw));
        last = v;
    }
}

// --- Pacing -------------------------------------------------------------------------

constexpr std::int64_t ms = 1'000'000;

TEST(HostPacing, AnHourOfPacingDoesNotDrift) {
    // The pacer starts at wall time 5 ms and virtual time 0. A start other than 0 shows whether
    // the origin is really added in.
    win::Pacer p{5 * ms, 0};
    std::int64_t wall = 5 * ms;
    std::uint64_t v = 0;
    const std::uint64_t hour = platform::pit_hz * 3600;
    for (int i = 0; v < hour; ++i) {
        v += win::pace_ticks;
        wall +=
            static_cast<std::int64_t>(i) * 7919 % (3 * ms); // the game's work: up to 3 ms a step
        // pace takes the virtual time reached and the present wall time and returns the
        // nanoseconds to sleep. Adding them to the fake clock stands for the sleep itself.
        wall += win::pace(p, v, wall);
    }
    // Wall time at the end is the virtual time from the fixed start, not a sum
    // of rounded steps.
    const double expected_ns = 5e6 + static_cast<double>(v) * 1e9 / platform::pit_hz;
    // The error after an hour may be no more than about one step's work. Rounding that built up
    // from step to step would pass this limit.
    EXPECT_NEAR(static_cast<double>(wall), expected_ns, 3.0 * ms);
    // An unmoved origin shows that uneven work was absorbed by the sleeps and never taken for a
    // stall.
    EXPECT_EQ(p.wall_origin_ns, 5 * ms);
    // Ten hours are 42,954,552,000 ticks. Times 10^9 that is about 4.3 * 10^19, more than 64 bits
    // hold, so the conversion cannot just multiply first in a 64-bit integer.
    EXPECT_EQ(win::wall_due(p, platform::pit_hz * 36000), 36000LL * 1000 * ms + 5 * ms);
}

TEST(HostPacing, AfterAStallTheCatchUpIsBounded) {
    win::Pacer p{0, 0};
    std::int64_t wall = 0;
    std::uint64_t v = 0;
    // Brings the pacer into step first, so that the lag measured later comes from the stall alone.
    for (int i = 0; i < 100; ++i) {
        v += win::pace_ticks;
        wall += win::pace(p, v, wall);
    }
    wall += 5000 * ms; // the window was dragged for five seconds
    // Counts the virtual time run without any sleep, which is how far the game races to catch up.
    std::uint64_t raced = 0;
    for (;;) {
        v += win::pace_ticks;
        const std::int64_t sleep = win::pace(p, v, wall);
        // The first positive sleep means that virtual time is ahead of the wall clock again, so
        // the catch-up is over.
        if (sleep > 0) {
            break;
        }
        raced += win::pace_ticks;
    }
    const double raced_ns = static_cast<double>(raced) * 1e9 / platform::pit_hz;
    // The lag kept, and the one step that found the stall.
    EXPECT_LE(raced_ns, static_cast<double>(win::max_lag_ns) + 4.0 * ms);
    // The lower limit shows that lag up to max_lag_ns is made good and not dropped; the upper one
    // that the rest of the five seconds is given up.
    EXPECT_GE(raced_ns, static_cast<double>(win::max_lag_ns) - 4.0 * ms);
}

// --- Sound --------------------------------------------------------------------------

using Timeline = std::vector<platform::speaker::Segment>;

// end and chunk are in timer ticks. A chunk of 0 renders everything in one call; otherwise one
// synthesizer is called repeatedly and adds to the same output, so its filter and phase state must
// carry over between calls.
std::vector<std::int16_t> synth(const Timeline& t, std::uint64_t end, int volume = 100,
                                std::uint64_t chunk = 0) {
    win::SpeakerSynth s(volume);
    std::vector<std::int16_t> out;
    if (chunk == 0) {
        s.render(t, end, out);
    } else {
        // Running to end + chunk with the time capped makes the last call land exactly on end.
        // With end 10 and chunk 4 the calls go to 4, 8 and 10.
        for (std::uint64_t at = chunk; at < end + chunk; at += chunk) {
            s.render(t, std::min(at, end), out);
        }
    }
    return out;
}

// Level of the samples after the first `from`, which leaves out the start of the sound. The vector
// must be longer than that, or the division is by zero.
double rms(const std::vector<std::int16_t>& x, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < x.size(); ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

// One second in timer ticks, the unit of all segment times.
constexpr std::uint64_t second = platform::pit_hz;

// Silence, then a tone, then silence again. The pitch is the timer rate over the divisor: 1193182
// / 1331 is about 896 Hz. With from = 0 the opening silence has no length.
Timeline tone(std::uint32_t divisor, std::uint64_t from, std::uint64_t to) {
    return {{0, false, 0, 0}, {from, true, divisor, from}, {to, false, 0, 0}};
}

TEST(HostSound, ToneLevelAndSilence) {
    // Silence still has to yield a full second of samples, each exactly 0, with no offset or
    // noise.
    const std::vector<std::int16_t> quiet = synth({{0, false, 0, 0}}, second);
    EXPECT_NEAR(static_cast<double>(quiet.size()), win::audio_rate, 2);
    for (std::int16_t s : quiet) {
        ASSERT_EQ(s, 0);
    }
    // The pips' 896 Hz: peaks near -16 dBFS, no DC left after a while.
    const std::vector<std::int16_t> pip = synth(tone(1331, second / 10, second), second);
    int peak = 0;
    double sum = 0;
    for (std::size_t i = 0; i < pip.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(pip[i])));
        // The mean is taken over the second half only, when the step at the start of the tone has
        // died away.
        if (i >= pip.size() / 2) {
            sum += pip[i];
        }
    }
    // Decibels relative to full scale: -16 dB is a peak of about 5193 out of 32767.
    const double peak_db = 20 * std::log10(peak / 32767.0);
    EXPECT_NEAR(peak_db, -16.0, 1.0);
    EXPECT_LT(std::abs(sum / static_cast<double>(pip.size() / 2)), 40.0);
    // Volume scales the level; 0 is silent.
    const std::vector<std::int16_t> half = synth(tone(1331, second / 10, second), second, 50);
    // Volume acts as a square: 50 percent gives 0.5 * 0.5, a quarter of the level.
    EXPECT_NEAR(rms(half, 9600), rms(pip, 9600) / 4, 2.0);
    for (std::int16_t s : synth(tone(1331, 0, second), second, 0)) {
        ASSERT_EQ(s, 0);
    }
}

TEST(HostSound, HighTonesAreFilteredNotAliased) {
    const double low = rms(synth(tone(1331, 0, second), second), 4800); // 896 Hz
    const double mid = rms(synth(tone(100, 0, second), second), 4800);  // 11.9 kHz
    const double high = rms(synth(tone(62, 0, second), second), 4800);  // 19.2 kHz
    const double ultra = rms(synth(tone(20, 0, second), second), 4800); // 59.7 kHz
    EXPECT_LT(mid, low / 3);                                            // past the gentle low-pass
    EXPECT_LT(high, low / 100); // gone, and its harmonics do not fold back
    // Taking plain samples of a 59.7 kHz square wave would fold it back as a lower, audible tone.
    // Less than one sample unit of level means it was filtered out before sampling.
    EXPECT_LT(ultra, 1.0);
}

TEST(HostSound, RenderingInStepsGivesTheSameSamples) {
    // Segments starting exactly on a step boundary, a beep over a pip, silence.
    const std::uint64_t step = second / 250;
    // Covers a change on a step boundary, one 7 ticks inside a step, a tone replacing another
    // without a gap, and one whose fourth value lies a tick before its start.
    const Timeline t = {{0, false, 0, 0},
                        {step * 3, true, 1331, step * 3},
                        {step * 20 + 7, true, 3072, step * 20 + 7},
                        {step * 30, false, 0, 0},
                        {step * 31 + 1, true, 65536, step * 31}};
    const std::vector<std::int16_t> whole = synth(t, second / 2);
    const std::vector<std::int16_t> steps = synth(t, second / 2, 100, step);
    // Sizes are compared first: a sample lost or doubled at a boundary then shows as a length
    // error.
    ASSERT_EQ(whole.size(), steps.size());
    EXPECT_EQ(whole, steps);
}

// --- Recording ----------------------------------------------------------------------

std::string read_file(const std::string& path) {
    // Binary mode keeps line ends as written. A file that cannot be opened gives an empty string.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(HostRecording, MillisecondTextReadsBackToTheSameTick) {
    // A tick is about 0.84 microseconds, so the text needs decimals and reading must round to the
    // nearest tick. 1193 and 1194 lie on either side of 1 ms, and the largest values do not fit in
    // 32 bits.
    for (std::uint64_t t : {0ULL, 1ULL, 2ULL, 1193ULL, 1194ULL, 596591ULL, 1193181ULL, 1193182ULL,
                            4772728ULL, 4294967295ULL, 4295032833ULL, 12345678901ULL}) {
        const std::string text = platform::ticks_to_ms_text(t);
        EXPECT_EQ(platform::ms_to_ticks(std::strtod(text.c_str(), nullptr)), t) << text;
    }
    EXPECT_EQ(platform::ticks_to_ms_text(1193182), "1000");
    // Negative zero must lose its sign in the text.
    EXPECT_EQ(platform::stick_text(-0.0), "0");
    EXPECT_EQ(platform::stick_text(0.25), "0.25");
    // 0.1 + 0.2 is 0.30000000000000004, so the text must carry enough digits to read back as the
    // same double.
    EXPECT_EQ(std::strtod(platform::stick_text(0.1 + 0.2).c_str(), nullptr), 0.1 + 0.2);
}

TEST(HostRecording, RecordedInputReplaysAsTheSameActions) {
    testing_support::TempDir dir("host-record");
    const std::string path = (dir.path / "rec.txt").string();
    platform::MachineConfig m;
    // Needed for the recording to note a joystick at the start, which is checked after parsing.
    m.joystick = true;
    testing_support::fresh(m);
    platform::HostOptions options;
    options.record_path = path;
    ASSERT_EQ(platform::open_session(options), 0);
    platform::start_session();

    using K = platform::ScriptAction::Kind;
    // One host event: t is in ticks, and only the fields that belong to its kind are used.
    struct Input {
        std::uint64_t t;
        K kind;
        const char* key = "";
        double x = 0, y = 0;
        int button = 0;
    };
    auto key = [](std::uint64_t t, K kind, const char* name) { return Input{t, kind, name}; };
    auto down = [&](std::uint64_t t, const char* name) { return key(t, K::key_down, name); };
    auto up = [&](std::uint64_t t, const char* name) { return key(t, K::key_up, name); };
    Input stick{20000, K::stick};
    stick.x = 0.25;
    stick.y = -0.5;
    Input button{30000, K::button};
    button.button = 2;
    // Alt+136 then Ctrl+Q, one key event per time, a stick and a button on the
    // way, a key still held at the end.
    const std::vector<Input> inputs = {
        down(1000, "Alt"),   down(6000, "Kp1"),
        up(9001, "Kp1"),     down(12345, "Kp3"),
        up(15000, "Kp3"),    stick,
        down(21000, "Kp6"),  up(23001, "Kp6"),
        up(26000, "Alt"),    button,
        down(30001, "Ctrl"), down(35000, "Q"),
        up(40000, "Q"),      up(43000, "Ctrl"),
        down(50000, "Up"),
    };
    for (const Input& in : inputs) {
        // The input calls take no time of their own, so the clock has to be set before each one to
        // stamp it.
        platform::clock.now = in.t;
        if (in.kind == K::stick) {
            platform::input_stick(in.x, in.y);
        } else if (in.kind == K::button) {
            platform::input_button(in.button, true);
        } else {
            // Names in the table must be ones key_from_name knows, since its result is
            // dereferenced unchecked.
            platform::input_key(*platform::keyboard::key_from_name(in.key), in.kind == K::key_down);
        }
    }
    platform::clock.now = 60000;
    platform::input_quit();
    // Finishing comes before the file is read back, as it adds the release of the held key.
    ASSERT_EQ(platform::finish_session(0, ""), 0);

    std::string error;
    const std::optional<platform::Script> script =
        platform::parse_script(read_file(path), error, nullptr);
    ASSERT_TRUE(script) << error;
    EXPECT_TRUE(script->joystick_at_start);
    std::vector<platform::ScriptAction> got;
    for (const platform::ScriptAction& a : script->actions) {
        // The recording may state the stick's position at time 0; that is no input of this test
        // and would shift the comparison by one.
        if (!(a.time == 0 && a.kind == K::stick)) {
            got.push_back(a);
        }
    }
    // 15 inputs and 2 closing actions make 17. The assertion guards the indexing below and prints
    // the whole recording on failure.
    ASSERT_EQ(got.size(), inputs.size() + 2) << read_file(path); // + Up released at the end, quit
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        EXPECT_EQ(got[i].time, inputs[i].t);
        EXPECT_EQ(got[i].kind, inputs[i].kind);
        if (inputs[i].kind == K::key_down || inputs[i].kind == K::key_up) {
            EXPECT_EQ(platform::key_name(got[i].key), inputs[i].key);
        } else if (inputs[i].kind == K::stick) {
            EXPECT_EQ(got[i].x, 0.25);
            EXPECT_EQ(got[i].y, -0.5);
        } else {
            EXPECT_EQ(got[i].button, 2);
            EXPECT_TRUE(got[i].down);
        }
    }
    // The quit, then the key still held let go at the end.
    EXPECT_EQ(got[inputs.size()].kind, K::quit);
    // Up went down at 50000 and was never released, so its release carries the time of the quit,
    // 60000.
    EXPECT_EQ(got[inputs.size()].time, 60000u);
    EXPECT_EQ(got.back().kind, K::key_up);
    EXPECT_EQ(got.back().time, 60000u);
}

TEST(HostRecording, ARunThatEndsByItselfGetsAQuitJustAfter) {
    testing_support::TempDir dir("host-record-end");
    const std::string path = (dir.path / "rec.txt").string();
    testing_support::fresh(platform::MachineConfig{});
    platform::HostOptions options;
    options.record_path = path;
    ASSERT_EQ(platform::open_session(options), 0);
    platform::start_session();
    platform::clock.now = 5000;
    platform::input_key(*platform::keyboard::key_from_name("G"), true);
    platform::clock.now = 7000;
    platform::input_key(*platform::keyboard::key_from_name("G"), false);
    platform::clock.now = 100000;
    // Finished without input_quit, as when the game leaves by its own menu or key.
    ASSERT_EQ(platform::finish_session(0, ""), 0);
    std::string error;
    const auto script = platform::parse_script(read_file(path), error, nullptr);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(script->joystick_at_start);
    // G down, G up and the added quit; with no joystick configured there is no stick action.
    ASSERT_EQ(script->actions.size(), 3u);
    EXPECT_EQ(script->actions.back().kind, platform::ScriptAction::Kind::quit);
    // 1 ms is 1193 ticks, so the quit is at 101193. A replay thus gets to the point where the run
    // ended before the quit arrives.
    EXPECT_EQ(script->actions.back().time, 100000 + platform::ms_to_ticks(1));
}

} // namespace
