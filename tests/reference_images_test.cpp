// Reviewed screens: the title, the between-games screen and views of the world on
// every adapter, drawn by the whole program from one script per adapter and
// compared with hashes of pictures a person has looked at. A few of those pictures
// are kept in tests/reference/ and must match byte for byte.
//
// After a deliberate change to what the screen shows, look at the new pictures
// and record them with
//   KESTRANO_UPDATE_REFERENCES=1 build/tests/kestrano_tests --gtest_filter='ReferenceImages*'
// which rewrites tests/reference/hashes.txt and the kept pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "scenario.h"

namespace {

namespace fs = std::filesystem;

struct Adapter {
    const char* name;
    const char* arguments;
    int start_ms; // when the mission choice is sure to be waiting
};

const Adapter adapters[] = {
    {"cga", "--machine video=cga c", 10000},
    {"ega", "e", 8000},
    {"ega-mono", "m", 8000},
    {"hercules", "h", 8000},
};

// Scene name, time after the start key, and the lines that set it up at that time.
struct Scene {
    const char* name;
    int at_ms;
    const char* set_up;
};

const Scene scenes[] = {
    {"flight", 2000, ""},
    {"roll-left", 3000, "key Space|set roll -10"},
    {"roll-right", 4000, "set roll 10"},
    {"pitch-down", 5000, "set roll 0|set pitch -40"},
    {"pitch-up", 6000, "set pitch 60"},
    {"station", 7000,
     "set pitch 0|set pos_x 256000|set pos_y -16700416|set altitude 7680|set on_ground 0"},
    {"domes", 8000, "set pos_x 15360|set pos_y 870400|set altitude 5120"},
    {"old-site", 9000, "set pos_x -253440|set pos_y -4121600|set altitude 3840"},
    {"descent", 13500, ""},
    {"orbit", 18000, ""},
};

// Pictures kept in the repository as they were reviewed.
const char* const kept[] = {"cga-title",           "cga-flight",     "ega-between", "ega-station",
                            "ega-mono-roll-right", "hercules-orbit", "cga-descent"};

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string script_for(const Adapter& a, const std::string& dir) {
    std::ostringstream s;
    const int t0 = a.start_ms;
    s << 2000 << " screenshot " << dir << "/" << a.name << "-title.png\n";
    s << t0 - 300 << " screenshot " << dir << "/" << a.name << "-between.png\n";
    s << t0 << " key G\n";
    for (const Scene& scene : scenes) {
        const int at = t0 + scene.at_ms;
        std::string lines = scene.set_up;
        std::size_t from = 0;
        while (from < lines.size()) {
            const std::size_t bar = lines.find('|', from);
            const std::string line =
                lines.substr(from, bar == std::string::npos ? bar : bar - from);
            s << at - 500 << " " << line << "\n";
            from = bar == std::string::npos ? lines.size() : bar + 1;
        }
        s << at << " screenshot " << dir << "/" << a.name << "-" << scene.name << ".png\n";
    }
    // The two high starts come through the between-games screen.
    s << t0 + 9500 << " key Esc\n" << t0 + 11500 << " key A\n";
    s << t0 + 14000 << " key Esc\n" << t0 + 16000 << " key O\n";
    s << t0 + 18500 << " quit\n";
    return s.str();
}

fs::path reference_dir() {
    return fs::path(KESTRANO_SOURCE_DIR) / "tests" / "reference";
}

std::map<std::string, std::string> recorded_hashes() {
    std::map<std::string, std::string> out;
    std::ifstream f(reference_dir() / "hashes.txt");
    for (std::string name, hash; f >> name >> hash;) {
        out[name] = hash;
    }
    return out;
}

std::string hex(std::uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

} // namespace

TEST(ReferenceImages, EveryAdapterShowsTheReviewedScreens) {
    const std::string dir = testing_support::scratch_dir() + "/reference";
    fs::create_directories(dir);
    std::map<std::string, std::string> hashes;
    for (const Adapter& a : adapters) {
        const auto run = testing_support::run_program(std::string("ref-") + a.name,
                                                      script_for(a, dir), a.arguments);
        ASSERT_EQ(run.status, 0) << a.name << ": " << run.output;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        hashes[e.path().stem().string()] = hex(fnv1a(read_file(e.path())));
    }
    ASSERT_EQ(hashes.size(), std::size(adapters) * (std::size(scenes) + 2));

    if (std::getenv("KESTRANO_UPDATE_REFERENCES")) {
        std::ofstream out(reference_dir() / "hashes.txt");
        for (const auto& [name, hash] : hashes) {
            out << name << " " << hash << "\n";
        }
        for (const char* name : kept) {
            fs::copy_file(fs::path(dir) / (std::string(name) + ".png"),
                          reference_dir() / (std::string(name) + ".png"),
                          fs::copy_options::overwrite_existing);
        }
        GTEST_SKIP() << "references rewritten in " << reference_dir();
    }

    const std::map<std::string, std::string> expected = recorded_hashes();
    for (const auto& [name, hash] : hashes) {
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << name << " has no reviewed picture";
        EXPECT_EQ(hash, it->second)
            << name << " differs from the reviewed picture (" << dir << "/" << name << ".png)";
    }
    for (const char* name : kept) {
        EXPECT_EQ(read_file(fs::path(dir) / (std::string(name) + ".png")),
                  read_file(reference_dir() / (std::string(name) + ".png")))
            << name;
    }
}
