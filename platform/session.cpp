// The command line and the session machinery shared by the headless and the
// window host: script playback, trace, dumps, screenshots and the recording.
#include "platform/session.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "platform/gameport.h"
#include "platform/png.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "platform/video.h"

#ifndef KESTRANO_VERSION
#define KESTRANO_VERSION "0"
#endif

namespace platform {

namespace {

const char* const usage =
    "Usage: kestrano [OPTIONS] [WORD1 [WORD2]]\n"
    "\n"
    "Without --headless the game opens a window and runs in real time, with sound\n"
    "and the first game controller or joystick found at start on the game port.\n"
    "\n"
    "WORD1 and WORD2 are the game's own command-line words: the first letter of\n"
    "WORD1 chooses the adapter (C CGA, E EGA, M EGA mono, H Hercules; anything else:\n"
    "automatic); any WORD2 selects plain timing, and its second letter, if any, a\n"
    "BIOS video mode (A = 1 ... P = 16).\n"
    "\n"
    "Options:\n"
    "  --headless            no window and no sound device; virtual time runs as\n"
    "                        fast as the CPU allows; the run ends when the script\n"
    "                        is used up\n"
    "  --script FILE         timed input, one action a line (see README); in the\n"
    "                        window it plays alongside the keyboard and joystick\n"
    "  --record FILE         write every input with its virtual time as a script\n"
    "                        that --script replays exactly\n"
    "  --benchmark           with --script: run headless as fast as possible and\n"
    "                        print frames, virtual and wall seconds and the speed-up\n"
    "  --trace FILE          write one JSON line per game event\n"
    "  --wav FILE            write what the speaker did as a mono 44.1 kHz WAV file\n"
    "  --printer FILE        the printer's paper: every byte printed (Print Screen)\n"
    "                        goes to FILE; kestrano-print-render turns it into a PNG\n"
    "  --screenshot-scale N  screenshots aspect-corrected to 4:3 at N times the size\n"
    "                        (1..8; F11 in the window: the size shown)\n"
    "  --scale N             window size at start: N x (320 x 240), 1..8 (default:\n"
    "                        the largest that fits the desktop)\n"
    "  --fullscreen          start full-screen (Alt+Enter switches)\n"
    "  --tint COLOUR         amber, green or white: the monochrome display's colour\n"
    "                        (EGA mono, Hercules; default amber)\n"
    "  --mute                no sound\n"
    "  --volume N            sound volume 0..100 (default 100: peaks near -16 dBFS)\n"
    "  --data DIR            the default drive (default: the data folder beside the\n"
    "                        program)\n"
    "  --drive-a DIR         drive A:, searched when a file is not on the default drive\n"
    "  --machine SPEC        the emulated hardware, comma-separated:\n"
    "                        video=all|cga|ega|ega-mono|hercules|none (default all:\n"
    "                        an EGA and a Hercules card; cga gives the genuine CGA\n"
    "                        look), model=pc|at|pcjr, memory=KB (64..640)\n"
    "  --fps N               frame-loop passes a second of the emulated machine\n"
    "                        (default 10)\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "Window keys: the PC keyboard (letters by position, digits, arrows, keypad,\n"
    "Esc, Space, Backspace, Enter, Ctrl, Shift, Alt); Print Screen or F12 prints\n"
    "the screen; F11 saves a screenshot kestrano-NNNN.png in the working folder;\n"
    "Alt+Enter switches full-screen. Closing the window or Ctrl+C in the terminal\n"
    "ends the game through its orderly exit (a second time: at once).\n";

[[noreturn]] void bad_usage(const std::string& message) {
    std::cerr << "kestrano: " << message << "\n(try kestrano --help)\n";
    std::exit(2);
}

int parse_int(const std::string& option, const std::string& text, int lo, int hi) {
    try {
        std::size_t used = 0;
        const long v = std::stol(text, &used);
        if (used == text.size() && v >= lo && v <= hi) {
            return static_cast<int>(v);
        }
    } catch (const std::exception&) {}
    bad_usage(option + " needs a whole number from " + std::to_string(lo) + " to " +
              std::to_string(hi) + ", not \"" + text + "\"");
}

void parse_machine(const std::string& spec, MachineConfig& m) {
    std::stringstream in(spec);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (key == "video") {
            if (value == "all") {
                m.video = VideoHardware::all;
            } else if (value == "cga") {
                m.video = VideoHardware::cga;
            } else if (value == "ega") {
                m.video = VideoHardware::ega;
            } else if (value == "ega-mono") {
                m.video = VideoHardware::ega_mono;
            } else if (value == "hercules") {
                m.video = VideoHardware::hercules;
            } else if (value == "none") {
                m.video = VideoHardware::none;
            } else {
                bad_usage("--machine video= takes all, cga, ega, ega-mono, hercules or none");
            }
        } else if (key == "model") {
            if (value == "pc") {
                m.model = 0xFF;
            } else if (value == "at") {
                m.model = 0xFC;
            } else if (value == "pcjr") {
                m.model = 0xFD;
            } else {
                bad_usage("--machine model= takes pc, at or pcjr");
            }
        } else if (key == "memory") {
            m.memory_kb =
                static_cast<std::uint16_t>(parse_int("--machine memory=", value, 64, 640));
        } else {
            bad_usage("--machine knows video=, model= and memory=, not \"" + item + "\"");
        }
    }
}

std::string program_directory(const char* argv0) {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : argv0;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// --- The session ----------------------------------------------------------------------

struct HeldKey {
    keyboard::Key key;
    std::uint64_t since = 0;
};

struct Session {
    Script script;
    std::size_t next = 0;
    std::ofstream trace;
    std::vector<ScriptAction> at_pass_head; // set and dump waiting for a flight pass
    std::vector<std::string> screenshots;   // waiting for the next scanned-out frame
    int screenshot_scale = 0;
    bool end_with_script = false;
    bool ended = false;
    bool failed = false;
    std::uint64_t frame_passes = 0;
    // The recording.
    std::ofstream record;
    std::vector<HeldKey> held;
    bool stick_recorded = false;
    bool quit_recorded = false;
};
Session session;
WindowRunner window_runner = nullptr;

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text << "\n";
    if (!f) {
        std::cerr << "kestrano: cannot write " << path << "\n";
        session.failed = true;
    }
}

std::string game_state() {
    const GameHooks& g = game_hooks();
    return g.state_json ? g.state_json() : std::string("{}");
}

void apply(const ScriptAction& a) {
    switch (a.kind) {
    case ScriptAction::Kind::set:
        if (game_hooks().set_field) {
            game_hooks().set_field(a.name, a.value);
        }
        break;
    case ScriptAction::Kind::dump:
        write_text_file(a.name, game_state());
        break;
    default:
        break;
    }
}

void maybe_end() {
    if (session.end_with_script && !session.ended &&
        session.next >= session.script.actions.size() && session.screenshots.empty()) {
        session.ended = true;
        request_quit();
    }
}

void record_line(const std::string& line) {
    if (session.record.is_open()) {
        session.record << line << "\n";
        session.record.flush();
    }
}

void record_hold(const HeldKey& h, std::uint64_t until) {
    record_line(ticks_to_ms_text(h.since) + " hold " + key_name(h.key) + " " +
                ticks_to_ms_text(until - h.since));
}

void json_escape_into(std::string& out, std::string_view s) {
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
}

constexpr const char* key_names[] = {
    "A",     "B",      "C",       "D",           "E",    "F",     "G",    "H",     "I",
    "J",     "K",      "L",       "M",           "N",    "O",     "P",    "Q",     "R",
    "S",     "T",      "U",       "V",           "W",    "X",     "Y",    "Z",     "0",
    "1",     "2",      "3",       "4",           "5",    "6",     "7",    "8",     "9",
    "Esc",   "Space",  "Enter",   "Backspace",   "Up",   "Down",  "Left", "Right", "Equals",
    "Minus", "KpPlus", "KpMinus", "PrintScreen", "Ctrl", "Shift", "Alt",  "Kp0",   "Kp1",
    "Kp2",   "Kp3",    "Kp4",     "Kp5",         "Kp6",  "Kp7",   "Kp8",  "Kp9",
};

} // namespace

const char* usage_text() {
    return usage;
}

void register_window_host(WindowRunner run) {
    window_runner = run;
}

WindowRunner window_host() {
    return window_runner;
}

HostOptions parse_options(int argc, char** argv) {
    HostOptions o;
    o.machine.data_dir = program_directory(argv[0]) + "/data";
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                bad_usage(a + " needs a value");
            }
            return argv[++i];
        };
        if (a == "--help") {
            std::cout << usage;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "kestrano " << KESTRANO_VERSION << "\n";
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            o.script_path = value();
        } else if (a == "--record") {
            o.record_path = value();
        } else if (a == "--benchmark") {
            o.benchmark = true;
        } else if (a == "--trace") {
            o.trace_path = value();
        } else if (a == "--wav") {
            o.wav_path = value();
        } else if (a == "--printer") {
            o.printer_path = value();
        } else if (a == "--screenshot-scale") {
            o.screenshot_scale = parse_int(a, value(), 1, 8);
        } else if (a == "--scale") {
            o.window_scale = parse_int(a, value(), 1, 8);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--tint") {
            const std::string t = value();
            if (t == "amber") {
                o.tint = video::MonoTint::amber;
            } else if (t == "green") {
                o.tint = video::MonoTint::green;
            } else if (t == "white") {
                o.tint = video::MonoTint::white;
            } else {
                bad_usage("--tint takes amber, green or white, not \"" + t + "\"");
            }
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--volume") {
            o.volume = parse_int(a, value(), 0, 100);
        } else if (a == "--data") {
            o.machine.data_dir = value();
        } else if (a == "--drive-a") {
            o.machine.drive_a_dir = value();
        } else if (a == "--machine") {
            parse_machine(value(), o.machine);
        } else if (a == "--fps") {
            const int fps = parse_int(a, value(), 1, 1000);
            o.machine.frame_ticks = static_cast<std::uint32_t>(pit_hz / static_cast<unsigned>(fps));
        } else if (a.rfind("--", 0) == 0) {
            bad_usage("unknown option \"" + a + "\"");
        } else {
            words.push_back(a);
        }
    }
    if (words.size() > 2) {
        bad_usage("the game takes at most two command-line words");
    }
    if (o.benchmark) {
        if (o.script_path.empty()) {
            bad_usage("--benchmark needs a --script to run");
        }
        o.headless = true;
    }
    if (!words.empty()) {
        std::snprintf(o.machine.cmd_word1, sizeof o.machine.cmd_word1, "%s", words[0].c_str());
    }
    if (words.size() > 1) {
        std::snprintf(o.machine.cmd_word2, sizeof o.machine.cmd_word2, "%s", words[1].c_str());
    }
    return o;
}

