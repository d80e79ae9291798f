// Line and span rasterisers.
#include "display/entries.h"

namespace display {
void two_bit_fill_span(std::int16_t, std::int16_t, std::uint16_t, std::uint16_t) {}
void dithered_fill_span(std::int16_t, std::int16_t, std::uint16_t, std::uint16_t) {}
void planar_fill_span(std::int16_t, std::int16_t, std::uint16_t, std::uint16_t) {}
void two_bit_trace_line() {}
void planar_trace_line() {}
} // namespace display
