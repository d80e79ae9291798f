// The window host: the virtual PC in real time in an SDL2 window, with the
// keyboard, the first game controller or joystick, and the speaker's sound.
// Pacing lives in the core's host hooks: every few milliseconds of virtual
// time the host sleeps until the wall clock has caught up, then takes the
// desktop's events, shows the newest frame and queues the sound so far.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/gameport.h"
#include "platform/host.h"
#include "platform/host_window.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "platform/session.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace platform {

namespace {

// The key table is written in USB HID usages, which SDL's scancodes are.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == window::usage_enter);
static_assert(SDL_SCANCODE_F11 == window::usage_f11 && SDL_SCANCODE_F12 == window::usage_f12);
// pc_key is handed raw scancodes, so a numbering mismatch would otherwise compile and send the
// wrong PC keys. These two check values far down the key tables.
static_assert(SDL_SCANCODE_KP_0 == 98 && SDL_SCANCODE_RALT == 230);

// The same make code and extended flag that the key table gives for usage 70, so F12 and the real
// Print Screen share one held count.
constexpr keyboard::Key print_screen_key{0x37, true};
// Sound queued ahead of the device: aimed at, and the most before resyncing.
constexpr int audio_lead_ms = 40;
constexpr int audio_max_ms = 200;
// Pictures shown a second. The game draws about ten; every retrace (60) would
// spend most of the host's time in the scan-out.
constexpr std::uint64_t frame_interval = pit_hz / 30;

// Set in the signal handler and consumed by pacing_point, which can do what a handler must not.
volatile std::sig_atomic_t interrupted = 0;
void on_sigint(int) {
    interrupted = 1;
}

// Several desktop keys can map to one PC key, so presses are counted per PC key and not per
// scancode.
struct HeldCount {
    keyboard::Key key;
    int count = 0;
};

struct KeyEvent {
    keyboard::Key key;
    bool down = false;
};

// State of one window run. It lives on run_window's stack, and because the hooks receive no
// context pointer they reach it through `host`.
struct WindowHost {
    const HostOptions* options = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;
    // Size the texture was created with; present recreates the texture when the image size
    // differs.
    int picture_w = 0, picture_h = 0;
    SDL_Texture* enlarged = nullptr; // nearest-neighbour stage of the smooth scale
    int enlarged_w = 0, enlarged_h = 0;
    std::vector<std::uint32_t> shown; // the picture on screen
    bool new_frame = false;
    // Set by changed pixels, window events and the full-screen switch, and cleared by present. It
    // starts true so that the first picture is drawn.
    bool redraw = true;
    int shown_w = 0; // width of the picture on screen, for screenshots

    SDL_AudioDeviceID audio = 0;
    window::SpeakerSynth synth;
    std::vector<std::int16_t> samples;
    // Last sample queued; feed_audio fills a gap with this level so that the wave does not jump.
    std::int16_t last_sample = 0;

    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    // Events only store the position in stick_x and stick_y. pacing_point compares it with the
    // applied pair and passes it on when it has changed.
    double stick_x = 0, stick_y = 0;
    double applied_x = 0, applied_y = 0;

    std::vector<HeldCount> held; // desktop keys held per PC key
    std::vector<KeyEvent> keys;  // waiting: one reaches the PC per pacing point
    // Index of the next waiting entry in `keys`; it goes back to 0 when the queue has been used
    // up.
    std::size_t keys_next = 0;
    SDL_Scancode swallowed = SDL_SCANCODE_UNKNOWN; // Enter of Alt+Enter