int open_session(HostOptions& options) {
    session = Session{};
    session.screenshot_scale = options.screenshot_scale;
    if (!options.printer_path.empty() && !printer::open_output(options.printer_path)) {
        std::cerr << "kestrano: cannot write the printer file " << options.printer_path << "\n";
        return 2;
    }
    if (!options.script_path.empty()) {
        std::ifstream f(options.script_path, std::ios::binary);
        if (!f) {
            std::cerr << "kestrano: cannot read the script " << options.script_path << "\n";
            return 2;
        }
        std::stringstream text;
        text << f.rdbuf();
        std::string error;
        std::optional<Script> s = parse_script(text.str(), error, game_hooks().known_field);
        if (!s) {
            std::cerr << "kestrano: " << options.script_path << ": " << error << "\n";
            return 2;
        }
        session.script = std::move(*s);
        if (session.script.joystick_at_start) {
            options.machine.joystick = true;
        }
    }
    if (!options.trace_path.empty()) {
        session.trace.open(options.trace_path, std::ios::binary | std::ios::trunc);
        if (!session.trace) {
            std::cerr << "kestrano: cannot write the trace " << options.trace_path << "\n";
            return 2;
        }
    }
    if (!options.record_path.empty()) {
        session.record.open(options.record_path, std::ios::binary | std::ios::trunc);
        if (!session.record) {
            std::cerr << "kestrano: cannot write the recording " << options.record_path << "\n";
            return 2;
        }
        record_line("# Kestrano input recording; replay with --script FILE");
    }
    return 0;
}

