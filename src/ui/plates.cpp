/*
 * Draws button skins and panel plates of any size from fixed art, fits or wraps text, and
 * remembers which of two plate looks a slot shows. The skin and plate functions cut the art into
 * pieces so that borders keep their shape while the middle stretches, and return false without
 * drawing when the rectangle has no positive size. scr_UIPlateVariant picks a look when a slot
 * turns from hidden to visible and keeps it until the slot is shown again after hiding.
 */
#include "ui/plates.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "ui/ui_art.h"

namespace {

constexpr double kSkinCap = 425, kSkinMiddle = 512, kSkinHeight = 363;
// The plate art's used region and its borders.
constexpr double kRegionX = 48, kRegionY = 108, kRegionW = 1440, kRegionH = 784;
constexpr double kBorder = 160;

int plateSprite(const Game& g, int variant) {
    return uiArtSprite(g, variant == 0 ? "spr_UIInventoryPlateCorner" : "spr_UIInventoryPlate");
}

// Whole numbers lose their decimals, others get two: 3 gives "3" and 2.5 gives "2.50". The limit
// of 1e15 keeps the cast within range, and infinities and NaN go to snprintf.
std::string numberText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

std::string uiDisplayText(std::string_view label) {
    std::string s(label);
    std::replace(s.begin(), s.end(), '#', '\n');
    return s;
}

bool scr_DrawButtonSkin(const Game& g, Drawing& dr, double Left, double Top, double Right,
                        double Bottom, Rgb Tint, double Alpha) {
    const double W = Right - Left, H = Bottom - Top;
    // Written as a negated test so that NaN sizes are refused too.
    if (!(W > 0) || !(H > 0)) return false;
    Drawing* d = &dr;
    // The height alone sets the scale, so the caps keep their proportions. At H = 60 a cap is 70.2
    // wide, and W = 400 leaves 259.5 for the middle.
    const double f = H / kSkinHeight;
    const double a = kSkinCap * f;
    const double m = W - 2 * a;
    const int middle = uiArtSprite(g, "spr_UIButtonMiddle");
    // Too narrow for two caps and a middle: one middle piece is stretched over the whole button.
    if (m < 4) {
        d->drawSprite(middle, 0, Left, Top, W / kSkinMiddle, f, 0, Tint, Alpha);
        return true;
    }
    // Halfway counts round up: the pieces get narrower rather than wider.
    const int n = std::max(1, static_cast<int>(std::round(m / std::max(1.0, kSkinMiddle * f))));
    // In the same example a middle piece is 84.6 wide at its natural scale; 259.5 / 84.6 rounds to
    // 3 pieces, each stretched slightly to 86.5 so that they fill the gap exactly.
    const double piece = m / n;
    d->drawSprite(uiArtSprite(g, "spr_UIButtonLeft"), 0, Left, Top, f, f, 0, Tint, Alpha);
    for (int i = 0; i < n; ++i)
        d->drawSprite(middle, 0, Left + a + i * piece, Top, m / (kSkinMiddle * n), f, 0, Tint,
                      Alpha);
    d->drawSprite(uiArtSprite(g, "spr_UIButtonRight"), 0, Right - a, Top, f, f, 0, Tint, Alpha);
    return true;
}

bool scr_DrawMenuPlate(const Game& g, Drawing& dr, double Left, double Top, double Right,
                       double Bottom, int variant, bool OpenBottom, Rgb PlateTint) {
    const double W = Right - Left, H = Bottom - Top;
    Drawing* d = &dr;
    if (!(W > 0) || !(H > 0)) return false;
    const int spr = plateSprite(g, variant);
    // A third of the size at most, so opposite borders cannot meet: a plate 60 high gets borders
    // of 20.
    const double t = std::min({24.0, W / 3, H / 3});
    // With no bottom border the centre row runs down to Bottom: at H = 200 and t = 24 it is 176
    // high instead of 152.
    const double tb = OpenBottom ? 0 : t;
    // Source columns and rows of the region: border, centre, border.
    const double sx[3] = {kRegionX, kRegionX + kBorder, kRegionX + kRegionW - kBorder};
    const double sw[3] = {kBorder, kRegionW - 2 * kBorder, kBorder};
    const double sy[3] = {kRegionY, kRegionY + kBorder, kRegionY + kRegionH - kBorder};
    const double sh[3] = {kBorder, kRegionH - 2 * kBorder, kBorder};
    const double tx[3] = {Left, Left + t, Right - t};
    const double tw[3] = {t, W - 2 * t, t};
    const double ty[3] = {Top, Top + t, Bottom - tb};
    const double th[3] = {t, H - t - tb, tb};
    auto piece = [&](int col, int row) {
        d->drawSpritePart(spr, 0, sx[col], sy[row], sw[col], sh[row], tx[col], ty[row], tw[col],
                          th[row], PlateTint, 1);
    };
    piece(1, 1);
    piece(1, 0);
    if (!OpenBottom) piece(1, 2);
    piece(0, 1);
    piece(2, 1);
    piece(0, 0);
    piece(2, 0);
    if (!OpenBottom) {
        piece(0, 2);
        piece(2, 2);
    }
    // Leaves white at full opacity for whatever is drawn next.
    d->setColour({255, 255, 255});
    d->setAlpha(1);
    return true;
}

bool scr_DrawTallMenuPlate(const Game& g, Drawing& dr, double Left, double Top, double Right,
                           double Bottom, int variant) {
    const double W = Right - Left, H = Bottom - Top;
    Drawing* d = &dr;
    if (!(W > 0) || !(H > 0)) return false;
    const int spr = plateSprite(g, variant);
    // The border scales with the width, as the bands below span the whole plate in one piece: W =
    // 720 gives 80. A plate only 180 high holds it to 60.
    const double c = std::min(W * kBorder / kRegionW, H / 3);
    const double mid = kRegionH - 2 * kBorder;
    d->drawSpritePart(spr, 0, kRegionX, kRegionY, kRegionW, kBorder, Left, Top, W, c, kPlateTint,
                      1);
    d->drawSpritePart(spr, 0, kRegionX, kRegionY + kBorder, kRegionW, mid, Left, Top + c, W,
                      H - 2 * c, kPlateTint, 1);
    d->drawSpritePart(spr, 0, kRegionX, kRegionY + kBorder + mid, kRegionW, kBorder, Left,
                      Bottom - c, W, c, kPlateTint, 1);
    d->setColour({255, 255, 255});
    d->setAlpha(1);
    return true;
}

double scr_DrawTextFitLine(Drawing& d, double x, double y, std::string_view text, double maxWidth) {
    const std::string shown = uiDisplayText(text);
    const double m = std::max(1.0, maxWidth);
    const double w = std::max(1.0, d.textWidth(shown));
    // Shrinks but does not enlarge: a text 300 wide in 200 is drawn at 0.67 both ways. The floors
    // of 1 above keep empty text or a width of 0 from dividing by zero or giving a scale of 0.
    const double k = std::min(1.0, m / w);
    d.drawText(x, y, shown, k, k);
    return k;
}

double scr_DrawTextFitLine(Drawing& d, double x, double y, double value, double maxWidth) {
    return scr_DrawTextFitLine(d, x, y, numberText(value), maxWidth);
}

int scr_UIPlateVariant(const Game& g, PlateSlots& ui, double PlateSlot, bool PlateVisible) {
    // Unusable slots get variant 0 and leave the stored state alone. The finite and range tests
    // must come before the cast to an index.
    if (!g.UIController.Created || !std::isfinite(PlateSlot)) return 0;
    const double s = std::floor(PlateSlot);
    if (s < 0 || s >= kUIPlateSlotCount) return 0;
    const size_t k = static_cast<size_t>(s);
    if (PlateVisible && !ui.UIPlateVisibleAR[k]) {
        // The slot number goes into the seed along with the clock, so slots shown in the same
        // millisecond can differ. From seed 1 at clock 1000, slot 2 gives 258730, which is even,
        // so variant 0.
        const int64_t clock = g.platform.clock().runMs();
        // All terms stay far below 2^63: seed < 2^31, times 48271 < 2^47.
        ui.UIPlateSeed =
            (ui.UIPlateSeed * 48271 + clock + static_cast<int64_t>(k) * 104729 + 1) % 2147483647;
        // In C++ a remainder takes the sign of the dividend; this brings it back into range.
        if (ui.UIPlateSeed < 0) ui.UIPlateSeed += 2147483647;
        ui.UIPlateVariantAR[k] = static_cast<int>(ui.UIPlateSeed % 2);
    }
    // Stored on hidden calls too: that is what makes the next visible call pick again.
    ui.UIPlateVisibleAR[k] = PlateVisible;
    return ui.UIPlateVariantAR[k];
}

bool scr_UIPlateHideAll(const Game& g, PlateSlots& plates) {
    if (!g.UIController.Created) return false;
    // The variants and the seed stay; only the next showing of a slot picks anew.
    plates.UIPlateVisibleAR.fill(false);
    return true;
}

std::string uiWrapText(Drawing& d, std::string_view text, double span) {
    std::string out, line;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view word = text.substr(i, j - i);
        std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word wider than span gets a line to itself uncut, since an empty line is not broken.
        // With characters 10 wide and span 60, "aa bbb cccc" becomes "aa bbb" and "cccc".
        if (!line.empty() && d.textWidth(tried) > span) {
            out += line + "\n";
            line = std::string(word);
        } else {
            line = std::move(tried);
        }
        // Skips one space only. A second one yields an empty word, which adds a space to a line
        // already begun.
        i = j + 1;
    }
    return out + line;
}
