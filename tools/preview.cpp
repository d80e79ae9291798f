/*
 * Turns the finished data files back into PNG images so that they can be looked at without running
 * the game. For each adapter the code builds a copy of its video memory in the planes of a
 * Decoded, either by decoding a picture stream or by placing raw bytes where they belong on the
 * screen. show() then converts that memory to an RGB image and save() scales and writes it; the
 * dust map skips the planes and is plotted straight into an Image. The steps share no state beyond
 * the files they read, and a file that cannot be opened or written ends the run with an exception.
 */
#include "preview.h"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/png.h"
#include "startup/picture_decoder.h"
#include "video_layout.h"

namespace tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string& path) {
    // Binary mode matters: text mode on Windows would translate line endings and shift every later
    // offset.
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void save(const std::string& path, const Image& im) {
    // Nearest-neighbour scaling to 960 x 720, the shape the monitor gives every mode.
    const int W = 960, H = 720;
    // Pixels are packed one per 32-bit word, row by row, in the same layout as im.rgb.
    std::vector<std::uint32_t> big(static_cast<std::size_t>(W * H));
    // Multiplying before dividing keeps the source index in range: for a 200-line image y = 719
    // gives 719 * 200 / 720 = 199, the last line. A width of 640 does not divide 960, so its
    // columns come out alternately two and one pixels wide.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            big[static_cast<std::size_t>(y * W + x)] =
                im.rgb[static_cast<std::size_t>((y * im.height / H) * im.width + x * im.width / W)];
    // A failed write is reported only through the return value, so it is turned into an exception
    // here.
    if (!platform::write_png(path, W, H, big.data()))
        throw std::runtime_error("cannot write " + path);
}

// The index is the four-bit pixel value made from the planes, bit p coming from plane p; regs says
// which colour each value shows.
std::array<std::uint32_t, 16> ega_palette(const std::array<std::uint8_t, 16>& regs) {
    std::array<std::uint32_t, 16> p{};
    for (std::size_t i = 0; i < 16; ++i)
        p[i] = ega_colour(regs[i]);
    return p;
}
// The starting point for the two register sets below, and used unchanged for the between-games
// picture. Changing an entry also changes the other sets wherever they do not overwrite it.
constexpr std::array<std::uint8_t, 16> ega_default = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
std::array<std::uint8_t, 16> ega_title_regs() {
    auto r = ega_default;
    r[1] = 0x12;
    r[2] = 0x14;
    r[3] = 0x17;
    return r;
}
// The crash picture sets plane 1 alone and so shows entry 2; the radar field sets planes 1 and 2
// and shows entry 6; full white is entry 15.
std::array<std::uint8_t, 16> ega_flight_regs() {
    auto r = ega_default;
    r[1] = 0x12, r[2] = 0x24, r[3] = 0x36, r[5] = 0x02, r[6] = 0x04, r[7] = 0x06;
    r[4] = 0x01, r[11] = 0x06, r[12] = 0x30, r[14] = 0x38, r[15] = 0x3F;
    return r;
}
constexpr std::uint32_t mono_white = 0xF0F0F0, hercules_amber = 0xFCB000;

// The score digits the game draws on the between-games picture (draw_score).
constexpr std::uint8_t cga_digits[11][14] = {
    {0xEA, 0xAF, 0xAF, 0xEB, 0xAF, 0xAB, 0xAE, 0xAB, 0xAA, 0xEB, 0xAB, 0xEB, 0xEA, 0xAF},
    {0xFA, 0xFF, 0xEA, 0xFF, 0xFA, 0xFF, 0xFA, 0xFF, 0xFA, 0xFF, 0xFA, 0xFF, 0xAA, 0xAF},
    {0xEA, 0xBF, 0xAF, 0xAF, 0xFF, 0xAF, 0xFA, 0xBF, 0xEB, 0xFF, 0xAF, 0xAF, 0xAA, 0xAF},
    {0xEA, 0xBF, 0xAF, 0xAF, 0xFF, 0xAF, 0xFA, 0xBF, 0xFF, 0xAF, 0xAF, 0xAF, 0xEA, 0xBF},
    {0xFE, 0xAF, 0xFA, 0xAF, 0xEB, 0xAF, 0xAF, 0xAF, 0xAA, 0xAB, 0xFF, 0xAF, 0xFE, 0xAB},
    {0xAA, 0xAF, 0xAF, 0xFF, 0xAA, 0xBF, 0xFF, 0xAF, 0xFF, 0xAF, 0xAF, 0xAF, 0xEA, 0xBF},
    {0xFA, 0xBF, 0xEB, 0xFF, 0xAF, 0xFF, 0xAA, 0xBF, 0xAF, 0xAF, 0xAF, 0xAF, 0xEA, 0xBF},
    {0xAA, 0xAF, 0xAF, 0xAF, 0xFF, 0xAF, 0xFE, 0xBF, 0xFA, 0xFF, 0xFA, 0xFF, 0xFA, 0xFF},
    {0xEA, 0xBF, 0xAF, 0xAF, 0xAF, 0xAF, 0xEA, 0xBF, 0xAF, 0xAF, 0xAF, 0xAF, 0xEA, 0xBF},
    {0xEA, 0xBF, 0xAF, 0xAF, 0xAF, 0xAF, 0xEA, 0xAF, 0xFF, 0xAF, 0xFE, 0xBF, 0xEA, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr std::uint8_t hi_digits[11][18] = {{0xC0, 0x0F, 0x0F, 0xC3, 0x0F, 0x03, 0x0C, 0x03, 0x00,
                                             0xC3, 0x03, 0xC3, 0x0F, 0xC3, 0x0F, 0xC3, 0xC0, 0x0F},
                                            {0xFC, 0x3F, 0xF0, 0x3F, 0xC0, 0x3F, 0xFC, 0x3F, 0xFC,
                                             0x3F, 0xFC, 0x3F, 0xFC, 0x3F, 0xFC, 0x3F, 0xC0, 0x03},
                                            {0xC0, 0x0F, 0x0F, 0xC3, 0xFF, 0xC3, 0xFF, 0x0F, 0xFC,
                                             0x3F, 0xF0, 0xFF, 0xC3, 0xFF, 0x0F, 0xC3, 0x00, 0x03},
                                            {0xC0, 0x0F, 0x0F, 0xC3, 0xFF, 0xC3, 0xFF, 0xC3, 0xF0,
                                             0x0F, 0xFF, 0xC3, 0xFF, 0xC3, 0x0F, 0xC3, 0xC0, 0x0F},
                                            {0xFF, 0x0F, 0xFC, 0x0F, 0xF0, 0x0F, 0xC3, 0x0F, 0x0F,
                                             0x0F, 0x00, 0x03, 0xFF, 0x0F, 0xFF, 0x0F, 0xFC, 0x03},
                                            {0x00, 0x03, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x00,
                                             0x0F, 0xFF, 0xC3, 0xFF, 0xC3, 0x0F, 0xC3, 0xC0, 0x0F},
                                            {0xF0, 0x3F, 0xC3, 0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x00,
                                             0x0F, 0x0F, 0xC3, 0x0F, 0xC3, 0x0F, 0xC3, 0xC0, 0x0F},
                                            {0x00, 0x03, 0x0F, 0xC3, 0xFF, 0xC3, 0xFF, 0x0F, 0xFC,
                                             0x3F, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF},
                                            {0xC0, 0x0F, 0x0F, 0xC3, 0x0F, 0xC3, 0x0F, 0xC3, 0xC0,
                                             0x0F, 0x0F, 0xC3, 0x0F, 0xC3, 0x0F, 0xC3, 0xC0, 0x0F},
                                            {0xC0, 0x0F, 0x0F, 0xC3, 0x0F, 0xC3, 0x0F, 0xC3, 0xC0,
                                             0x03, 0xFF, 0xC3, 0xFF, 0xC3, 0xFF, 0x0F, 0xC0, 0x3F},
                                            {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// Writes a score as the game does: four cells, units at the byte column.
void put_score(Adapter a, std::vector<std::uint8_t>& mem, int value, int column) {
    // Digits come out units first, so 1250 yields 0, 5, 2, 1 while the cell moves left. The value
    // must not be negative, because the remainder indexes the digit table; above 9999 the higher
    // digits are dropped.
    for (int i = 0; i < 4; ++i) {
        const int q = value / 10, r = value % 10;
        // Glyph 10 is the blank that replaces leading zeros. Both q and r must be 0, or the inner
        // zero of 1205 would vanish too; the i > 0 test lets a score of 0 still show one digit.
        const int g = (q == 0 && r == 0 && i > 0) ? 10 : r;
        value = q;
        // Each cell is two bytes wide. Column 30 puts the units at byte 30 and the thousands at
        // byte 24, which is pixel 96 on the CGA, the score_x of score_box().
        const int k = column - 2 * i;
        for (int row = 0; row < (a == Adapter::cga ? 7 : 9); ++row) {
            std::size_t o = 0;
            if (a == Adapter::cga) {
                static const int cga_rows[7] = {0, 0x2000, 80, 0x2050, 160, 0x20A0, 240};
                o = static_cast<std::size_t>(0x1CC0 + k + cga_rows[row]);
            } else if (a == Adapter::hercules) {
                static const int h_rows[9] = {0,      0x2000, 0x4000, 0x6000, 90,
                                              0x205A, 0x405A, 0x605A, 180};
                o = static_cast<std::size_t>(0x1C7F + k + h_rows[row]);
            } else {
                // EGA lines are consecutive: 6540h is 324 * 80, the top line given by score_box().
                o = static_cast<std::size_t>(0x6540 + k + 80 * row);
            }
            const std::uint8_t* d = a == Adapter::cga ? cga_digits[g] : hi_digits[g];
            // Both bytes replace what was there, so the digit brings its own background and needs
            // no clearing first.
            mem[o] = d[2 * row];
            mem[o + 1] = d[2 * row + 1];
        }
    }
}

struct Decoded {
    std::array<Bytes, 4> planes; // CGA, mono: plane 0 only
    std::size_t end = 0;         // position of the last end byte
};

// Unpacks a picture file into planes sized for the adapter. An EGA file holds two streams back to
// back, the others one; end is left on the final end byte, so data appended to the file starts at
// end + 1.
Decoded decode(Adapter a, const Bytes& file) {
    Decoded d;
    const std::size_t size = a == Adapter::cga        ? cga_memory_size
                             : a == Adapter::hercules ? hercules_memory_size
                                                      : ega_plane_size;
    // The planes need their full size first, since the decoder writes through a bare pointer.
    // Bytes that the stream does not reach stay 0.
    for (auto& p : d.planes)
        p.assign(size, 0);
    d.end = startup::decode_picture_stream(file.data(), file.size(), 0, d.planes[0].data(), size);
    // Each stream fills a pair of planes, so planes 0 and 1 are equal and so are 2 and 3. The
    // pixel values are therefore limited to 0, 3, 12 and 15.
    if (a == Adapter::ega) {
        d.planes[1] = d.planes[0];
        // The second stream begins just after the end byte of the first, hence d.end + 1.
        d.end = startup::decode_picture_stream(file.data(), file.size(), d.end + 1,
                                               d.planes[2].data(), size);
        d.planes[3] = d.planes[2];
    }
    return d;
}

// The letter is both the extension of the data file and part of the PNG name.
const char* ext_of(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return "C";
    case Adapter::ega:
        return "E";
    case Adapter::ega_mono:
        return "M";
    default:
        return "H";
    }
}

// Only the arguments for the adapter at hand count: ega_regs for the EGA, cga_select for the CGA,
// neither for the one-bit screens. The CGA gets a single palette here, where the raster title
// passes one per line.
Image show(Adapter a, Decoded& d, const std::array<std::uint8_t, 16>& ega_regs,
           std::uint8_t cga_select) {
    if (a == Adapter::cga)
        return show_cga(d.planes[0], {cga_colour_select(cga_select)});
    if (a == Adapter::ega)
        return show_ega(d.planes, ega_palette(ega_regs));
    return show_mono(d.planes[0], a, a == Adapter::hercules ? hercules_amber : mono_white);
}

void pictures(const std::string& dir, const std::string& out) {
    for (Adapter a : {Adapter::cga, Adapter::ega, Adapter::ega_mono, Adapter::hercules}) {
        const std::string e = ext_of(a);
        // The raw bytes are kept because the raster table is read from them after decoding.
        const Bytes title = read_file(dir + "/TITLE." + e);
        Decoded t = decode(a, title);
        save(out + "/title_" + e + ".png", show(a, t, ega_title_regs(), 0x10));
        if (a == Adapter::cga) {
            // Under fast timing: table line k reaches screen line k + 10; above and
            // below the table the last line's value stays in force.
            std::vector<std::array<std::uint32_t, 4>> lines;
            for (int y = 0; y < 200; ++y) {
                const int line = y - 10;
                const std::size_t k = static_cast<std::size_t>(line < 0 || line > 159 ? 159 : line);
                // Each table row has six values, of which the first stands for the whole line. The
                // index is not checked, so the CGA title must carry all 160 rows after its end
                // byte.
                lines.push_back(cga_colour_select(title[t.end + 1 + 6 * k]));
            }
            save(out + "/title_C_raster.png", show_cga(t.planes[0], lines));
        }
        Decoded r = decode(a, read_file(dir + "/RETITLE." + e));
        // On the EGA the digits go into planes 0 and 1 alike, keeping that pair equal as decode()
        // left it.
        for (int p = 0; p < (a == Adapter::ega ? 2 : 1); ++p) {
            put_score(a, r.planes[static_cast<std::size_t>(p)], 1250, 30);
            put_score(a, r.planes[static_cast<std::size_t>(p)], 4780, 66);
        }
        // 30h differs from the title's 10h in bit 5, which selects the other CGA palette.
        save(out + "/retitle_" + e + ".png", show(a, r, ega_default, 0x30));
    }
}

void crash(const std::string& dir, const std::string& out) {
    const Bytes crash = read_file(dir + "/CRASH");
    // AAh keeps the upper bit of each pair, so colour 3 becomes colour 2 on the CGA and a solid
    // area becomes every other dot on the one-bit screens.
    auto masked = [&](std::size_t i, bool mask) {
        return mask ? static_cast<std::uint8_t>(crash[i] & 0xAA) : crash[i];
    };
    for (Adapter a : {Adapter::cga, Adapter::ega, Adapter::ega_mono, Adapter::hercules}) {
        Decoded d;
        const std::size_t size = a == Adapter::cga        ? cga_memory_size
                                 : a == Adapter::hercules ? hercules_memory_size
                                                          : ega_plane_size;
        for (auto& p : d.planes)
            p.assign(size, 0);
        Bytes& m = a == Adapter::ega ? d.planes[1] : d.planes[0];
        const bool mask = a != Adapter::ega;
        // The fill equals a fully set picture byte after masking, so no seam shows where the
        // picture meets the area around it.
        const std::uint8_t fill = mask ? 0xAA : 0xFF;
        const int first = a == Adapter::cga ? 3 : a == Adapter::hercules ? 4 : 5;
        const int last = a == Adapter::cga ? 144 : a == Adapter::hercules ? 251 : 253;
        const int crash_top = a == Adapter::cga ? 48 : a == Adapter::hercules ? 76 : 78;
        // Each of the 25 picture rows is repeated on this many lines: 50 lines on the CGA, 48 to
        // 97, and 100 lines elsewhere.
        const int per_row = a == Adapter::cga ? 2 : 4;
        const int shift = a == Adapter::hercules ? 4 : 0;
        const int width = a == Adapter::hercules ? 88 : 78;
        for (int y = first; y <= last; ++y) {
            // The extra byte leaves the first byte of the line, the side strip, untouched.
            const std::size_t o = line_offset(a, y) + 1;
            // Division rounds towards zero, so the line just above the picture also gives row 0;
            // the y >= crash_top test below is what keeps it out.
            const int row = (y - crash_top) / per_row;
            for (int b = 0; b < width; ++b) {
                // Picture bytes 0 and 79 fall under the side strips and are skipped. On Hercules
                // byte 1 lands at b = 4 and byte 78 at b = 81, with fill on both sides.
                const int src = b - shift + 1;
                if (y >= crash_top && row < 25 && src >= 1 && src <= 78)
                    m[o + static_cast<std::size_t>(b)] =
                        masked(static_cast<std::size_t>(row * 80 + src), mask);
                else
                    m[o + static_cast<std::size_t>(b)] = fill;
            }
        }
        save(out + "/crash_" + ext_of(a) + ".png", show(a, d, ega_flight_regs(), 0x10));
    }
}

void radar(const std::string& dir, const std::string& out) {
    for (Adapter a : {Adapter::cga, Adapter::ega, Adapter::ega_mono, Adapter::hercules}) {
        const bool cga = a == Adapter::cga;
        const Bytes pic = read_file(dir + (cga ? "/RADAR.L" : "/RADAR.H"));
        Decoded d;
        const std::size_t size = cga                      ? cga_memory_size
                                 : a == Adapter::hercules ? hercules_memory_size
                                                          : ega_plane_size;
        for (auto& p : d.planes)
            p.assign(size, 0);
        const int bpl = bytes_per_line(a);
        const int h = screen_height(a);
        // The flight frame: bars, side strips, panel.
        const int bar2 = cga ? 146 : 256, panel = cga ? 150 : 260;
        for (int y = 0; y < h; ++y) {
            const std::size_t o = line_offset(a, y);
            for (int b = 0; b < bpl; ++b) {
                std::uint8_t v = 0;
                if (y < 2 || (y >= bar2 && y < bar2 + 2) ||
                    (y >= panel && y < (cga                      ? 200
                                        : a == Adapter::hercules ? 344
                                                                 : 350)))
                    v = 0xFF;
                else if (b == 0)
                    v = 0xF0;
                else if (b == bpl - 1)
                    v = 0x0F;
                // Writing all four planes makes the frame white on the EGA; the other adapters
                // show plane 0 only.
                for (int p = 0; p < 4; ++p)
                    d.planes[static_cast<std::size_t>(p)][o + static_cast<std::size_t>(b)] = v;
            }
        }
        const int top = cga ? 77 : 117;
        // The 27th byte must fall on the last byte of the line: 53 + 26 = 79 of 80, or on Hercules
        // 63 + 26 = 89 of 90.
        const int left = (cga                      ? 40
                          : a == Adapter::hercules ? 45
                                                   : 40) +
                         13 + (a == Adapter::hercules ? 5 : 0);
        // The file must be a whole number of 27-byte rows, as the inner loop reads a full row each
        // time.
        for (std::size_t k = 0; k * 27 < pic.size(); ++k) {
            const std::size_t o =
                line_offset(a, top + static_cast<int>(k)) + static_cast<std::size_t>(left);
            for (std::size_t i = 0; i < 27; ++i) {
                const std::uint8_t v = pic[k * 27 + i];
                if (a == Adapter::ega) {
                    // The frame drawn above already has a white side strip here. Copying the last
                    // byte as well would recolour it like the radar field.
                    if (k >= 4 && i == 26)
                        continue;
                    // The top four rows and the left byte go to all planes and show white; the
                    // rest sets planes 1 and 2 only, giving colour 6.
                    const bool white = k < 4 || i == 0;
                    for (int p = 0; p < 4; ++p)
                        d.planes[static_cast<std::size_t>(p)][o + i] =
                            (white || p == 1 || p == 2) ? v : 0;
                } else {
                    d.planes[0][o + i] = v;
                }
            }
        }
        save(out + "/radar_" + std::string(cga ? "L_" : "H_") + ext_of(a) + ".png",
             show(a, d, ega_flight_regs(), 0x10));
    }
}

void dust(const std::string& dir, const std::string& out) {
    for (Adapter a : {Adapter::cga, Adapter::ega, Adapter::ega_mono, Adapter::hercules}) {
        const Bytes map = read_file(dir + "/DUSTMAP." + ext_of(a));
        const int w = screen_width(a), h = screen_height(a);
        Image im{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0x202020)};
        const int top = a == Adapter::cga ? 3 : 5;
        const int bottom = a == Adapter::cga ? 144 : 253;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < w; ++x)
                im.rgb[static_cast<std::size_t>(y * w + x)] = 0x403020;
        for (std::size_t i = 0; i + 1 < map.size(); i += 2) {
            // Offsets are stored low byte first, as dustmap_file() writes them.
            const int off = map[i] | map[i + 1] << 8;
            // i counts bytes, two to an offset, so white marks the first 8 specks, yellow those up
            // to 64, orange up to 128 and red the rest.
            const std::uint32_t c = i < 16    ? 0xFFFFFF
                                    : i < 128 ? 0xFFFF00
                                    : i < 256 ? 0xFF8000
                                              : 0xFF0000;
            for (int y = 0; y < h; ++y) {
                const int lo = static_cast<int>(line_offset(a, y));
                const int bpl = bytes_per_line(a);
                if (off >= lo && off < lo + bpl)
                    for (int x = 0; x < 8 * (a == Adapter::cga ? 1 : 1); ++x) {
                        // A CGA byte holds four pixels, so there x % 4 paints the same four twice;
                        // elsewhere each byte gives eight.
                        const int px = (off - lo) * (a == Adapter::cga ? 4 : 8) +
                                       x % (a == Adapter::cga ? 4 : 8);
                        im.rgb[static_cast<std::size_t>(y * w + px)] = c;
                    }
            }
        }
        save(out + "/dust_" + ext_of(a) + ".png", im);
    }
}

void panel(const std::string& dir, const std::string& out) {
    const char* lines[4] = {
        " ALT      M   DIST     M    XRNG     M  ", " VELZ     M:S VELY     M:S  VELX     M:S",
        " HIGH RATE    PTCH  =12 DEG  ROLL  =3  DEG", " ENG   100@   FUEL  47 @    TIME   12 MIN"};
    for (bool cga : {true, false}) {
        const Bytes chars = read_file(dir + (cga ? "/CHARS.L" : "/CHARS.H"));
        const Adapter a = cga ? Adapter::cga : Adapter::ega;
        Decoded d;
        for (auto& p : d.planes)
            p.assign(cga ? cga_memory_size : ega_plane_size, 0);
        // The panel is first filled with set bits, which are paper; the glyphs then bring the ink
        // as clear bits.
        const int first = cga ? 150 : 260, lastl = cga ? 199 : 349;
        for (int y = first; y <= lastl; ++y)
            for (int b = 0; b < 80; ++b)
                for (auto& p : d.planes)
                    p[line_offset(a, y) + static_cast<std::size_t>(b)] = 0xFF;
        for (int n = 0; n < 4; ++n) {
            const std::string s = lines[n];
            for (std::size_t k = 0; k < 40 && k < s.size(); ++k) {
                const std::uint8_t code = static_cast<std::uint8_t>(s[k]);
                // The file starts at code 48, so spaces and other lower codes borrow glyph 11,
                // code 59, which is solid paper as long as the font has no art for it.
                const int g = (code >= 48 && code < 128) ? code - 48 : 11;
                // "HIGH RATE" in colour 2 on the third line, everything else colour 3.
                const bool red = n == 2 && k >= 1 && k <= 13;
                // Text lines are 12 lines apart on the CGA, starting at 152, and 20 apart on the
                // EGA, starting at 264.
                const int y0 = (cga ? 152 : 264) + 12 * n * (cga ? 1 : 0) + 20 * n * (cga ? 0 : 1);
                for (int row = 0; row < (cga ? 10 : 18); ++row) {
                    // Each character takes two bytes, so 40 of them fill the 80-byte line.
                    const std::size_t o = line_offset(a, y0 + row) + 2 * k;
                    // A glyph takes 20 bytes (10 rows) or 36 (18 rows), left byte first, matching
                    // chars_file(). The font's cell height must agree, or every glyph after the
                    // first is read from the wrong place.
                    std::uint16_t wv = static_cast<std::uint16_t>(
                        chars[static_cast<std::size_t>(g * (cga ? 20 : 36) + 2 * row)] << 8 |
                        chars[static_cast<std::size_t>(g * (cga ? 20 : 36) + 2 * row + 1)]);
                    if (cga) {
                        if (red)
                            wv &= 0xAAAA;
                        d.planes[0][o] = static_cast<std::uint8_t>(wv >> 8);
                        d.planes[0][o + 1] = static_cast<std::uint8_t>(wv);
                    } else {
                        // Colour 13 paper: planes 0, 2 and 3 take the glyph, plane 1 gets 0.
                        for (int p = 0; p < 4; ++p) {
                            // Without plane 1, white paper of value 15 drops to 13, while ink is 0
                            // in every plane and stays black.
                            const bool zero = red && p == 1;
                            d.planes[static_cast<std::size_t>(p)][o] =
                                zero ? 0 : static_cast<std::uint8_t>(wv >> 8);
                            d.planes[static_cast<std::size_t>(p)][o + 1] =
                                zero ? 0 : static_cast<std::uint8_t>(wv);
                        }
                    }
                }
            }
        }
        save(out + std::string("/chars_") + (cga ? "L.png" : "H.png"),
             show(a, d, ega_flight_regs(), 0x10));
    }
}

} // namespace

// The five steps are independent and could run in any order, but an exception in one skips the
// rest and leaves the images already written in place.
void write_previews(const std::string& data_dir, const std::string& png_dir) {
    pictures(data_dir, png_dir);
    crash(data_dir, png_dir);
    radar(data_dir, png_dir);
    dust(data_dir, png_dir);
    panel(data_dir, png_dir);
}

} // namespace tools
