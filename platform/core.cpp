// The core of the virtual PC: clock and event loop, interrupt controller,
// timer channel 0, memory, the vector table, port dispatch and the BIOS glue.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace platform {

Clock clock;

namespace {

// --- 8259 interrupt controller ---------------------------------------------------
struct Pic {
    std::uint8_t irr = 0; // request register
    std::uint8_t isr = 0; // in-service register
    std::uint8_t imr = 0; // mask register (port 21h)
};

// --- 8253 timer, channel 0 -------------------------------------------------------
// Mode 0 (interrupt on terminal count): loading the count arms one interrupt,
// N ticks later; the counter then wraps and runs on silently.
// Mode 2/3 (rate generator, square wave): an interrupt every N ticks from the
// load. A new count written without a control word takes effect at the next
// terminal count (here we define this for both modes).
struct PitChannel0 {
    std::uint8_t mode = 3;
    std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool low_written = false; // first byte of a two-byte count seen
    std::uint8_t low_byte = 0;
    std::uint32_t count = 65536; // loaded count (0 means 65536)
    std::uint32_t pending = 0;   // count waiting for the next terminal count
    std::uint64_t loaded_at = 0;
    std::uint64_t next_irq = never;
};

struct Cpu {
    bool interrupts = true; // IF
    int handler_depth = 0;
};

struct Core {
    MachineConfig config;
    Pic pic;
    PitChannel0 pit;
    Cpu cpu;
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(0xA0000);
    std::array<InterruptHandler, 256> vectors{};
    std::uint32_t ram_bytes = 640 * 1024;
    HostHooks host;
    GameHooks game;
    bool quit_pending = false;
    bool quit_armed = false;
    bool in_flight = false;
    std::uint64_t frame_ticks = pit_hz / default_fps;
    // No device event falls before this time: consume() may skip the full
    // evaluation until then. Reset to 0 whenever a device may have planned an
    // earlier event (timer loads, BIOS calls, adapter switches, host events).
    std::uint64_t horizon = 0;
};

Core core;

constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}

// --- The machine's own interrupt handlers ----------------------------------------

// BIOS data area words.
constexpr std::uint16_t bda = 0x0040;

void invoke_vector(std::uint8_t number) {
    // INT: flags pushed, IF cleared; IRET restores them.
    const bool saved = core.cpu.interrupts;
    core.cpu.interrupts = false;
    ++core.cpu.handler_depth;
    if (InterruptHandler handler = core.vectors[number]) {
        handler();
    }
    --core.cpu.handler_depth;
    core.cpu.interrupts = saved;
}

void bios_timer_service() {
    // Count the BIOS tick (rolling over at midnight), call the user tick hook,
    // then acknowledge the interrupt controller.
    std::uint32_t ticks = read16(bda, 0x6C) | (static_cast<std::uint32_t>(read16(bda, 0x6E)) << 16);
    ticks += 1;
    if (ticks >= 0x1800B0) {
        ticks = 0;
        write8(bda, 0x70, 1);
    }
    write16(bda, 0x6C, static_cast<std::uint16_t>(ticks));
    write16(bda, 0x6E, static_cast<std::uint16_t>(ticks >> 16));
    consume(bios_call_cost);
    invoke_vector(0x1C);
    out(0x20, 0x20);
}

void bios_iret() {}

int next_deliverable_irq() {
    const std::uint8_t pending = core.pic.irr & static_cast<std::uint8_t>(~core.pic.imr);
    for (int line = 0; line < 8; ++line) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << line);
        if (core.pic.isr & bit) {
            return -1; // an equal or higher priority is in service
        }
        if (pending & bit) {
            return line;
        }
    }
    return -1;
}

// --- Events ------------------------------------------------------------------------

std::uint64_t next_event_time() {
    std::uint64_t next = core.pit.next_irq;
    next = std::min(next, keyboard::next_event());
    next = std::min(next, video::next_event());
    if (core.host.next_event) {
        next = std::min(next, core.host.next_event());
    }
    return next;
}

void pit_terminal_count(std::uint64_t now) {
    PitChannel0& p = core.pit;
    raise_irq(0);
    if (p.pending != 0) {
        p.count = p.pending;
        p.pending = 0;
    }
    if (p.mode == 0) {
        p.next_irq = never;
    } else {
        p.next_irq = now + p.count;
    }
}

void fire_events(std::uint64_t now) {
    core.horizon = 0;
    if (core.pit.next_irq <= now) {
        pit_terminal_count(now);
    }
    if (keyboard::next_event() <= now) {
        keyboard::on_time(now);
    }
    if (video::next_event() <= now) {
        video::on_time(now);
        if (video::take_frame_ready() && core.host.on_frame) {
            core.host.on_frame();
        }
    }
    if (core.host.next_event && core.host.next_event() <= now && core.host.on_time) {
        core.host.on_time(now);
    }
}

