// The Hercules graphics card on the monochrome ports: 64 KB at B000h (page 1 at
// B800h only when the configuration switch maps it), CRTC 3B4h/3B5h, mode
// control 3B8h, status 3BAh, configuration switch 3BFh. With `graphics` off the
// same code is a plain monochrome text adapter: 4 KB at B000h and no 3BFh.
#include "platform/video_internal.h"

namespace platform::video {

Hercules herc;

namespace {

// CRTC registers 0-11 of the 80 x 25 text mode.
constexpr std::array<std::uint8_t, 12> crtc_text{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

} // namespace

void hercules_reset(bool graphics_card) {
    herc.graphics = graphics_card;
    herc.crtc_index = 0;
    herc.crtc = {};
    herc.config = 0;
    herc.memory.fill(0);
    hercules_set_text_mode();
}

bool hercules_handles(std::uint16_t port) {
    switch (port) {
    case 0x3B4:
    case 0x3B5:
    case 0x3B8:
    case 0x3BA:
        return true;
    case 0x3BF:
        return herc.graphics;
    default:
        return false;
    }
}

std::uint8_t hercules_in(std::uint16_t port) {
    switch (port) {
    case 0x3BA: {
        // Bit 0: display not active; bit 7: 0 during vertical retrace (the card's
        // own sense, the reverse of the colour adapters' bit 3); bit 3: the video
        // dot, taken as 0.
        const Beam b = beam_at(hercules_timing, clock.now);
        std::uint8_t status = 0x80;
        if (b.line >= hercules_timing.display_lines || b.dot >= hercules_timing.display_dots) {
            status |= 0x01;
        }
        if (b.line >= hercules_timing.retrace_start) {
            status &= 0x7F;
        }
        return status;
    }
    case 0x3B5:
        if (herc.crtc_index >= 0x0E && herc.crtc_index <= 0x11) {
            return herc.crtc[herc.crtc_index];
        }
        return 0xFF;
    default:
        return 0xFF; // 3B4h, 3B8h and 3BFh are write-only
    }
}

void hercules_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case 0x3B4:
        herc.crtc_index = value & 0x1F;
        break;
    case 0x3B5:
        if (herc.crtc_index < herc.crtc.size()) {
            herc.crtc[herc.crtc_index] = value;
        }
        break;
    case 0x3B8:
        herc.mode_control = value;
        if (herc.graphics && (value & 0x02) && (herc.config & 0x01)) {
            make_active(Active::hercules);
        }
        break;
    case 0x3BF:
        herc.config = value & 0x03;
        break;
    default:
        break;
    }
}

int hercules_offset(std::uint32_t address) {
    if (address < 0xB0000 || address >= 0xC0000) {
        return -1;
    }
    const auto off = static_cast<int>(address - 0xB0000);
    if (!herc.graphics) {
        return off < 0x1000 ? off : -1;
    }
    if (off < 0x8000 || (herc.config & 0x02)) {
        return off;
    }
    return -1;
}

void hercules_set_text_mode() {
    for (std::size_t i = 0; i < crtc_text.size(); ++i) {
        herc.crtc[i] = crtc_text[i];
    }
    herc.mode_control = 0x29; // 80 x 25 text, video on, blinking
    for (std::size_t i = 0; i < 0x1000; ++i) {
        herc.memory[i] = (i & 1) ? 0x07 : 0x20;
    }
}

} // namespace platform::video
