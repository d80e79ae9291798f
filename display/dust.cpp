#include "display/dust.h"

namespace display {
void dust_specks() {}
} // namespace display