// --- Timer ports ---------------------------------------------------------------------

void pit_load(std::uint32_t value) {
    core.horizon = 0;
    PitChannel0& p = core.pit;
    const std::uint32_t count = value == 0 ? 65536 : value;
    if (p.next_irq == never || p.mode == 0) {
        p.count = count;
        p.pending = 0;
        p.loaded_at = clock.now;
        p.next_irq = clock.now + count;
    } else {
        p.pending = count;
    }
}

void pit_write_control(std::uint8_t value) {
    core.horizon = 0;
    const int channel = value >> 6;
    if (channel == 2) {
        speaker::write_channel2_mode(value);
        return;
    }
    if (channel != 0) {
        return; // channel 1 (memory refresh) and read-back: nothing the game uses
    }
    const std::uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        return; // counter latch: reads are not modelled beyond the current count
    }
    PitChannel0& p = core.pit;
    p.access = access;
    p.mode = (value >> 1) & 7;
    if (p.mode > 5) {
        p.mode &= 3;
    }
    p.low_written = false;
    // A control word stops the counter until a count is written.
    p.next_irq = never;
    p.pending = 0;
}

void pit_write_data(std::uint8_t value) {
    PitChannel0& p = core.pit;
    switch (p.access) {
    case 1:
        pit_load(value);
        break;
    case 2:
        pit_load(static_cast<std::uint32_t>(value) << 8);
        break;
    default:
        if (!p.low_written) {
            p.low_byte = value;
            p.low_written = true;
            if (p.mode == 0) {
                p.next_irq = never; // mode 0: the first byte halts the count
            }
        } else {
            p.low_written = false;
            pit_load(p.low_byte | (static_cast<std::uint32_t>(value) << 8));
        }
        break;
    }
}

std::uint8_t pit_read_data() {
    const PitChannel0& p = core.pit;
    const std::uint64_t elapsed = clock.now - p.loaded_at;
    const std::uint32_t current = static_cast<std::uint32_t>(p.count - (elapsed % p.count));
    return static_cast<std::uint8_t>(current);
}

void set_up_bios_data_area() {
    const bool mono = core.config.video == VideoHardware::ega_mono ||
                      core.config.video == VideoHardware::hercules ||
                      core.config.video == VideoHardware::none;
    // Equipment word: one diskette drive, 80 x 25 colour or monochrome display.
    write16(bda, 0x10, static_cast<std::uint16_t>(mono ? 0x0031 : 0x0021));
    write16(bda, 0x13, core.config.memory_kb);
    write16(bda, 0x1A, 0x001E); // keyboard buffer head
    write16(bda, 0x1C, 0x001E); // keyboard buffer tail
    write16(bda, 0x80, 0x001E); // buffer start
    write16(bda, 0x82, 0x003E); // buffer end
    write8(bda, 0x49, mono ? 7 : 3);
    write16(bda, 0x63, static_cast<std::uint16_t>(mono ? 0x3B4 : 0x3D4));
}

} // namespace

// --- Clock -------------------------------------------------------------------------

void consume(std::uint64_t ticks) {
    if (clock.now + ticks < core.horizon && (core.pic.irr == 0 || !core.cpu.interrupts)) {
        clock.now += ticks;
        return;
    }
    std::uint64_t remaining = ticks;
    for (;;) {
        service_interrupts();
        const std::uint64_t next = next_event_time();
        core.horizon = next;
        if (next > clock.now + remaining) {
            clock.now += remaining;
            return;
        }
        if (next > clock.now) {
            remaining -= next - clock.now;
            clock.now = next;
        }
        fire_events(clock.now);
        check_quit();
    }
}

bool advance_to_next_event() {
    service_interrupts();
    const std::uint64_t next = next_event_time();
    if (next == never) {
        return false;
    }
    if (next > clock.now) {
        clock.now = next;
    }
    fire_events(clock.now);
    service_interrupts();
    check_quit();
    return true;
}

void service_interrupts() {
    while (core.cpu.interrupts && core.pic.irr != 0) {
        const int line = next_deliverable_irq();
        if (line < 0) {
            return;
        }
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << line);
        core.pic.irr &= static_cast<std::uint8_t>(~bit);
        core.pic.isr |= bit;
        invoke_vector(static_cast<std::uint8_t>(8 + line));
    }
}

void replan() {
    core.horizon = 0;
}

void raise_irq(int line) {
    core.pic.irr |= static_cast<std::uint8_t>(1u << (line & 7));
}

// --- Machine -------------------------------------------------------------------------

