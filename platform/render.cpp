// The scan-out: at the active adapter's vertical retrace its memory becomes an
// RGB image. The colour adapters' register writes of the frame are replayed at
// the dot where the beam was when they were made, so a colour-select write in
// the middle of the picture changes the colours from that point on.
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/video_internal.h"

namespace platform::video {

namespace {

// Lit-dot colours as 0xRRGGBB. The Hercules picture uses only the normal one; the monochrome EGA
// picture uses both.
struct Phosphor {
    std::uint32_t normal;
    std::uint32_t bright;
};

Phosphor phosphor() {
    switch (state.tint) {
    case MonoTint::green:
        return {0x009800, 0x00FC00};
    case MonoTint::white:
        return {0xAAAAAA, 0xFFFFFF};
    case MonoTint::amber:
        break;
    }
    return {0xD08000, 0xFCD000};
}

// EGA palette value on a monochrome display: bit 3 video, bit 4 intensity.
std::uint32_t mono_rgb(std::uint8_t value) {
    // Without the video bit the dot is black whatever the intensity: 10h gives black, 08h normal,
    // 18h bright.
    if ((value & 0x08) == 0) {
        return 0x000000;
    }
    return (value & 0x10) ? phosphor().bright : phosphor().normal;
}

// How the picture of the colour adapter's current mode is laid out.
struct Layout {
    // Selects both how bytes are decoded into pixel values and how lines are laid out in memory.
    ModeKind kind;
    bool cga_card; // a genuine CGA (3D8h/3D9h colours) rather than an EGA
    bool mono;     // EGA mode 0Fh: phosphor colours
    bool rgbi;     // EGA 200-line mode: palette values seen by an RGBI monitor
    int width;
    int height;
    // Converts a pixel column into beam dots, the unit in which logged register writes are placed.
    int dots_per_pixel;
    int bytes_per_line;
    int sync_default; // CRTC 2 value at which the picture is centred
    int char_pixels;  // picture shift for one step of CRTC 2
};

// The registers resolved into final colours, indexed by pixel value. It holds until the next
// replayed write, then is rebuilt.
struct Lut {
    std::array<std::uint32_t, 16> colour{};
    std::uint32_t border = 0;
    bool blank = false;
};

Lut make_lut(const ScanRegs& r, const Layout& l) {
    Lut lut;
    if (l.cga_card) {
        const std::uint8_t cs = r.colour_select;
        // Bit 3 of the mode control register enables the video signal; with it clear, border and
        // picture are both black.
        lut.blank = (r.mode_control & 0x08) == 0;
        // In this mode the colour select register sets the foreground; pixel value 0 and the
        // border stay black.
        if (l.kind == ModeKind::cga_1bpp) {
            lut.colour[1] = cga_rgb(cs & 0x0F);
            return lut;
        }
        // Intensity lifts the three foreground colours by 8. With the black-and-white bit clear, a
        // colour select of 30h gives 11, 13 and 15 for pixel values 1 to 3.
        const int intensity = (cs & 0x10) ? 8 : 0;
        int c1 = 2, c2 = 4, c3 = 6;
        // This bit is tested first, so it overrides the palette choice in bit 5 of the colour
        // select register.
        if (r.mode_control & 0x04) {
            c1 = 3, c2 = 4, c3 = 7; // the black-and-white bit gives cyan, red, grey
        } else if (cs & 0x20) {
            c1 = 3, c2 = 5, c3 = 7;
        }
        lut.colour[0] = cga_rgb(cs & 0x0F);
        lut.colour[1] = cga_rgb(c1 + intensity);
        lut.colour[2] = cga_rgb(c2 + intensity);
        lut.colour[3] = cga_rgb(c3 + intensity);
        lut.border = lut.colour[0];
        return lut;
    }
    auto colour = [&](std::uint8_t v) {
        return l.mono ? mono_rgb(v) : l.rgbi ? rgbi_rgb(v) : ega_rgb(v);
    };
    for (int v = 0; v < 16; ++v) {
        // A disabled plane reads as 0 before the palette lookup: with planes 0 to 2 enabled, value
        // 13 uses palette entry 5.
        lut.colour[v] = colour(r.palette[v & r.plane_enable & 0x0F]);
    }
    lut.border = colour(r.overscan);
    return lut;
}

std::uint8_t ega_default_sync() {
    // The centred sync positions of the EGA mode set (CRTC 2).
    switch (ega.mode) {
    case 0x04:
    case 0x05:
    case 0x0D:
        return 0x2D;
    case 0x06:
    case 0x0E:
        return 0x59;
    default:
        return 0x53;
    }
}

std::uint8_t fetch(const Layout& l, std::uint32_t a) {
    if (l.cga_card) {
        // The mask repeats the card's 16 KB through higher addresses.
        return cga.memory[a & 0x3FFF];
    }
    a &= 0xFFFF;
    // The low bit picks the plane, yet the address is not halved: address 5 is read from plane 1
    // at offset 5.
    return ega.planes[a & 1][a]; // odd/even: even bytes in plane 0, odd in plane 1
}

// The pixel values of one whole line, byte by byte.
void line_values(const Layout& l, std::uint32_t line_address, std::vector<std::uint8_t>& values) {
    // The width comes from the buffer, and whole bytes are decoded, so it must be a multiple of 8
    // (4 for two bits per pixel) or the inner loops would write past the end.
    const int width = static_cast<int>(values.size());
    switch (l.kind) {
    case ModeKind::cga_2bpp:
        for (int x = 0; x < width; x += 4) {
            const std::uint8_t b = fetch(l, line_address + static_cast<std::uint32_t>(x >> 2));
            // The leftmost pixel sits in the top two bits: 1Bh decodes to 0, 1, 2, 3.
            for (int i = 0; i < 4; ++i) {
                values[static_cast<std::size_t>(x + i)] =
                    static_cast<std::uint8_t>((b >> (6 - 2 * i)) & 3);
            }
        }
        break;
    case ModeKind::cga_1bpp:
        for (int x = 0; x < width; x += 8) {
            const std::uint8_t b = fetch(l, line_address + static_cast<std::uint32_t>(x >> 3));
            for (int i = 0; i < 8; ++i) {
                values[static_cast<std::size_t>(x + i)] =
                    static_cast<std::uint8_t>((b >> (7 - i)) & 1);
            }
        }
        break;
    default:
        for (int x = 0; x < width; x += 8) {
            // The same offset is read from all four planes and wraps at 64 KB. Plane n supplies
            // bit n of the pixel value, so a dot set in planes 0 and 2 only has value 5.
            const std::uint32_t a = (line_address + static_cast<std::uint32_t>(x >> 3)) & 0xFFFF;
            const unsigned p0 = ega.planes[0][a], p1 = ega.planes[1][a], p2 = ega.planes[2][a],
                           p3 = ega.planes[3][a];
            for (int i = 0; i < 8; ++i) {
                const int bit = 7 - i;
                values[static_cast<std::size_t>(x + i)] =
                    static_cast<std::uint8_t>(((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) |
                                              (((p2 >> bit) & 1) << 2) | (((p3 >> bit) & 1) << 3));
            }
        }
        break;
    }
}

void fill_image(int width, int height, std::uint32_t rgb) {
    state.image.width = width;
    state.image.height = height;
    state.image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              rgb);
}

// The colour adapter's picture, register writes replayed at their beam positions.
void render_colour(std::uint64_t begin, const Timing& t, const Layout& l) {
    // A working copy of the registers as they stood before the logged writes; the replay below
    // changes only this copy.
    ScanRegs regs = state.log_base;
    const std::vector<RegWrite>& log = state.log;
    std::size_t next = 0;
    auto dot_of = [&](std::size_t k) -> std::int64_t {
        // Past the last write the position is the largest value, so the comparison in the pixel
        // loop fails and the log is not indexed beyond its end.
        if (k >= log.size()) {
            return std::numeric_limits<std::int64_t>::max();
        }
        // A write made before the frame began counts as made at its start.
        return static_cast<std::int64_t>(dots_since(t, begin, std::max(log[k].time, begin)));
    };
    std::int64_t next_dot = dot_of(next);
    Lut lut = make_lut(regs, l);
    // The start address is taken once a frame, at its start.
    const std::uint32_t start = static_cast<std::uint32_t>(regs.crtc[0x0C] << 8) | regs.crtc[0x0D];
    const bool interlaced = l.kind == ModeKind::cga_2bpp || l.kind == ModeKind::cga_1bpp;

    state.image.width = l.width;
    state.image.height = l.height;
    state.image.pixels.resize(static_cast<std::size_t>(l.width) *
                              static_cast<std::size_t>(l.height));
    std::uint32_t* out = state.image.pixels.data();
    std::vector<std::uint8_t> values(static_cast<std::size_t>(l.width));
    for (int y = 0; y < l.height; ++y) {
        const std::int64_t line_dot = static_cast<std::int64_t>(y) * t.dots;
        for (int sx = 0; sx < l.width; ++sx) {
            // Sync later (a larger CRTC 2) moves the picture left on the monitor.
            const int shift = (l.sync_default - regs.crtc[2]) * l.char_pixels;
            // sx is the column on the screen, x the column in the picture. With a default of 2Dh,
            // a CRTC 2 of 2Eh and 8 pixels a step, shift is -8: the first 8 picture columns fall
            // off the left and the last 8 screen columns show the border.
            const int x = sx - shift;
            const std::int64_t dot = line_dot + static_cast<std::int64_t>(x) * l.dots_per_pixel;
            if (dot >= next_dot) {
                // Several writes can be due by the same dot. They are applied in log order, which
                // must be time order, and the colours are rebuilt once afterwards.
                while (dot >= next_dot) {
                    apply(regs, log[next]);
                    next_dot = dot_of(++next);
                }
                lut = make_lut(regs, l);
            }
            if (sx == 0) {
                // The line's memory, with the registers in force at its first pixel.
                std::uint32_t line_address = 0;
                if (interlaced) {
                    line_address = 0x2000u * static_cast<std::uint32_t>(y & 1) +
                                   static_cast<std::uint32_t>(l.bytes_per_line * (y >> 1));
                } else {
                    // Bit 4 of CRTC 7 is bit 8 of the split line: with it set, a CRTC 18h of 2Ch
                    // gives 100h + 2Ch = 300. Lines from there on are read from address 0 instead
                    // of the start address.
                    const int split = regs.crtc[0x18] | ((regs.crtc[0x07] & 0x10) << 4);
                    line_address = y < split
                                       ? start + static_cast<std::uint32_t>(y * l.bytes_per_line)
                                       : static_cast<std::uint32_t>((y - split) * l.bytes_per_line);
                }
                line_values(l, line_address, values);
            }
            std::uint32_t rgb = lut.border;
            if (lut.blank) {
                rgb = 0;
            } else if (x >= 0 && x < l.width) {
                rgb = lut.colour[values[static_cast<std::size_t>(x)]];
            }
            *out++ = rgb;
        }
    }
}

void render_cga(std::uint64_t begin) {
    // The layout is fixed for the whole frame from the registers before the logged writes. A later
    // mode control write in the same frame can change colours and blanking, but not the
    // resolution.
    const ScanRegs& r = state.log_base;
    const std::uint8_t mc = r.mode_control;
    if ((mc & 0x02) == 0) {
        // Text: the characters are not drawn; the screen shows its border colour.
        const int width = (mc & 0x01) ? 640 : 320;
        fill_image(width, 200, (mc & 0x08) ? cga_rgb(r.colour_select & 0x0F) : 0);
        return;
    }
    Layout l{};
    l.cga_card = true;
    l.height = 200;
    l.bytes_per_line = 80;
    l.sync_default = 0x2D;
    if (mc & 0x10) {
        l.kind = ModeKind::cga_1bpp;
        l.width = 640;
        l.dots_per_pixel = 1;
        // A step is 16 dots in both modes: 16 pixels of one dot here, 8 pixels of two dots below.
        l.char_pixels = 16;
    } else {
        l.kind = ModeKind::cga_2bpp;
        l.width = 320;
        l.dots_per_pixel = 2;
        l.char_pixels = 8;
    }
    render_colour(begin, cga_timing, l);
}

void render_ega(std::uint64_t begin) {
    const ModeInfo* m = find_mode(ega.mode);
    // An unknown mode gives a black 640 x 350 image, a text mode a black image of its own size.
    if (m == nullptr || m->kind == ModeKind::text) {
        const int width = m ? m->width : 640;
        const int height = m ? m->height : 350;
        fill_image(width, height, 0);
        return;
    }
    const Timing& t = ega_timing();
    Layout l{};
    l.kind = m->kind;
    l.mono = m->kind == ModeKind::planar_mono;
    l.rgbi = !m->tall;
    l.width = m->width;
    l.height = m->height;
    // With 640 displayed dots, a 320-pixel mode gets 2 dots a pixel.
    l.dots_per_pixel = static_cast<int>(t.display_dots) / m->width;
    l.bytes_per_line = m->bytes_per_line;
    l.sync_default = ega_default_sync();
    l.char_pixels = 8;
    render_colour(begin, t, l);
}

void render_hercules() {
    // Graphics needs the adapter's graphics state, the graphics bit in mode control and its
    // permission bit in the configuration register, all three together.
    const bool graphics = herc.graphics && (herc.mode_control & 0x02) && (herc.config & 0x01);
    if (!graphics) {
        fill_image(720, 350, 0); // text: not drawn
        return;
    }
    if ((herc.mode_control & 0x08) == 0) {
        fill_image(720, 348, 0);
        return;
    }
    // The second 32 KB page is shown only if the configuration register permits it; otherwise the
    // page bit is ignored.
    const std::uint32_t page = ((herc.mode_control & 0x80) && (herc.config & 0x02)) ? 0x8000 : 0;
    const std::uint32_t on = phosphor().normal;
    fill_image(720, 348, 0);
    std::uint32_t* out = state.image.pixels.data();
    for (int y = 0; y < 348; ++y) {
        const std::uint32_t line = page + 0x2000u * static_cast<std::uint32_t>(y & 3) +
                                   90u * static_cast<std::uint32_t>(y >> 2);
        for (int x = 0; x < 720; ++x) {
            const std::uint8_t b =
                herc.memory[(line + static_cast<std::uint32_t>(x >> 3)) & 0xFFFF];
            // Bit 7 is the leftmost dot. Clear bits need no store because the image was filled
            // with black.
            if ((b >> (7 - (x & 7))) & 1) {
                *out = on;
            }
            ++out;
        }
    }
}

} // namespace

std::uint32_t cga_rgb(int colour) {
    // Only 6 itself is the exception: 14, its bright form, follows the general rule and gives
    // FFFF55h. The sums below peak at AAh + 55h = FFh, so no channel spills into the next.
    if (colour == 6) {
        return 0xAA5500; // brown: the monitor halves the green of dark yellow
    }
    const std::uint32_t i = (colour & 8) ? 0x55 : 0x00;
    const std::uint32_t r = ((colour & 4) ? 0xAA : 0x00) + i;
    const std::uint32_t g = ((colour & 2) ? 0xAA : 0x00) + i;
    const std::uint32_t b = ((colour & 1) ? 0xAA : 0x00) + i;
    return (r << 16) | (g << 8) | b;
}

std::uint32_t ega_rgb(int colour) {
    // Each channel has two bits, the low three adding AAh and the high three 55h. Value 14h has
    // strong red and weak green, giving AA5500h.
    const std::uint32_t r = ((colour & 0x04) ? 0xAA : 0x00) + ((colour & 0x20) ? 0x55 : 0x00);
    const std::uint32_t g = ((colour & 0x02) ? 0xAA : 0x00) + ((colour & 0x10) ? 0x55 : 0x00);
    const std::uint32_t b = ((colour & 0x01) ? 0xAA : 0x00) + ((colour & 0x08) ? 0x55 : 0x00);
    return (r << 16) | (g << 8) | b;
}

std::uint32_t rgbi_rgb(int colour) {
    // Bit 4 acts as the intensity and bits 3 and 5 are ignored, so 14h becomes colour 12, FF5555h,
    // where ega_rgb gives brown.
    return cga_rgb((colour & 0x07) | ((colour & 0x10) ? 8 : 0));
}

// The result is left in state.image, replacing the previous frame. The Hercules branch takes no
// start time because it replays nothing and draws from the registers as they stand now.
void scan_out(std::uint64_t frame_begin) {
    switch (state.active) {
    case Active::cga:
        render_cga(frame_begin);
        break;
    case Active::ega:
        render_ega(frame_begin);
        break;
    case Active::hercules:
        render_hercules();
        break;
    }
}

Image aspect_corrected(const Image& image, int scale) {
    // A scale below 1 counts as 1, and an image without area returns empty.
    const int n = std::max(scale, 1);
    Image out;
    if (image.width <= 0 || image.height <= 0) {
        return out;
    }
    out.width = image.width * n;
    // The height follows from the width alone to give 4:3: 320 x 200 at scale 2 becomes 640 x 480.
    out.height = out.width * 3 / 4;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    std::uint32_t* dst = out.pixels.data();
    for (int r = 0; r < out.height; ++r) {
        // Takes the source row under the centre of the output row. From 200 to 480 rows, row 0
        // maps to 0 and row 479 to 959 x 200 / 960 = 199, so the index stays below the source
        // height.
        const int src_row = static_cast<int>((2LL * r + 1) * image.height / (2LL * out.height));
        const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(src_row) *
                                                             static_cast<std::size_t>(image.width);
        for (int x = 0; x < image.width; ++x) {
            for (int k = 0; k < n; ++k) {
                *dst++ = src[x];
            }
        }
    }
    return out;
}

} // namespace platform::video