void boot_machine(const HostOptions& options, const HostHooks& hooks) {
    set_host_hooks(hooks);
    reset_machine(options.machine);
    video::set_mono_tint(options.tint);
    set_up_program_segment();
}

void start_session() {
    while (session.next < session.script.actions.size() &&
           session.script.actions[session.next].time == 0 &&
           session.script.actions[session.next].kind == ScriptAction::Kind::stick) {
        const ScriptAction& a = session.script.actions[session.next++];
        input_stick(a.x, a.y);
    }
    if (gameport::attached() && !session.stick_recorded) {
        // A stick line at time 0 plugs the joystick in on replay.
        record_line("0 stick 0 0");
        session.stick_recorded = true;
    }
    maybe_end();
}

int finish_session(int status, const std::string& wav_path) {
    const std::uint64_t end = clock.now;
    for (const HeldKey& h : session.held) {
        record_hold(h, end);
    }
    session.held.clear();
    if (session.record.is_open() && !session.quit_recorded) {
        // The program ended by itself; a quit just after keeps a replay from
        // ending any earlier.
        record_line(ticks_to_ms_text(end + ms_to_ticks(1)) + " quit # the program ended at " +
                    ticks_to_ms_text(end) + " ms");
    }
    if (session.record.is_open()) {
        session.record.close();
        if (!session.record) {
            std::cerr << "kestrano: cannot write the recording\n";
            session.failed = true;
        }
    }
    if (!wav_path.empty() && !speaker::write_wav(wav_path, end)) {
        std::cerr << "kestrano: cannot write " << wav_path << "\n";
        session.failed = true;
    }
    session.trace.close();
    if (session.failed && status == 0) {
        return 1;
    }
    return status;
}

