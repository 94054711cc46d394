// The built-in face drawn when no font file loads: every printable ASCII character readable
// and told apart from the others at small and large sizes.
#ifdef QV_HAVE_SDL
#include "platform/sdl/builtin_face.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(BuiltInFace, PrintableAsciiGlyphsAreInkedAndDistinct) {
    for (int px : {10, 15, 30}) {
        std::map<std::vector<uint8_t>, char> seen;
        for (char c = 33; c < 127; ++c) {
            const BuiltInGlyph g = builtInGlyph(static_cast<uint32_t>(c), px);
            ASSERT_EQ(g.height, px);
            ASSERT_EQ(g.alpha.size(), static_cast<size_t>(g.width) * px);
            int inked = 0;
            for (uint8_t a : g.alpha) inked += a > 128;
            EXPECT_GT(inked, 0) << c << " at " << px;
            const auto [it, fresh] = seen.emplace(g.alpha, c);
            EXPECT_TRUE(fresh) << c << " looks like " << it->second << " at " << px;
        }
    }
}

TEST(BuiltInFace, ShapesSitOnTheGrid) {
    // At ten pixels a grid unit is a pixel: "-" is one row at mid-height, "|" one column.
    const BuiltInGlyph dash = builtInGlyph('-', 10), bar = builtInGlyph('|', 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < dash.width; ++x) {
            EXPECT_EQ(dash.alpha[static_cast<size_t>(y) * dash.width + x] == 255,
                      y == 4 && x >= 0 && x <= 4)
                << x << "," << y;
            EXPECT_EQ(bar.alpha[static_cast<size_t>(y) * bar.width + x] == 255,
                      x == 2 && y >= 1 && y <= 8)
                << x << "," << y;
        }
    // A space advances without ink; a character outside ASCII is an open box.
    const BuiltInGlyph space = builtInGlyph(' ', 10), e = builtInGlyph(0xE9, 10);
    EXPECT_EQ(space.width, 6);
    EXPECT_TRUE(space.alpha.empty());
    EXPECT_EQ(e.width, 6);
    EXPECT_EQ(e.alpha[static_cast<size_t>(5) * e.width], 255);    // left edge
    EXPECT_EQ(e.alpha[static_cast<size_t>(5) * e.width + 2], 0);  // hollow
}

}  // namespace
#endif
