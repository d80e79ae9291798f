// The printer on the first parallel port and the BIOS printer service,
// interrupt 17h: 00h print the character in AL, 01h initialise, 02h read the
// status; DX is the printer number. Every call answers the status in AH.
#include "platform/printer.h"

#include <cstdio>

namespace platform {

namespace printer {

namespace {

struct Printer {
    std::FILE* file = nullptr; // receives the printed bytes; null: dropped
    bool keep = false;         // also keep them in `kept`
    std::vector<std::uint8_t> kept;
    std::uint32_t off_line_calls = 0; // print calls still to time out
};

Printer lpt;

// Only printer 0 has a port. For any other number the BIOS finds no port
// address in its data area and returns at once with AH unchanged.
constexpr std::uint16_t printer_count = 1;

void take(std::uint8_t byte) {
    if (lpt.file != nullptr) {
        std::fputc(byte, lpt.file);
        // Each finished line reaches the file, so an interrupted session
        // leaves a readable print.
        if (byte == 0x0A) {
            std::fflush(lpt.file);
        }
    }
    if (lpt.keep) {
        lpt.kept.push_back(byte);
    }
}

} // namespace

bool open_output(const std::string& path) {
    close_output();
    lpt.file = std::fopen(path.c_str(), "wb");
    return lpt.file != nullptr;
}

void close_output() {
    if (lpt.file != nullptr) {
        std::fclose(lpt.file);
        lpt.file = nullptr;
    }
}

void reset() {
    lpt.keep = false;
    lpt.kept.clear();
    lpt.off_line_calls = 0;
}

void keep_printed(bool on) {
    lpt.keep = on;
    lpt.kept.clear();
}

const std::vector<std::uint8_t>& printed() {
    return lpt.kept;
}

void go_off_line(std::uint32_t calls) {
    lpt.off_line_calls = calls;
}

} // namespace printer

void bios_printer(Regs& r) {
    consume(bios_call_cost);
    if (r.dx >= printer::printer_count) {
        return;
    }
    std::uint8_t status = printer::status_ready;
    switch (r.ah()) {
    case 0x00:
        if (printer::lpt.off_line_calls > 0) {
            // The BIOS waits for the busy line to drop, gives up and reports
            // a time-out; the byte is lost.
            --printer::lpt.off_line_calls;
            consume(printer::time_out_wait);
            status = printer::status_off_line;
        } else {
            printer::take(r.al());
        }
        break;
    case 0x01:
    case 0x02:
        if (printer::lpt.off_line_calls > 0) {
            status = printer::status_io_error; // busy, not selected
        }
        break;
    default:
        return; // no such function: AX comes back unchanged
    }
    r.ax = Regs::make(status, r.al());
}

} // namespace platform
