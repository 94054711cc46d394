/*
 * Paints one frame of the combat replay from state that the playback has already set.
 * scr_CombatReplayDraw lays down the backdrop and titles, then units, volleys, arcs, the single
 * shot and the controls, so later layers cover earlier ones. In dense mode the units come from a
 * fleet image, redrawn when dirty, and only those with active effects are painted over it. Colour,
 * opacity and alignment are shared through the Drawing, so helpers set what they need and the main
 * routine resets them at the end. The game is passed as const, yet the fleet image and the kept
 * picture are updated here.
 */
#include "screens/replay/combat_replay_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "game.h"
#include "screens/replay/combat_replay.h"
#include "text/text.h"
#include "ui/button_drawing.h"
#include "ui/faction_paint.h"
#include "ui/kept_layer.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kTrail{0x78, 0xDC, 0xFF};
constexpr Rgb kGlow{0x96, 0xDC, 0xFF};
constexpr Rgb kRing{0x9B, 0xEB, 0xFF};
constexpr Rgb kCore{0xFF, 0xF0, 0xAA};
constexpr Rgb kSpark{0x9B, 0xDC, 0xFF};
constexpr Rgb kCritical{0xFF, 0x23, 0x2D};
// Explosion colours, indexed by era less one, so the era must first be clamped to 1 to 5.
constexpr Rgb kEraColour[5] = {{0xFF, 0x6E, 0x23},
                               {0x46, 0xAA, 0xFF},
                               {0x64, 0xFF, 0x96},
                               {0xC3, 0x64, 0xFF},
                               {0xE1, 0xF5, 0xFF}};
// Ordinary bolts cycle through these by event index; critical ones use kCritical instead.
constexpr Rgb kBoltColour[4] = {
    {0x82, 0xDC, 0xFF}, {0xFF, 0xF5, 0x78}, {0xFF, 0xFF, 0xFF}, {0x82, 0xFF, 0xA5}};
// The backdrop art is drawn at this size.
constexpr double kStarryWidth = 1280, kStarryHeight = 720;
constexpr Rgb kArcGlow{0x37, 0x87, 0xFF}, kArcCore{0xCD, 0xF5, 0xFF};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Filled discs of one pass, gathered and drawn in one call: a dense battle's hundreds of
// flashes and blasts would otherwise cost a call each.
struct Discs {
    std::vector<Disc> list;
    // Takes the colour and opacity current at this moment, so callers must set both before adding.
    // A zero or negative radius adds nothing.
    void add(const Drawing& d, double x, double y, double radius) {
        if (radius > 0) list.push_back({x, y, radius, d.colour(), d.alpha()});
    }
    // Each disc keeps the opacity it was added at, whatever the last one set.
    void flush(Drawing& d) {
        // An empty list returns before the opacity is touched; otherwise flushing leaves it at 1.
        if (list.empty()) return;
        d.setAlpha(1);
        d.fillCircles(list, BlendMode::Normal);
        list.clear();
    }
};

void filledCircle(Drawing& d, double x, double y, double radius) {
    Discs one;
    one.add(d, x, y, radius);
    one.flush(d);
}

std::string speedText(double speed) {
    char buf[32];
    // Whole speeds print without decimals and the rest with two: 2 gives "2", 0.5 gives "0.50".
    if (speed == std::floor(speed))
        std::snprintf(buf, sizeof buf, "%.0f", speed);
    else
        std::snprintf(buf, sizeof buf, "%.2f", speed);
    return buf;
}

// Returns a reference, so the empty fallback for a type out of range has to be static to outlive
// the call.
const std::string& spriteOf(const Game& g, int kind, int type) {
    static const std::string kNone;
    const obj_ClientController& c = g.ClientController;
    if (kind == 0)
        return type >= 0 && size_t(type) < c.ShipSpriteAR.size() ? c.ShipSpriteAR[size_t(type)]
                                                                 : kNone;
    return type >= 0 && size_t(type) < c.StructureSpriteAR.size()
               ? c.StructureSpriteAR[size_t(type)]
               : kNone;
}

