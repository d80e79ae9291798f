#include "startup/printer_dump.h"

#include <array>

#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/config.h"

namespace startup {

std::uint8_t print_busy = 0;

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;

// Every graphics line is ESC L with this many columns: 6Ah + 256 x 03h = 874.
constexpr std::uint8_t columns_low = 0x6A;
constexpr std::uint8_t columns_high = 0x03;

constexpr int frame_width = 4; // columns of FFh left and right of the picture

// How one adapter's screen memory is cut into printed bands of 8 dot rows.
struct DumpLayout {
    char adapter;
    std::uint16_t margin;              // blank columns before the frame
    std::uint16_t line_bytes;          // screen bytes across: 8 picture columns each
    std::uint16_t band_step;           // offset from one band to the next
    std::uint16_t band_end;            // bands start below this offset
    std::array<std::uint16_t, 8> rows; // offsets of the 8 printed rows within a band
    bool shaded;                       // 2 bits a pixel: CGA shading
    bool bottom_border;
};

constexpr std::array<DumpLayout, 3> dump_layouts{{
    // CGA: scan lines 2j .. 2j+7 from the two interleaved banks.
    {'C',
     226,
     80,
     320,
     8000,
     {0x0000, 0x2000, 0x0050, 0x2050, 0x00A0, 0x20A0, 0x00F0, 0x20F0},
     true,
     true},
    // EGA mono: lines 0, 1, 3, 4, 6, 7, 9, 10 of every 11, so that 350 lines keep
    // about their proportions on paper.
    {'M',
     226,
     80,
     880,
     28000,
     {0x0000, 0x0050, 0x00F0, 0x0140, 0x01E0, 0x0230, 0x02D0, 0x0320},
     false,
     true},
    // Hercules: scan lines 4j .. 4j+7 from the four banks; no bottom border.
    {'H',
     146,
     90,
     180,
     7920,
     {0x0000, 0x2000, 0x4000, 0x6000, 0x005A, 0x205A, 0x405A, 0x605A},
     false,
     false},
}};

const DumpLayout* layout_for(char adapter) {
    for (const DumpLayout& l : dump_layouts) {
        if (l.adapter == adapter) {
            return &l;
        }
    }
    return nullptr;
}

// Set when a byte still times out after print_attempts offers: the rest of the
// dump is skipped so that a dead printer cannot hold the game.
bool print_given_up = false;

void send_byte(std::uint8_t byte) {
    if (print_given_up) {
        return;
    }
    for (int attempt = 0; attempt < print_attempts; ++attempt) {
        platform::Regs r;
        r.ax = byte; // AH 00h: print the character in AL
        r.dx = 0;    // the first printer
        platform::bios_printer(r);
        if ((r.ah() & 0x01) == 0) {
            return; // only the time-out bit is looked at
        }
    }
    print_given_up = true;
}

void send_repeated(std::uint8_t byte, int count) {
    for (int i = 0; i < count; ++i) {
        send_byte(byte);
    }
}

void start_graphics_line(const DumpLayout& l) {
    send_byte(esc);
    send_byte('L');
    send_byte(columns_low);
    send_byte(columns_high);
    send_repeated(0x00, l.margin);
}

// CGA: in each pair of rows, the even row's pixels 1 and 3 and the odd row's
// pixels 0 and 2 take the OR of their two bits into the high bit. Colour 1 then
// prints one dot in a checkerboard, colour 2 a dot beside a gap, colour 0 two
// dots, colour 3 none.
void shade_rows(std::array<std::uint8_t, 8>& row) {
    for (std::size_t pair = 0; pair < 8; pair += 2) {
        row[pair] = static_cast<std::uint8_t>(row[pair] | ((row[pair] & 0x11) << 1));
        row[pair + 1] = static_cast<std::uint8_t>(row[pair + 1] | ((row[pair + 1] & 0x44) << 1));
    }
}

void print_band(const DumpLayout& l, std::uint16_t band) {
    start_graphics_line(l);
    send_repeated(0xFF, frame_width);
    for (std::uint16_t c = 0; c < l.line_bytes; ++c) {
        std::array<std::uint8_t, 8> row{};
        for (std::size_t i = 0; i < 8; ++i) {
            row[i] = platform::read8(config.video_segment,
                                     static_cast<std::uint16_t>(band + c + l.rows[i]));
        }
        if (l.shaded) {
            shade_rows(row);
        }
        for (int bit = 7; bit >= 0; --bit) {
            std::uint8_t column = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                column = static_cast<std::uint8_t>(column | (((row[i] >> bit) & 1) << (7 - i)));
            }
            send_byte(static_cast<std::uint8_t>(~column)); // a dark pixel prints a dot
        }
    }
    send_repeated(0xFF, frame_width);
    send_byte(cr);
    send_byte(lf);
}

void print_screen(const DumpLayout& l) {
    const int framed = frame_width + l.line_bytes * 8 + frame_width;
    for (std::uint8_t b : {cr, lf, cr, lf, esc, std::uint8_t{'A'}, std::uint8_t{8}}) {
        send_byte(b);
    }
    // Top border: the two lowest pins, touching the first band.
    start_graphics_line(l);
    send_repeated(0x03, framed);
    send_byte(cr);
    send_byte(lf);
    for (std::uint32_t band = 0; band < l.band_end; band += l.band_step) {
        print_band(l, static_cast<std::uint16_t>(band));
    }
    if (l.bottom_border) {
        // The two top pins, just under the last band; the 648 columns are the
        // CGA and EGA mono frame width.
        start_graphics_line(l);
        send_repeated(0xC0, framed);
    }
    for (std::uint8_t b : {cr, lf, cr, lf, cr, lf, esc, std::uint8_t{'2'}}) {
        send_byte(b);
    }
}

} // namespace

void print_screen_handler() {
    const bool interrupts_were_on = platform::interrupts_enabled();
    platform::disable_interrupts();
    const DumpLayout* layout = layout_for(config.adapter_letter);
    if (layout == nullptr || print_busy == 1) {
        // On return the caller's interrupt flag comes back.
        if (interrupts_were_on) {
            platform::enable_interrupts();
        }
        return;
    }
    print_busy = 1;
    // Ends the dump also when a quit unwinds through it.
    struct EndOfDump {
        std::uint8_t was_paused = flight::state.paused;
        ~EndOfDump() {
            print_busy = 0;
            flight::state.paused = was_paused;
        }
    };
    platform::enable_interrupts();
    const EndOfDump end;
    flight::state.paused = 1;
    print_given_up = false;
    print_screen(*layout);
    if (!interrupts_were_on) {
        platform::disable_interrupts();
    }
}

} // namespace startup
