/*
 * Paints the stars as three layers, with each star's colour, sizes and shapes drawn from
 * scr_StarVisualHash under a different number per trait. scr_DrawStarVisualLayer is the entry
 * point: it culls stars, picks between the simplified and the full look, and hands each star to
 * the glow, corona, flare or body painter. Animation is computed from the run clock, so nothing is
 * stored per star. What persists is the sprite slots filled by starVisualLoadArt and the effects
 * switch, which the caller owns. Where a sprite is absent, bodies and flares fall back to plain
 * shapes.
 */
#include "screens/map/star_visuals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game.h"
#include "platform/files.h"
#include "screens/map/map_view.h"
#include "ui/faction_paint.h"
#include "ui/ui_art.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One row per colour option. The name is also part of the body art's file name, so changing it
// changes which file is loaded.
struct StarColour {
    const char* name;
    Rgb base;
    Rgb highlight;
};
// The row number is the colour option and also the slot in StarVisualBodySpriteAR, so the order
// ties colours to their art. The size must stay equal to the 8 used in scr_StarVisualColorOption.
constexpr std::array<StarColour, 8> kColours = {{
    {"amber", {0xFF, 0x97, 0x2A}, {0xFF, 0xEC, 0xB4}},
    {"gold-white", {0xFF, 0xDE, 0x8E}, {0xFF, 0xFF, 0xFF}},
    {"blue-white", {0x84, 0xCA, 0xFF}, {0xFF, 0xFF, 0xFF}},
    {"crimson", {0xFF, 0x46, 0x3E}, {0xFF, 0xDC, 0xCE}},
    {"violet-white", {0xCD, 0x84, 0xFF}, {0xFF, 0xE2, 0xFF}},
    {"cyan", {0x22, 0xE0, 0xEE}, {0xDC, 0xFF, 0xFF}},
    {"emerald-white", {0x48, 0xDC, 0x64}, {0xE1, 0xFF, 0xE8}},
    {"rose-magenta", {0xF2, 0x48, 0x9A}, {0xFF, 0xE0, 0xF2}},
}};
// The order matters: scr_StarVisualDrawFlares treats the first two kinds as standing on two feet,
// and the index is the slot in StarVisualFlareSpriteAR.
constexpr std::array<const char*, 5> kFlareKinds = {"loop", "arch", "jet", "fork", "burst"};

// The tables from here to kFlareCycleMs are read through level(), one entry for each level 0 .. 4.
// Extents are multiples of the star's radius.
constexpr std::array<double, 5> kLuminance = {0.72, 0.88, 1, 1.18, 1.35};
constexpr std::array<double, 5> kCoronaExtent = {1.08, 1.18, 1.32, 1.55, 1.9};
constexpr std::array<double, 5> kGlowExtent = {1.25, 1.55, 2, 2.75, 4};
constexpr std::array<double, 5> kGlowPeak = {0.12, 0.18, 0.26, 0.36, 0.48};
constexpr std::array<int, 5> kFlareCount = {1, 1, 2, 3, 5};
constexpr std::array<double, 5> kFlareDuty = {0.33, 0.45, 0.62, 0.82, 0.95};
constexpr std::array<int64_t, 5> kFlareCycleMs = {6000, 5500, 4800, 4000, 3200};
// Unlike the tables above, this one is picked by a hash of the star and not by a level.
constexpr std::array<double, 5> kBodyIntervalMs = {720, 800, 880, 960, 1040};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kUnseenGrey{0x80, 0x80, 0x80};

// Clamping keeps table reads in bounds for any option: -2 reads entry 0, 9 reads entry 4.
size_t level(int l) {
    return static_cast<size_t>(std::clamp(l, 0, 4));
}

