#include "startup/demo.h"

namespace startup {
void demonstration_step() {}
} // namespace startup
