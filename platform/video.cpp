// The display adapters as one device: which cards the machine has, port and
// memory dispatch, beam timing, the register log read by the scan-out, the BIOS
// video service and the retrace events.
#include <algorithm>

#include "platform/machine.h"
#include "platform/video_internal.h"

namespace platform::video {

// Holds everything the adapters share: which cards exist, which one drives the picture, the live
// registers and the pending scan-out time. Port and memory accesses are offered to the adapters in
// a fixed order, EGA then monochrome card for ports, the reverse for video memory from B0000h up,
// with CGA last. Colour register writes change the live registers at once and are also logged with
// their time. When a wanted retrace is reached, on_time folds the log up to the start of that
// frame and scans the frame out. reset must run first, because it decides which adapters answer at
// all.
Video state;

namespace {

constexpr std::uint16_t bda = 0x0040;
constexpr std::size_t log_limit = 16384;

bool frame_wanted() {
    return state.every_frame || state.one_frame;
}

// The result lies in when .. when + frame_ticks - 1, and `when` itself counts if a retrace starts
// exactly then.
std::uint64_t retrace_at_or_after(const Timing& t, std::uint64_t when) {
    std::uint64_t r = frame_start(t, when) + retrace_offset(t);
    if (r < when) {
        r += t.frame_ticks;
    }
    return r;
}

// Has to run whenever the active adapter or the wish for frames changes, since scan_at is worked
// out from both.
void plan_scan() {
    platform::replan();
    state.scan_at = frame_wanted() ? retrace_at_or_after(active_timing(), clock.now) : never;
}

const Timing& colour_timing() {
    return state.has_ega ? ega_timing() : cga_timing;
}

// Moves log entries before `before` into the log's base values.
void fold_log(std::uint64_t before) {
    // Entries are appended in clock order, so the scan can stop at the first one that is not older
    // than `before`. Applying them oldest first leaves the last value written to each register in
    // the base.
    std::size_t n = 0;
    while (n < state.log.size() && state.log[n].time < before) {
        apply(state.log_base, state.log[n]);
        ++n;
    }
    state.log.erase(state.log.begin(), state.log.begin() + static_cast<std::ptrdiff_t>(n));
}

void write_bios_data(std::uint8_t mode, std::uint8_t columns) {
    write8(bda, 0x49, mode);
    write16(bda, 0x4A, columns);
    write8(bda, 0x65, state.regs.mode_control);
    write8(bda, 0x66, state.bios_colour_select);
}

void bios_set_mode(std::uint8_t al) {
    // Bit 7 of AL asks to keep video memory: 83h sets mode 3 without clearing, 03h sets it and
    // clears.
    const std::uint8_t mode = al & 0x7F;
    const bool clear = (al & 0x80) == 0;
    bool done = false;
    if (state.has_ega) {
        done = ega_set_mode(mode, clear);
        if (done) {
            make_active(Active::ega);
        }
    } else if (state.has_cga) {
        done = cga_set_mode(mode, clear);
        if (done) {
            make_active(Active::cga);
        }
    } else {
        // The monochrome adapter's BIOS knows mode 7 only and sets it for any request.
        hercules_set_text_mode();
        make_active(Active::hercules);
        write_bios_data(7, 80);
        return;
    }
    // A mode the adapter refuses changes neither the active adapter nor the BIOS data area.
    if (done) {
        const ModeInfo* info = find_mode(mode);
        write_bios_data(mode, info ? info->columns : 80);
    }
}

} // namespace

// --- Timing -------------------------------------------------------------------------------

Beam beam_at(const Timing& t, std::uint64_t now) {
    const std::uint64_t scaled = (now % t.frame_ticks) * t.lines;
    const auto line = static_cast<std::uint32_t>(scaled / t.frame_ticks);
    const auto dot = static_cast<std::uint32_t>((scaled % t.frame_ticks) * t.dots / t.frame_ticks);
    return {line, dot};
}

std::uint64_t frame_start(const Timing& t, std::uint64_t now) {
    return now - now % t.frame_ticks;
}

std::uint64_t retrace_offset(const Timing& t) {
    return (static_cast<std::uint64_t>(t.retrace_start) * t.frame_ticks + t.lines - 1) / t.lines;
}

// `start` must not be later than `now`, as the difference is unsigned. Multiplying before dividing
// keeps the fraction of a dot from being lost per line.
std::uint64_t dots_since(const Timing& t, std::uint64_t start, std::uint64_t now) {
    return (now - start) * t.lines * t.dots / t.frame_ticks;
}

std::uint8_t colour_status(const Timing& t, std::uint64_t now) {
    const Beam b = beam_at(t, now);
    std::uint8_t status = 0;
    // Bit 0 is set while the beam is outside the visible area, beside the picture as well as above
    // or below it. Bit 3 marks the vertical retrace only, with retrace_end exclusive.
    if (b.line >= t.display_lines || b.dot >= t.display_dots) {
        status |= 0x01;
    }
    if (b.line >= t.retrace_start && b.line < t.retrace_end) {
        status |= 0x08;
    }
    return status;
}

// --- Register log ---------------------------------------------------------------------------

void apply(ScanRegs& regs, const RegWrite& w) {
    // Serves both the live registers and the log's base, so replaying the log over the base gives
    // what the writes did live. The index matters only for the CRTC and the palette, and is masked
    // to stay inside their arrays.
    switch (w.target) {
    case RegTarget::mode_control:
        regs.mode_control = w.value;
        break;
    case RegTarget::colour_select:
        regs.colour_select = w.value;
        break;
    case RegTarget::crtc:
        regs.crtc[w.index & 31] = w.value;
        break;
    case RegTarget::palette:
        regs.palette[w.index & 15] = w.value;
        break;
    case RegTarget::overscan:
        regs.overscan = w.value;
        break;
    case RegTarget::plane_enable:
        regs.plane_enable = w.value;
        break;
    }
}

void set_reg(RegTarget target, std::uint8_t index, std::uint8_t value) {
    const RegWrite w{clock.now, target, index, value};
    apply(state.regs, w);
    // The log holds the writes of the current frame only (and of the frame being
    // scanned out); older ones are folded into its base.
    if (!state.log.empty() && state.log.front().time < frame_start(colour_timing(), clock.now)) {
        fold_log(frame_start(colour_timing(), clock.now));
    }
    // A program that writes registers very often within one frame would grow the log without this.
    // The older half goes into the base, which gives up the timing of those early changes but
    // keeps their values.
    if (state.log.size() >= log_limit) {
        fold_log(state.log[log_limit / 2].time);
    }
    state.log.push_back(w);
}

// An empty log needs a base equal to the live registers, otherwise the next scan-out would start
// from stale values.
void restart_log() {
    state.log.clear();
    state.log_base = state.regs;
}

const Timing& active_timing() {
    switch (state.active) {
    case Active::cga:
        return cga_timing;
    case Active::ega:
        return ega_timing();
    case Active::hercules:
        break;
    }
    return hercules_timing;
}

void make_active(Active a) {
    state.active = a;
    // The adapters have different frame timings, so a scan time planned for the previous one no
    // longer fits.
    plan_scan();
}

// --- Public interface -----------------------------------------------------------------------

void reset(const MachineConfig& config) {
    // The tint is a display setting, not machine state, so it survives the wipe; everything else
    // returns to its default, frame requests included.
    const MonoTint tint = state.tint;
    state = Video{};
    state.tint = tint;
    const VideoHardware hw = config.video;
    state.has_cga = hw == VideoHardware::cga;
    state.has_ega =
        hw == VideoHardware::all || hw == VideoHardware::ega || hw == VideoHardware::ega_mono;
    state.has_mono_card =
        hw == VideoHardware::all || hw == VideoHardware::hercules || hw == VideoHardware::none;
    // The last block that runs chooses the active adapter. With `all`, both the monochrome card
    // and the EGA are set up and the EGA ends up active.
    if (state.has_mono_card) {
        hercules_reset(hw != VideoHardware::none);
        state.active = Active::hercules;
    }
    if (state.has_cga) {
        cga_reset();
        cga_set_mode(3, true);
        state.active = Active::cga;
    }
    if (state.has_ega) {
        const bool mono = hw == VideoHardware::ega_mono;
        ega_reset(mono);
        ega_set_mode(mono ? 7 : 3, true);
        state.active = Active::ega;
    }
    // Comes after the mode sets, so that their register values become the base instead of changes
    // within the first frame.
    restart_log();
    plan_scan();
    // The BIOS data area's copies that the mode set keeps (the mode itself, at
    // 0049h, the core has already written).
    write16(bda, 0x4A, 80);
    write8(bda, 0x65, state.regs.mode_control);
    write8(bda, 0x66, state.bios_colour_select);
}

bool handles(std::uint16_t port) {
    if (port >= 0x3C0 && port <= 0x3CF && state.has_ega) {
        return ega_handles(port); // the drawing code's sequencer and controller, first
    }
    switch (port) {
    case 0x3D4:
    case 0x3D5:
    case 0x3D8:
    case 0x3D9:
    case 0x3DA:
        if (state.has_cga) {
            return true;
        }
        break;
    default:
        break;
    }
    return (state.has_ega && ega_handles(port)) || (state.has_mono_card && hercules_handles(port));
}

std::uint8_t in(std::uint16_t port) {
    if (state.has_ega && ega_handles(port)) {
        return ega_in(port);
    }
    if (state.has_mono_card && hercules_handles(port)) {
        return hercules_in(port);
    }
    // Gets whatever port the other adapters did not claim; there is no port check here, so callers
    // should ask `handles` first.
    if (state.has_cga) {
        return cga_in(port);
    }
    return 0xFF;
}

void out(std::uint16_t port, std::uint8_t value) {
    // The sequencer and graphics controller only steer writes; the rest can
    // change the picture.
    if (port != 0x3C4 && port != 0x3C5 && port != 0x3CE && port != 0x3CF) {
        // Set before the dispatch and whether or not the value differs, so a host may redraw
        // needlessly but does not miss a change.
        state.changed = true;
    }
    if (state.has_ega && ega_handles(port)) {
        ega_out(port, value);
    } else if (state.has_mono_card && hercules_handles(port)) {
        hercules_out(port, value);
    } else if (state.has_cga) {
        cga_out(port, value);
    }
}

std::uint8_t read(std::uint32_t address) {
    if (address < 0xB0000) {
        if (state.has_ega && ega_memory_map() == 0) {
            return ega_read(address - 0xA0000);
        }
        return 0xFF;
    }
    // The monochrome card comes before the EGA; a negative offset means the address is not in its
    // memory and the search goes on.
    if (state.has_mono_card) {
        const int off = hercules_offset(address);
        if (off >= 0) {
            return herc.memory[static_cast<std::uint32_t>(off)];
        }
    }
    if (state.has_ega) {
        switch (ega_memory_map()) {
        case 0:
            if (address >= 0xA0000 && address < 0xB0000) {
                return ega_read(address - 0xA0000);
            }
            break;
        case 1:
            if (address >= 0xB0000 && address < 0xB8000) {
                return ega_read(address - 0xB0000);
            }
            break;
        default:
            if (address >= 0xB8000 && address < 0xC0000) {
                return ega_read(address - 0xB8000);
            }
            break;
        }
        return 0xFF;
    }
    if (state.has_cga && address >= 0xB8000 && address < 0xC0000) {
        // The 16 KB of CGA memory repeat through the 32 KB window: BC000h reads the same byte as
        // B8000h.
        return cga.memory[address & 0x3FFF];
    }
    return 0xFF;
}

void write(std::uint32_t address, std::uint8_t value) {
    state.changed = true;
    if (address < 0xB0000) {
        // Only an EGA answers below B000h, and only with its 64 KB map.
        if (state.has_ega && ega_memory_map() == 0) {
            ega_write(address - 0xA0000, value);
        }
        return;
    }
    if (state.has_mono_card) {
        const int off = hercules_offset(address);
        if (off >= 0) {
            herc.memory[static_cast<std::uint32_t>(off)] = value;
            return;
        }
    }
    if (state.has_ega) {
        switch (ega_memory_map()) {
        case 0:
            if (address >= 0xA0000 && address < 0xB0000) {
                ega_write(address - 0xA0000, value);
            }
            break;
        case 1:
            if (address >= 0xB0000 && address < 0xB8000) {
                ega_write(address - 0xB0000, value);
            }
            break;
        default:
            if (address >= 0xB8000 && address < 0xC0000) {
                ega_write(address - 0xB8000, value);
            }
            break;
        }
        return;
    }
    // Reached only without an EGA, whose branch above returns even when its window does not cover
    // the address.
    if (state.has_cga && address >= 0xB8000 && address < 0xC0000) {
        cga.memory[address & 0x3FFF] = value;
    }
}

void bios(Regs& r) {
    state.changed = true;
    switch (r.ah()) {
    case 0x00:
        bios_set_mode(r.al());
        break;
    case 0x0B:
        if (state.has_ega) {
            ega_select_palette(r.bh(), r.bl());
        } else if (state.has_cga) {
            cga_select_palette(r.bh(), r.bl());
        }
        write8(bda, 0x66, state.bios_colour_select);
        break;
    case 0x0E:
        teletype(static_cast<char>(r.al()));
        break;
    case 0x0F:
        // AH gets the columns and AL the mode, both read from the BIOS data area, so a program
        // that changed those bytes gets its own values back.
        r.ax = Regs::make(read8(bda, 0x4A), read8(bda, 0x49));
        r.bx = static_cast<std::uint16_t>(r.bx & 0x00FF); // page 0
        break;
    case 0x10:
        if (state.has_ega) {
            if (r.al() == 0x00) {
                ega_set_palette(r.bl(), r.bh());
            } else if (r.al() == 0x01) {
                // 11h is the attribute controller's overscan register, the border colour.
                ega_set_palette(0x11, r.bh());
            }
        }
        break;
    case 0x12:
        // Without an EGA the registers stay as they were, and BL still holding 10h tells the
        // program that none is present.
        if (r.bl() == 0x10 && state.has_ega) {
            // BH display (0 colour, 1 mono), BL memory (3: 256 KB), CH feature bits,
            // CL switches: 09h enhanced colour display; 0Bh monochrome display.
            r.bx = Regs::make(ega.mono_display ? 1 : 0, 3);
            r.cx = Regs::make(0, ega.mono_display ? 0x0B : 0x09);
        }
        break;
    default:
        break;
    }
}

void request_frames(bool every_frame) {
    // Switching this off leaves a single frame asked for earlier still pending.
    state.every_frame = every_frame;
    plan_scan();
}

void request_one_frame() {
    state.one_frame = true;
    plan_scan();
}

bool take_frame_ready() {
    // Several scan-outs between two calls count as one.
    const bool ready = state.frame_ready;
    state.frame_ready = false;
    return ready;
}

bool take_changed() {
    const bool was = state.changed;
    state.changed = false;
    return was;
}

const Image& last_image() {
    // The reference stays the same, but the next scan-out or a reset replaces what it shows.
    return state.image;
}

void set_mono_tint(MonoTint tint) {
    state.tint = tint;
}

std::uint64_t next_event() {
    return state.scan_at;
}

void on_time(std::uint64_t now) {
    if (state.scan_at == never || now < state.scan_at) {
        return;
    }
    const Timing& t = active_timing();
    const std::uint64_t retrace = state.scan_at;
    // Worked out from the planned retrace and not from `now`, which may already be later.
    const std::uint64_t begin = retrace - retrace_offset(t);
    if (state.active != Active::hercules) {
        // Afterwards the base holds the registers as they stood at the top of the frame, and the
        // log the changes made since, which the scan-out needs in that form.
        fold_log(begin); // the log holds the colour adapter's writes
    }
    scan_out(begin);
    state.frame_ready = true;
    // Cleared before frame_wanted is asked again, or a single request would go on producing
    // frames.
    state.one_frame = false;
    // The + 1 keeps the retrace just handled from being found again. Only one retrace is handled
    // per call; if `now` is past further ones, scan_at stays due and on_time must be called again.
    state.scan_at = frame_wanted() ? retrace_at_or_after(t, retrace + 1) : never;
}

} // namespace platform::video