void reset_machine(const MachineConfig& config) {
    const HostHooks host = core.host;
    const GameHooks game = core.game;
    core = Core{};
    core.host = host;
    core.game = game;
    core.config = config;
    clock = Clock{};
    core.ram_bytes =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(config.memory_kb) * 1024u, 0xA0000u);
    core.frame_ticks = config.frame_ticks != 0 ? config.frame_ticks : pit_hz / default_fps;
    core.vectors.fill(bios_iret);
    core.vectors[0x08] = bios_timer_service;
    core.vectors[0x09] = keyboard::bios_keyboard_interrupt;
    // The BIOS programs channel 0 for 18.2 interrupts a second.
    core.pit.mode = 3;
    core.pit.count = 65536;
    core.pit.next_irq = 65536;
    set_up_bios_data_area();
    video::reset(config);
    keyboard::reset();
    gameport::reset(config.joystick);
    speaker::reset();
    printer::reset();
}

const MachineConfig& machine_config() {
    return core.config;
}

TimerChannelView timer_channel0() {
    return {core.pit.mode, core.pit.count, core.pit.next_irq};
}

void request_quit() {
    core.quit_pending = true;
}
bool quit_requested() {
    return core.quit_pending;
}

void check_quit() {
    if (core.quit_pending && core.quit_armed) {
        core.quit_pending = false;
        core.quit_armed = false;
        // Unwinding leaves every handler at once: nothing is in service any more.
        core.pic.isr = 0;
        core.cpu.handler_depth = 0;
        core.cpu.interrupts = true;
        throw QuitRequest{};
    }
}

void arm_quit(bool armed) {
    core.quit_armed = armed;
    if (armed) {
        check_quit();
    }
}

void set_host_hooks(const HostHooks& hooks) {
    core.host = hooks;
}
void register_game_hooks(const GameHooks& hooks) {
    core.game = hooks;
}
const GameHooks& game_hooks() {
    return core.game;
}
bool flight_active() {
    return core.in_flight;
}
void set_flight_active(bool active) {
    core.in_flight = active;
}

void trace_event(std::string_view event, std::string_view extra_json) {
    if (core.host.on_trace) {
        core.host.on_trace(event, extra_json);
    }
}

void frame_pass_head() {
    check_quit();
    if (core.host.on_frame_pass_head) {
        core.host.on_frame_pass_head();
    }
}

// --- Ports ---------------------------------------------------------------------------

std::uint8_t in(std::uint16_t port) {
    consume(port_cost);
    switch (port) {
    case 0x20:
        return core.pic.irr;
    case 0x21:
        return core.pic.imr;
    case 0x40:
        return pit_read_data();
    case 0x60:
        return keyboard::read_data_port();
    case 0x61:
        return speaker::read_port61();
    case 0x201:
        return gameport::in();
    default:
        if (video::handles(port)) {
            return video::in(port);
        }
        return 0xFF;
    }
}

void out(std::uint16_t port, std::uint8_t value) {
    consume(port_cost);
    switch (port) {
    case 0x20:
        if (value == 0x20) {
            // Non-specific end of interrupt: clear the highest priority in service.
            for (int line = 0; line < 8; ++line) {
                const std::uint8_t bit = static_cast<std::uint8_t>(1u << line);
                if (core.pic.isr & bit) {
                    core.pic.isr &= static_cast<std::uint8_t>(~bit);
                    break;
                }
            }
        }
        break;
    case 0x21:
        core.pic.imr = value;
        break;
    case 0x40:
        pit_write_data(value);
        break;
    case 0x42:
        speaker::write_channel2_data(value);
        break;
    case 0x43:
        pit_write_control(value);
        break;
    case 0x61:
        speaker::write_port61(value);
        break;
    case 0x201:
        gameport::out(value);
        break;
    default:
        if (video::handles(port)) {
            video::out(port, value);
            if (port == 0x3B8 || port == 0x3BF || port == 0x3D8) {
                core.horizon = 0; // the adapter shown, and so its retrace, may change
            }
        }
        break;
    }
    // A port write with interrupts enabled is an interrupt point: an EOI may
    // have freed a pending request.
    service_interrupts();
}

// --- Memory --------------------------------------------------------------------------

std::uint8_t read8(std::uint16_t segment, std::uint16_t offset) {
    const std::uint32_t a = linear(segment, offset);
    if (a < core.ram_bytes) {
        return core.ram[a];
    }
    if (a >= 0xA0000 && a < 0xC0000) {
        return video::read(a);
    }
    if (a == 0xFFFFE) {
        return core.config.model;
    }
    return 0xFF;
}

void write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    const std::uint32_t a = linear(segment, offset);
    if (a < core.ram_bytes) {
        core.ram[a] = value;
    } else if (a >= 0xA0000 && a < 0xC0000) {
        video::write(a, value);
    }
}

