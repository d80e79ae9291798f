/*
 * Drives start-up on a simulated PC, from the command line through adapter choice, row tables,
 * joystick calibration and file loading to the orderly exit. The tests hand a machine description
 * to fresh(), run start-up steps and read the results from the globals startup::config,
 * display::adapter and flight::state, or from simulated memory, vectors and ports. The steps pass
 * their data through those globals, so read_command_line, detect_machine, choose_adapter and
 * apply_video_segment_rule run in that order. Ending the program arrives as a
 * platform::ProgramExit exception, so a test can go on to check the state left behind.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/gameport.h"
#include "startup/data_files.h"
#include "startup/entry.h"
#include "startup/hooks.h"

using platform::VideoHardware;
using testing_support::fresh;
using testing_support::machine;

TEST(CommandLine, WordsGiveLetterModeAndTiming) {
    struct Case {
        const char* word1;
        const char* word2;
        char letter;
        std::uint8_t mode;
        char timing;
    };
    // The expected mode is the low five bits of the second word's second character: 'd' is 64h and
    // gives 4, 'p' is 70h and gives 16. A digit is below 40h and gives 0, although its low bits
    // are not zero. The timing switch is that word's first character, with x raised to X and '1'
    // kept.
    const Case cases[] = {
        {"", "", 0x00, 0, ' '}, // a blank ANDed with DFh
        {"c", "", 'C', 0, ' '},    {"CGA", "", 'C', 0, ' '},  {"c", "xd", 'C', 4, 'X'},
        {"e", "x", 'E', 0, 'X'},   {"h", "x1", 'H', 0, 'X'}, // a digit gives no mode
        {"m", "x@", 'M', 0, 'X'},                            // the at sign gives 0: none
        {"c", "xa", 'C', 1, 'X'},  {"c", "xp", 'C', 16, 'X'}, {"c", "xq", 'C', 17, 'X'},
        {"c", "1m", 'C', 13, '1'},
    };
    for (const Case& c : cases) {
        fresh(machine(VideoHardware::all, c.word1, c.word2));
        startup::read_command_line();
        EXPECT_EQ(startup::config.adapter_letter, c.letter) << c.word1 << " " << c.word2;
        EXPECT_EQ(startup::config.video_mode, c.mode) << c.word1 << " " << c.word2;
        EXPECT_EQ(startup::config.timing_switch, c.timing) << c.word1 << " " << c.word2;
    }
}

// Letter, mode, segment and timing are checked together because one choice sets them all. An
// adapter letter the hardware cannot satisfy, or an unknown one, must end in the automatic choice
// and not in an error.
TEST(Detection, AdapterChoiceFollowsTheTree) {
    struct Case {
        VideoHardware video;
        const char* word1;
        const char* word2;
        std::uint8_t model;
        char letter;
        std::uint8_t mode;
        std::uint16_t segment;
        char timing;
    };
    const Case cases[] = {
        {VideoHardware::all, "", "", 0xFF, 'E', 0x10, 0xA000, 'X'},
        {VideoHardware::cga, "", "", 0xFF, 'C', 4, 0xB800, ' '},
        {VideoHardware::ega, "", "", 0xFF, 'E', 0x10, 0xA000, 'X'},
        {VideoHardware::ega_mono, "", "", 0xFF, 'M', 0x0F, 0xA000, 'X'},
        {VideoHardware::hercules, "", "", 0xFF, 'H', 0x3F, 0xB000, 'X'},
        {VideoHardware::cga, "e", "", 0xFF, 'C', 4, 0xB800, ' '}, // EGA asked, none found
        {VideoHardware::all, "c", "", 0xFF, 'C', 4, 0xB800, ' '},
        {VideoHardware::all, "m", "", 0xFF, 'M', 0x0F, 0xA000, 'X'},
        {VideoHardware::all, "h", "", 0xFF, 'H', 0x3F, 0xB000, 'X'},
        {VideoHardware::cga, "", "", 0xFD, 'C', 4, 0xB800, 'X'}, // PCjr: plain timing
        {VideoHardware::cga, "c", "xq", 0xFF, 'C', 17, 0xB800,
         'X'}, // no BIOS mode: set-up's segment
        {VideoHardware::cga, "c", "xp", 0xFF, 'C', 16, 0xA000, 'X'}, // mode 16 draws to A000h
        {VideoHardware::cga, "x", "", 0xFF, 'C', 4, 0xB800, ' '},    // unknown letter: automatic
    };
    for (const Case& c : cases) {
        platform::MachineConfig m = machine(c.video, c.word1, c.word2);
        // The model byte has to be in the description before fresh() builds the machine from it.
        m.model = c.model;
        fresh(m);
        // The command line comes first because a typed letter overrides the automatic choice: with
        // all adapters present, no letter gives E but "c" gives C. The segment rule comes last
        // since it can replace the segment of the chosen adapter, as mode 16 does.
        startup::read_command_line();
        startup::detect_machine();
        startup::choose_adapter();
        startup::apply_video_segment_rule();
        const std::string what = std::string(c.word1) + "/" + c.word2 + " video " +
                                 std::to_string(static_cast<int>(c.video));
        EXPECT_EQ(startup::config.adapter_letter, c.letter) << what;
        EXPECT_EQ(startup::config.video_mode, c.mode) << what;
        EXPECT_EQ(startup::config.video_segment, c.segment) << what;
        EXPECT_EQ(startup::config.timing_switch, c.timing) << what;
    }
}

// Without a mode word, choosing Hercules must leave the BIOS data area at segment 40h describing a
// monochrome display: mode 7 in byte 49h and CRT controller port 3B4h in word 63h. With a mode
// word, the equipment word must stay as it was.
TEST(Detection, EquipmentWordClaimedOnlyWithoutAModeWord) {
    fresh(machine(VideoHardware::all, "h"));
    startup::read_command_line();
    startup::detect_machine();
    startup::choose_adapter();
    EXPECT_NE(platform::read16(0x40, 0x10) & 0x0020, 0); // bit 5 set, the others kept
    EXPECT_EQ(platform::read8(0x40, 0x49), 7);
    EXPECT_EQ(platform::read16(0x40, 0x63), 0x3B4);

    fresh(machine(VideoHardware::all, "h", "xd"));
    // Taken after fresh(), so it is the equipment word of this second machine and not the one
    // changed above.
    const std::uint16_t before = platform::read16(0x40, 0x10);
    startup::read_command_line();
    startup::detect_machine();
    startup::choose_adapter();
    EXPECT_EQ(platform::read16(0x40, 0x10), before);
    EXPECT_EQ(startup::config.video_mode, 4);
}

TEST(Detection, NoGraphicsPrintsTheMessageAndEnds) {
    fresh(machine(VideoHardware::none));
    // Static because the hook's lambda captures nothing and can only reach static storage. It
    // therefore keeps its text between runs and is cleared first.
    static std::string printed;
    printed.clear();
    platform::HostHooks hooks;
    hooks.on_teletype = [](char c) { printed += c; };
    platform::set_host_hooks(hooks);
    // The failed choice must end the program before the timer is touched, so vector 8 and the full
    // count of 65536 are compared after the exit.
    const auto vector8 = platform::get_vector(8);
    startup::read_command_line();
    startup::detect_machine();
    EXPECT_THROW(startup::choose_adapter(), platform::ProgramExit);
    EXPECT_EQ(printed, "\r\n\nGraphics capability is required.\r\n\n");
    EXPECT_EQ(platform::get_vector(8), vector8);
    EXPECT_EQ(platform::timer_channel0().count, 65536u);
}

TEST(RowTable, FirstEntriesAndGeometry) {
    struct Case {
        void (*set_up)();
        std::uint16_t count;
        std::uint16_t first[4];
    };
    // CGA lines alternate between two banks 2000h apart and advance 80 bytes within a bank: 00C8h
    // + 50h = 0118h. Hercules steps through four banks and then advances 90 bytes: 0087h + 5Ah =
    // 00E1h. EGA memory is linear, so each entry is 50h above the one before.
    const Case cases[] = {
        {display::set_up_cga, 150, {0x2078, 0x00C8, 0x20C8, 0x0118}},
        {display::set_up_ega, 300, {0x01B8, 0x0208, 0x0258, 0x02A8}},
        {display::set_up_ega_mono, 300, {0x01B8, 0x0208, 0x0258, 0x02A8}},
        {display::set_up_hercules, 300, {0x2087, 0x4087, 0x6087, 0x00E1}},
    };
    for (const Case& c : cases) {
        fresh(machine(VideoHardware::all));
        c.set_up();
        EXPECT_EQ(display::adapter.row_count, c.count);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(display::adapter.row_table[i], c.first[i]) << startup::config.adapter_letter;
        }
    }
}

// The near thresholds lie a quarter of the centre count away, the far ones three times that
// quarter: 40 gives 40 - 10 = 30 and 40 - 30 = 10. The quarter is truncated before it is tripled,
// so a count of 3 gives 3 four times; tripling first would give 9 / 4 = 2 and far thresholds of 1
// and 5.
TEST(Joystick, ThresholdsFromTheCentreCounts) {
    fresh(machine(VideoHardware::cga));
    startup::calibrate_thresholds(40, 3);
    const flight::FlightState& s = flight::state;
    EXPECT_EQ(s.joy_x_low, 30);
    EXPECT_EQ(s.joy_x_high, 50);
    EXPECT_EQ(s.joy_x_far_low, 10);
    EXPECT_EQ(s.joy_x_far_high, 70);
    EXPECT_EQ(s.joy_y_low, 3);
    EXPECT_EQ(s.joy_y_high, 3);
    EXPECT_EQ(s.joy_y_far_low, 3);
    EXPECT_EQ(s.joy_y_far_high, 3);
}

TEST(Joystick, PresenceAndCalibrationThroughTheGamePort) {
    struct Case {
        bool attached;
        bool button_held;
        std::uint8_t model;
        bool present;
        std::uint16_t timeout;
    };
    const Case cases[] = {
        {false, false, 0xFF, false, 136},
        {true, false, 0xFF, true, 136},
        {true, true, 0xFF, false, 136}, // a button held at start: no joystick
        {true, false, 0xFC, true, 272},
    };
    for (const Case& c : cases) {
        platform::MachineConfig m = machine(VideoHardware::cga);
        m.joystick = c.attached;
        m.model = c.model;
        fresh(m);
        // detect_machine is not run here, so the model that selects the timeout is set by hand.
        // Model FCh doubles it, 2 x 136 = 272, and the timeout is expected even when no joystick
        // is found.
        startup::config.machine_model = c.model;
        if (c.button_held) {
            platform::gameport::set_button(1, true);
        }
        startup::detect_joystick();
        EXPECT_EQ(flight::state.joystick_present, c.present ? 1 : 0);
        EXPECT_EQ(flight::state.joystick_timeout, c.timeout);
        if (c.present) {
            // At rest the stick sits between the near thresholds.
            const int centre = platform::gameport::passes_at_centre;
            // The near limits may equal the centre, but the far ones must differ from them. That
            // needs a centre count of at least 4, since a smaller one has a zero quarter.
            EXPECT_LE(flight::state.joy_x_low, centre);
            EXPECT_GE(flight::state.joy_x_high, centre);
            EXPECT_LT(flight::state.joy_x_far_low, flight::state.joy_x_low);
            EXPECT_GT(flight::state.joy_x_far_high, flight::state.joy_x_high);
        }
    }
}

// Runs with both timings because they change different things: the fast one replaces vector 8 and
// reprograms the timer, the plain one leaves both alone. The exit has to give the same end state
// in each case.
TEST(Exit, RestoresEveryVectorAndTheTimer) {
    for (const char* word2 : {"", "x"}) {
        fresh(machine(VideoHardware::cga, "c", word2));
        startup::read_command_line();
        startup::detect_machine();
        startup::choose_adapter();
        startup::apply_video_segment_rule();
        // The snapshot must precede machine_set_up, which installs the handlers. Indexes 0 to 3
        // stand for vectors 0, 5, 8 and 1Ch in the checks below.
        const platform::InterruptHandler before[4] = {
            platform::get_vector(0), platform::get_vector(5), platform::get_vector(8),
            platform::get_vector(0x1C)};
        startup::machine_set_up();
        if (word2[0] == '\0') {
            // A count of 1024 instead of 65536 makes the timer interrupt 64 times as often.
            EXPECT_EQ(platform::timer_channel0().count, 1024u); // fast timing
            EXPECT_NE(platform::get_vector(8), before[2]);
        } else {
            EXPECT_EQ(platform::timer_channel0().count, 65536u);
            EXPECT_EQ(platform::get_vector(8), before[2]);
        }
        EXPECT_NE(platform::get_vector(0x1C), before[3]);
        EXPECT_THROW(startup::orderly_exit(), platform::ProgramExit);
        EXPECT_EQ(platform::get_vector(0), before[0]);
        EXPECT_EQ(platform::get_vector(5), before[1]);
        EXPECT_EQ(platform::get_vector(8), before[2]);
        EXPECT_EQ(platform::get_vector(0x1C), before[3]);
        EXPECT_EQ(platform::timer_channel0().mode, 3);
        EXPECT_EQ(platform::timer_channel0().count, 65536u);
        // Bits 0 and 1 of port 61h gate the speaker, so both must be off after the exit.
        EXPECT_EQ(platform::in(0x61) & 0x03, 0);
        platform::Regs r;
        // Function 0Fh of the BIOS video interrupt returns the current mode in AL.
        r.ax = 0x0F00;
        platform::bios_video(r);
        EXPECT_EQ(r.al(), 3) << "start-up video mode back";
    }
}

// Runs the loader against two directories that stand for the default drive and drive A. googletest
// builds a new fixture object for each test, while load() can be called several times within one
// test to compare machines or file sets.
class DataFileLoading : public ::testing::Test {
  protected:
    testing_support::TempDir main_dir{"main"};
    testing_support::TempDir drive_a{"drive-a"};

    // The sizes cover both sides of the paragraph rounding: 2000 and 64 are multiples of 16, while
    // 860, 100 and 3000 are not. Leaving out CRASH makes the default drive fail at the first file.
    void write_all(const testing_support::TempDir& dir, bool with_crash = true) {
        if (with_crash) {
            dir.write("CRASH", 2000);
        }
        dir.write("CHARS.L", 860);
        dir.write("RADAR.L", 100);
        dir.write("DUSTMAP.C", 64);
        dir.write("TITLE.C", 3000);
        dir.write("RETITLE.C", 2000);
    }

    // Runs start-up up to the loading; returns whether it ended the program.
    bool load(std::uint16_t memory_kb, std::string* printed = nullptr) {
        platform::MachineConfig m = machine(platform::VideoHardware::cga, "c");
        m.data_dir = main_dir.path.string();
        m.drive_a_dir = drive_a.path.string();
        m.memory_kb = memory_kb;
        fresh(m);
        static std::string text;
        text.clear();
        platform::HostHooks hooks;
        hooks.on_teletype = [](char c) { text += c; };
        platform::set_host_hooks(hooks);
        startup::read_command_line();
        startup::detect_machine();
        startup::choose_adapter();
        startup::apply_video_segment_rule();
        // Only the loading is guarded. An exit in an earlier step leaves load() as an exception
        // and fails the test instead of counting as a loading failure.
        bool ended = false;
        try {
            startup::load_data_files();
        } catch (const platform::ProgramExit&) {
            ended = true;
        }
        if (printed) {
            *printed = text;
        }
        return ended;
    }
};

TEST_F(DataFileLoading, AllOnTheDefaultDriveLoadInOrder) {
    write_all(main_dir);
    ASSERT_FALSE(load(640));
    const startup::Config& c = startup::config;
    // The files start at the first paragraph boundary after image and stack. Each then takes size
    // / 16 + 1 paragraphs, so 860 bytes take 54 paragraphs, or 864 bytes.
    const std::uint16_t first = static_cast<std::uint16_t>(
        (startup::program_image_bytes + startup::stack_bytes + 15) / 16 * 16);
    EXPECT_EQ(c.crash_offset, first);
    EXPECT_EQ(c.chars_offset, first + (2000 / 16 + 1) * 16);
    EXPECT_EQ(c.radar_offset, c.chars_offset + (860 / 16 + 1) * 16);
    // The end offsets are exact byte positions, without the padding up to the next file.
    EXPECT_EQ(c.radar_end, c.radar_offset + 100);
    EXPECT_EQ(c.dustmap_offset, c.radar_offset + (100 / 16 + 1) * 16);
    EXPECT_EQ(c.dustmap_end, c.dustmap_offset + 64);
    // From here on places are segments, not offsets in the program segment, so the dust map offset
    // is turned into paragraphs and its 64 / 16 + 1 = 5 paragraphs are added.
    EXPECT_EQ(c.title_segment, platform::program_segment() + (c.dustmap_offset >> 4) + 64 / 16 + 1);
    EXPECT_EQ(c.retitle_segment, c.title_segment + 3000 / 16 + 1);
    EXPECT_EQ(c.back_buffer_segment, c.retitle_segment + 2000 / 16 + 1);
    // The crash picture keeps only its odd bits on the CGA.
    EXPECT_EQ(platform::read16(platform::program_segment(), c.crash_offset), 0xAAAA);
    // FFh still has its even bits, so the mask was not applied to the character file.
    EXPECT_EQ(platform::read8(platform::program_segment(), c.chars_offset), 0xFF);
}

// CRASH is missing from the default drive, which moves the search to drive A. RADAR.L is then not
// looked for on the default drive again, although it is there.
TEST_F(DataFileLoading, DriveAOnceUsedStaysInUse) {
    write_all(main_dir, false);
    drive_a.write("CRASH", 10);
    drive_a.write("CHARS.L", 10);
    std::string printed;
    EXPECT_TRUE(load(640, &printed)); // RADAR.L only on the default drive: missing
    EXPECT_EQ(printed, "\r\n\nSome files missing from KESTRANO disk.\r\n\n");
    write_all(drive_a);
    EXPECT_FALSE(load(640));
}

TEST_F(DataFileLoading, MemoryJustEnoughAndOneParagraphShort) {
    write_all(main_dir);
    ASSERT_FALSE(load(640));
    // The paragraph after the off-screen frame.
    const std::uint32_t needed = startup::config.back_buffer_segment + 16384 / 16;
    // Top of memory is KB x 64 paragraphs: find a size where it lands exactly.
    main_dir.write("RETITLE.C",
                   2000 + static_cast<std::size_t>((((needed + 63) / 64) * 64 - needed) * 16));
    std::string printed;
    EXPECT_FALSE(load(static_cast<std::uint16_t>((needed + 63) / 64), &printed)) << printed;
    // Sixteen more bytes push the end of the frame one paragraph past the top of the same memory
    // size.
    main_dir.write("RETITLE.C",
                   2000 + static_cast<std::size_t>((((needed + 63) / 64) * 64 - needed) * 16) + 16);
    EXPECT_TRUE(load(static_cast<std::uint16_t>((needed + 63) / 64), &printed));
    EXPECT_EQ(printed, "\r\n\nMemory too small or DOS too large.\r\n\n");
}

TEST_F(DataFileLoading, ExactMultipleOfSixteenTakesASpareParagraph) {
    write_all(main_dir);
    main_dir.write("CRASH", 32);
    ASSERT_FALSE(load(640));
    // 32 / 16 + 1 = 3 paragraphs, or 48 bytes; plain rounding up would give 32.
    EXPECT_EQ(startup::config.chars_offset - startup::config.crash_offset, 48);
}
