#include "platform/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace platform {

namespace {

// How long a "key" press holds the key down, and the pacing of Alt+keypad typing.
constexpr double key_press_ms = 50;
constexpr double altcode_step_ms = 40;

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

bool parse_number(const std::string& s, double& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last && std::isfinite(out);
}

bool parse_integer(const std::string& s, long long& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last;
}

// "Ctrl+Shift+A": the modifiers and the key.
bool parse_key_chord(const std::string& text, std::vector<keyboard::Key>& modifiers,
                     keyboard::Key& key) {
    std::string rest = text;
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size()) {
            break;
        }
        const std::string mod = rest.substr(0, plus);
        if (mod != "Ctrl" && mod != "Shift" && mod != "Alt") {
            break;
        }
        modifiers.push_back(*keyboard::key_from_name(mod));
        rest = rest.substr(plus + 1);
    }
    const std::optional<keyboard::Key> k = keyboard::key_from_name(rest);
    if (!k) {
        return false;
    }
    key = *k;
    return true;
}

} // namespace

std::optional<Script> parse_script(std::string_view text, std::string& error,
                                   bool (*known_field)(std::string_view)) {
    Script script;
    std::istringstream in{std::string(text)};
    std::string raw;
    int line_number = 0;
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(line_number) + ": " + why + ": \"" + raw + "\"";
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++line_number;
        std::string_view line = raw;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string> w = split_words(line);
        if (w.empty()) {
            continue;
        }
        double t_ms = 0;
        if (!parse_number(w[0], t_ms) || t_ms < 0) {
            return fail("the time must be a number of milliseconds");
        }
        if (w.size() < 2) {
            return fail("an action must follow the time");
        }
        const std::uint64_t t = ms_to_ticks(t_ms);
        const std::string& action = w[1];
        ScriptAction a;
        a.time = t;
        a.line = line_number;
        auto need = [&](std::size_t n) { return w.size() == n + 2; };
        if (action == "key" || action == "hold") {
            if (!need(action == "key" ? 1 : 2)) {
                return fail(action == "key" ? "expected: T key NAME" : "expected: T hold NAME MS");
            }
            std::vector<keyboard::Key> mods;
            keyboard::Key key;
            if (!parse_key_chord(w[2], mods, key)) {
                return fail("unknown key \"" + w[2] + "\"");
            }
            double hold_ms = key_press_ms;
            if (action == "hold" && (!parse_number(w[3], hold_ms) || hold_ms < 0)) {
                return fail("the hold time must be a number of milliseconds");
            }
            for (const keyboard::Key& m : mods) {
                a.kind = ScriptAction::Kind::key_down;
                a.key = m;
                script.actions.push_back(a);
            }
            a.kind = ScriptAction::Kind::key_down;
            a.key = key;
            script.actions.push_back(a);
            a.time = t + ms_to_ticks(hold_ms);
            a.kind = ScriptAction::Kind::key_up;
            script.actions.push_back(a);
            for (auto m = mods.rbegin(); m != mods.rend(); ++m) {
                a.key = *m;
                script.actions.push_back(a);
            }
        } else if (action == "altcode") {
            long long n = 0;
            if (!need(1) || !parse_integer(w[2], n) || n < 0 || n > 999) {
                return fail("expected: T altcode N, N from 0 to 999");
            }
            const keyboard::Key alt = *keyboard::key_from_name("Alt");
            a.kind = ScriptAction::Kind::key_down;
            a.key = alt;
            script.actions.push_back(a);
            const std::string digits = std::to_string(n);
            double at = 0;
            for (char d : digits) {
                const keyboard::Key kp = *keyboard::key_from_name(std::string("Kp") + d);
                at += altcode_step_ms;
                a.time = t + ms_to_ticks(at);
                a.kind = ScriptAction::Kind::key_down;
                a.key = kp;
                script.actions.push_back(a);
                a.time = t + ms_to_ticks(at + altcode_step_ms / 2);
                a.kind = ScriptAction::Kind::key_up;
                script.actions.push_back(a);
            }
            a.time = t + ms_to_ticks(at + altcode_step_ms);
            a.kind = ScriptAction::Kind::key_up;
            a.key = alt;
            script.actions.push_back(a);
        } else if (action == "stick") {
            if (!need(2) || !parse_number(w[2], a.x) || !parse_number(w[3], a.y) || a.x < -1 ||
                a.x > 1 || a.y < -1 || a.y > 1) {
                return fail("expected: T stick X Y, each from -1.0 to 1.0");
            }
            a.kind = ScriptAction::Kind::stick;
            if (t == 0) {
                script.joystick_at_start = true;
            }
            script.actions.push_back(a);
        } else if (action == "button") {
            if (!need(2) || (w[2] != "1" && w[2] != "2") || (w[3] != "down" && w[3] != "up")) {
                return fail("expected: T button 1|2 down|up");
            }
            a.kind = ScriptAction::Kind::button;
            a.button = w[2][0] - '0';
            a.down = w[3] == "down";
            script.actions.push_back(a);
        } else if (action == "set") {
            if (!need(2) || !parse_integer(w[3], a.value)) {
                return fail("expected: T set FIELD VALUE, VALUE a decimal integer");
            }
            if (known_field && !known_field(w[2])) {
                return fail("no flight-state field is called \"" + w[2] + "\"");
            }
            a.kind = ScriptAction::Kind::set;
            a.name = w[2];
            script.actions.push_back(a);
        } else if (action == "dump" || action == "screenshot") {
            if (!need(1)) {
                return fail("expected: T " + action + " FILE");
            }
            a.kind = action == "dump" ? ScriptAction::Kind::dump : ScriptAction::Kind::screenshot;
            a.name = w[2];
            script.actions.push_back(a);
        } else if (action == "quit") {
            if (!need(0)) {
                return fail("expected: T quit");
            }
            a.kind = ScriptAction::Kind::quit;
            script.actions.push_back(a);
        } else {
            return fail("unknown action \"" + action + "\"");
        }
    }
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.time < r.time; });
    return script;
}

} // namespace platform
