// Engine-dust specks, drawn by the tick handler straight onto the shown frame.
//
// A walk of `count` steps through the DUSTMAP with a pseudo-random stride
// toggles one low bit in each screen byte it picks that is not black. The test
// does not look at the toggled bit, so walking again with the same seed, count
// and limit puts the screen back.
#include "display/dust.h"

#include "display/ega_regs.h"
#include "flight/flight_state.h"
#include "platform/machine.h"
#include "startup/arith.h"
#include "startup/config.h"

namespace display {

namespace {

using arith::u16;
using arith::u8;
using startup::config;

constexpr u16 dust_top_metres = 42; // no dust from this height up
constexpr u16 min_specks = 5;       // fewer than this: none at all
constexpr u16 max_specks = 128;
constexpr u16 dustmap_bytes_per_metre = 16;
constexpr u16 walk_mask = 0x01FE; // even byte offsets into a 256-entry map

bool is_ega() {
    return config.adapter_letter == 'E';
}

// CGA: the byte's fourth pixel changes colour where its first and third are
// not black. One-bit screens: the rightmost pixel flips where pixels 0-1 and
// 4-5 are lit.
void toggle_plain(u16 segment, u16 at) {
    const u8 b = platform::read8(segment, at);
    if ((b & 0x0C) != 0 && (b & 0xC0) != 0) {
        platform::write8(segment, at, static_cast<u8>(b ^ 0x01));
    }
}

// EGA, read mode 1 against colour 0 and the XOR function on plane 0: the read
// gives a set bit for every black pixel (and loads the latches); where pixels 0
// to 5 are not black, 03h inverts plane 0 of the two rightmost pixels. Those
// two are left out of the test because the speck changes them: a colour 1
// pixel there turns black, and a test that saw it would leave the speck on the
// screen when the same walk comes to undo it.
void toggle_ega(u16 segment, u16 at) {
    if ((platform::read8(segment, at) & 0xFC) == 0) {
        platform::write8(segment, at, 0x03);
    }
}

// One walk over the DUSTMAP, toggling each speck it picks on the screen at
// `segment`.
void speck_walk(u16 segment, u16 seed, u16 count, u16 limit) {
    const bool ega = is_ega();
    const u16 map = platform::program_segment();
    u16 i = 0;
    for (u16 n = 0; n < count; ++n) {
        i = static_cast<u16>((i + seed) & walk_mask);
        if (i >= limit) {
            continue;
        }
        const u16 at = platform::read16(map, static_cast<u16>(config.dustmap_offset + i));
        if (ega) {
            toggle_ega(segment, at);
        } else {
            toggle_plain(segment, at);
        }
    }
}

} // namespace

void dust_parameters() {
    flight::FlightState& s = flight::state;
    if (arith::hi16(s.altitude) != 0) {
        s.dust_count = 0;
        return;
    }
    const u16 h = static_cast<u16>(static_cast<u16>(s.altitude) >> 8);
    if (h >= dust_top_metres) {
        s.dust_count = 0;
        return;
    }
    const u16 per_metre = arith::div32(static_cast<u16>(s.throttle * 255u), h).quotient;
    const u16 n = arith::div32(per_metre, h).quotient;
    if (n < min_specks) {
        s.dust_count = 0;
        return;
    }
    s.dust_count = n < max_specks ? n : max_specks;
    const u16 size = static_cast<u16>(config.dustmap_end - config.dustmap_offset);
    const u16 reach = static_cast<u16>((dust_top_metres - h) * dustmap_bytes_per_metre);
    s.dust_limit = size < reach ? size : reach;
}

void dust_specks() {
    flight::FlightState& s = flight::state;
    u16 segment = config.video_segment;
    if (is_ega()) {
        // The displayed page; plane 0 only, XOR, read mode 1, Bit Mask selected
        // (it holds FFh in the tick handler's text state).
        segment = static_cast<u16>(config.back_buffer_segment ^ 0x0A00);
        platform::out(seq_data_port, 0x01);
        graphics_controller(3, 0x18);
        graphics_controller(5, 0x08);
        platform::out(gc_index_port, gc_bit_mask);
    }
    if (s.frame_state == 0) {
        return; // present_frame is at work on the screen
    }
    if (s.frame_state == 2) {
        speck_walk(segment, s.dust_seed, s.dust_count_drawn, s.dust_limit_drawn);
    }
    s.dust_seed = s.random_word;
    s.dust_count_drawn = s.dust_count;
    if (s.dust_count == 0) {
        return;
    }
    s.dust_limit_drawn = s.dust_limit;
    speck_walk(segment, s.dust_seed, s.dust_count_drawn, s.dust_limit_drawn);
    s.frame_state = 2;
}

} // namespace display
