// Whole-program speed: ten virtual minutes of the headless program, from start
// to the orderly exit. The program should run at thousands of times real time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string write_script(const char* name, const std::string& text) {
    const std::string path = std::string("/tmp/kestrano-bench-") + name + ".script";
    std::ofstream(path) << text;
    return path;
}

void run(benchmark::State& state, const std::string& script, const char* words) {
    const std::string command = std::string(KESTRANO_BINARY) + " --headless --data " +
                                KESTRANO_DATA_DIR + " --script " + script + " " + words +
                                " > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    state.counters["virtual_s"] = 600;
}

// Ten minutes standing at the base (a ground start), plain timing.
void BM_TenMinutesOnTheGround(benchmark::State& state) {
    run(state, write_script("ground", "8000 key G\n600000 quit\n"), "");
}

// Ten minutes of demonstration flights on the CGA under fast timing.
void BM_TenMinutesOfDemonstration(benchmark::State& state) {
    run(state, write_script("demo", "10000 key D\n600000 quit\n"), "--machine video=cga");
}

} // namespace

BENCHMARK(BM_TenMinutesOnTheGround)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMinutesOfDemonstration)->Unit(benchmark::kMillisecond);