// Ships face the enemy; structures stand upright and smaller.
void bodyPose(const obj_CombatReplay& r, size_t e, double& scale, double& rotation) {
    const int side = r.ReplayEntitySideAR[e];
    scale = r.ReplayEntityScaleAR[e];
    rotation = 0;
    // Side 0 is turned by -90 and side 1 by 90. A structure shrinks to 34% of the layout scale and
    // regains a tenth of that per era after the first: era 3 gives 0.34 * 1.2 = 0.408.
    if (r.ReplayEntityKindAR[e] == 0)
        rotation = side == 0 ? -90 : 90;
    else
        scale *= 0.34 * (1 + 0.1 * (r.ReplayEraAR[side] - 1));
}

// Used both for live units and for the fleet image, so a unit looks the same whichever way it
// reaches the screen.
void drawBody(const Game& g, Drawing& d, size_t e, double x, double y, double alpha) {
    const obj_CombatReplay& r = g.CombatReplay;
    double scale = 0, rotation = 0;
    bodyPose(r, e, scale, rotation);
    const int side = r.ReplayEntitySideAR[e];
    scr_DrawFactionSprite(g, d, spriteOf(g, r.ReplayEntityKindAR[e], r.ReplayEntityTypeAR[e]), x, y,
                          scale, scale, rotation, r.ReplayMainAR[side], r.ReplayTrimAR[side],
                          r.ReplayHighlightAR[side], alpha, r.ReplayEntityKindAR[e] == 0 ? 1 : 4);
}

// How far a unit has arrived, from 0 to 1 over 30 intro frames. Defenders start one after another
// from frame 30, 6 frames apart or closer when more than 30 must fit into 180 frames; attackers
// then start together. With 10 defenders the last starts at frame 84 and the attackers at 105;
// with 60 they are 3 frames apart, the last at 207 and the attackers at 225. Dense mode skips all
// this.
double arrival(const obj_CombatReplay& r, size_t e) {
    if (r.ReplayDenseMode) return 1;
    const int defenders = r.ReplaySideCountAR[1];
    const double popIn =
        r.ReplayEntitySideAR[e] == 1
            ? 30 + r.ReplayEntitySideIndexAR[e] * std::min(6.0, 180.0 / std::max(1, defenders))
            : 45 + std::min(180, 6 * defenders);
    return clamp01((r.ReplayIntro - popIn) / 30);
}

