/*
 * Runs the program as a child process and hands its results back to a test. run_program() writes
 * the script to a scratch directory, waits for the program to end, then gathers its exit status,
 * printed text and trace lines into a Run. Tests pick events out of the trace with Run's methods
 * and read numbers from a line with json_number() or flight_field(). The lines are searched as
 * plain text and not parsed, so the helpers depend on JSON written without spaces around the
 * colons.
 */
#pragma once
// Runs the program headless from a script and reads its trace.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

struct Run {
    int status = -1;
    std::vector<std::string> trace; // one JSON line per event
    std::string output;             // what the program printed

    // The events in order.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const std::string& line : trace) {
            const std::size_t at = line.find("\"event\":\"");
            if (at != std::string::npos) {
                // Nine is the length of the searched text, so start is the first character of the
                // event's name.
                const std::size_t start = at + 9;
                out.push_back(line.substr(start, line.find('"', start) - start));
            }
        }
        return out;
    }
    // The first line of an event, or empty.
    std::string first(const std::string& event) const {
        for (const std::string& line : trace) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) {
                return line;
            }
        }
        return {};
    }
};

// A number after "name": within a JSON text (the first occurrence after `from`).
inline long long json_number(const std::string& json, const std::string& name,
                             std::size_t from = 0) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key, from);
    if (at == std::string::npos) {
        // Stands for a missing number, so a test gets a failed comparison and no exception.
        return -999999999;
    }
    // Reading stops at the first character that is not a digit; a value that does not begin as a
    // number, such as a string, throws.
    return std::stoll(json.substr(at + key.size()));
}

// The "flight" object of a trace line's state.
inline long long flight_field(const std::string& line, const std::string& name) {
    // Without a flight object find() gives npos, and a search from there finds nothing, so the
    // result is again -999999999.
    return json_number(line, name, line.find("\"flight\":"));
}

inline std::string scratch_dir() {
    // Made once per process; the process id keeps test runs going on at the same time apart.
    static const std::string dir = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                        ("kestrano-scenarios-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}

inline Run run_program(const std::string& name, const std::string& script,
                       const std::string& arguments = "") {
    // The name forms the file names, so a second run under the same name replaces the files of the
    // first.
    const std::string dir = scratch_dir();
    const std::string script_path = dir + "/" + name + ".script";
    const std::string trace_path = dir + "/" + name + ".trace";
    const std::string output_path = dir + "/" + name + ".out";
    {
        // The inner block closes the script, and so flushes it, before the program starts.
        std::ofstream f(script_path);
        f << script;
    }
    // A trace left by an earlier run must not pass for this one's if the program fails before
    // writing.
    std::remove(trace_path.c_str());
    const std::string command = std::string(KESTRANO_BINARY) + " --headless --data " +
                                KESTRANO_DATA_DIR + " --script " + script_path + " --trace " +
                                trace_path + " " + arguments + " > " + output_path + " 2>&1";
    Run run;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not an exit code; anything but a normal exit becomes -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream t(trace_path);
    for (std::string line; std::getline(t, line);) {
        run.trace.push_back(line);
    }
    std::ifstream o(output_path);
    std::stringstream text;
    text << o.rdbuf();
    run.output = text.str();
    return run;
}

} // namespace testing_support
