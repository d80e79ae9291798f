#pragma once
// Engine-dust specks, drawn by the tick handler on the shown frame.
namespace display {
void dust_specks();
} // namespace display
