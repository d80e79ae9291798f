// The print-screen dump and the printer: the command stream of each adapter,
// where screen pixels land on paper, CGA shading, the pause around the dump, a
// printer that times out, the BIOS printer service, and the print renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "display/driver_table.h"
#include "fixture.h"
#include "flight/flight_state.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/video_internal.h"
#include "startup/config.h"
#include "startup/printer_dump.h"
#include "tools/printer_render.h"

namespace {

using platform::VideoHardware;
using startup::config;
namespace printer = platform::printer;
namespace video = platform::video;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t ms = platform::pit_hz / 1000;

// A machine with the adapter set up and its screen cleared; the printer keeps
// what it prints.
void start(char letter) {
    testing_support::start_adapter(letter);
    startup::print_busy = 0;
    printer::reset();
    printer::keep_printed(true);
}

// One screen byte; EGA mono through plane 0, which the CPU reads in mode 0Fh.
void poke(char letter, std::uint32_t offset, std::uint8_t value) {
    if (letter == 'M') {
        video::ega.planes[0][offset] = value;
    } else {
        platform::write8(config.video_segment, static_cast<std::uint16_t>(offset), value);
    }
}

void fill_screen(char letter, std::uint8_t value) {
    for (std::uint32_t offset = 0; offset < 0x8000; ++offset) {
        poke(letter, offset, value);
    }
}

Bytes graphics_head(int margin) {
    Bytes b{0x1B, 'L', 0x6A, 0x03};
    b.insert(b.end(), static_cast<std::size_t>(margin), 0x00);
    return b;
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t count) {
    if (from + count > b.size()) {
        return {};
    }
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

struct Layout {
    char letter;
    int margin;
    int picture;
    int bands;
    bool bottom_border;
};
constexpr Layout layouts[] = {
    {'C', 226, 640, 25, true},
    {'M', 226, 640, 32, true},
    {'H', 146, 720, 44, false},
};

TEST(PrintScreenDump, CommandStreamOfEachAdapter) {
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.letter);
        start(l.letter);
        startup::print_screen_handler();
        const Bytes& p = printer::printed();
        const Bytes head = graphics_head(l.margin);
        const std::size_t line = head.size() + 4 + static_cast<std::size_t>(l.picture) + 4;
        ASSERT_EQ(line, 4u + 874u); // every graphics line has 874 columns

        std::size_t at = 0;
        EXPECT_EQ(slice(p, at, 7), (Bytes{0x0D, 0x0A, 0x0D, 0x0A, 0x1B, 'A', 8}));
        at += 7;
        Bytes top = head;
        top.insert(top.end(), 4u + static_cast<std::size_t>(l.picture) + 4u, 0x03);
        top.insert(top.end(), {0x0D, 0x0A});
        EXPECT_EQ(slice(p, at, top.size()), top);
        at += top.size();
        for (int band = 0; band < l.bands; ++band) {
            Bytes start_of_line = head;
            start_of_line.insert(start_of_line.end(), 4, 0xFF);
            ASSERT_EQ(slice(p, at, head.size() + 4), start_of_line) << "band " << band;
            EXPECT_EQ(slice(p, at + line - 4, 6), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0D, 0x0A}))
                << "band " << band;
            at += line + 2;
        }
        if (l.bottom_border) {
            Bytes bottom = head;
            bottom.insert(bottom.end(), 648, 0xC0);
            EXPECT_EQ(slice(p, at, bottom.size()), bottom);
            at += bottom.size();
        }
        EXPECT_EQ(slice(p, at, 8), (Bytes{0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x1B, '2'}));
        EXPECT_EQ(p.size(), at + 8);
    }
}

TEST(PrintScreenDump, ColourEgaPrintsNothing) {
    start('E');
    config.video_segment = 0xA000;
    flight::state.paused = 0;
    startup::print_screen_handler();
    EXPECT_TRUE(printer::printed().empty());
    EXPECT_EQ(flight::state.paused, 0);
    EXPECT_EQ(startup::print_busy, 0);
    EXPECT_TRUE(platform::interrupts_enabled());
}

// The first printed row of the picture: 2 feeds of 1/6 inch, then the top
// border line of 8/72 inch.
constexpr int picture_top = 2 * 12 + 8;

// The lines of every 11 that EGA mono prints.
constexpr int mono_lines[8] = {0, 1, 3, 4, 6, 7, 9, 10};

