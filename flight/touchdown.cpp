#include "flight/touchdown.h"

namespace flight {
void check_contact() {}
void update_descent_warning() {}
} // namespace flight