void drawEntity(const Game& g, Drawing& d, Discs& discs, size_t e, bool bodyOnImage, int stride) {
    const obj_CombatReplay& r = g.CombatReplay;
    const double boom = r.ReplayEntityExplosionAR[e];
    // A unit no longer visible is still painted while its explosion runs.
    if (!r.ReplayEntityVisibleAR[e] && !(boom > 0)) return;
    const double a = arrival(r, e);
    if (!(a > 0)) return;
    const int side = r.ReplayEntitySideAR[e];
    const double w = g.UIController.GUIWidth;
    double x = r.ReplayEntityXAR[e];
    const double y = r.ReplayEntityYAR[e];
    const double layoutScale = r.ReplayEntityScaleAR[e];
    // An attacker slides in from the left with a trail behind it. Halfway, in a GUI 1000 wide, it
    // is 300 units short of its place and the trail is 65 long at opacity 0.35.
    if (side == 0 && a < 1) {
        x -= (1 - a) * 0.6 * w;
        d.setColour(kTrail);
        d.setAlpha(0.7 * (1 - a));
        d.line(x - 130 * (1 - a), y, x, y, std::max(1.0, 4 * layoutScale));
    }
    if (r.ReplayEntityAliveAR[e]) {
        double scale = 0, rotation = 0;
        bodyPose(r, e, scale, rotation);
        // The reveal counter runs down from 12. At its full value the tinted copy is strongest and
        // the body is held to 30% opacity; as the glow fades the body takes over.
        const double glow = r.ReplayEntityRevealAR[e] / kReplayRevealFrames;
        if (glow > 0)
            scr_DrawFactionSprite(
                g, d, spriteOf(g, r.ReplayEntityKindAR[e], r.ReplayEntityTypeAR[e]), x - 4 * glow,
                y + 2 * glow, scale, scale, rotation, kGlow, kWhite, kWhite, 0.25 * glow, 1);
        // In dense mode the fleet image already holds the body, so only the effects are added
        // here.
        if (!bodyOnImage) drawBody(g, d, e, x, y, a * (1 - 0.7 * glow));
        if (r.ReplayEntityFlashAR[e] > 0) {
            d.setColour(kWhite);
            d.setAlpha(r.ReplayEntityFlashAR[e] / kReplayFlashFrames);
            // Discs wait for the flush after the last unit, so they lie above the bodies, and also
            // above lines and outlines, which are drawn at once.
            discs.add(d, x, y, 3 + 7 * scale);
        }
        if (side == 1 && a < 1) {
            d.setColour(kRing);
            d.setAlpha(1 - a);
            d.circleOutline(x, y, 24 * a * scale);
        }
    }
    // The counter runs down from 28 while p rises from 0 to 1, so the blast grows as it fades. In
    // era 3 with 14 frames left, p is 0.5, the radius 4 + 0.5 * 43 = 25.5 times the layout scale,
    // and the opacity 0.35.
    if (boom > 0) {
        const int era = std::clamp(r.ReplayEntityVisualEraAR[e], 1, 5);
        const Rgb colour = kEraColour[era - 1];
        const double p = 1 - boom / kReplayExplosionFrames;
        const double radius = (4 + p * (28 + 5 * era)) * layoutScale;
        const double alpha = 0.7 * (1 - p);
        d.setColour(colour);
        d.setAlpha(alpha);
        discs.add(d, x, y, radius);
        // The costly details, rings, core and sparks, go only to units whose index is a multiple
        // of the stride; the others show the plain disc.
        if (int(e) % stride == 0) {
            if (era >= 4) d.circleOutline(x, y, 1.7 * radius);
            d.setColour(kCore);
            discs.add(d, x, y, (1 - p) * 0.65 * radius);
            d.setColour(kSpark);
            d.circleOutline(x, y, 1.3 * radius);
            for (int k = 0; k < 5 + 2 * era; ++k) {
                // Sparks are spread 137 degrees apart, and each unit's set is turned by 31 degrees
                // per index so neighbouring blasts differ: unit 1 has its first at 31 degrees and
                // its second at 168.
                const double t = (k * 137.0 + double(e) * 31.0) * std::numbers::pi / 180;
                d.line(x + radius * std::cos(t), y + radius * std::sin(t),
                       x + 1.35 * radius * std::cos(t), y + 1.35 * radius * std::sin(t), 2);
            }
        }
    }
}

// The tail follows the head by 22% of the path: at p 0.5 the streak covers 0.28 to 0.5. Progress
// past 1 holds the head at the target. The wide faint line goes first so the thin bright one lies
// on top.
void bolt(Drawing& d, double x1, double y1, double x2, double y2, double p, Rgb colour) {
    p = std::min(1.0, p);
    const double hx = x1 + (x2 - x1) * p, hy = y1 + (y2 - y1) * p;
    const double t = std::max(0.0, p - 0.22);
    const double tx = x1 + (x2 - x1) * t, ty = y1 + (y2 - y1) * t;
    d.setColour(colour);
    d.setAlpha(0.2);
    d.line(tx, ty, hx, hy, 9);
    d.setAlpha(1);
    d.line(tx, ty, hx, hy, 3);
}

Rgb boltColour(int eventIndex, bool critical) {
    if (critical) return kCritical;
    // The second remainder keeps the index in range for negative events too: -1 gives 3.
    return kBoltColour[((eventIndex % 4) + 4) % 4];
}

// Each event takes seven consecutive numbers, so field 5 of event 2 is at index 19. An event out
// of range reads as 0, but k is not checked and must be 0 to 6.
int64_t eventNumber(const obj_CombatReplay& r, int event, int k) {
    if (event < 0 || event >= r.ReplayEventCount) return 0;
    return r.ReplayEventDataAR[size_t(event) * 7 + size_t(k)];
}

// The index is used unchecked; callers test it for -1 first and otherwise keep their own fallback
// point.
void entityPoint(const obj_CombatReplay& r, int e, double& x, double& y) {
    x = r.ReplayEntityXAR[size_t(e)];
    y = r.ReplayEntityYAR[size_t(e)];
}

}  // namespace

// Gives the same value in [0, 1) for the same number, so an arc keeps its shape from frame to
// frame without storing it. Reducing n before multiplying keeps the product far inside 64 bits,
// and a negative remainder is lifted back into range.
double scr_CombatReplayArcHash(int64_t n) {
    const int64_t m = 2147483647;
    int64_t v = (n % m * 48271 + 12820163) % m;
    if (v < 0) v += m;
    return double(v) / double(m);
}

