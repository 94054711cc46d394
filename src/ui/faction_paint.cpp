/*
 * Turns palette indices and player ids into colours, and draws ship and structure art in three
 * faction colours. A player id is checked, mapped to a palette index through the client
 * controller, then coloured from the fixed table or a generated hue. Art names pass through a
 * lookup that picks the painted sprite where one exists, and drawing then lays its frames over
 * each other. Bad ids and unknown names fall back to a default colour or to the plain sprite.
 */
#include "ui/faction_paint.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "game.h"
#include "sim/player_colours.h"
#include "ui/ui_art.h"

namespace {

constexpr std::array<Rgb, 9> kFixed = {{{255, 255, 255},
                                        {0x50, 0xAA, 0xFF},
                                        {0xFF, 0x91, 0x46},
                                        {0x5A, 0xD2, 0x78},
                                        {0xBE, 0x78, 0xFF},
                                        {0xF5, 0xD7, 0x50},
                                        {0xFF, 0x64, 0xB4},
                                        {0x46, 0xDC, 0xD2},
                                        {0xF5, 0x55, 0x55}}};
constexpr Rgb kNeutral{0x9B, 0xA5, 0xB4};

// Clamping comes first, so the narrowing cast can't wrap; halves round up, so 142.5 gives 143.
uint8_t channel(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Hue, saturation and value on 0..255 (hue 255 a full turn), channels rounded to nearest.
Rgb hsv(double h, double s, double v) {
    const double hue = h / 255.0 * 6.0;
    const double c = v * (s / 255.0);
    const double lo = v - c;
    // Hue 255 gives exactly 6, which the remainder wraps to sector 0, the same red as hue 0.
    const int sector = static_cast<int>(std::floor(hue)) % 6;
    const double f = hue - std::floor(hue);
    // Across a sector one channel climbs from lo to v while in the next one another falls from v
    // to lo, so neighbouring sectors meet without a jump.
    const double up = lo + c * f, down = v - c * f;
    switch (sector) {
        case 0:
            return {channel(v), channel(up), channel(lo)};
        case 1:
            return {channel(down), channel(v), channel(lo)};
        case 2:
            return {channel(lo), channel(v), channel(up)};
        case 3:
            return {channel(lo), channel(down), channel(v)};
        case 4:
            return {channel(up), channel(lo), channel(v)};
        default:
            return {channel(v), channel(lo), channel(down)};
    }
}

constexpr std::string_view kShipCodes[] = {"BAT", "CS1", "CS2", "CS3", "CS4", "CS5", "DR1", "DR2",
                                           "DR3", "DR4", "FD1", "FD2", "FD3", "FR1", "FR2", "FR3",
                                           "FR4", "SC1", "SC2", "SC3", "SC4", "SC5"};
constexpr std::string_view kStructureCodes[] = {"AB", "BS", "BTS", "DP", "LP",
                                                "SB", "SS", "SY",  "WP"};

template <size_t N>
bool listed(std::string_view code, const std::string_view (&codes)[N]) {
    for (std::string_view c : codes)
        if (c == code) return true;
    return false;
}

}  // namespace

Rgb scr_PaletteColor(double PaletteID) {
    // NaN would fail both range tests below and reach the integer cast in hsv, which is undefined
    // for it.
    if (!std::isfinite(PaletteID)) return kFixed[0];
    const double i = std::floor(PaletteID);
    if (i >= 0 && i <= 8) return kFixed[static_cast<size_t>(i)];
    if (i < 0) return kFixed[0];
    // Whole-number hue steps; fmod keeps huge indices exact enough to stay on the wheel.
    const double h = std::fmod((i - 9) * 97 + 18, 255.0);
    return hsv(h, 185, 245);
}

Rgb scr_PlayerColor(const Game& g, double PlayerID) {
    if (!std::isfinite(PlayerID)) return kNeutral;
    const double p = std::floor(PlayerID);
    if (p <= 0) return kNeutral;
    // The cap keeps the cast within int; every id above a million is looked up as 1000000.
    const int id = p > 1e6 ? 1000000 : static_cast<int>(p);
    return scr_PaletteColor(scr_PlayerPaletteIndex(&g.ClientController, id));
}

Rgb scr_PlayerColor(const Game& g, std::string_view PlayerID) {
    double v = 0;
    const char* end = PlayerID.data() + PlayerID.size();
    auto [ptr, ec] = std::from_chars(PlayerID.data(), end, v);
    // The whole text must be a number: "3x", " 3" and empty text are nobody. "nan" and "inf" do
    // parse, and the numeric overload turns them away.
    if (ec != std::errc() || ptr != end) return kNeutral;
    return scr_PlayerColor(g, v);
}

std::string scr_FactionPaintSprite(std::string_view art) {
    auto painted = [&](std::string_view prefix, auto& codes) {
        // The prefix test must come first, since substr throws when its start lies past the end of
        // a short name.
        return art.substr(0, prefix.size()) == prefix && listed(art.substr(prefix.size()), codes);
    };
    if (painted("spr_Ship_", kShipCodes) || painted("spr_Structure_", kStructureCodes) ||
        painted("spr_StructureScaffold_", kStructureCodes))
        return "spr_Paint_" + std::string(art.substr(4));
    return "";
}

FactionArt scr_FactionArt(const Game& g, std::string_view art) {
    FactionArt a;
    const std::string paintName = scr_FactionPaintSprite(art);
    a.painted = !paintName.empty();
    a.sprite = a.painted ? uiArtSprite(g, paintName) : uiArtSprite(g, art);
    return a;
}

void scr_DrawFactionArt(Drawing& d, const FactionArt& art, double x, double y, double xscale,
                        double yscale, double rotation, Rgb main, Rgb trim, Rgb highlight,
                        double alpha, int passes) {
    // Each pass finishes all its frames before the next begins, so trim and highlight end on top
    // of the main colour.
    for (int pass = 0; pass < passes; ++pass) {
        d.drawSprite(art.sprite, 0, x, y, xscale, yscale, rotation, main, alpha);
        if (!art.painted) continue;
        d.drawSprite(art.sprite, 1, x, y, xscale, yscale, rotation, trim, alpha);
        d.drawSprite(art.sprite, 2, x, y, xscale, yscale, rotation, highlight, alpha);
    }
}

void scr_DrawFactionSprite(const Game& g, Drawing& d, std::string_view art, double x, double y,
                           double xscale, double yscale, double rotation, Rgb main, Rgb trim,
                           Rgb highlight, double alpha, int passes) {
    if (passes <= 0) return;
    scr_DrawFactionArt(d, scr_FactionArt(g, art), x, y, xscale, yscale, rotation, main, trim,
                       highlight, alpha, passes);
}
