#include "startup/screens.h"

#include "startup/hooks.h"

namespace startup {
void title_screen() { install_idle_handlers(); }
void between_games_screen() { install_idle_handlers(); }
} // namespace startup