    window::Pacer pacer;
    // In ticks of the virtual clock, as is next_picture; the pacer converts these to wall time.
    std::uint64_t next_pace = 0;
    std::uint64_t next_picture = 0;
    bool quit_asked = false;
};
// Null except while run_window has a live WindowHost; the functions below use it without checking.
WindowHost* host = nullptr;

// The steady clock never steps back, so changing the system time cannot disturb the pacing.
std::int64_t wall_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- Picture ------------------------------------------------------------------------

void present() {
    WindowHost& w = *host;
    const video::Image& image = video::last_image();
    // The layout needs pixels, which on a high-DPI display can outnumber the window's own units.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
    // Drawing goes to the window again, and the clear leaves black bars wherever the picture does
    // not reach.
    SDL_SetRenderTarget(w.renderer, nullptr);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (image.width > 0 && image.height > 0) {
        if (!w.picture || w.picture_w != image.width || w.picture_h != image.height) {
            if (w.picture) {
                SDL_DestroyTexture(w.picture);
            }
            w.picture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
            SDL_SetTextureScaleMode(w.picture, SDL_ScaleModeNearest);
            w.picture_w = image.width;
            w.picture_h = image.height;
        }
        // The pitch is in bytes: one 32-bit pixel is 4 bytes, with no padding between rows.
        SDL_UpdateTexture(w.picture, nullptr, image.pixels.data(), image.width * 4);
        const window::Layout l = window::layout_picture(image.width, image.height, out_w, out_h);
        const SDL_Rect dst{l.x, l.y, l.w, l.h};
        w.shown_w = l.w;
        if (l.exact) {
            SDL_RenderCopy(w.renderer, w.picture, nullptr, &dst);
        } else {
            // Sharp enlargement by whole factors first, then a smooth fit to the final size. A 320
            // x 200 image in a 1000 x 700 output has a 933 x 699 target, so the factors are 3 and
            // 4: it is enlarged to 960 x 800 and then drawn into 933 x 699.
            const int ew = image.width * l.scale_x;
            const int eh = image.height * l.scale_y;
            if (!w.enlarged || w.enlarged_w != ew || w.enlarged_h != eh) {
                if (w.enlarged) {
                    SDL_DestroyTexture(w.enlarged);
                }
                w.enlarged = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                               SDL_TEXTUREACCESS_TARGET, ew, eh);
                SDL_SetTextureScaleMode(w.enlarged, SDL_ScaleModeLinear);
                w.enlarged_w = ew;
                w.enlarged_h = eh;
            }
            // Without a usable target texture the picture is scaled in one step with
            // nearest-neighbour sampling.
            if (w.enlarged && SDL_SetRenderTarget(w.renderer, w.enlarged) == 0) {
                SDL_RenderCopy(w.renderer, w.picture, nullptr, nullptr);
                SDL_SetRenderTarget(w.renderer, nullptr);
                SDL_RenderCopy(w.renderer, w.enlarged, nullptr, &dst);
            } else {
                SDL_RenderCopy(w.renderer, w.picture, nullptr, &dst);
            }
        }
    }
    SDL_RenderPresent(w.renderer);
    w.redraw = false;
}

// A new frame causes drawing only if its pixels differ from those last shown, but a pending redraw
// is honoured even with no new frame.
void show_new_frame() {
    WindowHost& w = *host;
    if (w.new_frame) {
        w.new_frame = false;
        const std::vector<std::uint32_t>& pixels = video::last_image().pixels;
        // Most frames repeat the last one: the game draws a few frames a second.
        if (pixels != w.shown) {
            w.shown = pixels;
            w.redraw = true;
        }
    }
    if (w.redraw) {
        present();
    }
}

// Saves the latest image under the first free number from 1 to 9999, so existing files are kept. A
// failed write is reported and ends the search; with every number taken nothing is written.
void save_screenshot() {
    const video::Image& image = video::last_image();
    if (image.width <= 0) {
        return;
    }
    // An explicit scale wins. Otherwise it follows the window: a 320-pixel image shown 933 wide
    // gives (933 + 160) / 320 = 3.
    const int scale = host->options->screenshot_scale > 0
                          ? host->options->screenshot_scale
                          : window::screenshot_scale_for(image.width, host->shown_w);
    const video::Image shot = video::aspect_corrected(image, scale);
    for (int n = 1; n < 10000; ++n) {
        const std::string name = window::screenshot_name(n);
        std::error_code ec;
        // The error_code overload reports trouble through `ec` instead of throwing out of the
        // event loop.
        if (std::filesystem::exists(name, ec)) {
            continue;
        }
        if (write_png(name, shot.width, shot.height, shot.pixels.data())) {
            std::cout << "kestrano: screenshot " << name << "\n" << std::flush;
        } else {
            std::cerr << "kestrano: cannot write " << name << "\n";
        }
        return;
    }
}

// --- Input --------------------------------------------------------------------------

void queue_key(keyboard::Key key, bool down) {
    WindowHost& w = *host;
    auto it = std::find_if(w.held.begin(), w.held.end(), [&](const HeldCount& h) {
        return h.key.scan == key.scan && h.key.extended == key.extended;
    });
    if (it == w.held.end()) {
        it = w.held.insert(w.held.end(), HeldCount{key, 0});
    }
    // Left and right Ctrl, Shift and Alt are one PC key each.
    if (down) {
        // Only the first press reaches the PC. Left Shift down, right Shift down, left up, right
        // up counts 1, 2, 1, 0 and queues one press and one release.
        if (it->count++ == 0) {
            w.keys.push_back({key, true});
        }
    } else if (it->count > 0 && --it->count == 0) {
        // Queued when the last holder lets go. A release with no counted press is dropped, such as
        // one arriving after release_all_keys has zeroed the count.
        w.keys.push_back({key, false});
    }
}