// The % operator keeps the sign of v, which would give negative frame and table indexes. For m =
// 8, -1 becomes 7. m must be positive.
int64_t positiveMod(int64_t v, int64_t m) {
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// Clamped before rounding, because converting a value outside 0 .. 255 to a byte would wrap.
uint8_t channelOf(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// a moved `toward` of the way to b.
Rgb mixTo(Rgb a, Rgb b, double toward) {
    return {channelOf(a.r + (b.r - a.r) * toward), channelOf(a.g + (b.g - a.g) * toward),
            channelOf(a.b + (b.b - a.b) * toward)};
}

int64_t runMs(const Game& g) {
    return g.platform.clock().runMs();
}

// Back to plain drawing after a layer piece, whatever it changed.
void restoreNormal(Drawing& d) {
    if (d.blendMode() != BlendMode::Normal) d.setBlendMode(BlendMode::Normal);
    // The colour is not reset here; scr_DrawStarVisualLayer sets it to white itself once its loop
    // ends.
    d.setAlpha(1);
}

}  // namespace

int scr_StarVisualColorOption(const Game& g, int star) {
    return static_cast<int>(scr_StarVisualHash(g, star, 0) % 8);
}

Rgb scr_StarVisualColor(int option, bool highlight) {
    // Out-of-range options take the nearest row: -3 reads the first, 12 the last.
    const StarColour& c = kColours[static_cast<size_t>(std::clamp(option, 0, 7))];
    return highlight ? c.highlight : c.base;
}

void scr_StarVisualInit(Game& g) {
    obj_ClientController& c = g.ClientController;
    c.StarEffectsEnabled = true;
    c.StarVisualBodyDiameterPixels = 194;
    // The slots are set to -1 before either early way out, so a host without a drawing never holds
    // ids from an earlier load.
    c.StarVisualBodySpriteAR.fill(-1);
    c.StarVisualFlareSpriteAR.fill(-1);
    if (g.ServerController.DedicatedRenderDisabled) return;
    if (Drawing* d = g.platform.drawing()) starVisualLoadArt(g, *d);
}

void starVisualLoadArt(Game& g, Drawing& d) {
    obj_ClientController& c = g.ClientController;
    const std::string folder = uiArtFolder(g);
    // Pixel art: hard edges when scaled, and used file by file where only some are there.
    auto load = [&](const std::string& stem, int frames, double ox, double oy) {
        // The name is built from the stem, for example star-body-amber-runtime-v1.png.
        const std::string file = stem + "-runtime-v1.png";
        SpriteSpec spec{stem, pathJoin(folder, file), 256, 256, frames, ox, oy, false};
        const int id = d.addSprite(spec);
        // A sprite that could not be added leaves -1 in its slot, which sends the painters to
        // their plain shapes.
        return d.spriteExists(id) ? id : -1;
    };
    // Eight frames with the origin in the middle of the 256 pixel square. scr_StarVisualDrawBody
    // counts frames modulo the same 8.
    for (size_t i = 0; i < kColours.size(); ++i)
        c.StarVisualBodySpriteAR[i] =
            load(std::string("star-body-") + kColours[i].name, 8, 128, 128);
    // The origin sits near the bottom edge, so a flare is placed and turned by its base and not by
    // its middle.
    for (size_t i = 0; i < kFlareKinds.size(); ++i)
        c.StarVisualFlareSpriteAR[i] = load(std::string("flare-") + kFlareKinds[i], 1, 128, 248);
}

void scr_StarVisualFree(Game& g) {
    // The back end owns the images until it closes; the slots stop naming them.
    g.ClientController.StarVisualBodySpriteAR.fill(-1);
    g.ClientController.StarVisualFlareSpriteAR.fill(-1);
}

bool scr_StarVisualEffectsAllowed(const Game& g, bool& on) {
    // The size in screen pixels of 64 world units, as WorldScale is world units per pixel. The
    // effects go off below 12 pixels and come back above 14; a scale of 5 gives 12.8 and keeps the
    // present state, so zooming around one threshold does not make them flicker. The lower bound
    // on the scale avoids a division by zero.
    const double largest = 64 / std::max(0.001, g.CameraController.WorldScale);
    if (on && largest < 12)
        on = false;
    else if (!on && largest > 14)
        on = true;
    return on;
}

bool scr_StarVisualOnScreen(const Game& g, double x, double y, double radius) {
    const obj_CameraController& cam = g.CameraController;
    // The map's size in pixels times the world units per pixel gives the visible width in world
    // units.
    const double right = cam.CameraX + cam.MapWidth * cam.WorldScale;
    const double bottom = cam.CameraY + cam.MapHeight * cam.WorldScale;
    return x + radius >= cam.CameraX && x - radius <= right && y + radius >= cam.CameraY &&
           y - radius <= bottom;
}

StarLayerView starLayerView(const Game& g) {
    const MapRect r = scr_MapDrawBounds(g);
    return {r.left, r.top, r.right, r.bottom};
}

bool starVisualIndexValid(const Game& g, int star) {
    const obj_ClientController& c = g.ClientController;
    return star >= 0 && star < c.StarCount && size_t(star) < c.StarKnownAR.size() &&
           size_t(star) < c.StarXAR.size() && size_t(star) < c.StarYAR.size() &&
           size_t(star) < c.StarIntelAR.size() && size_t(star) < c.StarOwnerAR.size();
}

void starVisualPolar(double x, double y, double rho, double degrees, double& px, double& py) {
    // Whole quarter turns exactly, so a point straight across lies on the centre's line.
    const double q = degrees / 90;
    double cs = 0, sn = 0;
    // The cosine of 90 degrees computed in doubles is a tiny number and not zero, hence the table.
    // The size limit keeps the conversion to an integer valid, and a NaN fails the first test and
    // takes the other branch.
    if (q == std::floor(q) && std::fabs(q) < 1e9) {
        static constexpr double kCos[] = {1, 0, -1, 0};
        static constexpr double kSin[] = {0, 1, 0, -1};
        // Quarter turns wrap in both directions: -90 degrees is q = -1, entry 3, which points
        // straight down.
        const size_t k = static_cast<size_t>(positiveMod(static_cast<int64_t>(q), 4));
        cs = kCos[k];
        sn = kSin[k];
    } else {
        const double a = degrees * kPi / 180;
        cs = std::cos(a);
        sn = std::sin(a);
    }
    px = x + rho * cs;
    // Subtracted because y grows downward, so that growing angles turn counter-clockwise on
    // screen.
    py = y - rho * sn;
}

bool starVisualSimplified(const Game& g) {
    const obj_CameraController& cam = g.CameraController;
    // The scale at which the whole world just fits, taken from the tighter axis. A world 12800
    // wide on a map 1280 pixels wide needs 10, so stars are simplified from a scale of 8 upward.
    // The small tolerance below absorbs rounding at exactly that step.
    const double fit = std::max(cam.MapWidth > 0 ? cam.WorldWidth / cam.MapWidth : 0,
                                cam.MapHeight > 0 ? cam.WorldHeight / cam.MapHeight : 0);
    return cam.WorldScale >= fit / 1.25 - 0.000001;
}

void scr_StarVisualDrawGlow(const Game& g, Drawing& d, int, double x, double y, double r,
                            int colour, int glowLevel) {
    const double outer = r * kGlowExtent[level(glowLevel)];
    if (!scr_StarVisualOnScreen(g, x, y, outer)) return;
    const double peak = kGlowPeak[level(glowLevel)];
    d.setBlendMode(BlendMode::Add);
    d.setColour(scr_StarVisualColor(colour));
    // Eight discs are added on top of each other, from the widest to the narrowest. The wide ones
    // are fainter (factor 0.18 at the rim, about 0.9 for the smallest), and points near the star
    // lie in more discs, so the light falls off outward without a gradient.
    for (int step = 8; step >= 1; --step) {
        const double s = step / 8.0;
        d.setAlpha(peak * (1 - 0.82 * s) * 0.22);
        d.fillCircle(x, y, r + (outer - r) * s);
    }
    restoreNormal(d);
}

void scr_StarVisualDrawCorona(const Game& g, Drawing& d, int star, double x, double y, double r,
                              int colour, int style, int sizeLevel) {
    const double outer = r * kCoronaExtent[level(sizeLevel)];
    if (!scr_StarVisualOnScreen(g, x, y, outer)) return;
    // The star's own number shifts phases and spans below, so stars of one style do not move in
    // step.
    const int64_t k = scr_StarVisualHash(g, star, 7);
    const double tau = double(runMs(g)) / 1000;
    d.setBlendMode(BlendMode::Add);
    d.setColour(scr_StarVisualColor(colour, true));
    d.setAlpha(0.28);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The segments of one width and opacity go out as one call: a back end draws them in one
    // go, and added light comes out the same in any order.
    std::vector<double> xy;
    // Four numbers per segment, and 36 segments is the largest batch of any style.
    xy.reserve(4 * 36);
    switch (std::clamp(style, 0, 4)) {
        case 0:
            d.circleOutline(x, y, outer);
            d.setAlpha(0.16);
            d.circleOutline(x, y, (r + outer) / 2);
            break;
        case 1:
        case 4: {
            const bool fine = style == 4;
            const int n = fine ? 36 : 24;
            const double w = fine ? 7 : 3;
            const double phi = double(k % 360) + (fine ? 15 : 8) * tau;
            // The wave's argument mixes degrees and the phase as plain numbers on purpose.
            auto rho = [&](double a) {
                // The wave runs between 0.20 and 0.76 of the gap from r to outer, so the ring
                // touches neither the body nor the outer limit.
                return r + (outer - r) * (0.48 + 0.28 * std::sin(w * a + phi));
            };
            for (int i = 0; i < n; ++i) {
                const double a = i * 360.0 / n, b = (i + 1) * 360.0 / n;
                starVisualPolar(x, y, rho(a), a, x1, y1);
                starVisualPolar(x, y, rho(b), b, x2, y2);
                xy.insert(xy.end(), {x1, y1, x2, y2});
            }
            d.drawLines(xy, std::max(1.0, 0.05 * r));
            if (fine) {
                d.setAlpha(0.12);
                d.circleOutline(x, y, outer);
            }
            break;
        }
        case 2: {
            // The whole fan turns by 2 degrees a second.
            const double phi = double(k % 23) + 2 * tau;
            // The rays by their four opacities.
            for (int shade = 0; shade < 4; ++shade) {
                // Each shade is a batch of its own; rays left in the list would be drawn again at
                // the next opacity.
                xy.clear();
                for (int i = shade; i < 16; i += 4) {
                    const double a = i * 22.5 + phi;
                    // Three ray lengths in turn: about 0.63, 0.82 and all of the gap. Even the
                    // shortest ends beyond the 1.02 r at which the rays start, since the smallest
                    // corona reaches 1.08 r.
                    const double reach = r + (outer - r) * (0.45 + 0.55 * ((i % 3) + 1) / 3.0);
                    starVisualPolar(x, y, 1.02 * r, a, x1, y1);
                    starVisualPolar(x, y, reach, a, x2, y2);
                    xy.insert(xy.end(), {x1, y1, x2, y2});
                }
                d.setAlpha(0.12 + 0.1 * shade / 3.0);
                d.drawLines(xy, std::max(1.0, 0.045 * r));
            }
            break;
        }
        default:
            // Three arcs start 117 degrees apart, sway by up to 4 degrees and span 38 to 71, so
            // they stay clear of each other.
            for (int j = 0; j < 3; ++j) {
                const double start = double(k % 360) + 117 * j + 4 * std::sin(tau + j);
                const double span = 38 + double((k / (7 + j)) % 34);
                auto at = [&](int i, double& px, double& py) {
                    // Half a sine wave over eight steps: the arc leaves the rim at i = 0, touches
                    // the outer limit at i = 4 and is back at the rim at i = 8.
                    starVisualPolar(x, y, r + (outer - r) * std::sin(kPi * i / 8),
                                    start + span * i / 8, px, py);
                };
                for (int i = 0; i < 8; ++i) {
                    at(i, x1, y1);
                    at(i + 1, x2, y2);
                    xy.insert(xy.end(), {x1, y1, x2, y2});
                }
            }
            d.drawLines(xy, std::max(1.0, 0.055 * r));
            break;
    }
    restoreNormal(d);
}

void scr_StarVisualDrawFlares(const Game& g, Drawing& d, int star, double x, double y, double r,
                              int colour, int activityLevel) {
    const size_t L = level(activityLevel);
    const int64_t cycle = kFlareCycleMs[L];
    const int64_t t = runMs(g);
    // Division rounded down for negative times too, so u below always lies within the cycle: t =
    // -1 with a cycle of 4000 gives slot -1 and u = 3999.
    const int64_t slot = t >= 0 ? t / cycle : -((-t + cycle - 1) / cycle);
    const double u = double(t - slot * cycle);
    const Rgb base = scr_StarVisualColor(colour);
    const obj_ClientController& c = g.ClientController;
    d.setBlendMode(BlendMode::Add);
    d.setColour(base);
    for (int e = 0; e < kFlareCount[L]; ++e) {
        // The slot is part of the hash, so a flare keeps its shape for one cycle and gets a new
        // one in the next.
        const int64_t h = scr_StarVisualHash(g, star, 8, 17 * e + 131 * positiveMod(slot, 997));
        // The duration varies by up to 15 percent and is capped at 98 percent of the cycle. At
        // level 4, 3200 * 0.95 * 1.15 = 3496 would outlast the cycle and is cut to 3136.
        const double dur = std::min(0.98 * double(cycle), double(cycle) * kFlareDuty[L] *
                                                              (0.85 + double((h / 13) % 31) / 100));
        // The start falls somewhere in the time left over, so the flare ends before its slot does
        // and is never cut off halfway.
        const double s0 = (double(cycle) - dur) * double((h / 997) % 101) / 100;
        const double p = (u - s0) / dur;
        if (!(p >= 0 && p <= 1)) continue;
        // Zero at both ends and one in the middle: opacity grows and fades with it, so flares do
        // not pop in or out.
        const double rise = std::sin(kPi * p);
        const double alpha = rise * (0.45 + 0.12 * double(L));
        const double theta = double(h % 360) + 5 * std::sin(0.00035 * double(t) + e);
        const size_t kind = static_cast<size_t>((h / 17) % 5);
        const bool footed = kind <= 1;  // loops and arches stand on two feet
        const double height =
            r * (0.45 + 0.16 * double(L) + 0.18 * rise) * (0.85 + double((h / 71) % 31) / 100);
        const double width = height * (footed ? 1.15 : 0.62);
        // The feet stand 0.47 of the width to either side of the axis. The root is how far out the
        // line between them lies when both touch the rim, and 0.03 r sinks them slightly. With r =
        // 100 and width 120 that is about 82.6 - 3 = 79.6. A flare wider than the star would make
        // the root's argument negative, hence the zero bound.
        double attach = footed
                            ? std::sqrt(std::max(0.0, r * r - std::pow(0.47 * width, 2))) - 0.03 * r
                            : 0.94 * r;
        attach = std::clamp(attach, 0.78 * r, 0.97 * r);
        double ax = 0, ay = 0;
        starVisualPolar(x, y, attach, theta, ax, ay);
        const int art = c.StarVisualFlareSpriteAR[kind];
        if (d.spriteExists(art)) {
            // The art stands upward from its base; turned so that it points out along theta.
            d.drawSprite(art, 0, ax, ay, width / 230, height / 230, theta - 90, base, alpha);
        } else {
            // Without art the flare is a line from its foot to its tip, with the same timing and
            // opacity.
            double tx = 0, ty = 0;
            starVisualPolar(x, y, r + height, theta, tx, ty);
            d.setAlpha(alpha);
            d.line(ax, ay, tx, ty, std::max(1.0, 0.08 * r));
        }
    }
    restoreNormal(d);
}

void scr_StarVisualDrawBody(const Game& g, Drawing& d, int star, double x, double y, double r,
                            int colour, int brightnessLevel) {
    if (!scr_StarVisualOnScreen(g, x, y, r + 5)) return;
    const obj_ClientController& c = g.ClientController;
    // The frame time and the starting frame both come from the hash, so neighbouring stars do not
    // change frames together.
    const double interval =
        kBodyIntervalMs[static_cast<size_t>(scr_StarVisualHash(g, star, 10) % 5)];
    const int64_t ticks = static_cast<int64_t>(std::floor(double(runMs(g)) / interval));
    const int frame = static_cast<int>(positiveMod(ticks + scr_StarVisualHash(g, star, 9) % 8, 8));
    const double diameter =
        c.StarVisualBodyDiameterPixels > 0 ? c.StarVisualBodyDiameterPixels : 194;
    const double scale = 2 * r / diameter;
    const double lum = kLuminance[level(brightnessLevel)];
    const int art = c.StarVisualBodySpriteAR[static_cast<size_t>(std::clamp(colour, 0, 7))];
    if (d.spriteExists(art)) {
        // The tint stops at 255, so it can carry only levels up to 1. A brighter level adds a
        // second, additive pass: 1.35 gives an opacity of 0.35 * 0.48 = 0.168.
        const uint8_t grey = channelOf(std::min(255.0, std::round(255 * lum)));
        d.drawSprite(art, frame, x, y, scale, scale, 0, {grey, grey, grey}, 1);
        if (lum > 1) {
            d.setBlendMode(BlendMode::Add);
            d.drawSprite(art, frame, x, y, scale, scale, 0, kWhite, (lum - 1) * 0.48);
            d.setBlendMode(BlendMode::Normal);
        }
    } else {
        d.setAlpha(1);
        d.setColour(scr_StarVisualColor(colour));
        d.fillCircle(x, y, r);
        d.setColour(scr_StarVisualColor(colour, true));
        d.fillCircle(x - 0.2 * r, y - 0.2 * r, std::max(2.0, 0.24 * r));
    }
    // An index outside the mirror counts as owner 0, so the ring can still be drawn without
    // reading past the arrays.
    const int owner = starVisualIndexValid(g, star) ? c.StarOwnerAR[size_t(star)] : 0;
    d.setColour(scr_PlayerColor(g, owner));
    d.setAlpha(0.85);
    // The gap is about 1.5 screen pixels when zoomed out and never less than 2 world units, which
    // keeps the ring apart from the body.
    d.circleOutline(x, y, r + std::max(2.0, 1.5 * g.CameraController.WorldScale));
    d.setAlpha(1);
}

void scr_DrawStarVisualLayer(const Game& g, Drawing& d, bool& effectsOn, int layer,
                             const std::vector<int>& stars) {
    const StarLayerView view = starLayerView(g);
    const bool simplified = starVisualSimplified(g);
    // The simplified star is painted whole in the body layer; the other two passes must skip it or
    // it would be drawn three times.
    if (simplified && layer != 2) return;
    const bool effects = scr_StarVisualEffectsAllowed(g, effectsOn);
    const obj_ClientController& c = g.ClientController;
    const double worldScale = g.CameraController.WorldScale;
    for (int s : stars) {
        if (!starVisualIndexValid(g, s) || !c.StarKnownAR[size_t(s)]) continue;
        const double x = c.StarXAR[size_t(s)], y = c.StarYAR[size_t(s)];
        if (!view.contains(x, y)) continue;
        if (simplified) {
            const Rgb col = c.StarIntelAR[size_t(s)] ? scr_PlayerColor(g, c.StarOwnerAR[size_t(s)])
                                                     : kUnseenGrey;
            // At least 6 screen pixels, so stars remain visible however far the camera is out.
            const double R = std::max(23.0, 6 * worldScale);
            d.setColour(col);
            d.setAlpha(0.14);
            d.fillCircle(x, y, 34);
            d.setAlpha(0.28);
            d.fillCircle(x, y, 29);
            d.setAlpha(1);
            d.fillCircle(x, y, R);
            d.setColour(mixTo(kWhite, col, 0.35));
            d.fillCircle(x - 0.2 * R, y - 0.2 * R, std::max(5.0, 0.22 * R));
            continue;
        }
        const int colour = scr_StarVisualColorOption(g, s);
        const double r = starVisualRadiusOf(g, s);
        if (layer == 0) {
            if (effects)
                scr_StarVisualDrawGlow(g, d, s, x, y, r, colour, scr_StarVisualOption(g, s, 6));
        } else if (layer == 1) {
            if (!effects) continue;
            scr_StarVisualDrawCorona(g, d, s, x, y, r, colour, scr_StarVisualOption(g, s, 3),
                                     scr_StarVisualOption(g, s, 4));
            scr_StarVisualDrawFlares(g, d, s, x, y, r, colour, scr_StarVisualOption(g, s, 5));
        } else if (layer == 2) {
            scr_StarVisualDrawBody(g, d, s, x, y, r, colour, scr_StarVisualOption(g, s, 2));
        }
    }
    // The painters leave their last colour set, so white is put back for whatever is drawn next.
    d.setColour(kWhite);
    restoreNormal(d);
}

void scr_DrawStarVisualLayer(const Game& g, Drawing& d, bool& effectsOn, int layer) {
    // A negative count would turn into a huge size without the lower bound.
    std::vector<int> all(static_cast<size_t>(std::max(0, g.ClientController.StarCount)));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    scr_DrawStarVisualLayer(g, d, effectsOn, layer, all);
}
