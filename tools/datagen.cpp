// Kestrano's data generator: writes the six data files in every adapter version from
// the sources in data/, and on request preview PNGs of how each one looks on screen.
//
//   kestrano_datagen <data source dir> <output dir> [--preview <png dir>]
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture_encoder.h"
#include "pictures.h"
#include "preview.h"
#include "video_layout.h"

namespace {

using tools::Adapter;
using Bytes = std::vector<std::uint8_t>;

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // One check is enough for opening and writing, since a stream that failed to open stays
    // failed. The exception ends the run in main.
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

Bytes picture_file(Adapter a, const tools::Canvas& cv) {
    Bytes out;
    if (a == Adapter::cga) {
        const Bytes mem = tools::pack_cga(cv);
        tools::encode_picture_stream(mem.data(), mem.size(), out);
    } else if (a == Adapter::ega) {
        // Each plane becomes a stream of its own, one after another in the same output, in the
        // order pack_ega returns them.
        for (const Bytes& plane : tools::pack_ega(cv))
            tools::encode_picture_stream(plane.data(), plane.size(), out);
    } else {
        const Bytes mem = tools::pack_mono(cv, a);
        tools::encode_picture_stream(mem.data(), mem.size(), out);
    }
    return out;
}

// Gives the letter that keeps the adapters' files apart in one directory. A new adapter needs its
// own case, or it would share the names of the Hercules files.
char picture_ext(Adapter a) {
    switch (a) {
    case Adapter::cga:
        return 'C';
    case Adapter::ega:
        return 'E';
    case Adapter::ega_mono:
        return 'M';
    default:
        return 'H';
    }
}

} // namespace

int main(int argc, char** argv) {
    // The option is accepted only after both directories. Exit code 2 means wrong usage, 1 a
    // failure while running.
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--preview")) {
        std::fprintf(stderr, "usage: %s <data dir> <output dir> [--preview <dir>]\n", argv[0]);
        return 2;
    }
    const std::string src = argv[1], out = argv[2];
    try {
        // All fonts are loaded before the first write, so a bad font file leaves the output
        // directory untouched. That directory must already exist, because ofstream does not create
        // one.
        tools::Fonts fonts{tools::load_font(src + "/font_small.txt"),
                           tools::load_font(src + "/font_large.txt"),
                           tools::load_font(src + "/letters_big.txt")};
        write_file(out + "/CHARS.L", tools::chars_file(fonts.small, true));
        write_file(out + "/CHARS.H", tools::chars_file(fonts.large, false));
        write_file(out + "/RADAR.L", tools::radar_file(true));
        write_file(out + "/RADAR.H", tools::radar_file(false));
        write_file(out + "/CRASH", tools::crash_file(fonts));
        for (Adapter a : {Adapter::cga, Adapter::ega, Adapter::ega_mono, Adapter::hercules}) {
            const std::string ext = std::string(".") + picture_ext(a);
            write_file(out + "/DUSTMAP" + ext, tools::dustmap_file(a));
            Bytes title = picture_file(a, tools::draw_title(a, fonts));
            // Only the CGA title carries the raster table, and it follows the end of the picture
            // stream. RETITLE has none.
            if (a == Adapter::cga) {
                const Bytes raster = tools::title_raster_table();
                title.insert(title.end(), raster.begin(), raster.end());
            }
            write_file(out + "/TITLE" + ext, title);
            write_file(out + "/RETITLE" + ext, picture_file(a, tools::draw_retitle(a, fonts)));
        }
        // Previews come last because they are given the output directory, not the pictures in
        // memory.
        if (argc == 5)
            tools::write_previews(out, argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrano_datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
