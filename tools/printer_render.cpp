// kestrano-print-render: turns what the game sent to the printer (the file of
// --printer) into a PNG picture of the paper.
//
//   kestrano-print-render [--dots] [--reduce N] PRINT.prn OUT.png
//
// By default the paper is drawn at 360 / N pixels an inch (N = 2: 180) with
// round ink dots, as the print looks. --dots writes one pixel per dot position
// instead (1/120 inch across, 1/72 inch down), black where a pin struck.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png.h"
#include "tools/printer_render.h"

namespace {

[[noreturn]] void usage() {
    std::cerr << "usage: kestrano-print-render [--dots] [--reduce N] PRINT.prn OUT.png\n"
                 "  --dots      one pixel per dot position (120 x 72 an inch), no ink shape\n"
                 "  --reduce N  paper at 360/N pixels an inch, N = 1..4 (default 2)\n";
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    bool dots = false;
    int reduce = 2;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dots") {
            dots = true;
        } else if (a == "--reduce" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v.size() != 1 || v[0] < '1' || v[0] > '4') {
                usage();
            }
            reduce = v[0] - '0';
        } else if (a.rfind("--", 0) == 0) {
            usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        usage();
    }
    std::ifstream f(files[0], std::ios::binary);
    if (!f) {
        std::cerr << "kestrano-print-render: cannot read " << files[0] << "\n";
        return 2;
    }
    const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(f),
                                           std::istreambuf_iterator<char>()};
    const printer_render::Sheet sheet = printer_render::read_stream(stream);
    if (sheet.rows == 0) {
        std::cerr << "kestrano-print-render: " << files[0] << " prints no dots\n";
    }
    if (sheet.text_characters > 0) {
        std::cerr << "kestrano-print-render: " << sheet.text_characters
                  << " text characters not drawn\n";
    }
    if (sheet.lost_dots > 0) {
        std::cerr << "kestrano-print-render: " << sheet.lost_dots
                  << " dots beyond the right edge of the paper\n";
    }
    if (!sheet.error.empty()) {
        std::cerr << "kestrano-print-render: " << files[0] << ": " << sheet.error
                  << "; drawn up to there\n";
    }
    const printer_render::Picture p =
        dots ? printer_render::dot_map(sheet) : printer_render::paint_sheet(sheet, reduce);
    if (p.width <= 0 || p.height <= 0 ||
        !platform::write_png(files[1], p.width, p.height, p.rgb.data())) {
        std::cerr << "kestrano-print-render: cannot write " << files[1] << "\n";
        return 2;
    }
    return sheet.error.empty() ? 0 : 1;
}
