#pragma once
// State shared by the display adapter files (cga.cpp, ega.cpp, hercules.cpp,
// video.cpp, render.cpp). Not for use outside platform/.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace platform::video {

// --- Beam timing -------------------------------------------------------------------
// A frame is `frame_ticks` PIT ticks of `lines` scan lines of `dots` dots. Line 0
// starts at every multiple of `frame_ticks` of the virtual clock; within a line the
// displayed dots come first, then horizontal blanking.
struct Timing {
    std::uint32_t frame_ticks;
    std::uint32_t lines;
    std::uint32_t dots;          // dots a line
    std::uint32_t display_lines; // lines 0 .. display_lines-1 are displayed
    std::uint32_t display_dots;  // dots 0 .. display_dots-1 of a line are displayed
    std::uint32_t retrace_start; // first line of vertical retrace
    std::uint32_t retrace_end;   // first line after it
};

// CGA and the EGA's 200-line modes: 912 dots = 76 ticks a line, 262 lines.
inline constexpr Timing cga_timing{19912, 262, 912, 200, 640, 224, 240};
// EGA 350-line modes: 744 dots a line at 16.257 MHz, 365 lines (59.87 Hz).
inline constexpr Timing ega350_timing{19931, 365, 744, 350, 640, 350, 363};
// Hercules graphics: 864 dots a line at 16 MHz, 370 lines (50.05 Hz).
inline constexpr Timing hercules_timing{23840, 370, 864, 348, 720, 348, 370};

struct Beam {
    std::uint32_t line;
    std::uint32_t dot;
};
Beam beam_at(const Timing& t, std::uint64_t now);
std::uint64_t frame_start(const Timing& t, std::uint64_t now);
// Time (within its frame) at which vertical retrace begins.
std::uint64_t retrace_offset(const Timing& t);
// Dot count from the frame's start to time `now` (now >= start).
std::uint64_t dots_since(const Timing& t, std::uint64_t start, std::uint64_t now);
// Status bits as the colour adapters report them: bit 0 display not active,
// bit 3 vertical retrace.
std::uint8_t colour_status(const Timing& t, std::uint64_t now);

// --- Display registers the scan-out reads ------------------------------------------
// The colour adapter's registers (CGA or EGA; a machine has one of them). Each
// write is logged with its time so that the scan-out can apply it where the beam
// was.
struct ScanRegs {
    std::uint8_t mode_control = 0;  // CGA 3D8h
    std::uint8_t colour_select = 0; // CGA 3D9h
    std::array<std::uint8_t, 32> crtc{};
    std::array<std::uint8_t, 16> palette{}; // EGA attribute controller 00h-0Fh
    std::uint8_t overscan = 0;              // EGA attribute 11h
    std::uint8_t plane_enable = 0x0F;       // EGA attribute 12h
};

enum class RegTarget : std::uint8_t {
    mode_control,
    colour_select,
    crtc,
    palette,
    overscan,
    plane_enable
};

struct RegWrite {
    std::uint64_t time;
    RegTarget target;
    std::uint8_t index;
    std::uint8_t value;
};

void apply(ScanRegs& regs, const RegWrite& w);

// --- Adapters ------------------------------------------------------------------------
enum class ModeKind : std::uint8_t {
    text,        // character modes (stored, shown as a blank screen)
    cga_2bpp,    // 320 x 200, four colours, CGA layout at B800h
    cga_1bpp,    // 640 x 200, two colours, CGA layout at B800h
    planar,      // EGA 16 colours, four planes at A000h
    planar_mono, // EGA 0Fh: planes 0 (video) and 2 (intensity)
};

struct ModeInfo {
    std::uint8_t mode;
    ModeKind kind;
    std::uint16_t width; // pixels of the picture (text: of the screen)
    std::uint16_t height;
    std::uint8_t columns; // text columns reported by BIOS 0Fh
    std::uint8_t bytes_per_line;
    bool tall; // 350-line timing on the EGA
};
const ModeInfo* find_mode(std::uint8_t mode);