void scr_CombatReplayArcStroke(Drawing& d, double x1, double y1, double x2, double y2, int64_t seed,
                               double width, double growth) {
    if (!(growth > 0)) return;
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::max(1.0, std::hypot(dx, dy));
    const double nx = -dy / len, ny = dx / len;
    const int segments = std::clamp(int(std::ceil(len / 24)), 3, 12);
    const int drawn = std::max(1, int(std::ceil(segments * std::min(1.0, growth))));
    const double jitter = std::min(10.0, 0.08 * len);
    double px = x1, py = y1;
    for (int s = 1; s <= drawn; ++s) {
        const double t = std::min(1.0, double(s) / segments);
        // The last segment gets no offset, so a fully grown stroke ends exactly on its target.
        const double off =
            s == segments ? 0 : (2 * scr_CombatReplayArcHash(seed + 193 * s) - 1) * jitter;
        const double qx = x1 + dx * t + nx * off, qy = y1 + dy * t + ny * off;
        d.line(px, py, qx, qy, width);
        px = qx;
        py = qy;
    }
}

void scr_CombatReplayArcBranch(Drawing& d, double x1, double y1, double x2, double y2, int64_t seed,
                               int depth, int maxDepth, double width, double growth) {
    if (!(growth > 0) || depth > maxDepth) return;
    // The stroke grows 1.8 times as fast as its branch and is complete at about 0.556, just as the
    // child, which needs more than 0.55, begins at its tip.
    scr_CombatReplayArcStroke(d, x1, y1, x2, y2, seed, width, std::min(1.0, 1.8 * growth));
    if (depth >= maxDepth || !(growth > 0.55)) return;
    // The child turns by up to 0.72 radians to either side and has 48% to 66% of its parent's
    // length. Different seed offsets keep turn, length and jitter independent.
    const double turn = (2 * scr_CombatReplayArcHash(seed + 17) - 1) * 0.72;
    const double k = 0.48 + 0.18 * scr_CombatReplayArcHash(seed + 29);
    const double dx = x2 - x1, dy = y2 - y1;
    const double bx = (dx * std::cos(turn) - dy * std::sin(turn)) * k;
    const double by = (dx * std::sin(turn) + dy * std::cos(turn)) * k;
    // The child's growth maps 0.55 to 1 onto 0 to 1, so 0.775 here is 0.5 there. The rising depth
    // ends the recursion.
    scr_CombatReplayArcBranch(d, x2, y2, x2 + bx, y2 + by, seed + 101, depth + 1, maxDepth,
                              std::max(1.0, 0.72 * width), (growth - 0.55) / 0.45);
}

