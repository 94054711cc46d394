// The built-in text face for when no font file loads: printable ASCII drawn from strokes on a
// small grid at any pixel size, an open box for every other character.
#pragma once
#include <cstdint>
#include <vector>

struct BuiltInGlyph {
    int width = 0;  // pixels; also the advance
    int height = 0;
    std::vector<uint8_t> alpha;  // row by row, width x height coverage (255 = inked)
};

// The glyph of a code point at a line height of pixelSize pixels; a space (and any code below
// 33) has an advance and no image.
BuiltInGlyph builtInGlyph(uint32_t codepoint, int pixelSize);
