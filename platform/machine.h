#pragma once
// The platform interface: the only way the game touches the machine.
//
// A small virtual PC without a CPU stands behind these calls: a virtual clock
// counted in PIT input ticks (1,193,182 a second), memory addressed by
// segment:offset, the I/O ports of the devices the game uses, the 256 interrupt
// vectors, and the BIOS and DOS services the game calls. Whenever the game calls
// in here with interrupts enabled, every interrupt whose time has come is first
// delivered by calling the handler installed on its vector. Every busy loop of the
// game is a call in here, so virtual time passes and interrupts arrive.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using InterruptHandler = void (*)();

// CPU registers for BIOS and DOS service calls.
struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    bool zf = false; // zero flag on return (interrupt 16h function 01h: no key waiting)
    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
    static std::uint16_t make(std::uint8_t hi, std::uint8_t lo) {
        return static_cast<std::uint16_t>((hi << 8) | lo);
    }
};

// --- I/O ports ---------------------------------------------------------------
std::uint8_t in(std::uint16_t port);
void out(std::uint16_t port, std::uint8_t value);

// --- Memory: segment x 16 + offset, with the 8086's 20-bit wrap ---------------
std::uint8_t read8(std::uint16_t segment, std::uint16_t offset);
void write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
// Little-endian words; the second byte is at offset + 1 within the segment.
std::uint16_t read16(std::uint16_t segment, std::uint16_t offset);
void write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// String stores and moves (REP STOSW, REP MOVSB): the same as that many single
// writes, offsets wrapping within the segment, but fast on plain RAM.
void fill_words(std::uint16_t segment, std::uint16_t offset, std::uint16_t value,
                std::uint32_t count);
void fill_bytes(std::uint16_t segment, std::uint16_t offset, std::uint8_t value,
                std::uint32_t count);
void copy_bytes(std::uint16_t from_segment, std::uint16_t from_offset, std::uint16_t to_segment,
                std::uint16_t to_offset, std::uint32_t count);
// Plain RAM below video memory, for hot loops: a pointer to the byte at
// segment:offset, valid for `length` bytes when they lie in conventional RAM.
// Returns nullptr for any other area (video memory, ROM, beyond RAM).
std::uint8_t* ram_pointer(std::uint16_t segment, std::uint16_t offset, std::uint32_t length);

// --- Interrupts ----------------------------------------------------------------
InterruptHandler get_vector(std::uint8_t number);
void set_vector(std::uint8_t number, InterruptHandler handler);
void disable_interrupts(); // CLI
void enable_interrupts();  // STI: delivers what became due while they were off
bool interrupts_enabled();

// --- BIOS services -------------------------------------------------------------
void bios_video(Regs& r);         // interrupt 10h
void bios_keyboard(Regs& r);      // interrupt 16h, functions 00h and 01h
std::uint16_t bios_memory_size(); // interrupt 12h: conventional memory in KB
void bios_printer(Regs& r);       // interrupt 17h

// --- DOS -----------------------------------------------------------------------
// An extended file control block, as the program keeps it.
struct FileControlBlock {
    std::uint8_t drive = 0; // 0: the default drive; 1: drive A:
    char name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char ext[3] = {' ', ' ', ' '};
    std::uint8_t attribute = 0x02;
    std::uint16_t current_block = 0;
    std::uint16_t record_size = 0;
    std::uint32_t file_size = 0;
    std::uint8_t current_record = 0;
    int handle = -1; // the platform's own, not part of the DOS layout
};
std::uint8_t dos_open(FileControlBlock& fcb);                  // 0Fh: 00h found, FFh not
void dos_set_dta(std::uint16_t segment, std::uint16_t offset); // 1Ah
std::uint8_t dos_read_sequential(FileControlBlock& fcb);       // 14h
void dos_close(FileControlBlock& fcb);                         // 10h
[[noreturn]] void dos_terminate();                             // 00h: exit status 0

// Segment of the program segment prefix (with the two parsed file control
// blocks at 5Ch and 6Ch) and of the program's own data segment.
std::uint16_t psp_segment();
std::uint16_t program_segment();

// --- Time ----------------------------------------------------------------------
// Passes of an empty counting loop, each with the nominal cost of one pass on a
// 4.77 MHz 8088 (65536 passes = 0.23 s).
void busy_loop(std::uint32_t passes);
// Wait for the next interrupt (HLT).
void idle();
// One frame-loop pass: charges the frame time of the emulated machine's speed.
// Called once a pass by the frame loop, before the frame is shown.
void frame_done();
// Virtual time since start, in PIT input ticks and in milliseconds.
std::uint64_t now_ticks();
std::uint64_t now_ms();

// --- Harness hooks ---------------------------------------------------------------
// The game tells the harness what happens and how to read and write its state.
struct GameHooks {
    std::string (*state_json)() = nullptr; // {"flight":..,"view":..,...}
    bool (*set_field)(std::string_view name, long long value) = nullptr;
    bool (*known_field)(std::string_view name) = nullptr; // for checking scripts
};
void register_game_hooks(const GameHooks& hooks);
// One game event for the trace, with extra JSON members (",\"verdict\":\"good\"" style,
// without the leading comma) or empty.
void trace_event(std::string_view event, std::string_view extra_json = {});
// Head of a frame-loop pass during a flight: script "set" and "dump" act here.
void frame_pass_head();
// Whether a flight is running (set and dump wait for the next pass head then).
void set_flight_active(bool active);

// A quit (window closed, Ctrl+C, script "quit") unwinds the game with this
// exception from the next platform call once the game has armed it; the game
// catches it and runs its orderly exit.
struct QuitRequest {};
void arm_quit(bool armed);

} // namespace platform
