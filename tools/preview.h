#pragma once
// Preview PNGs of the generated data files as each adapter shows them.
#include <string>

namespace tools {

// Reads the files in data_dir, decodes them into each adapter's video memory layout
// and writes PNGs (scaled to the 4:3 shape of a PC monitor) into png_dir.
void write_previews(const std::string& data_dir, const std::string& png_dir);

} // namespace tools
