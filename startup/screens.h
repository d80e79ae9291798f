#pragma once
// The title and between-games screens.
namespace startup {
void title_screen();
void between_games_screen();
} // namespace startup