void scr_CombatReplayArcDraw(const Game& g, Drawing& d) {
    const obj_CombatReplay& r = g.CombatReplay;
    for (size_t k = 0; k < size_t(r.ReplayArcCount); ++k) {
        double x1 = r.ReplayArcStartXAR[k], y1 = r.ReplayArcStartYAR[k];
        double x2 = r.ReplayArcEndXAR[k], y2 = r.ReplayArcEndYAR[k];
        // An end tied to a unit follows that unit's current position; a negative index keeps the
        // stored point.
        if (r.ReplayArcSourceAR[k] >= 0) entityPoint(r, r.ReplayArcSourceAR[k], x1, y1);
        if (r.ReplayArcTargetAR[k] >= 0) entityPoint(r, r.ReplayArcTargetAR[k], x2, y2);
        const double dx = x2 - x1, dy = y2 - y1;
        const double len = std::max(1.0, std::hypot(dx, dy));
        const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
        const double life = r.ReplayArcLifeAR[k];
        const int64_t seed = r.ReplayArcSeedAR[k];
        // Life counts down, so growth is 0.25 at life 10, 0.5 at 9 and complete from 7 on, while
        // the opacity falls in step with life.
        const double growth = clamp01((11 - life) / 4);
        // The hash stays below 1, so there are one or two side branches and a depth limit of 2 or
        // 3.
        const int roots = 1 + int(std::floor(2 * scr_CombatReplayArcHash(seed + 3)));
        const int maxDepth = 2 + int(std::floor(2 * scr_CombatReplayArcHash(seed + 5)));
        // A wide dim pass, then a narrow bright one. Both use the same seeds, so the core runs
        // along the middle of its glow.
        for (int pass = 0; pass < 2; ++pass) {
            const double width = pass == 0 ? 7 : 2;
            d.setColour(pass == 0 ? kArcGlow : kArcCore);
            d.setAlpha((pass == 0 ? 0.3 : 0.95) * life / 10);
            scr_CombatReplayArcStroke(d, x1, y1, x2, y2, seed, width, growth);
            for (int root = 0; root < roots; ++root) {
                // The first branch leaves the main stroke at 28% to 40% of its length, a second at
                // 59% to 71%. Successive branches go to opposite sides.
                const double t =
                    0.28 + 0.31 * root + 0.12 * scr_CombatReplayArcHash(seed + 41 * root);
                const double b = len * (0.16 + 0.13 * scr_CombatReplayArcHash(seed + 43 * root));
                const double sign = (seed + root) % 2 == 0 ? 1 : -1;
                const double qx = x1 + dx * t, qy = y1 + dy * t;
                // A branch waits until growth passes 0.55 * t, then is scaled to finish with the
                // main stroke: one at t 0.4 starts at growth 0.22.
                scr_CombatReplayArcBranch(
                    d, qx, qy, qx + ux * 0.32 * b + nx * b * sign,
                    qy + uy * 0.32 * b + ny * b * sign, seed + 211 * root, 0, maxDepth,
                    std::max(1.0, 0.72 * width),
                    clamp01((growth - 0.55 * t) / std::max(0.1, 1 - 0.55 * t)));
            }
        }
    }
    d.setAlpha(1);
    d.setColour(kWhite);
}

void scr_CombatReplayVolleyDraw(const Game& g, Drawing& d) {
    const obj_CombatReplay& r = g.CombatReplay;
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    for (int lane : r.ReplayVolleyDrawLaneAR) {
        const size_t l = size_t(lane);
        if (r.ReplayVolleyDoneAR[l]) continue;
        const int shot = r.ReplayVolleyShotAR[l];
        const int64_t side = eventNumber(r, shot, 0);
        // Starting point when the firing unit is unknown: a quarter of the width for side 0, three
        // quarters for side 1.
        double x1 = w * (0.25 + 0.5 * double(side)), y1 = h * 0.5;
        if (r.ReplayVolleySourceAR[l] >= 0) entityPoint(r, r.ReplayVolleySourceAR[l], x1, y1);
        const int next = r.ReplayVolleyNextAR[l];
        // While the lane has events left before its stop, the next one names the target through
        // its first four numbers. After that there is no target and the shot flies past.
        const int target = next < r.ReplayVolleyStopAR[l]
                               ? scr_CombatReplayFindEntity(
                                     g, int(eventNumber(r, next, 0)), int(eventNumber(r, next, 1)),
                                     int(eventNumber(r, next, 2)), int(eventNumber(r, next, 3)))
                               : -1;
        // A shot without a target leaves the screen, to 1.1 widths for side 0 or -0.1 for side 1.
        // Its height varies by shot: with a GUI 720 high, shot 12 gives 90 + 564 % 540 = 114. The
        // lower limit of 1 avoids a remainder by zero on a low GUI.
        double x2 = w * (1.1 - 1.2 * double(side));
        double y2 = 90 + double((int64_t(shot) * 47) % std::max<int64_t>(1, int64_t(h - 180)));
        if (target >= 0) entityPoint(r, target, x2, y2);
        bolt(d, x1, y1, x2, y2, r.ReplayVolleyProgressAR[l],
             boltColour(shot, eventNumber(r, shot, 5) != 0));
    }
}