// Used when the window loses focus, since a key let go elsewhere might otherwise stay down in the
// PC. The releases are queued behind the presses already waiting, so their order holds.
void release_all_keys() {
    for (HeldCount& h : host->held) {
        if (h.count > 0) {
            h.count = 0;
            host->keys.push_back({h.key, false});
        }
    }
}

// The first request goes to the game through input_quit. The exception of a second one is caught
// around game_entry in run_window and gives status 0.
void ask_quit() {
    if (host->quit_asked) {
        // Asked twice: the game is not leaving; end at once.
        throw ProgramExit{0};
    }
    host->quit_asked = true;
    input_quit();
}

// The host's own keys are tested before the table lookup, so F11 and the Enter of Alt+Enter never
// reach the PC.
void on_key(const SDL_KeyboardEvent& e) {
    WindowHost& w = *host;
    const bool down = e.type == SDL_KEYDOWN;
    if (e.repeat) {
        return; // the PC keyboard repeats by itself
    }
    const SDL_Scancode sc = e.keysym.scancode;
    if (sc == SDL_SCANCODE_F11) {
        if (down) {
            save_screenshot();
        }
        return;
    }
    if (sc == SDL_SCANCODE_F12) {
        queue_key(print_screen_key, down);
        return;
    }
    if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && down &&
        (e.keysym.mod & KMOD_ALT)) {
        const bool full = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The press was not queued, so its release must not be either: with the other Enter key
        // held, it would lower the shared count and release that key.
        w.swallowed = sc;
        w.redraw = true;
        return;
    }
    if (!down && sc == w.swallowed) {
        w.swallowed = SDL_SCANCODE_UNKNOWN;
        return;
    }
    // Desktop keys without an entry in the table are ignored.
    if (const std::optional<keyboard::Key> key = window::pc_key(sc)) {
        queue_key(*key, down);
    }
}

void pump_events() {
    WindowHost& w = *host;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            ask_quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                release_all_keys();
            }
            // Covers resizing and uncovering, after which the old contents may be gone although
            // the game has drawn nothing new.
            w.redraw = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            on_key(e.key);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                // Each event carries one axis. Storing it lets pacing_point apply both together,
                // and several moves in one poll end as the last position.
                w.stick_x = window::stick_axis(e.caxis.value);
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                w.stick_y = window::stick_axis(e.caxis.value);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
                // A is button 1 and B is button 2. Buttons are passed on at once, unlike keys,
                // which wait in the queue.
                input_button(e.cbutton.button == SDL_CONTROLLER_BUTTON_A ? 1 : 2,
                             e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_JOYAXISMOTION:
            // SDL also sends joystick events for an open game controller; without this test its
            // input would be handled twice.
            if (!w.controller && e.jaxis.axis < 2) {
                (e.jaxis.axis == 0 ? w.stick_x : w.stick_y) = window::stick_axis(e.jaxis.value);
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (!w.controller && e.jbutton.button < 2) {
                input_button(e.jbutton.button + 1, e.type == SDL_JOYBUTTONDOWN);
            }
            break;
        default:
            break;
        }
    }
}

// --- Sound --------------------------------------------------------------------------

void feed_audio(std::uint64_t now) {
    WindowHost& w = *host;
    if (!w.audio) {
        return;
    }
    w.samples.clear();
    // Renders from where the previous call stopped up to `now`, so the calls must follow the
    // virtual clock.
    w.synth.render(speaker::timeline(), now, w.samples);
    const Uint32 bytes_per_ms = window::audio_rate / 1000 * sizeof(std::int16_t);
    const Uint32 queued = SDL_GetQueuedAudioSize(w.audio);
    // More than 200 ms waiting would be heard as delay. Dropping it empties the queue, so the next
    // test lays down a fresh 40 ms lead before the new samples.
    if (queued > audio_max_ms * bytes_per_ms) {
        SDL_ClearQueuedAudio(w.audio); // the device fell behind the wall clock
    }
    if (SDL_GetQueuedAudioSize(w.audio) == 0) {
        // Empty (at start, or after a stall): lead again, holding the level.
        const std::vector<std::int16_t> lead(
            static_cast<std::size_t>(window::audio_rate / 1000 * audio_lead_ms), w.last_sample);
        SDL_QueueAudio(w.audio, lead.data(), static_cast<Uint32>(lead.size() * 2));
    }
    if (!w.samples.empty()) {
        SDL_QueueAudio(w.audio, w.samples.data(), static_cast<Uint32>(w.samples.size() * 2));
        w.last_sample = w.samples.back();
    }
}