void set_end_with_script(bool end) {
    session.end_with_script = end;
}

std::uint64_t session_next_event() {
    if (session.next < session.script.actions.size()) {
        return session.script.actions[session.next].time;
    }
    return never;
}

void session_on_time(std::uint64_t now) {
    while (session.next < session.script.actions.size() &&
           session.script.actions[session.next].time <= now) {
        const ScriptAction& a = session.script.actions[session.next++];
        switch (a.kind) {
        case ScriptAction::Kind::key_down:
        case ScriptAction::Kind::key_up:
            input_key(a.key, a.kind == ScriptAction::Kind::key_down);
            break;
        case ScriptAction::Kind::stick:
            input_stick(a.x, a.y);
            break;
        case ScriptAction::Kind::button:
            input_button(a.button, a.down);
            break;
        case ScriptAction::Kind::set:
        case ScriptAction::Kind::dump:
            if (a.kind == ScriptAction::Kind::set) {
                record_line(ticks_to_ms_text(now) + " set " + a.name + " " +
                            std::to_string(a.value));
            }
            if (flight_active()) {
                session.at_pass_head.push_back(a);
            } else {
                apply(a);
            }
            break;
        case ScriptAction::Kind::screenshot:
            session.screenshots.push_back(a.name);
            video::request_one_frame();
            break;
        case ScriptAction::Kind::quit:
            input_quit();
            break;
        }
    }
    maybe_end();
}

void session_on_pass_head() {
    ++session.frame_passes;
    for (const ScriptAction& a : session.at_pass_head) {
        apply(a);
    }
    session.at_pass_head.clear();
}