std::uint16_t read16(std::uint16_t segment, std::uint16_t offset) {
    const std::uint8_t lo = read8(segment, offset);
    const std::uint8_t hi = read8(segment, static_cast<std::uint16_t>(offset + 1));
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

void write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    write8(segment, offset, static_cast<std::uint8_t>(value));
    write8(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

namespace {
// Whether a string store lies wholly in video memory without wrapping its segment.
bool to_video(std::uint16_t segment, std::uint16_t offset, std::uint32_t count) {
    const std::uint32_t a = linear(segment, offset);
    return static_cast<std::uint32_t>(offset) + count <= 0x10000 && a >= 0xA0000 &&
           a + count <= 0xC0000;
}
} // namespace

void fill_words(std::uint16_t segment, std::uint16_t offset, std::uint16_t value,
                std::uint32_t count) {
    if (std::uint8_t* p = ram_pointer(segment, offset, count * 2)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            p[2 * i] = static_cast<std::uint8_t>(value);
            p[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        return;
    }
    if (static_cast<std::uint8_t>(value) == static_cast<std::uint8_t>(value >> 8) &&
        to_video(segment, offset, count * 2) &&
        video::bulk_store(linear(segment, offset), nullptr, static_cast<std::uint8_t>(value),
                          count * 2)) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        write16(segment, static_cast<std::uint16_t>(offset + 2 * i), value);
    }
}

void fill_bytes(std::uint16_t segment, std::uint16_t offset, std::uint8_t value,
                std::uint32_t count) {
    if (std::uint8_t* p = ram_pointer(segment, offset, count)) {
        std::memset(p, value, count);
        return;
    }
    if (to_video(segment, offset, count) &&
        video::bulk_store(linear(segment, offset), nullptr, value, count)) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        write8(segment, static_cast<std::uint16_t>(offset + i), value);
    }
}

void copy_bytes(std::uint16_t from_segment, std::uint16_t from_offset, std::uint16_t to_segment,
                std::uint16_t to_offset, std::uint32_t count) {
    std::uint8_t* from = ram_pointer(from_segment, from_offset, count);
    if (from && to_video(to_segment, to_offset, count) &&
        video::bulk_store(linear(to_segment, to_offset), from, 0, count)) {
        return;
    }
    std::uint8_t* to = ram_pointer(to_segment, to_offset, count);
    if (from && to) {
        // Forward, byte by byte, as REP MOVSB does (overlaps repeat the pattern).
        if (to <= from || to >= from + count) {
            std::memmove(to, from, count);
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                to[i] = from[i];
            }
        }
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        write8(to_segment, static_cast<std::uint16_t>(to_offset + i),
               read8(from_segment, static_cast<std::uint16_t>(from_offset + i)));
    }
}

std::uint8_t* ram_pointer(std::uint16_t segment, std::uint16_t offset, std::uint32_t length) {
    const std::uint32_t a = linear(segment, offset);
    if (static_cast<std::uint32_t>(offset) + length > 0x10000 || a + length > core.ram_bytes) {
        return nullptr;
    }
    return core.ram.data() + a;
}

// --- Interrupts ----------------------------------------------------------------------

InterruptHandler get_vector(std::uint8_t number) {
    consume(port_cost);
    return core.vectors[number];
}

void set_vector(std::uint8_t number, InterruptHandler handler) {
    consume(port_cost);
    core.vectors[number] = handler;
}

void disable_interrupts() {
    core.cpu.interrupts = false;
}

void enable_interrupts() {
    core.cpu.interrupts = true;
    service_interrupts();
    check_quit();
}

bool interrupts_enabled() {
    return core.cpu.interrupts;
}

// --- BIOS ----------------------------------------------------------------------------

void bios_video(Regs& r) {
    consume(bios_call_cost);
    video::bios(r);
    core.horizon = 0;
}

void bios_keyboard(Regs& r) {
    consume(bios_call_cost);
    keyboard::bios(r);
    core.horizon = 0;
}

std::uint16_t bios_memory_size() {
    consume(bios_call_cost);
    return core.config.memory_kb;
}

// --- Time ----------------------------------------------------------------------------

void busy_loop(std::uint32_t passes) {
    // One pass of an empty counting loop: 0.23 s / 65536 = 67/16 PIT ticks.
    consume((static_cast<std::uint64_t>(passes) * 67 + 8) / 16);
}

void idle() {
    if (!advance_to_next_event()) {
        // Nothing can ever happen: end rather than hang.
        request_quit();
        check_quit();
    }
}

void frame_done() {
    consume(core.frame_ticks);
}

std::uint64_t now_ticks() {
    return clock.now;
}
std::uint64_t now_ms() {
    return clock.now * 1000 / pit_hz;
}

void teletype(char c) {
    if (core.host.on_teletype) {
        core.host.on_teletype(c);
    } else if (c != '\r') {
        std::fputc(c, stdout);
    }
}

} // namespace platform
