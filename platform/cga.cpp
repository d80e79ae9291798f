// The Colour Graphics Adapter: 16 KB at B800h (repeated through BFFFFh), the
// 6845 CRTC at 3D4h/3D5h, mode control 3D8h, colour select 3D9h, status 3DAh,
// and its part of the BIOS video service.
#include "platform/video_internal.h"

namespace platform::video {

Cga cga;

namespace {

// CRTC registers 0-15 as the BIOS loads them.
constexpr std::array<std::uint8_t, 16> crtc_40{0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                               0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 16> crtc_80{0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                               0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 16> crtc_graphics{
    0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};

struct CgaMode {
    std::uint8_t mode_control;
    const std::array<std::uint8_t, 16>* crtc;
    std::uint8_t colour_select;
};

// BIOS modes 0-6.
constexpr CgaMode cga_modes[7] = {
    {0x2C, &crtc_40, 0x30},       {0x28, &crtc_40, 0x30},       {0x2D, &crtc_80, 0x30},
    {0x29, &crtc_80, 0x30},       {0x2A, &crtc_graphics, 0x30}, {0x2E, &crtc_graphics, 0x30},
    {0x1E, &crtc_graphics, 0x3F},
};

} // namespace

void cga_reset() {
    cga.crtc_index = 0;
    cga.memory.fill(0);
    cga.mode = 3;
}

std::uint8_t cga_in(std::uint16_t port) {
    switch (port) {
    case 0x3DA:
        return colour_status(cga_timing, clock.now);
    case 0x3D5:
        // Of the 6845's registers only the cursor address (0Eh, 0Fh) and the light
        // pen (10h, 11h) can be read; the others leave the bus floating.
        if (cga.crtc_index >= 0x0E && cga.crtc_index <= 0x11) {
            return state.regs.crtc[cga.crtc_index];
        }
        return 0xFF;
    default:
        return 0xFF; // 3D4h, 3D8h and 3D9h are write-only
    }
}

void cga_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case 0x3D4:
        cga.crtc_index = value & 0x1F;
        break;
    case 0x3D5:
        if (cga.crtc_index < 0x10) {
            set_reg(RegTarget::crtc, cga.crtc_index, value);
        }
        break;
    case 0x3D8:
        set_reg(RegTarget::mode_control, 0, value & 0x3F);
        break;
    case 0x3D9:
        set_reg(RegTarget::colour_select, 0, value & 0x3F);
        break;
    default:
        break;
    }
}

bool cga_set_mode(std::uint8_t mode, bool clear) {
    if (mode > 6) {
        return false;
    }
    const CgaMode& m = cga_modes[mode];
    cga.mode = mode;
    set_reg(RegTarget::mode_control, 0, m.mode_control & 0x37); // video off while loading
    for (std::uint8_t i = 0; i < 16; ++i) {
        set_reg(RegTarget::crtc, i, (*m.crtc)[i]);
    }
    if (clear) {
        const bool text = mode <= 3;
        for (std::size_t i = 0; i < cga.memory.size(); ++i) {
            cga.memory[i] = text ? ((i & 1) ? 0x07 : 0x20) : 0x00;
        }
    }
    set_reg(RegTarget::mode_control, 0, m.mode_control);
    set_reg(RegTarget::colour_select, 0, m.colour_select);
    state.bios_colour_select = m.colour_select;
    restart_log();
    return true;
}

void cga_select_palette(std::uint8_t bh, std::uint8_t bl) {
    std::uint8_t cs = state.bios_colour_select;
    if (bh == 0) {
        cs = static_cast<std::uint8_t>((cs & 0x20) | (bl & 0x1F)); // background and intensity
    } else if (bh == 1) {
        cs = static_cast<std::uint8_t>((cs & 0x1F) | ((bl & 1) << 5)); // palette 0 or 1
    } else {
        return;
    }
    state.bios_colour_select = cs;
    set_reg(RegTarget::colour_select, 0, cs);
}

} // namespace platform::video
