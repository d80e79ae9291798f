#include "view/ground.h"

namespace view {
void draw_ground() {}
} // namespace view