struct Cga {
    std::uint8_t crtc_index = 0;
    std::array<std::uint8_t, 16384> memory{};
    std::uint8_t mode = 3;
};

struct Ega {
    bool mono_display = false; // CRTC and status at 3B4h/3BAh instead of 3D4h/3DAh
    std::uint8_t mode = 3;
    std::uint8_t crtc_index = 0;
    std::uint8_t seq_index = 0;
    std::array<std::uint8_t, 5> seq{};
    std::uint8_t gc_index = 0;
    std::array<std::uint8_t, 9> gc{};
    bool attr_data_next = false; // attribute controller flip-flop
    std::uint8_t attr_index = 0;
    std::array<std::array<std::uint8_t, 65536>, 4> planes{};
    std::array<std::uint8_t, 4> latch{};
};

// Hercules card, or (when `graphics` is false) a plain monochrome text adapter
// with 4 KB at B000h.
struct Hercules {
    bool graphics = true;
    std::uint8_t crtc_index = 0;
    std::array<std::uint8_t, 18> crtc{};
    std::uint8_t mode_control = 0; // 3B8h
    std::uint8_t config = 0;       // 3BFh
    std::array<std::uint8_t, 65536> memory{};
};

enum class Active : std::uint8_t { cga, ega, hercules };

struct Video {
    bool has_cga = false;
    bool has_ega = false;
    bool has_mono_card = false; // Hercules or monochrome text adapter
    Active active = Active::cga;

    ScanRegs regs;     // live values
    ScanRegs log_base; // values at the start of the log
    std::vector<RegWrite> log;

    std::uint8_t bios_colour_select = 0x30; // BIOS copy of the CGA palette (0040:0066h)

    bool every_frame = false;
    bool one_frame = false;
    bool frame_ready = false;
    bool changed = true; // memory or registers written since the last take_changed()
    std::uint64_t scan_at = never;
    MonoTint tint = MonoTint::amber;
    Image image;
};

extern Video state;
extern Cga cga;
extern Ega ega;
extern Hercules herc;

// Register write through the scan-out log.
void set_reg(RegTarget target, std::uint8_t index, std::uint8_t value);
// Forget the log (after a mode set): the live registers become its base.
void restart_log();
// The timing of the active adapter, and re-planning of the scan-out event.
const Timing& active_timing();
void make_active(Active a);

// cga.cpp
void cga_reset();
std::uint8_t cga_in(std::uint16_t port);
void cga_out(std::uint16_t port, std::uint8_t value);
bool cga_set_mode(std::uint8_t mode, bool clear);
void cga_select_palette(std::uint8_t bh, std::uint8_t bl);

// ega.cpp
void ega_reset(bool mono_display);
bool ega_handles(std::uint16_t port);
std::uint8_t ega_in(std::uint16_t port);
void ega_out(std::uint16_t port, std::uint8_t value);
std::uint8_t ega_read(std::uint32_t offset);
void ega_write(std::uint32_t offset, std::uint8_t value);
// Where the EGA's memory window lies: 0 A000h (64 KB), 1 B000h (32 KB), 2 B800h (32 KB).
inline int ega_memory_map() {
    switch ((ega.gc[6] >> 2) & 3) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}
bool ega_set_mode(std::uint8_t mode, bool clear);
void ega_select_palette(std::uint8_t bh, std::uint8_t bl);
void ega_set_palette(std::uint8_t index, std::uint8_t value);
const Timing& ega_timing();

// hercules.cpp
void hercules_reset(bool graphics_card);
bool hercules_handles(std::uint16_t port);
std::uint8_t hercules_in(std::uint16_t port);
void hercules_out(std::uint16_t port, std::uint8_t value);
// Offset into the card's memory of a physical address, or -1 if it does not answer.
int hercules_offset(std::uint32_t address);
void hercules_set_text_mode();

// render.cpp
void scan_out(std::uint64_t frame_begin);
std::uint32_t cga_rgb(int colour);  // 0..15
std::uint32_t ega_rgb(int colour);  // 0..63, rgbRGB
std::uint32_t rgbi_rgb(int colour); // 6-bit palette value on an RGBI monitor

} // namespace platform::video