bool scr_CombatReplaySurfaceRebuild(const Game& g, Drawing& d) {
    const obj_CombatReplay& r = g.CombatReplay;
    // The old image is freed first, as the new one takes the current GUI size.
    if (r.ReplayFleetSurface >= 0) d.freeSurface(r.ReplayFleetSurface);
    r.ReplayFleetSurface = d.createSurface(int(std::ceil(g.UIController.GUIWidth)),
                                           int(std::ceil(g.UIController.GUIHeight)));
    if (r.ReplayFleetSurface < 0) return false;
    // On failure the number goes back to -1, which makes the caller draw the units one by one.
    if (!d.setTarget(r.ReplayFleetSurface)) {
        d.freeSurface(r.ReplayFleetSurface);
        r.ReplayFleetSurface = -1;
        return false;
    }
    // Bodies go in at full opacity; the intro fade is applied when the whole image is drawn.
    for (size_t e = 0; e < size_t(r.ReplayEntityCount); ++e)
        if (r.ReplayEntityAliveAR[e] && r.ReplayEntityVisibleAR[e])
            drawBody(g, d, e, r.ReplayEntityXAR[e], r.ReplayEntityYAR[e], 1);
    // Drawing must leave the surface before anything else is painted. The dirty mark is cleared
    // only here, so a failed attempt is repeated next frame.
    d.setTarget(-1);
    r.ReplayFleetSurfaceDirty = false;
    return true;
}

namespace {

// The backdrop, then from frame 18 the headings and title lines.
void drawStillLayers(const Game& g, Drawing& d) {
    const obj_CombatReplay& r = g.CombatReplay;
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    const double intro = r.ReplayIntro;
    d.setColour(kBlack);
    // Half dark at intro frame 9 and opaque from 18; the art and the fleet image then fade in
    // until frame 42.
    d.setAlpha(std::min(1.0, intro / kReplayDarkenFrames));
    d.fillRect(0, 0, w, h);
    const double fadeIn = clamp01((intro - kReplayDarkenFrames) / 24);
    const int starry = uiArtSprite(g, "back_Starry");
    // Until the fade-in begins the backdrop would be drawn at no opacity at all.
    if (fadeIn > 0 && d.spriteExists(starry))
        d.drawSprite(starry, 0, 0, 0, w / kStarryWidth, h / kStarryHeight, 0, kWhite,
                     0.22 * fadeIn);
    if (intro < kReplayDarkenFrames) return;
    scr_UIFont(g, d, 0);
    d.setAlign(HAlign::Center, VAlign::Middle);
    d.setColour(kWhite);
    d.setAlpha(1);
    const double headingY = combatReplayBackHeight(g) + 24;
    d.drawText(0.22 * w, headingY, scr_Text(g, "ATTACKERS"));
    d.drawText(0.78 * w, headingY, scr_Text(g, "DEFENDERS"));
    // Later tests overwrite earlier ones, so Paused wins over Combat complete, then FIRST STRIKE,
    // then the round number.
    std::string title(scr_Text(g, "Arriving"));
    if (r.ReplayRound > 0) title = scr_TextFormat(g, "Combat round {0}", r.ReplayRound);
    if (r.ReplayFirstStrike) title = std::string(scr_Text(g, "FIRST STRIKE"));
    if (r.ReplayFinished) title = std::string(scr_Text(g, "Combat complete"));
    if (r.ReplayPaused) title = std::string(scr_Text(g, "Paused"));
    d.drawText(0.5 * w, 22, title);
    std::string second = scr_TextFormat(g, "Speed {0}x", speedText(r.ReplaySpeed));
    if (r.ReplayTurnPosition > 0)
        second = scr_TextFormat(g, "Turn {0}", r.ReplayTurnPosition) +
                 std::string(scr_Text(g, "  /  ")) + second;
    d.drawText(0.5 * w, 46, second);
}

// The still layers and the fleet image (-1 for none) over them. Where the window's pixels can
// be kept, a frame that repeats the last one's calls, window and fleet image keeps a picture
// taken after them, shown while they stay so: the opaque backdrop hides all beneath. While
// they change every frame (the fade-in) nothing is kept.
void drawStill(const Game& g, Drawing& d, int fleet, double fleetAlpha, bool fleetRedrawn) {
    if (!d.keepsWindowPixels()) {
        drawStillLayers(g, d);
        if (fleet >= 0) d.drawSurface(fleet, 0, 0, fleetAlpha);
        return;
    }
    const obj_UIController& ui = g.UIController;
    CombatReplayStillPicture& k = ui.CombatReplayStillKept;
    // The still layers are recorded rather than painted, so their calls can be compared with the
    // last frame's before deciding what to draw.
    KeptLayerCapture capture(d);
    drawStillLayers(g, capture);
    KeptCalls& calls = capture.finish();
    const CombatReplayStillPicture::Window window{KeptWindow::of(d, ui.GUIWidth, ui.GUIHeight),
                                                  fleet, fleetAlpha};
    // A redrawn fleet image can keep its surface number, which the comparison alone would miss, so
    // it is passed in separately.
    const bool repeated =
        !fleetRedrawn && !calls.unstable && window == k.window && calls == k.calls;
    if (repeated && k.valid && k.picture.drawing == &d) {
        d.drawSurface(k.picture.surface, 0, 0, 1);
        // The window still lists the texts it shows.
        for (const std::string& t : calls.texts) d.noteShownText(t);
        // Leaves the Drawing's state as the skipped calls would have, so what follows does not
        // depend on which path was taken.
        KeptLayerCapture::leaveState(calls, d);
        return;
    }
    KeptLayerCapture::replay(calls, d);
    if (fleet >= 0) d.drawSurface(fleet, 0, 0, fleetAlpha);
    // The first frame only stores its calls, an identical second one takes the picture, and the
    // third can show it. While frames differ, keep is not called and no pixels are copied.
    k.valid = repeated && k.picture.keep(d, ui.GUIWidth, ui.GUIHeight);
    k.window = window;
    k.calls = std::move(calls);
}

}  // namespace