// --- Hooks --------------------------------------------------------------------------

void pacing_point(std::uint64_t now) {
    WindowHost& w = *host;
    const std::int64_t sleep = window::pace(w.pacer, now, wall_ns());
    if (sleep > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
    }
    // Counted from `now` and not from the previous due time, so a late call does not cause a burst
    // of catch-up turns.
    w.next_pace = now + window::pace_ticks;
    if (interrupted) {
        interrupted = 0;
        ask_quit();
    }
    pump_events();
    if (w.keys_next < w.keys.size()) {
        // Copied, because clearing the drained vector destroys the entry. Sending one event per
        // turn keeps a quick press and release apart in virtual time, so that the PC can see the
        // key down.
        const KeyEvent k = w.keys[w.keys_next++];
        if (w.keys_next == w.keys.size()) {
            w.keys.clear();
            w.keys_next = 0;
        }
        input_key(k.key, k.down);
    }
    if (w.stick_x != w.applied_x || w.stick_y != w.applied_y) {
        w.applied_x = w.stick_x;
        w.applied_y = w.stick_y;
        input_stick(w.stick_x, w.stick_y);
    }
    show_new_frame();
    if (now >= w.next_picture) {
        // After a long gap the schedule restarts at `now` and missed pictures are not made up.
        // With an interval of 100, a due time of 1000 and now at 1350, it becomes 1350 and not
        // 1100.
        w.next_picture = std::max(w.next_picture + frame_interval, now);
        // Nothing written since the last picture: the screen shows the same.
        if (video::take_changed()) {
            video::request_one_frame();
        }
    }
    feed_audio(now);
}

// The earlier of the two deadlines, so pacing goes on even when the session's next event is far
// off.
std::uint64_t window_next_event() {
    return std::min(host->next_pace, session_next_event());
}

void window_on_time(std::uint64_t now) {
    // The hook can be called for either deadline, so each is tested again. When both are due, the
    // session's events go before the host's turn.
    if (session_next_event() <= now) {
        session_on_time(now);
    }
    if (now >= host->next_pace) {
        pacing_point(now);
    }
}

// Only marks the frame; drawing waits for the next pacing point.
void window_on_frame() {
    session_on_frame();
    host->new_frame = true;
}

// --- Set-up -------------------------------------------------------------------------

void open_game_port(WindowHost& w) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            w.controller = SDL_GameControllerOpen(i);
            if (w.controller) {
                w.stick_x = window::stick_axis(
                    SDL_GameControllerGetAxis(w.controller, SDL_CONTROLLER_AXIS_LEFTX));
                w.stick_y = window::stick_axis(
                    SDL_GameControllerGetAxis(w.controller, SDL_CONTROLLER_AXIS_LEFTY));
                return;
            }
        }
    }
    if (SDL_NumJoysticks() > 0) {
        w.joystick = SDL_JoystickOpen(0);
        if (w.joystick && SDL_JoystickNumAxes(w.joystick) >= 2) {
            w.stick_x = window::stick_axis(SDL_JoystickGetAxis(w.joystick, 0));
            w.stick_y = window::stick_axis(SDL_JoystickGetAxis(w.joystick, 1));
        } else if (w.joystick) {
            SDL_JoystickClose(w.joystick);
            w.joystick = nullptr;
        }
    }
}

bool open_window(WindowHost& w, const HostOptions& options) {
    // These bounds stand if the query fails. With automatic scale they give 960 x 720: factors 5
    // and 4 exceed nine tenths of the desktop, and 3 fits.
    SDL_Rect desktop{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &desktop);
    const window::Size size = window::window_size(options.window_scale, desktop.w, desktop.h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    w.window = SDL_CreateWindow("Kestrano", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                size.h, flags);
    if (!w.window) {
        return false;
    }
    SDL_SetWindowMinimumSize(w.window, 320, 240);
    // Target textures are wanted for the smooth scaling in present. The software renderer is the
    // fallback where no accelerated one can be created.
    w.renderer =
        SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!w.renderer) {
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    }
    return w.renderer != nullptr;
}