// Every lit pixel prints blank and every dark one as a dot, each in the row
// and column it has on screen (EGA mono: 8 of every 11 lines), with the frame
// around. The screen is a pattern that differs in every byte and line.
TEST(PrintScreenDump, MonochromePixelsLandWhereTheScreenShowsThem) {
    struct Case {
        char letter;
        int margin, width, lines, printed_rows;
    };
    for (const Case c : {Case{'H', 146, 720, 352, 352}, Case{'M', 226, 640, 352, 256}}) {
        SCOPED_TRACE(c.letter);
        start(c.letter);
        auto pattern = [](int x, int y) { return ((x * 7 + y * 3 + (x * y) / 5) % 11) < 5; };
        auto offset = [&](int x, int y) {
            return c.letter == 'H'
                       ? 0x2000u * static_cast<unsigned>(y % 4) +
                             90u * static_cast<unsigned>(y / 4) + static_cast<unsigned>(x / 8)
                       : 80u * static_cast<unsigned>(y) + static_cast<unsigned>(x / 8);
        };
        for (int y = 0; y < c.lines; ++y) {
            for (int xb = 0; xb < c.width / 8; ++xb) {
                std::uint8_t v = 0;
                for (int k = 0; k < 8; ++k) {
                    v = static_cast<std::uint8_t>(v | (pattern(xb * 8 + k, y) ? 0x80 >> k : 0));
                }
                poke(c.letter, offset(xb * 8, y), v);
            }
        }
        startup::print_screen_handler();
        const printer_render::Sheet s = printer_render::read_stream(printer::printed());
        ASSERT_TRUE(s.error.empty()) << s.error;
        const int left = c.margin + 4;
        int mismatches = 0;
        for (int row = 0; row < c.printed_rows; ++row) {
            const int y = c.letter == 'H' ? row : (row / 8) * 11 + mono_lines[row % 8];
            for (int x = 0; x < c.width; ++x) {
                if (s.dot(left + x, picture_top + row) == pattern(x, y)) {
                    ++mismatches;
                }
            }
            for (int k = 1; k <= 4; ++k) {
                EXPECT_TRUE(s.dot(left - k, picture_top + row) &&
                            s.dot(left + c.width - 1 + k, picture_top + row));
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Top border: the two rows above the picture, across the frame only.
        EXPECT_TRUE(s.dot(left - 4, picture_top - 1) && s.dot(left + c.width + 3, picture_top - 2));
        EXPECT_FALSE(s.dot(left - 5, picture_top - 1) || s.dot(left, picture_top - 3));
        const int below = picture_top + c.printed_rows;
        EXPECT_EQ(s.dot(left - 4, below) && s.dot(left + c.width + 3, below + 1), c.letter == 'M');
        EXPECT_FALSE(s.dot(left, below + 2));
    }
}

// CGA: each 2-bit pixel prints as two columns, shaded by colour. Within a
// band's 8 rows, colour 1 leaves one dot in alternate rows, staggered between
// neighbouring pixels.
TEST(PrintScreenDump, CgaColoursPrintAsFourShades) {
    struct Case {
        std::uint8_t screen; // four pixels of one colour
        Bytes columns;       // the 8 printer columns of one screen byte
    };
    const Case cases[] = {
        {0x00, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // black
        {0x55, {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00}}, // quarter tone
        {0xAA, {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}}, // half tone
        {0xFF, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, // white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.screen));
        start('C');
        fill_screen('C', c.screen);
        startup::print_screen_handler();
        const Bytes& p = printer::printed();
        const std::size_t first_band = 7 + 4 + 874 + 2;
        for (int band = 0; band < 25; ++band) {
            const std::size_t picture = first_band + static_cast<std::size_t>(band) * 880 + 4 + 230;
            for (std::size_t col = 0; col < 640; col += 8) {
                ASSERT_EQ(slice(p, picture + col, 8), c.columns)
                    << "band " << band << " col " << col;
            }
        }
    }
}

// The band's rows come from both CGA banks, two scan lines apart in each.
TEST(PrintScreenDump, CgaBandTakesEightScanLinesFromBothBanks) {
    start('C');
    fill_screen('C', 0xFF);
    // Scan line 2 of band 3 (line 26), leftmost pixel black; line 31, last pixel.
    poke('C', 80 * 13, 0x3F);
    poke('C', 0x2000 + 80 * 15 + 79, 0xFC);
    startup::print_screen_handler();
    const printer_render::Sheet s = printer_render::read_stream(printer::printed());
    int dots = 0;
    for (int row = picture_top; row < picture_top + 200; ++row) {
        for (int x = 230; x < 230 + 640; ++x) {
            dots += s.dot(x, row) ? 1 : 0;
        }
    }
    EXPECT_EQ(dots, 4);
    EXPECT_TRUE(s.dot(230, picture_top + 26) && s.dot(231, picture_top + 26));
    EXPECT_TRUE(s.dot(230 + 638, picture_top + 31) && s.dot(230 + 639, picture_top + 31));
}

// Pressed through the keyboard: the flight is paused for the dump's length, the
// timer keeps running, a second press during the dump prints nothing more,
// and `paused` comes back as it was.
struct DuringDump {
    int ticks = 0;
    int ticks_paused = 0;
    int ticks_busy = 0;
    bool pressed_again = false;
};
DuringDump during;

void watch_tick() {
    ++during.ticks;
    during.ticks_paused += flight::state.paused == 1 ? 1 : 0;
    during.ticks_busy += startup::print_busy == 1 ? 1 : 0;
    if (startup::print_busy == 1 && !during.pressed_again) {
        during.pressed_again = true;
        const auto key = platform::keyboard::key_from_name("PrintScreen");
        platform::keyboard::key_down(*key);
        platform::keyboard::key_up(*key);
    }
}

TEST(PrintScreenDump, PausesWhilePrintingAndIgnoresASecondPress) {
    for (const std::uint8_t paused_before : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(paused_before));
        start('H');
        platform::set_vector(5, startup::print_screen_handler);
        platform::set_vector(0x1C, watch_tick);
        during = DuringDump{};
        flight::state.paused = paused_before;
        const auto key = platform::keyboard::key_from_name("PrintScreen");
        platform::keyboard::key_down(*key);
        platform::keyboard::key_up(*key);
        platform::consume(1000 * ms);
        EXPECT_EQ(printer::printed().size(), 39615u); // one dump
        EXPECT_TRUE(during.pressed_again);
        EXPECT_GE(during.ticks_busy, 2);
        EXPECT_EQ(during.ticks_paused,
                  during.ticks_busy + (paused_before ? during.ticks - during.ticks_busy : 0));
        EXPECT_EQ(flight::state.paused, paused_before);
        EXPECT_EQ(startup::print_busy, 0);
        EXPECT_TRUE(platform::interrupts_enabled());
    }
}

TEST(PrintScreenDump, PrinterThatTimesOut) {
    // A byte gets the same byte again until the printer takes it: a short
    // outage loses nothing.
    start('C');
    startup::print_screen_handler();
    const Bytes ready_stream = printer::printed();
    start('C');
    printer::go_off_line(startup::print_attempts - 1);
    const std::uint64_t t0 = platform::now_ticks();
    startup::print_screen_handler();
    EXPECT_EQ(printer::printed(), ready_stream);
    EXPECT_GE(platform::now_ticks() - t0, (startup::print_attempts - 1) * printer::time_out_wait);

    // A printer that stays off line: the dump gives up after one byte's
    // attempts, and the game goes on as before.
    start('C');
    flight::state.paused = 0;
    printer::go_off_line(1000000);
    const std::uint64_t t1 = platform::now_ticks();
    startup::print_screen_handler();
    EXPECT_TRUE(printer::printed().empty());
    EXPECT_LE(platform::now_ticks() - t1, (startup::print_attempts + 1) * printer::time_out_wait);
    EXPECT_EQ(flight::state.paused, 0);
    EXPECT_EQ(startup::print_busy, 0);
    printer::go_off_line(0);
}

TEST(BiosPrinter, AnswersAsAReadyPrinter) {
    struct Case {
        std::uint16_t ax, dx;
        std::uint16_t ax_after;
        bool printed;
    };
    const Case cases[] = {
        {0x0041, 0, 0x9041, true},  // print 'A': selected, not busy
        {0x0142, 0, 0x9042, false}, // initialise
        {0x0243, 0, 0x9043, false}, // status
        {0x0044, 1, 0x0044, false}, // no second printer: AX unchanged
        {0x0345, 0, 0x0345, false}, // no such function
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ax);
        testing_support::fresh(testing_support::machine(VideoHardware::cga));
        printer::reset();
        printer::keep_printed(true);
        platform::Regs r;
        r.ax = c.ax;
        r.dx = c.dx;
        platform::bios_printer(r);
        EXPECT_EQ(r.ax, c.ax_after);
        EXPECT_EQ(printer::printed(), c.printed ? Bytes{static_cast<std::uint8_t>(c.ax)} : Bytes{});
    }
    printer::reset();
    printer::go_off_line(1);
    platform::Regs r;
    r.ax = 0x0041;
    platform::bios_printer(r);
    EXPECT_EQ(r.ah() & printer::status_time_out, printer::status_time_out);
    EXPECT_TRUE(printer::printed().empty());
    r.ax = 0x0041;
    platform::bios_printer(r);
    EXPECT_EQ(r.ah(), printer::status_ready);
}

TEST(PrinterOutput, BytesReachTheFile) {
    const testing_support::TempDir dir("printer");
    const std::string path = (dir.path / "out.prn").string();
    ASSERT_TRUE(printer::open_output(path));
    for (const std::uint8_t b : {0x1B, 0x41, 0x08, 0x0D, 0x0A}) {
        platform::Regs r;
        r.ax = b;
        platform::bios_printer(r);
    }
    printer::close_output();
    std::ifstream f(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, std::string("\x1B\x41\x08\x0D\x0A"));
    EXPECT_FALSE(printer::open_output((dir.path / "no" / "such.prn").string()));
}

// --- The print renderer ----------------------------------------------------------

struct Dot {
    int column, row;
};

TEST(PrintRenderer, StreamsGiveTheirDots) {
    Bytes text_then_long_line{'x', 0x1B, 'L', 0x01, 0x01, 0x80};
    text_then_long_line.resize(text_then_long_line.size() + 256); // 257 columns in all
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Dot> dots; // every dot, in any order
        int rows;
    };
    const Case cases[] = {
        {"pins top to bottom, one column each",
         {0x1B, 'L', 3, 0, 0x80, 0x01, 0x00},
         {{0, 0}, {1, 7}},
         8},
        {"ESC A 8 bands touch, CR returns",
         {0x1B, 'A', 8, 0x1B, 'L', 1, 0, 0x01, 0x0D, 0x0A, 0x1B, 'L', 2, 0, 0x00, 0x80},
         {{0, 7}, {1, 8}},
         9},
        {"power-on and ESC 2 spacing is 1/6 inch; LF alone keeps the column",
         {0x1B, 'L', 1, 0, 0x80, 0x0A, 0x1B, 'A', 3, 0x1B, '2',
          0x1B, 'L', 1, 0, 0x80, 0x0A, 0x1B, 'L', 1, 0,    0x80},
         {{0, 0}, {1, 12}, {2, 24}},
         25},
        {"ESC J feeds n/216, ESC K is 60 an inch",
         {0x1B, 'J', 24, 0x1B, 'K', 2, 0, 0x80, 0x80, 0x1B, '*', 1, 1, 0, 0x40},
         {{0, 8}, {2, 8}, {4, 9}},
         10},
        {"text is not drawn; nL + 256 nH columns", text_then_long_line, {{0, 0}}, 1},
        {"tab stops and the left margin, in characters of 12 columns",
         {0x1B, 'D', 2, 0, 0x09, 0x1B, 'L', 1, 0, 0x80, 0x1B, 'l', 1, 0x0D, 0x1B, 'L', 1, 0, 0x40},
         {{24, 0}, {12, 1}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const printer_render::Sheet s = printer_render::read_stream(c.stream);
        EXPECT_TRUE(s.error.empty()) << s.error;
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.text_characters, c.stream[0] == 'x' ? 1 : 0);
        int count = 0;
        for (int r = 0; r < s.rows; ++r) {
            for (int x = 0; x < s.columns; ++x) {
                count += s.dot(x, r) ? 1 : 0;
            }
        }
        EXPECT_EQ(count, static_cast<int>(c.dots.size()));
        for (const Dot& d : c.dots) {
            EXPECT_TRUE(s.dot(d.column, d.row)) << d.column << "," << d.row;
        }
    }
}

TEST(PrintRenderer, BrokenStreamsStopWithAnError) {
    for (const Bytes& stream : {Bytes{0x1B, 'L', 4, 0, 0xFF}, Bytes{0x1B, 'L', 1},
                                Bytes{0x1B, 0x7F, 0x1B, 'L', 1, 0, 0x80}}) {
        const printer_render::Sheet s = printer_render::read_stream(stream);
        EXPECT_FALSE(s.error.empty());
        EXPECT_EQ(s.rows, 0); // nothing drawn after the fault
    }
}

TEST(PrintRenderer, PaintsRoundDotsOnWhitePaper) {
    const printer_render::Sheet s =
        printer_render::read_stream({0x1B, 'L', 3, 0, 0x80, 0x00, 0x80});
    const printer_render::Picture p = printer_render::paint_sheet(s, 1);
    constexpr int border = 90;
    ASSERT_EQ(p.width, printer_render::paper_columns * 3 + 2 * border);
    ASSERT_EQ(p.height, 5 + 2 * border);
    auto at = [&](int x, int y) { return p.rgb[static_cast<std::size_t>(y * p.width + x)]; };
    const std::uint32_t paper = 0xFFFFFF;
    // The first dot's centre, its edge, and the paper between two dots 2/120 inch apart.
    EXPECT_NE(at(border + 1, border + 2), paper);
    EXPECT_EQ(at(border + 1, border + 5), paper);
    EXPECT_NE(at(border + 3, border + 2), paper);
    EXPECT_EQ(at(border + 4, border + 2), paper);
    EXPECT_NE(at(border + 7, border + 2), paper);
    EXPECT_EQ(at(0, 0), paper);
}

} // namespace
