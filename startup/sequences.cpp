#include "startup/sequences.h"

namespace startup {
void crash_sequence() {}
void hard_landing_sequence() {}
} // namespace startup
