/*
 * Takes the program from DOS to the frame loop and out again. program_entry reads the command
 * line, probes the machine, picks a display adapter, fixes the video segment and loads the data
 * files before play starts. The steps pass results on through config, so their order matters:
 * detect_machine may override the timing switch from the command line, and choose_adapter needs
 * both the letter and the start-up mode.
 */
#include "startup/entry.h"

#include "display/driver_table.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/config.h"
#include "startup/data_files.h"
#include "startup/frame_loop.h"
#include "startup/hooks.h"

namespace startup {

using platform::Regs;

Config config;

namespace {

void teletype(char c) {
    Regs r;
    r.ax = Regs::make(0x0E, static_cast<std::uint8_t>(c));
    r.bx = 0x0000; // page 0, colour 0
    platform::bios_video(r);
}

// Complement a word, read it back and put the first value back: true when the
// memory there answers.
bool memory_answers(std::uint16_t segment, std::uint16_t offset) {
    const std::uint16_t first = platform::read16(segment, offset);
    const std::uint16_t complement = static_cast<std::uint16_t>(~first);
    platform::write16(segment, offset, complement);
    const std::uint16_t back = platform::read16(segment, offset);
    platform::write16(segment, offset, first);
    return back == complement;
}

struct EgaInfo {
    bool present = false;
    std::uint8_t bh = 0, bl = 0, cl = 0;
};

EgaInfo ega_information() {
    Regs r;
    r.ax = 0x1200;
    r.bx = 0x0010;
    // A BIOS without this call leaves CX alone, so FFFFh coming back means no EGA.
    r.cx = 0xFFFF;
    platform::bios_video(r);
    return {r.cx != 0xFFFF, r.bh(), r.bl(), r.cl()};
}

// EGA set-up needs BH other than 1, BL = 3 and one of two values in CL. Every other answer falls
// back to CGA, even when the command line asked for E.
void ega_test() {
    const EgaInfo info = ega_information();
    if (!info.present || info.bh == 1 || info.bl != 3) {
        display::set_up_cga();
    } else if (info.cl == 0x09 || info.cl == 0x0C) {
        display::set_up_ega();
    } else {
        display::set_up_cga();
    }
}

// A plain monochrome text adapter has only 4 KB at B000h, so memory answering 8 KB into the
// segment shows a graphics card.
void hercules_probe() {
    if (memory_answers(0xB000, 0x2000)) {
        display::set_up_hercules();
    } else {
        fail_with_message("Graphics capability is required.");
    }
}

bool colour_crtc_answers() {
    platform::out(0x3D4, 0x0F);
    const std::uint8_t first = platform::in(0x3D5);
    const std::uint8_t complement = static_cast<std::uint8_t>(~first);
    platform::out(0x3D5, complement);
    return platform::in(0x3D5) == complement;
}

} // namespace

void fail_with_message(std::string_view text) {
    for (char c : {'\r', '\n', '\n'}) {
        teletype(c);
    }
    for (char c : text) {
        teletype(c);
    }
    for (char c : {'\r', '\n', '\n'}) {
        teletype(c);
    }
    platform::dos_terminate();
}

// DOS parses the first two arguments into the blocks at 5Ch and 6Ch of the program segment prefix.
// Clearing bit 5 makes letters upper case and turns a blank into 0, which takes the default branch
// of choose_adapter.
void read_command_line() {
    const std::uint16_t psp = platform::psp_segment();
    config.adapter_letter = static_cast<char>(platform::read8(psp, 0x5D) & 0xDF);
    // Letters count up from 40h: D (44h) gives mode 4. A blank gives 0 - 40h = C0h, negative as a
    // signed byte, and leaves video_mode as it is.
    const std::int8_t v = static_cast<std::int8_t>(
        static_cast<std::uint8_t>((platform::read8(psp, 0x6E) & 0xDF) - 0x40));
    if (v >= 0) {
        config.video_mode = static_cast<std::uint8_t>(v);
    }
    config.timing_switch = static_cast<char>(platform::read8(psp, 0x6D));
}

void detect_machine() {
    config.machine_model = platform::read8(0xF000, 0xFFFE);
    if (config.machine_model == 0xFD) {
        config.timing_switch = 'X';
    }
    Regs r;
    r.ax = 0x0F00;
    platform::bios_video(r);
    config.startup_video_mode = r.al();
    if (memory_answers(0xC600, 0x0130)) {
        config.timing_switch = 'X';
    }
}

void choose_adapter() {
    switch (config.adapter_letter) {
    case 'C':
        display::set_up_cga();
        break;
    case 'E':
        ega_test();
        break;
    case 'M':
        display::set_up_ega_mono();
        break;
    case 'H':
        display::set_up_hercules();
        break;
    default:
        // Matches modes 7 and 0Fh, as 15 & 7 = 7.
        if ((config.startup_video_mode & 7) == 7) {
            // A monochrome mode is active: is there a colour adapter as well?
            if (colour_crtc_answers()) {
                ega_test();
            } else {
                const EgaInfo info = ega_information();
                if (!info.present || info.bh == 0) {
                    hercules_probe();
                } else {
                    display::set_up_ega_mono();
                }
            }
        } else {
            ega_test();
        }
        break;
    }
}

// Modes above 10h, such as 3Fh for Hercules, leave video_segment as it was.
void apply_video_segment_rule() {
    if (config.video_mode <= 7) {
        config.video_segment = 0xB800;
    } else if (config.video_mode <= 0x10) {
        config.video_segment = 0xA000;
    }
}

void program_entry() {
    read_command_line();
    detect_machine();
    choose_adapter();
    apply_video_segment_rule();
    load_data_files();
    machine_set_up();
    platform::trace_event("start");
    try {
        // Armed inside the try block, so that a QuitRequest is caught below and still reaches
        // orderly_exit.
        platform::arm_quit(true);
        frame_loop();
    } catch (const platform::QuitRequest&) {
        // The window was closed: leave through the orderly exit from any screen.
    }
    orderly_exit();
}

} // namespace startup
