// The Enhanced Graphics Adapter with 256 KB: four planes of 64 KB behind the
// graphics controller, the sequencer, the attribute controller's palette, the
// CRTC (3D4h with a colour display, 3B4h with a monochrome one) and its part of
// the BIOS video service. Its sequencer, graphics controller and attribute
// registers are write-only, as on the real card: reads of them give FFh.
#include "platform/video_internal.h"

namespace platform::video {

// Turns CPU accesses to display memory and ports into changes of plane bytes and registers.
// Sequencer and graphics controller values are stored in the one ega object, where ega_read and
// ega_write consult them on each access; palette, overscan, plane enable and CRTC values go
// through set_reg instead. Outside odd/even addressing a read fills the four latches and a later
// write merges them in, so the order of reads and writes matters. ega_set_mode loads a whole
// register set from a table, and the BIOS palette calls then change single entries of it.
Ega ega;

namespace {

// Palette sets loaded by the BIOS, 6-bit rgbRGB values.
using Palette = std::array<std::uint8_t, 16>;
// Entry 6 is 14h, full red with the weak green bit, which shows brown rather than dark yellow.
constexpr Palette palette_ecd{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// Bit 4 serves as the intensity bit here, so entries 8-15 are entries 0-7 plus 10h.
constexpr Palette palette_200{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                              0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// Entries 1-3 are what load_cga_palette computes from a colour select of 30h, the value
// ega_set_mode stores for this palette's modes.
constexpr Palette palette_cga4{0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                               0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// Any nonzero pixel value gives the same 17h, so mode 6 shows one foreground colour.
constexpr Palette palette_cga2{0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                               0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
constexpr Palette palette_mono_text{0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                    0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr Palette palette_mono_graphics{0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00,
                                        0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};

// What the BIOS mode set loads, per mode.
struct EgaMode {
    std::uint8_t mode;
    std::uint8_t gc_mode;      // GC 5: bit 4 odd/even, bit 5 CGA shift
    std::uint8_t gc_misc;      // GC 6: bits 2-3 memory map, bit 1 chain, bit 0 graphics
    std::uint8_t gc_dont_care; // GC 7
    std::uint8_t map_mask;     // sequencer 2
    std::uint8_t plane_enable; // attribute 12h
    std::uint8_t sync;         // CRTC 2: horizontal sync start
    std::uint8_t overflow;     // CRTC 7 (bit 4: line compare bit 8)
    std::uint8_t offset;       // CRTC 13h: words a line
    const Palette* palette;
};

// A mode missing here makes ega_set_mode fail. Each row also needs its twin in find_mode, whose
// result ega_set_mode uses without a null test.
constexpr EgaMode ega_modes[] = {
    {0x00, 0x10, 0x0E, 0x00, 0x03, 0x0F, 0x2B, 0x1F, 0x14, &palette_ecd},
    {0x01, 0x10, 0x0E, 0x00, 0x03, 0x0F, 0x2B, 0x1F, 0x14, &palette_ecd},
    {0x02, 0x10, 0x0E, 0x00, 0x03, 0x0F, 0x53, 0x1F, 0x28, &palette_ecd},
    {0x03, 0x10, 0x0E, 0x00, 0x03, 0x0F, 0x53, 0x1F, 0x28, &palette_ecd},
    {0x04, 0x30, 0x0F, 0x00, 0x03, 0x03, 0x2D, 0x11, 0x14, &palette_cga4},
    {0x05, 0x30, 0x0F, 0x00, 0x03, 0x03, 0x2D, 0x11, 0x14, &palette_cga4},
    {0x06, 0x00, 0x0D, 0x00, 0x01, 0x01, 0x59, 0x11, 0x28, &palette_cga2},
    {0x07, 0x10, 0x0A, 0x00, 0x03, 0x0F, 0x56, 0x1F, 0x28, &palette_mono_text},
    {0x0D, 0x00, 0x05, 0x0F, 0x0F, 0x0F, 0x2D, 0x11, 0x14, &palette_200},
    {0x0E, 0x00, 0x05, 0x0F, 0x0F, 0x0F, 0x59, 0x11, 0x28, &palette_200},
    {0x0F, 0x00, 0x05, 0x0F, 0x0F, 0x05, 0x53, 0x1F, 0x28, &palette_mono_graphics},
    {0x10, 0x00, 0x05, 0x0F, 0x0F, 0x0F, 0x53, 0x1F, 0x28, &palette_ecd},
};

const EgaMode* find_ega_mode(std::uint8_t mode) {
    for (const EgaMode& m : ega_modes) {
        if (m.mode == mode) {
            return &m;
        }
    }
    return nullptr;
}

std::uint16_t crtc_port() {
    return ega.mono_display ? 0x3B4 : 0x3D4;
}

// Bit 4 of graphics controller register 5 alone decides the addressing; sequencer register 4 is
// stored but not consulted here.
bool odd_even() {
    return (ega.gc[5] & 0x10) != 0;
}

std::uint8_t alu(std::uint8_t data, std::uint8_t latch) {
    // Bits 3-4 of register 3 choose the function: 18h, for example, gives 3 and so XOR with the
    // latch, while 0 passes the data through unchanged.
    switch ((ega.gc[3] >> 3) & 3) {
    case 1:
        return data & latch;
    case 2:
        return data | latch;
    case 3:
        return data ^ latch;
    default:
        return data;
    }
}

std::uint8_t rotate_right(std::uint8_t v, int n) {
    n &= 7;
    // Bits shifted out at the right come back at the left: 81h rotated by 1 is 40h | 80h = C0h.
    return n == 0 ? v : static_cast<std::uint8_t>((v >> n) | (v << (8 - n)));
}

// Intensity bit of palette registers 1-3 follows the BIOS's colour select copy.
void load_cga_palette() {
    const std::uint8_t cs = state.bios_colour_select;
    const std::uint8_t intensity = (cs & 0x10) ? 0x10 : 0x00;
    const std::uint8_t first = (cs & 0x20) ? 3 : 2;
    for (std::uint8_t i = 0; i < 3; ++i) {
        // Registers 1-3 get 2, 4, 6 or 3, 5, 7, plus 10h when intense. With cs = 30h, first is 3
        // and intensity 10h, giving 13h, 15h and 17h.
        set_reg(RegTarget::palette, static_cast<std::uint8_t>(i + 1),
                static_cast<std::uint8_t>(first + 2 * i + intensity));
    }
}

} // namespace

const ModeInfo* find_mode(std::uint8_t mode) {
    static constexpr ModeInfo modes[] = {
        {0x00, ModeKind::text, 320, 350, 40, 80, true},
        {0x01, ModeKind::text, 320, 350, 40, 80, true},
        {0x02, ModeKind::text, 640, 350, 80, 160, true},
        {0x03, ModeKind::text, 640, 350, 80, 160, true},
        {0x04, ModeKind::cga_2bpp, 320, 200, 40, 80, false},
        {0x05, ModeKind::cga_2bpp, 320, 200, 40, 80, false},
        {0x06, ModeKind::cga_1bpp, 640, 200, 80, 80, false},
        {0x07, ModeKind::text, 720, 350, 80, 160, true},
        {0x0D, ModeKind::planar, 320, 200, 40, 40, false},
        {0x0E, ModeKind::planar, 640, 200, 80, 80, false},
        {0x0F, ModeKind::planar_mono, 640, 350, 80, 80, true},
        {0x10, ModeKind::planar, 640, 350, 80, 80, true},
    };
    for (const ModeInfo& m : modes) {
        if (m.mode == mode) {
            return &m;
        }
    }
    return nullptr;
}

void ega_reset(bool mono_display) {
    // Field by field: the planes are too large for a temporary on the stack.
    ega.mono_display = mono_display;
    // Only the mode number is set, which is enough for ega_timing; the registers stay zero. With a
    // map mask of 0, ega_write stores nothing until a mode set or a port write changes it.
    ega.mode = 3;
    ega.crtc_index = 0;
    ega.seq_index = 0;
    ega.seq = {};
    ega.gc_index = 0;
    ega.gc = {};
    ega.attr_data_next = false;
    ega.attr_index = 0;
    for (auto& plane : ega.planes) {
        plane.fill(0);
    }
    ega.latch = {};
}

bool ega_handles(std::uint16_t port) {
    switch (port) {
    case 0x3C0:
    case 0x3C4:
    case 0x3C5:
    case 0x3CE:
    case 0x3CF:
        return true;
    default:
        break;
    }
    const std::uint16_t base = crtc_port();
    // The CRTC index, its data and the status port: 3D4h, 3D5h and 3DAh in colour, 3B4h, 3B5h and
    // 3BAh in monochrome. The other set is not claimed.
    return port == base || port == base + 1 || port == base + 6;
}

std::uint8_t ega_in(std::uint16_t port) {
    const std::uint16_t base = crtc_port();
    if (port == base + 6) {
        ega.attr_data_next = false; // reading the status resets the attribute flip-flop
        return colour_status(ega_timing(), clock.now);
    }
    if (port == base + 1) {
        // Cursor address and light pen registers are the readable ones.
        if (ega.crtc_index >= 0x0E && ega.crtc_index <= 0x11) {
            return state.regs.crtc[ega.crtc_index];
        }
    }
    return 0xFF;
}

void ega_out(std::uint16_t port, std::uint8_t value) {
    const std::uint16_t base = crtc_port();
    switch (port) {
    case 0x3C0:
        // Port 3C0h takes index and data in turn, the flip-flop telling which comes next. A
        // program that doesn't know the state reads the status port first, so that its next write
        // is taken as an index.
        if (!ega.attr_data_next) {
            ega.attr_index = value & 0x1F;
        } else if (ega.attr_index < 0x10) {
            set_reg(RegTarget::palette, ega.attr_index, value & 0x3F);
        } else if (ega.attr_index == 0x11) {
            set_reg(RegTarget::overscan, 0, value & 0x3F);
        } else if (ega.attr_index == 0x12) {
            set_reg(RegTarget::plane_enable, 0, value & 0x0F);
        }
        // Toggles even when the data went to an ignored register; otherwise the next index would
        // be taken for data.
        ega.attr_data_next = !ega.attr_data_next;
        return;
    case 0x3C4:
        ega.seq_index = value & 0x07;
        return;
    case 0x3C5:
        // The index can reach 7, beyond the registers held, so writes past the end are dropped.
        if (ega.seq_index < ega.seq.size()) {
            ega.seq[ega.seq_index] = value;
        }
        return;
    case 0x3CE:
        ega.gc_index = value & 0x0F;
        return;
    case 0x3CF:
        if (ega.gc_index < ega.gc.size()) {
            ega.gc[ega.gc_index] = value;
        }
        return;
    default:
        break;
    }
    if (port == base) {
        ega.crtc_index = value & 0x1F;
    } else if (port == base + 1 && ega.crtc_index < 0x19) {
        set_reg(RegTarget::crtc, ega.crtc_index, value);
    }
}


std::uint8_t ega_read(std::uint32_t offset) {
    const std::uint32_t a = offset & 0xFFFF;
    // The latches load from all four planes whatever the read mode, because a later write may need
    // them even if the program ignores the byte returned.
    for (int p = 0; p < 4; ++p) {
        ega.latch[p] = ega.planes[p][a];
    }
    if (odd_even()) {
        // The low address bit picks the plane but is not removed from the offset: address 5 reads
        // plane 1 at offset 5.
        return ega.planes[a & 1][a];
    }
    if (ega.gc[5] & 0x08) {
        // Read mode 1: 1 where every plane taking part matches the colour compare.
        std::uint8_t result = 0xFF;
        for (int p = 0; p < 4; ++p) {
            // A plane whose bit is clear in register 7 is left out; with all four clear the result
            // stays FFh. With register 7 at 0Fh and register 2 at 05h, a pixel gives 1 only if
            // planes 0 and 2 hold 1 and planes 1 and 3 hold 0.
            if (ega.gc[7] & (1u << p)) {
                const std::uint8_t want = (ega.gc[2] & (1u << p)) ? 0xFF : 0x00;
                result &= static_cast<std::uint8_t>(~(ega.latch[p] ^ want));
            }
        }
        return result;
    }
    return ega.latch[ega.gc[4] & 3];
}

void ega_write(std::uint32_t offset, std::uint8_t value) {
    const std::uint32_t a = offset & 0xFFFF;
    const std::uint8_t map_mask = ega.seq[2];
    // Odd/even writes store the CPU byte whole: latches, bit mask, Set/Reset and write mode play
    // no part, only the map mask.
    if (odd_even()) {
        const unsigned p = a & 1;
        if (map_mask & (1u << p)) {
            ega.planes[p][a] = value;
        }
        return;
    }
    const std::uint8_t bit_mask = ega.gc[8];
    // The mask 1Fh covers both the rotate count and the logical function, so either one being
    // nonzero sends the write to the general path below, which must give the same result for these
    // settings.
    if ((ega.gc[5] & 3) == 0 && (ega.gc[3] & 0x1F) == 0) {
        // Write mode 0, no rotation, replace: the common case of the drawing code.
        // Per plane: the data byte where Set/Reset is off, its fill where on.
        const std::uint8_t esr = ega.gc[1];
        const std::uint8_t sr = ega.gc[0];
        const std::uint8_t keep = static_cast<std::uint8_t>(~bit_mask);
        const std::uint8_t data = static_cast<std::uint8_t>(value & bit_mask);
        // Unrolled: the pixel loops of the drawing code spend most of their time here.
        auto plane = [&](unsigned p) {
            if (map_mask & (1u << p)) {
                const std::uint8_t fill = ((sr >> p) & 1u) ? bit_mask : 0;
                const std::uint8_t d = ((esr >> p) & 1u) ? fill : data;
                // Bits outside the bit mask come from the latch, not from the plane itself, so a
                // program must read the address first to preserve them. Value F0h with bit mask
                // 3Ch and latch FFh gives 30h | C3h = F3h.
                ega.planes[p][a] = static_cast<std::uint8_t>(d | (ega.latch[p] & keep));
            }
        };
        plane(0);
        plane(1);
        plane(2);
        plane(3);
        return;
    }
    const std::uint8_t rotated = rotate_right(value, ega.gc[3] & 7);
    for (int p = 0; p < 4; ++p) {
        if ((map_mask & (1u << p)) == 0) {
            continue;
        }
        const std::uint8_t latch = ega.latch[p];
        std::uint8_t result = 0;
        switch (ega.gc[5] & 3) {
        case 0: {
            std::uint8_t d = rotated;
            // Set/Reset replaces the rotated byte before the logical function and the bit mask are
            // applied, so both still act on the fill.
            if (ega.gc[1] & (1u << p)) {
                d = (ega.gc[0] & (1u << p)) ? 0xFF : 0x00;
            }
            const std::uint8_t f = alu(d, latch);
            result = static_cast<std::uint8_t>((f & bit_mask) | (latch & ~bit_mask));
            break;
        }
        case 1:
            // Copies the latches from the last read, ignoring value and bit mask: one read and one
            // write move eight pixels in all enabled planes.
            result = latch;
            break;
        // Taken for write modes 2 and 3 alike. The low four bits of the unrotated value are a
        // colour, one bit a plane: 05h writes ones to planes 0 and 2 and zeros to planes 1 and 3.
        default: {
            const std::uint8_t f = alu((value & (1u << p)) ? 0xFF : 0x00, latch);
            result = static_cast<std::uint8_t>((f & bit_mask) | (latch & ~bit_mask));
            break;
        }
        }
        ega.planes[p][a] = result;
    }
}

bool ega_set_mode(std::uint8_t mode, bool clear) {
    const EgaMode* m = find_ega_mode(mode);
    if (m == nullptr) {
        return false;
    }
    ega.mode = mode;
    // Testing the whole gc_mode works as an odd/even test because every nonzero value in the table
    // has bit 4 set.
    ega.seq = {0x03, 0x01, m->map_mask, 0x00, static_cast<std::uint8_t>(m->gc_mode ? 0x02 : 0x06)};
    ega.gc = {0x00, 0x00, 0x00, 0x00, 0x00, m->gc_mode, m->gc_misc, m->gc_dont_care, 0xFF};
    ega.latch = {};
    ega.attr_data_next = false;
    // Clears all CRTC registers first, so that start address, cursor and split values of the
    // previous mode do not survive.
    for (std::uint8_t i = 0; i < 0x19; ++i) {
        set_reg(RegTarget::crtc, i, 0x00);
    }
    set_reg(RegTarget::crtc, 0x02, m->sync);
    set_reg(RegTarget::crtc, 0x07, m->overflow);
    set_reg(RegTarget::crtc, 0x13, m->offset);
    set_reg(RegTarget::crtc, 0x18, 0xFF); // line compare 1FFh: no split
    for (std::uint8_t i = 0; i < 16; ++i) {
        set_reg(RegTarget::palette, i, (*m->palette)[i]);
    }
    set_reg(RegTarget::overscan, 0, 0x00);
    set_reg(RegTarget::plane_enable, 0, m->plane_enable);
    state.bios_colour_select = mode == 6 ? 0x3F : 0x30;
    if (clear) {
        // Text planes are filled with blanks of attribute 07h: characters sit in plane 0 and
        // attributes in plane 1, as odd/even addressing places them.
        const bool text = find_mode(mode)->kind == ModeKind::text;
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t fill = !text ? 0x00 : p == 0 ? 0x20 : p == 1 ? 0x07 : 0x00;
            ega.planes[p].fill(fill);
        }
    }
    restart_log();
    return true;
}

void ega_select_palette(std::uint8_t bh, std::uint8_t bl) {
    std::uint8_t cs = state.bios_colour_select;
    if (bh == 0) {
        // Keeps the palette choice in bit 5 and takes the rest from bl, whose bit 4 becomes the
        // intensity of registers 1-3. From 30h, bl = 09h gives 29h, a background of 11h and
        // registers 3, 5 and 7.
        cs = static_cast<std::uint8_t>((cs & 0x20) | (bl & 0x1F));
        // Background as RGBI: colour bits 0-2, intensity (bit 3) as palette bit 4.
        const auto bg = static_cast<std::uint8_t>((bl & 0x07) | ((bl & 0x08) << 1));
        set_reg(RegTarget::palette, 0, bg);
        set_reg(RegTarget::overscan, 0, bg);
    } else if (bh == 1) {
        // Only bit 0 of bl counts; it moves to bit 5, and background and intensity stay as they
        // were.
        cs = static_cast<std::uint8_t>((cs & 0x1F) | ((bl & 1) << 5));
    } else {
        // Other values of bh leave the colour select copy and the palette untouched.
        return;
    }
    state.bios_colour_select = cs;
    load_cga_palette();
}

void ega_set_palette(std::uint8_t index, std::uint8_t value) {
    // Index 11h is the overscan register, numbered as at port 3C0h; other indexes from 10h up are
    // ignored. The attribute flip-flop is not involved.
    if (index < 0x10) {
        set_reg(RegTarget::palette, index, value & 0x3F);
    } else if (index == 0x11) {
        set_reg(RegTarget::overscan, 0, value & 0x3F);
    }
}

const Timing& ega_timing() {
    const ModeInfo* m = find_mode(ega.mode);
    // The 350-line modes, text included, are marked tall; a mode not in the table falls back to
    // the 200-line timing.
    return (m != nullptr && m->tall) ? ega350_timing : cga_timing;
}

} // namespace platform::video
