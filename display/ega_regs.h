#pragma once
// EGA register access shared by the drawing routines: port and index numbers,
// the interrupts-off bracket around index/data pairs, and the colour loading of
// lines and spans.
#include <cstdint>

#include "platform/machine.h"

namespace display {

inline constexpr std::uint16_t seq_index_port = 0x3C4;
inline constexpr std::uint16_t seq_data_port = 0x3C5;
inline constexpr std::uint16_t gc_index_port = 0x3CE;
inline constexpr std::uint16_t gc_data_port = 0x3CF;
inline constexpr std::uint16_t crtc_index_port = 0x3D4;
inline constexpr std::uint16_t crtc_data_port = 0x3D5;

inline constexpr std::uint8_t gc_set_reset = 0;
inline constexpr std::uint8_t gc_enable_set_reset = 1;
inline constexpr std::uint8_t gc_bit_mask = 8;
inline constexpr std::uint8_t seq_map_mask = 2;

// Interrupts off for the life of the object; back on at the end if they were on
// at the start (the tick handler reprograms the graphics controller).
struct InterruptsOff {
    bool were_enabled = platform::interrupts_enabled();
    InterruptsOff() { platform::disable_interrupts(); }
    ~InterruptsOff() {
        if (were_enabled) {
            platform::enable_interrupts();
        }
    }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;
};

inline void graphics_controller(std::uint8_t index, std::uint8_t value) {
    platform::out(gc_index_port, index);
    platform::out(gc_data_port, value);
}

// The EGA colour of a (draw_colour, outline_mode) pair.
std::uint8_t ega_colour_of(std::uint8_t colour, std::uint8_t outline);
// Loads the colour of draw_colour and outline_mode into Set/Reset unless
// ega_colour_cache says it is there already; leaves the index at Bit Mask.
void ega_load_colour();

} // namespace display
