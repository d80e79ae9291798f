#pragma once
// The window host's arithmetic, kept apart from SDL so that it can be tested
// without a display: where the picture goes, which PC key a desktop key is,
// real-time pacing, the game controller's axes, and the speaker's synthesis.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace platform::window {

// --- Picture ------------------------------------------------------------------------

// Where a `src_w` x `src_h` picture goes in an `out_w` x `out_h` drawable, on
// the 4:3 shape of a PC monitor. `exact`: every source pixel becomes a block of
// scale_x x scale_y output pixels (320 x 200 at 5 x 6 gives 1600 x 1200).
// Otherwise the picture is first enlarged to scale_x x scale_y times with
// nearest neighbour, then smoothly to the rectangle.
struct Layout {
    int x = 0, y = 0, w = 0, h = 0;
    bool exact = false;
    int scale_x = 1, scale_y = 1;
};
Layout layout_picture(int src_w, int src_h, int out_w, int out_h);

// The window's size at start: `scale` x (320 x 240); scale 0 picks the largest
// (up to 5) that fits 90 % of the desktop area given.
struct Size {
    int w = 0, h = 0;
};
Size window_size(int scale, int desktop_w, int desktop_h);

// The whole-number screenshot scale nearest to how large the picture is shown.
int screenshot_scale_for(int src_w, int shown_w);

// "kestrano-0001.png" for 1.
std::string screenshot_name(int number);

// --- Keys ---------------------------------------------------------------------------

// The PC key at a desktop key position, given as a USB HID usage (the number
// SDL calls the scancode). Letters by position, digits, Esc, Space, Enter,
// Backspace, arrows, = and -, the keypad digits, plus, minus and Enter, Print
// Screen, and both Ctrl, Shift and Alt keys. Nothing for other keys.
std::optional<keyboard::Key> pc_key(int usage);
// The usages of the keys the host keeps for itself.
constexpr int usage_enter = 40;
constexpr int usage_f11 = 68; // screenshot
constexpr int usage_f12 = 69; // Print Screen, for desktops that keep that key

// --- Game controller ----------------------------------------------------------------

// A stick axis (-32768..32767) as the game port's -1..1: a dead zone of
// `axis_dead_zone` around the centre reads 0, the rest is stretched to the
// full range and kept to four decimals.
constexpr int axis_dead_zone = 8000;
double stick_axis(int raw);

// --- Pacing -------------------------------------------------------------------------

// Virtual time follows the wall clock from a fixed origin, so that no error
// builds up. Falling more than `max_lag_ns` behind (the window dragged, the
// machine busy) moves the origin, so the game catches up by that much at most.
constexpr std::int64_t max_lag_ns = 50'000'000;
// The host's pacing points: every 4 ms of virtual time.
constexpr std::uint64_t pace_ticks = pit_hz / 250;

struct Pacer {
    std::int64_t wall_origin_ns = 0;
    std::uint64_t virtual_origin = 0;
};
// The wall time (ns) at which virtual time `v` is due.
std::int64_t wall_due(const Pacer& p, std::uint64_t v);
// At virtual time `v` and wall time `wall_ns`: how long to sleep (ns, 0 for
// none) before going on. Moves the origin when too far behind.
std::int64_t pace(Pacer& p, std::uint64_t v, std::int64_t wall_ns);

// --- Sound --------------------------------------------------------------------------

constexpr int audio_rate = 48000;

// The speaker timeline as samples at audio_rate: each level change is a
// band-limited step (windowed-sinc, cut-off 9 kHz, which is also the gentle
// low-pass), followed by a DC-blocking high-pass at 30 Hz. Tones above 20 kHz
// are inaudible and count as silence. Levels are +-1 while sounding, 0 when
// off; the peak at volume 100 is about -16 dBFS.
class SpeakerSynth {
  public:
    explicit SpeakerSynth(int volume = 100);
    // Appends the samples that are final once the timeline is known up to
    // `until` (PIT ticks, exclusive); the output lags a few samples behind.
    void render(const std::vector<speaker::Segment>& timeline, std::uint64_t until,
                std::vector<std::int16_t>& out);

    static constexpr int half = 16;   // kernel taps on each side of a step
    static constexpr int phases = 64; // sub-sample positions of a step

  private:
    void step(std::uint64_t t, int level);

    std::vector<std::array<float, 2 * half>> kernel_;
    std::vector<double> pending_; // differences for samples from next_sample_ on
    std::uint64_t next_sample_ = 0;
    std::uint64_t done_ = 0;  // timeline rendered up to here (ticks)
    std::size_t segment_ = 0; // segment holding done_
    int level_ = 0;
    double integral_ = 0;
    double hp_in_ = 0, hp_out_ = 0;
    double gain_ = 0;
};

} // namespace platform::window
