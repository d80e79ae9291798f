#pragma once
// The printer on the first parallel port, as the BIOS printer service
// (interrupt 17h) sees it. Printed bytes go to a file chosen by the host (or
// nowhere); the printer always answers as a ready printer unless a test makes
// it report time-outs. The file holds the raw byte stream, which
// tools/printer_render turns into a picture of the paper.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace platform::printer {

// Status bits in AH as interrupt 17h returns them.
constexpr std::uint8_t status_time_out = 0x01;
constexpr std::uint8_t status_io_error = 0x08;
constexpr std::uint8_t status_selected = 0x10;
constexpr std::uint8_t status_out_of_paper = 0x20;
constexpr std::uint8_t status_acknowledge = 0x40;
constexpr std::uint8_t status_not_busy = 0x80;
// A printer switched on and on line, waiting for data.
constexpr std::uint8_t status_ready = status_not_busy | status_selected;
// A printer that stays busy (off line): the BIOS gives up waiting and reports
// a time-out with the error line it sees.
constexpr std::uint8_t status_off_line = status_io_error | status_time_out;

// How long the BIOS waits for a busy printer before it answers time-out. A PC
// BIOS counts several seconds; here one second of virtual time.
constexpr std::uint64_t time_out_wait = pit_hz;

// The file that receives every printed byte, created or emptied now. False if
// it cannot be written (nothing is attached then). Kept across machine resets.
bool open_output(const std::string& path);
// Flush and close the output file; printed bytes are dropped from now on.
void close_output();

// Power-on state: on line, nothing kept in memory. The output file stays.
void reset();

// For tests: keep every printed byte in memory as well.
void keep_printed(bool on);
const std::vector<std::uint8_t>& printed();

// For tests: the next `calls` print calls find the printer off line and time
// out (each costing time_out_wait); then it is ready again.
void go_off_line(std::uint32_t calls);

} // namespace platform::printer