void scr_CombatReplayDraw(const Game& g, Drawing& d) {
    const obj_CombatReplay& r = g.CombatReplay;
    if (!r.Exists || !r.ReplayLoaded) return;
    const double intro = r.ReplayIntro;
    if (intro < kReplayDarkenFrames) {
        drawStillLayers(g, d);
    } else {
        const double fadeIn = clamp01((intro - kReplayDarkenFrames) / 24);
        // Limits detailed explosions to about 24 units: up to 24 entities give 1, and 100 give 123
        // / 24 = 5, so every fifth unit qualifies.
        const int stride = std::max(1, (r.ReplayEntityCount + 23) / 24);
        // The fleet image is drawn into its own surface before anything reaches the window.
        bool image = false, redrawn = false;
        if (r.ReplayDenseMode) {
            if (r.ReplayFleetSurfaceDirty || r.ReplayFleetSurface < 0) {
                scr_CombatReplaySurfaceRebuild(g, d);
                redrawn = true;
            }
            // If the rebuild failed there is no image, and the loop below draws each unit with its
            // body instead.
            image = r.ReplayFleetSurface >= 0;
        }
        drawStill(g, d, image ? r.ReplayFleetSurface : -1, fadeIn, redrawn);
        Discs discs;
        if (image) {
            for (int e : r.ReplayActiveEffectEntityAR)
                drawEntity(g, d, discs, size_t(e), true, stride);
        } else {
            for (size_t e = 0; e < size_t(r.ReplayEntityCount); ++e)
                drawEntity(g, d, discs, e, false, stride);
        }
        // Flushed before the bolts and arcs so that flashes and blasts stay beneath them.
        discs.flush(d);
        if (r.ReplayVolleyActive) scr_CombatReplayVolleyDraw(g, d);
        scr_CombatReplayArcDraw(g, d);
        if (r.ReplayShotActive) {
            const Rgb c = boltColour(r.ReplayEventIndex, r.ReplayShotCritical);
            bolt(d, r.ReplayShotStartX, r.ReplayShotStartY, r.ReplayShotEndX, r.ReplayShotEndY,
                 r.ReplayShotProgress, c);
            const double p = std::min(1.0, r.ReplayShotProgress);
            // A small disc marks the bolt's head, at the same clamped progress that bolt uses.
            filledCircle(d, r.ReplayShotStartX + (r.ReplayShotEndX - r.ReplayShotStartX) * p,
                         r.ReplayShotStartY + (r.ReplayShotEndY - r.ReplayShotStartY) * p, 2);
        }
        d.setAlpha(1);
        d.setColour(kWhite);
        drawReplayControls(g, d, combatReplayControls(g));
    }
    d.setAlign(HAlign::Left, VAlign::Top);
    d.setAlpha(1);
    d.setColour(kWhite);
}

// Works from the list that also supplies the scripted click boxes, so drawn and clickable areas
// agree for either viewer.
void drawReplayControls(const Game& g, Drawing& d, const std::vector<ReplayControl>& controls) {
    for (const ReplayControl& c : controls)
        scr_DrawButton(g, d, c.left, c.top, c.right, c.bottom, scr_Text(g, c.label), "", 0);
}
