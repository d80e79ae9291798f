#pragma once
// The six data files: names, search order, loading and the memory layout.
#include <cstdint>

namespace startup {

// Bytes of the program's own image and its stack, before the loaded files.
constexpr std::uint32_t program_image_bytes = 30825;
constexpr std::uint32_t stack_bytes = 256;

// Load CRASH, CHARS, RADAR, DUSTMAP, TITLE and RETITLE and place the off-screen
// frame behind them; ends the program with a message if a file is missing or
// memory is too small.
void load_data_files();

// Size of the most recently loaded file, for tests.
std::uint16_t last_loaded_size();

} // namespace startup
