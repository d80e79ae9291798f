// The headless host and the command line shared by every host.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gameport.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/png.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "platform/video.h"

#ifndef KESTRANO_VERSION
#define KESTRANO_VERSION "0"
#endif

namespace platform {

namespace {

const char* usage_text =
    "Usage: kestrano [OPTIONS] [WORD1 [WORD2]]\n"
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
    "  --script FILE         timed input, one action a line (see README)\n"
    "  --trace FILE          write one JSON line per game event\n"
    "  --wav FILE            write what the speaker did as a mono 44.1 kHz WAV file\n"
    "  --screenshot-scale N  screenshots aspect-corrected to 4:3 at N times the size\n"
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
    "  --version             show the version\n";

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
    } catch (const std::exception&) {
    }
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
            m.memory_kb = static_cast<std::uint16_t>(parse_int("--machine memory=", value, 64, 640));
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
            std::cout << usage_text;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "kestrano " << KESTRANO_VERSION << "\n";
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            o.script_path = value();
        } else if (a == "--trace") {
            o.trace_path = value();
        } else if (a == "--wav") {
            o.wav_path = value();
        } else if (a == "--screenshot-scale") {
            o.screenshot_scale = parse_int(a, value(), 1, 8);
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
    if (!words.empty()) {
        std::snprintf(o.machine.cmd_word1, sizeof o.machine.cmd_word1, "%s", words[0].c_str());
    }
    if (words.size() > 1) {
        std::snprintf(o.machine.cmd_word2, sizeof o.machine.cmd_word2, "%s", words[1].c_str());
    }
    return o;
}

// --- The headless run ---------------------------------------------------------------

volatile std::sig_atomic_t interrupted = 0;

struct Headless {
    Script script;
    std::size_t next = 0;
    std::ofstream trace;
    std::vector<ScriptAction> at_pass_head; // set and dump waiting for a flight pass
    std::vector<std::string> screenshots;   // waiting for the next scanned-out frame
    int screenshot_scale = 0;
    bool ended = false;
    bool failed = false;
};
Headless* run = nullptr;

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text << "\n";
    if (!f) {
        std::cerr << "kestrano: cannot write " << path << "\n";
        run->failed = true;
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
    if (!run->ended && run->next >= run->script.actions.size() && run->screenshots.empty()) {
        run->ended = true;
        request_quit();
    }
}

std::uint64_t host_next_event() {
    if (interrupted) {
        request_quit();
    }
    if (run->next < run->script.actions.size()) {
        return run->script.actions[run->next].time;
    }
    return never;
}

void host_on_time(std::uint64_t now) {
    while (run->next < run->script.actions.size() && run->script.actions[run->next].time <= now) {
        const ScriptAction& a = run->script.actions[run->next++];
        switch (a.kind) {
        case ScriptAction::Kind::key_down:
            keyboard::key_down(a.key);
            break;
        case ScriptAction::Kind::key_up:
            keyboard::key_up(a.key);
            break;
        case ScriptAction::Kind::stick:
            gameport::set_stick(a.x, a.y);
            break;
        case ScriptAction::Kind::button:
            gameport::set_button(a.button, a.down);
            break;
        case ScriptAction::Kind::set:
        case ScriptAction::Kind::dump:
            if (flight_active()) {
                run->at_pass_head.push_back(a);
            } else {
                apply(a);
            }
            break;
        case ScriptAction::Kind::screenshot:
            run->screenshots.push_back(a.name);
            video::request_one_frame();
            break;
        case ScriptAction::Kind::quit:
            request_quit();
            break;
        }
    }
    maybe_end();
}

void host_on_pass_head() {
    for (const ScriptAction& a : run->at_pass_head) {
        apply(a);
    }
    run->at_pass_head.clear();
}

void host_on_frame() {
    if (run->screenshots.empty()) {
        return;
    }
    const video::Image& image = video::last_image();
    for (const std::string& path : run->screenshots) {
        bool ok = false;
        if (run->screenshot_scale > 0) {
            const video::Image scaled = video::aspect_corrected(image, run->screenshot_scale);
            ok = write_png(path, scaled.width, scaled.height, scaled.pixels.data());
        } else {
            ok = write_png(path, image.width, image.height, image.pixels.data());
        }
        if (!ok) {
            std::cerr << "kestrano: cannot write " << path << "\n";
            run->failed = true;
        }
    }
    run->screenshots.clear();
    maybe_end();
}

void json_escape_into(std::string& out, std::string_view s) {
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
}

void host_on_trace(std::string_view event, std::string_view extra) {
    if (!run->trace.is_open()) {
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
    run->trace << line;
    run->trace.flush();
}

void host_on_teletype(char c) {
    if (c == '\r') {
        return;
    }
    std::cout.put(c);
    std::cout.flush();
}

void on_sigint(int) { interrupted = 1; }

} // namespace

int host_main(int argc, char** argv, void (*game_entry)()) {
    HostOptions options = parse_options(argc, argv);
    Headless headless;
    run = &headless;
    headless.screenshot_scale = options.screenshot_scale;

    if (!options.script_path.empty()) {
        std::ifstream f(options.script_path, std::ios::binary);
        if (!f) {
            bad_usage("cannot read the script " + options.script_path);
        }
        std::stringstream text;
        text << f.rdbuf();
        std::string error;
        std::optional<Script> s = parse_script(text.str(), error, game_hooks().known_field);
        if (!s) {
            std::cerr << "kestrano: " << options.script_path << ": " << error << "\n";
            return 2;
        }
        headless.script = std::move(*s);
        if (headless.script.joystick_at_start) {
            options.machine.joystick = true;
        }
    }
    if (!options.trace_path.empty()) {
        headless.trace.open(options.trace_path, std::ios::binary | std::ios::trunc);
        if (!headless.trace) {
            bad_usage("cannot write the trace " + options.trace_path);
        }
    }
#ifdef KESTRANO_HAVE_SDL
    if (!options.headless) {
        return run_window(options, game_entry);
    }
#else
    if (!options.headless) {
        std::cerr << "kestrano: this build has no window host; running headless\n";
    }
#endif
    std::signal(SIGINT, on_sigint);
    HostHooks hooks;
    hooks.next_event = host_next_event;
    hooks.on_time = host_on_time;
    hooks.on_frame_pass_head = host_on_pass_head;
    hooks.on_trace = host_on_trace;
    hooks.on_teletype = host_on_teletype;
    hooks.on_frame = host_on_frame;
    set_host_hooks(hooks);
    reset_machine(options.machine);
    set_up_program_segment();
    // The script's stick lines at time 0 place the stick before start-up reads it.
    while (headless.next < headless.script.actions.size() &&
           headless.script.actions[headless.next].time == 0 &&
           headless.script.actions[headless.next].kind == ScriptAction::Kind::stick) {
        const ScriptAction& a = headless.script.actions[headless.next++];
        gameport::set_stick(a.x, a.y);
    }
    maybe_end();

    int status = 0;
    try {
        game_entry();
    } catch (const ProgramExit& e) {
        status = e.status;
    } catch (const QuitRequest&) {
        status = 0;
    }
    if (!options.wav_path.empty() && !speaker::write_wav(options.wav_path, clock.now)) {
        std::cerr << "kestrano: cannot write " << options.wav_path << "\n";
        status = status == 0 ? 1 : status;
    }
    if (headless.failed && status == 0) {
        status = 1;
    }
    run = nullptr;
    return status;
}

} // namespace platform
