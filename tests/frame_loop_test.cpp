/*
 * Runs the whole program from timed scripts and checks what it leaves behind: exit status, printed
 * output, trace events and state dumps. Script times are in ms of virtual time, and most flights
 * start with a key at 8000, once the title has given way to the between-games screen. The event
 * lists are compared whole in most tests, so an extra, missing or reordered event fails them. A
 * trailing quit ends a run that would otherwise go on.
 */
#include <gtest/gtest.h>

#include "scenario.h"

using testing_support::flight_field;
using testing_support::json_number;
using testing_support::run_program;
using Events = std::vector<std::string>;

TEST(Harness, QuitAtThreeSecondsEndsCleanly) {
    const auto run = run_program("quit", "3000 quit\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const Events events = run.events();
    // An ASSERT, because front() and back() below are undefined on an empty list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(events.back(), "exit");
    EXPECT_GE(json_number(run.trace.back(), "t_ms"), 3000);
}

TEST(Harness, MalformedScriptLinesStopBeforeStart) {
    const char* bad[] = {"100 key NoSuchKey\n", "abc quit\n", "100 set no_such_field 1\n",
                         "100 stick 2 0\n",     "100 fly\n",  "100\n",
                         "100 button 3 down\n"};
    for (const char* script : bad) {
        const auto run = run_program("bad", std::string("# a comment\n") + script);
        EXPECT_EQ(run.status, 2) << script;
        EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
        EXPECT_TRUE(run.trace.empty()) << script;
    }
}

TEST(Harness, BadOptionsExitWithStatusTwo) {
    for (const char* args :
         {"--no-such-option", "--fps 0", "--machine video=vga", "--machine memory=2000", "a b c"}) {
        const auto run = run_program("badopt", "", args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_FALSE(run.output.empty()) << args;
    }
}

// The script has no quit action, so the exit has to come from the alt code followed by Ctrl+Q.
TEST(FrameLoop, QuitSequenceEndsWithoutAFlight) {
    const auto run = run_program("quitseq", "8000 altcode 136\n8500 key Ctrl+Q\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.events(), (Events{"start", "title", "between_games", "exit"}));
}

TEST(FrameLoop, AltCodeThenAnotherKeyActsAsThatKey) {
    const auto run = run_program("altthen", "8000 altcode 136\n8500 key A\n10000 quit\n");
    const std::string start = run.first("mission_start");
    ASSERT_FALSE(start.empty());
    EXPECT_NE(start.find("\"start\":\"A\""), std::string::npos);
}

TEST(FrameLoop, EscapeAltitudeAndCrashReturnToTheBetweenGamesScreen) {
    struct Case {
        const char* name;
        const char* script;
        const char* reason;
    };
    // Each case has its own cause for the same event order, and only the reason field tells them
    // apart. The crash case quits 30 s after the write, not 2 s, leaving time for the
    // between-games screen to return first.
    const Case cases[] = {
        {"esc", "8000 key G\n10000 key Esc\n12000 quit\n", "escape"},
        {"alt", "8000 key G\n10000 set altitude 1664024576\n12000 quit\n",
         "altitude"}, // 25391 << 16
        {"crash", "8000 key G\n10000 set crashed 1\n40000 quit\n", "crash"},
    };
    for (const Case& c : cases) {
        const auto run = run_program(c.name, c.script);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.events(), (Events{"start", "title", "between_games", "mission_start",
                                        "flight_end", "between_games", "exit"}))
            << c.name;
        EXPECT_NE(run.first("flight_end").find(std::string("\"reason\":\"") + c.reason + "\""),
                  std::string::npos)
            << c.name;
    }
}

TEST(FrameLoop, AltitudeJustBelowTheLimitFliesOn) {
    // 1663959040 is 25390 << 16, one step of the high word below the 25391 << 16 that ends a
    // flight above.
    const auto run =
        run_program("below", "8000 key G\n10000 set altitude 1663959040\n12000 quit\n");
    EXPECT_EQ(run.events(), (Events{"start", "title", "between_games", "mission_start", "exit"}));
}

TEST(FrameLoop, DemonstrationCounterAtThirtyShowsTheTitleAndStartsAnother) {
    const auto run = run_program("demo", "8000 key D\n10000 set demo_counter 30\n30000 quit\n");
    const Events events = run.events();
    ASSERT_GE(events.size(), 7u);
    // Only the first seven events are compared, since the second demonstration runs on until the
    // quit. The title leads straight to mission_start, with no between_games in between.
    EXPECT_EQ(Events(events.begin(), events.begin() + 7),
              (Events{"start", "title", "between_games", "mission_start", "flight_end", "title",
                      "mission_start"}));
    EXPECT_NE(run.first("flight_end").find("demonstration"), std::string::npos);
}

TEST(FrameLoop, DumpDuringAFlightWaitsForThePassHead) {
    const std::string path = testing_support::scratch_dir() + "/dump.json";
    // A dump left by an earlier run would otherwise be read as this run's result.
    std::remove(path.c_str());
    // The write and the dump share time 9000, so reading back -7 shows that the dump sees a write
    // listed before it.
    const auto run =
        run_program("dump", "8000 key G\n9000 set pitch -7\n9000 dump " + path + "\n10000 quit\n");
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(flight_field(text.str(), "pitch"), -7);
    EXPECT_EQ(flight_field(text.str(), "on_ground"), 1);
    EXPECT_NE(text.str().find("\"machine\":"), std::string::npos);
}

TEST(StartUp, MessagesEndTheProgramWithStatusZero) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const std::string empty = testing_support::scratch_dir() + "/empty-drive";
    std::filesystem::create_directories(empty);
    // The table below keeps a pointer into this string, so it must outlive the loop.
    const std::string missing = "--data " + empty;
    const Case cases[] = {
        {"--machine video=none", "Graphics capability is required."},
        {"--machine memory=64", "Memory too small or DOS too large."},
        {missing.c_str(), "Some files missing from KESTRANO disk."},
    };
    for (const Case& c : cases) {
        const auto run = run_program("message", "1000 quit\n", c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(std::string("\n\n") + c.message + "\n\n"), std::string::npos)
            << c.arguments << ": " << run.output;
        // No start event: the program gives up before the point where it would be traced, yet
        // still exits with status 0.
        EXPECT_EQ(run.events(), (Events{"exit"})) << c.arguments;
    }
}
