#include "view/objects.h"

namespace view {
void draw_objects() {}
} // namespace view