void session_on_frame() {
    if (session.screenshots.empty()) {
        return;
    }
    const video::Image& image = video::last_image();
    for (const std::string& path : session.screenshots) {
        bool ok = false;
        if (session.screenshot_scale > 0) {
            const video::Image scaled = video::aspect_corrected(image, session.screenshot_scale);
            ok = write_png(path, scaled.width, scaled.height, scaled.pixels.data());
        } else {
            ok = write_png(path, image.width, image.height, image.pixels.data());
        }
        if (!ok) {
            std::cerr << "kestrano: cannot write " << path << "\n";
            session.failed = true;
        }
    }
    session.screenshots.clear();
    maybe_end();
}

void session_on_trace(std::string_view event, std::string_view extra) {
    if (!session.trace.is_open()) {
        return;
    }
    std::string line = "{\"t_ms\":" + std::to_string(now_ms()) + ",\"event\":\"";
    json_escape_into(line, event);
    line += "\"";
    if (!extra.empty()) {
        line += ",";
        line += extra;
    }
    line += ",\"state\":" + game_state() + "}\n";
    session.trace << line;
    session.trace.flush();
}

void session_on_teletype(char c) {
    if (c == '\r') {
        return;
    }
    std::cout.put(c);
    std::cout.flush();
}

void input_key(keyboard::Key key, bool down) {
    auto same = [&](const HeldKey& h) {
        return h.key.scan == key.scan && h.key.extended == key.extended;
    };
    auto it = std::find_if(session.held.begin(), session.held.end(), same);
    if (down) {
        keyboard::key_down(key);
        if (it == session.held.end()) {
            session.held.push_back({key, clock.now});
        }
    } else {
        keyboard::key_up(key);
        if (it != session.held.end()) {
            record_hold(*it, clock.now);
            session.held.erase(it);
        }
    }
}

void input_stick(double x, double y) {
    gameport::set_stick(x, y);
    record_line(ticks_to_ms_text(clock.now) + " stick " + stick_text(x) + " " + stick_text(y));
    if (clock.now == 0) {
        session.stick_recorded = true;
    }
}

void input_button(int button, bool down) {
    gameport::set_button(button, down);
    record_line(ticks_to_ms_text(clock.now) + " button " + std::to_string(button) +
                (down ? " down" : " up"));
}

void input_quit() {
    request_quit();
    if (!session.quit_recorded) {
        session.quit_recorded = true;
        record_line(ticks_to_ms_text(clock.now) + " quit");
    }
}

std::uint64_t session_frame_passes() {
    return session.frame_passes;
}

std::string ticks_to_ms_text(std::uint64_t ticks) {
    // Whole milliseconds, then six decimals: 1e-6 ms is under a thousandth of a
    // tick, so ms_to_ticks rounds back to `ticks` exactly.
    const std::uint64_t whole = ticks * 1000 / pit_hz;
    const std::uint64_t rest = ticks * 1000 % pit_hz; // in units of 1 / pit_hz ms
    const std::uint64_t micro = (rest * 1000000 + pit_hz / 2) / pit_hz;
    char buffer[48];
    if (micro >= 1000000) {
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(whole + 1));
    } else if (micro == 0) {
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(whole));
    } else {
        std::snprintf(buffer, sizeof buffer, "%llu.%06llu", static_cast<unsigned long long>(whole),
                      static_cast<unsigned long long>(micro));
    }
    return buffer;
}

std::string key_name(keyboard::Key key) {
    for (const char* name : key_names) {
        const std::optional<keyboard::Key> k = keyboard::key_from_name(name);
        if (k && k->scan == key.scan && k->extended == key.extended) {
            return name;
        }
    }
    return {};
}

std::string stick_text(double v) {
    // The shortest text that reads back as the same double.
    const double clamped = v < -1 ? -1.0 : v > 1 ? 1.0 : v == 0 ? 0.0 : v;
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, clamped);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

} // namespace platform
