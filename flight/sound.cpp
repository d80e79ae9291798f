/*
 * Drives the speaker by programming a tone into PIT channel 2 and opening or closing the gate at
 * port 61h. The warning pips are switched from tick to tick, while the beep holds its caller in a
 * busy loop until it ends.
 */
#include "flight/sound.h"

#include <cstdint>

#include "flight/flight_state.h"
#include "platform/machine.h"

namespace flight {

namespace {

constexpr std::uint16_t pit_mode_port = 0x43;
constexpr std::uint16_t pit_channel2_port = 0x42;
constexpr std::uint16_t speaker_port = 0x61;
constexpr std::uint8_t channel2_square_wave = 0xB6; // channel 2, low then high byte, mode 3
constexpr std::uint8_t speaker_bits = 0x03;         // gate and output to the speaker
constexpr std::uint16_t beep_divisor = 0x0C00;      // 388 Hz
constexpr std::uint32_t beep_passes = 8192;

void set_tone(std::uint16_t divisor) {
    platform::out(pit_mode_port, channel2_square_wave);
    // The mode byte makes the channel expect the low byte first, so 0x0C00 goes out as 00, then
    // 0C.
    platform::out(pit_channel2_port, static_cast<std::uint8_t>(divisor));
    platform::out(pit_channel2_port, static_cast<std::uint8_t>(divisor >> 8));
}

} // namespace

void update_pips() {
    const FlightState& s = state;
    if ((s.sub_tick & 1) == 0 && s.warn_divisor != 0 && s.sub_tick <= 7) {
        set_tone(s.warn_divisor);
        platform::out(speaker_port, platform::in(speaker_port) | speaker_bits);
    } else {
        speaker_off();
    }
}

void beep() {
    set_tone(beep_divisor);
    // The old bits are kept so that a pip already sounding is not cut off; update_pips loads its
    // own tone again before the next one.
    const std::uint8_t kept = platform::in(speaker_port);
    platform::out(speaker_port, kept | speaker_bits);
    platform::busy_loop(beep_passes);
    platform::out(speaker_port, kept);
}

void speaker_off() {
    platform::out(speaker_port,
                  platform::in(speaker_port) & static_cast<std::uint8_t>(~speaker_bits));
}

} // namespace flight
