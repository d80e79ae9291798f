#include "view/trig.h"

namespace view {
std::string view_json() { return "{}"; }
} // namespace view