void open_audio(WindowHost& w, const HostOptions& options) {
    // Sound is optional: `audio` stays 0, feed_audio then returns at once, and the game runs
    // silently.
    if (options.mute || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    SDL_AudioSpec want{};
    want.freq = window::audio_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    // With no callback in `want`, sound is pushed by SDL_QueueAudio. Allowing no changes makes SDL
    // convert to the device's format, so the samples stay 16-bit mono at audio_rate.
    w.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (w.audio) {
        // SDL opens devices paused.
        SDL_PauseAudioDevice(w.audio, 0);
    } else {
        std::cerr << "kestrano: no sound: " << SDL_GetError() << "\n";
    }
}

// Also cleans up after a partly failed open_window, hence the tests. Textures go before their
// renderer and the renderer before its window, because destroying a renderer frees its textures
// and would leave these pointers stale.
void close_all(WindowHost& w) {
    if (w.audio) {
        SDL_CloseAudioDevice(w.audio);
    }
    if (w.controller) {
        SDL_GameControllerClose(w.controller);
    }
    if (w.joystick) {
        SDL_JoystickClose(w.joystick);
    }
    if (w.enlarged) {
        SDL_DestroyTexture(w.enlarged);
    }
    if (w.picture) {
        SDL_DestroyTexture(w.picture);
    }
    if (w.renderer) {
        SDL_DestroyRenderer(w.renderer);
    }
    if (w.window) {
        SDL_DestroyWindow(w.window);
    }
    SDL_Quit();
}

} // namespace

namespace {
// Runs during static initialisation, before main, so that host_main can get run_window from
// window_host without depending on SDL.
[[maybe_unused]] const bool registered = (register_window_host(run_window), true);
} // namespace

int run_window(const HostOptions& given, void (*game_entry)()) {
    // A copy, because finding a stick changes the machine configuration below. It must outlive
    // `w`, which points to it.
    HostOptions options = given;
    // Must precede SDL_Init. SDL would otherwise catch SIGINT itself and report it as SDL_QUIT;
    // here on_sigint handles it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::cerr << "kestrano: cannot open a window: " << SDL_GetError()
                  << "\n(--headless runs without one)\n";
        return 1;
    }
    // With no display SDL falls back to drawing nowhere; unless that was asked for
    // (SDL_VIDEODRIVER), say so instead of running a game nobody can see.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::cerr << "kestrano: no display to open a window on (is DISPLAY set?)\n"
                     "(--headless runs without one)\n";
        SDL_Quit();
        return 1;
    }
    WindowHost w;
    w.options = &options;
    w.synth = window::SpeakerSynth(options.volume);
    host = &w;
    if (!open_window(w, options)) {
        std::cerr << "kestrano: cannot open a window: " << SDL_GetError() << "\n";
        close_all(w);
        host = nullptr;
        return 1;
    }
    open_game_port(w);
    if (w.controller || w.joystick) {
        // Has to be set before boot_machine receives the options.
        options.machine.joystick = true;
    }
    open_audio(w, options);
    std::signal(SIGINT, on_sigint);

    HostHooks hooks;
    hooks.next_event = window_next_event;
    hooks.on_time = window_on_time;
    hooks.on_frame_pass_head = session_on_pass_head;
    hooks.on_trace = session_on_trace;
    hooks.on_teletype = session_on_teletype;
    hooks.on_frame = window_on_frame;
    boot_machine(options, hooks);
    if (w.controller || w.joystick) {
        // Hands over the starting position and records it as applied, since pacing_point sends
        // only differences.
        w.applied_x = w.stick_x;
        w.applied_y = w.stick_y;
        input_stick(w.stick_x, w.stick_y);
    }
    start_session();
    present();
    // Both origins are taken together after the set-up, so the time spent opening and booting does
    // not count as lag to catch up.
    w.pacer.wall_origin_ns = wall_ns();
    w.pacer.virtual_origin = clock.now;
    w.next_pace = clock.now + window::pace_ticks;

    int status = 0;
    try {
        game_entry();
    } catch (const ProgramExit& e) {
        status = e.status;
    } catch (const QuitRequest&) {
        status = 0;
    }
    // The hooks use `host` and the SDL objects, so they are removed before either goes away. The
    // session is finished last, with the window already closed.
    set_host_hooks({});
    close_all(w);
    host = nullptr;
    return finish_session(status, options.wav_path);
}

} // namespace platform
