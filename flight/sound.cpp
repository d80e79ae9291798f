#include "flight/sound.h"

#include "platform/machine.h"

namespace flight {
void update_pips() {}
void beep() {}
void speaker_off() { platform::out(0x61, platform::in(0x61) & 0xFC); }
} // namespace flight
