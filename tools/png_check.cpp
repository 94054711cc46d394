// Checks that a PNG shows something: exit 0 when it has pixels of at least two clearly
// different colours, 1 when it is one flat colour (a blank frame), 2 when it cannot be read.
// Usage: quorvane-png-check FILE.png [MIN_WIDTH MIN_HEIGHT]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_drawing.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: quorvane-png-check FILE.png [MIN_WIDTH MIN_HEIGHT]\n");
        return 2;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!readPngRgba(argv[1], w, h, px)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 2;
    }
    if (argc == 4 && (w < std::atoi(argv[2]) || h < std::atoi(argv[3]))) {
        std::fprintf(stderr, "%s: %dx%d is smaller than asked\n", argv[1], w, h);
        return 1;
    }
    // Pixels far from the first one's colour; a handful could be noise.
    size_t differing = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 3; ++k) d += std::abs(px[i + k] - px[k]);
        if (d > 24) ++differing;
    }
    const size_t needed = static_cast<size_t>(w) * h / 200;
    std::printf("%s: %dx%d, %zu of %zu pixels differ from the corner\n", argv[1], w, h, differing,
                static_cast<size_t>(w) * h);
    return differing > needed ? 0 : 1;
}
