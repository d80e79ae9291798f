#include "startup/printer_dump.h"

namespace startup {
void print_screen_handler() {}
} // namespace startup
