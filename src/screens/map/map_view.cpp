/*
 * Draws the galaxy map for one frame, from the backdrop up to labels and rings, through the
 * hand-over table's layers. The padded view and the territory generation help decide whether the
 * cached scene is rebuilt; its star and route lists then feed the layers. Drawing is split into a
 * bottom stage, a star stage and a part that pulses with the clock. Where the drawing keeps window
 * pixels, both stages are recorded and an unchanged prefix is shown from a surface. Colour, alpha
 * and the world view persist on the Drawing, so call order matters.
 */
#include "screens/map/map_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/drawing.h"
#include "screens/map/draft_previews.h"
#include "screens/map/map_layers.h"
#include "sim/world_state.h"
#include "ui/faction_paint.h"
#include "ui/kept_layer.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

// Also the step the scene's guard rectangle is rounded to. It is ten grid steps, so every tenth
// grid line lies under a sector line.
constexpr double kSector = 1280;
constexpr double kGridStep = 128;
// Backdrop art size in art units; it is stretched over the whole window.
constexpr double kStarryWidth = 1280, kStarryHeight = 720;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrid{0x16, 0x24, 0x36};
constexpr Rgb kSectorLine{0x27, 0x43, 0x5B};
constexpr Rgb kRouteOuter{0x0F, 0x18, 0x24};
constexpr Rgb kRouteInner{0x48, 0x69, 0x89};
constexpr Rgb kRouteInnerOverview{0x73, 0xB4, 0xD7};
constexpr Rgb kCrossing{0xFF, 0x2D, 0x2D};
constexpr Rgb kFleetTrack{0x41, 0x5A, 0x73};
constexpr Rgb kNoIntelRed{0xFF, 0x30, 0x30};
constexpr Rgb kEye{0xDC, 0xE8, 0xF4};
constexpr Rgb kSelectedRing{0xFF, 0xFF, 0x00};
constexpr Rgb kPlanningRing{0x50, 0xDC, 0xFF};
constexpr Rgb kNpcText{0xFF, 0xDC, 0x78};

// The mirror's star count as far as every star array it reads reaches.
int mirrorStars(const obj_ClientController& c) {
    // Taking the shortest array lets loops below this count index each of these arrays without
    // further checks. A negative StarCount gives 0. An array newly read per star belongs in this
    // list too.
    const size_t n =
        std::min({c.StarIDAR.size(), c.StarXAR.size(), c.StarYAR.size(), c.StarKnownAR.size(),
                  c.StarConnectionsKnownAR.size(), c.StarIntelAR.size(), c.StarOwnerAR.size(),
                  c.StarUnitsAR.size(), c.ConnectionCountAR.size(), c.ConnectionAR.size()});
    return std::clamp(c.StarCount, 0, static_cast<int>(n));
}

int territoryGeneration(const Game& g, const MapLayerSlots& slots) {
    // With no slot the constant -1 matches from frame to frame, so the generation then never
    // forces a rebuild.
    return slots.territoryGeneration ? slots.territoryGeneration(g) : -1;
}

// Compares cheap identities first, then the guard rectangle, then star by star what buildScene
// recorded. Link counts and flags are compared, but not positions or link targets.
bool sceneCurrent(const Game& g, const MapDrawScene& m, const MapRect& v, int generation) {
    const obj_ClientController& c = g.ClientController;
    if (m.high != c.CampaignIDHigh || m.low != c.CampaignIDLow || m.viewer != c.LocalPlayerID ||
        m.generation != generation)
        return false;
    if (v.left < m.view.left || v.top < m.view.top || v.right > m.view.right ||
        v.bottom > m.view.bottom)
        return false;
    const int n = mirrorStars(c);
    int known = 0;
    for (int s = 0; s < n; ++s) {
        const bool k = c.StarKnownAR[size_t(s)];
        // A star past the end of the recorded arrays matters only once it is known; an unknown one
        // would not have entered the scene anyway.
        if (size_t(s) >= m.known.size()) {
            if (k) return false;
            continue;
        }
        if (k != m.known[size_t(s)]) return false;
        if (!k) continue;
        ++known;
        if (c.ConnectionCountAR[size_t(s)] != m.counts[size_t(s)] ||
            c.StarConnectionsKnownAR[size_t(s)] != m.flags[size_t(s)])
            return false;
    }
    // Catches a mirror that now reaches fewer stars: with 5 known stars recorded and only the
    // first 4 still reached, each comparison above passes, but 4 is not 5.
    return known == m.mapped_count;
}

MapDrawScene buildScene(const Game& g, const MapRect& v, int generation) {
    const obj_ClientController& c = g.ClientController;
    MapDrawScene m;
    m.high = c.CampaignIDHigh;
    m.low = c.CampaignIDLow;
    m.viewer = c.LocalPlayerID;
    m.generation = generation;
    // Rounded outward to whole sectors, so small camera moves stay inside the guard and reuse the
    // scene. A view from 1500 to 3000 gets a guard from 1280 to 3840. Users of the scene therefore
    // cull again where they need the exact view.
    m.view = {std::floor(v.left / kSector) * kSector, std::floor(v.top / kSector) * kSector,
              std::ceil(v.right / kSector) * kSector, std::ceil(v.bottom / kSector) * kSector};
    const int n = mirrorStars(c);
    m.known.assign(size_t(n), false);
    m.counts.assign(size_t(n), 0);
    m.flags.assign(size_t(n), false);
    for (int s = 0; s < n; ++s) {
        if (!c.StarKnownAR[size_t(s)]) continue;
        m.known[size_t(s)] = true;
        ++m.mapped_count;
        m.counts[size_t(s)] = c.ConnectionCountAR[size_t(s)];
        // Recorded only so that sceneCurrent notices a change; it does not filter the routes
        // below.
        m.flags[size_t(s)] = c.StarConnectionsKnownAR[size_t(s)];
        const double x = c.StarXAR[size_t(s)], y = c.StarYAR[size_t(s)];
        if (scr_MapDrawPoint(m.view, x, y)) m.stars.push_back(s);
        const std::vector<int>& links = c.ConnectionAR[size_t(s)];
        // The count may disagree with the list's length, so it is clamped before it bounds the
        // loop.
        const int count = std::clamp(c.ConnectionCountAR[size_t(s)], 0, int(links.size()));
        for (int j = 0; j < count; ++j) {
            const int b = links[size_t(j)];
            // A link is taken from its lower-numbered star, so one listed at both ends is stored
            // once. The same test drops links to the star itself, and the others drop indexes past
            // the mirror and ends that are not known yet.
            if (b <= s || b >= n || !c.StarKnownAR[size_t(b)]) continue;
            if (scr_MapDrawSegment(m.view, x, y, c.StarXAR[size_t(b)], c.StarYAR[size_t(b)]))
                m.routes.emplace_back(s, b);
        }
    }
    return m;
}

// Blends channel by channel: t 0 gives a, 1 gives b. Keep t within 0 to 1, or a channel can leave
// the range of a byte. At 0.68, channels 255 and 0 give 81.6, rounded to 82.
Rgb mixRgb(Rgb a, Rgb b, double t) {
    auto ch = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (double(y) - double(x)) * t));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// Whole numbers as integers, other values with at most two decimals.
std::string npcNumber(double v) {
    // The limit keeps the value well inside the range of long long before the cast.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // Two decimals are present for any finite value, so the trimming stops at the point at the
    // latest and cannot eat zeros of the whole part: "2.50" becomes "2.5", and 100.001 goes from
    // "100.00" through "100." to "100".
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// The development overlay's NPC: the owner of the selected star when it is an NPC seat on a
// host in development mode, with its evaluation's totals.
struct NpcOverlay {
    // Counted from 1; 0 means there is no overlay to draw.
    int player = 0;
    // 0 or less while the player has no evaluation yet; the summary then says so and the lines at
    // the stars are left out.
    int turn = 0;
    double attack = 0, defence = 0;
};

// Rows are player numbers less one and columns are star indexes. Outside the grid the answer is
// -1, which callers treat like a negative entry: no figure.
double gridValue(const Grid<double>& grid, int row, int col) {
    return row >= 0 && row < grid.rows() && col >= 0 && col < grid.cols() ? grid(row, col) : -1;
}

NpcOverlay npcOverlay(const Game& g) {
    NpcOverlay o;
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    // Star IDs count from 1, so 0 or less means that nothing is selected.
    if (s.NetworkMode != 1 || !s.DevelopmentMode || c.SelectedStarID <= 0) return o;
    const int star = c.SelectedStarID - 1;
    if (star >= mirrorStars(c)) return o;
    const int p = c.StarOwnerAR[size_t(star)];
    // The range test comes first because p - 1 indexes the seat arrays from here on; an unowned
    // star with owner 0 stops here.
    if (p < 1 || p > kMaxHumanPlayers || s.PlayerIdentityKindAR[size_t(p - 1)] != 0) return o;
    o.player = p;
    o.turn = s.NPCEvaluationTurnAR[size_t(p - 1)];
    // Returns with the player set and the totals at 0, which is what makes the summary show its
    // waiting text.
    if (o.turn <= 0) return o;
    const int n = c.StarCount;
    for (int i = 0; i < n; ++i) {
        if (i >= s.NPCEvaluationOwnerAR.cols() || p - 1 >= s.NPCEvaluationOwnerAR.rows()) break;
        // Goes by the owner the evaluation recorded, not the mirror's present owner, so the totals
        // belong to the evaluated position.
        if (s.NPCEvaluationOwnerAR(p - 1, i) != p) continue;
        const double a = gridValue(s.NPCEvaluationAttackAR, p - 1, i);
        const double d = gridValue(s.NPCEvaluationDefenseAR, p - 1, i);
        // Negative entries stand for missing figures and must not lower the total.
        if (a >= 0) o.attack += a;
        if (d >= 0) o.defence += d;
    }
    return o;
}

void drawGrid(const Game& g, Drawing& d, const MapRect& v) {
    const obj_CameraController& cam = g.CameraController;
    const double W = cam.WorldWidth, H = cam.WorldHeight;
    // Lines start at a multiple of the step, never at the view's edge, so they stay fixed in the
    // world while the camera moves. With the view's left at 300 and a step of 128, the first is at
    // 256. Their ends are clipped to the world, and a view wholly outside it draws none.
    auto lines = [&](double step, Rgb colour, double width) {
        d.setColour(colour);
        d.setAlpha(1);
        const double y0 = std::max(0.0, v.top), y1 = std::min(H, v.bottom);
        if (y0 <= y1)
            for (double x = std::max(0.0, std::floor(v.left / step) * step);
                 x <= std::min(W, v.right); x += step)
                d.line(x, y0, x, y1, width);
        const double x0 = std::max(0.0, v.left), x1 = std::min(W, v.right);
        if (x0 <= x1)
            for (double y = std::max(0.0, std::floor(v.top / step) * step);
                 y <= std::min(H, v.bottom); y += step)
                d.line(x0, y, x1, y, width);
    };
    // Width 0: one pixel at every zoom.
    lines(kGridStep, kGrid, 0);
    // Drawn second so that the sector lines cover the grid lines they coincide with.
    lines(kSector, kSectorLine, 3);
}

void drawRoutes(const Game& g, Drawing& d, const MapDrawScene& m, bool overview) {
    const obj_ClientController& c = g.ClientController;
    const double scale = g.CameraController.WorldScale;
    if (m.routes.empty()) return;
    std::vector<double> xy;
    xy.reserve(m.routes.size() * 4);
    // One flat list of x1, y1, x2, y2 serves both passes, so the coordinates are gathered once.
    for (const auto& [a, b] : m.routes)
        xy.insert(xy.end(), {c.StarXAR[size_t(a)], c.StarYAR[size_t(a)], c.StarXAR[size_t(b)],
                             c.StarYAR[size_t(b)]});
    d.setColour(kRouteOuter);
    d.setAlpha(overview ? 0.6 : 0.25);
    // The wide dark pass covers all routes before the bright one begins; drawn route by route, a
    // later dark edge would cut across an earlier bright core where they meet. The width is at
    // least 6 world units and grows once the scale passes 1.5: at scale 5 it is 20.
    d.drawLines(xy, std::max(6.0, 4 * scale));
    d.setColour(overview ? kRouteInnerOverview : kRouteInner);
    d.setAlpha(overview ? 1 : 0.8);
    d.drawLines(xy, std::max(2.0, 2 * scale));
    d.setAlpha(1);
}

void drawCrossings(const Game& g, Drawing& d, const MapRect& padded, const MapLayerSlots& slots) {
    const obj_ClientController& c = g.ClientController;
    if (slots.crossingConnection == nullptr) return;
    const int n = mirrorStars(c);
    d.setColour(kCrossing);
    d.setAlpha(1);
    const double width = std::max(4.0, 2 * g.CameraController.WorldScale);
    for (int i = 0; i < c.CrossingConnectionCount; ++i) {
        // The slot's star indexes are checked against the mirror again, because it bounds the list
        // of crossings but not the stars they name.
        int a = -1, b = -1;
        if (!slots.crossingConnection(g, i, a, b) || a < 0 || b < 0 || a >= n || b >= n) continue;
        const double x1 = c.StarXAR[size_t(a)], y1 = c.StarYAR[size_t(a)];
        const double x2 = c.StarXAR[size_t(b)], y2 = c.StarYAR[size_t(b)];
        if (scr_MapDrawSegment(padded, x1, y1, x2, y2)) d.line(x1, y1, x2, y2, width);
    }
}

void drawFleetTracks(const Game& g, Drawing& d, const MapDrawScene& m, const MapRect& padded) {
    const obj_ClientController& c = g.ClientController;
    d.setColour(kFleetTrack);
    d.setAlpha(1);
    for (int s : m.stars) {
        const double x = c.StarXAR[size_t(s)], y = c.StarYAR[size_t(s)];
        // The scene's stars reach out to its guard rectangle, so they are culled here to the
        // padded view.
        if (c.StarUnitsAR[size_t(s)] > 0 && scr_MapDrawPoint(padded, x, y))
            d.ellipseOutline(x, y, 48, 34);
    }
}

void drawNoIntelIcon(Drawing& d, double cx, double cy, double scale) {
    d.setAlpha(1);
    d.setColour(kNoIntelRed);
    // Layered from the back: the black disc of 5.4 on the red one of 7 leaves a rim 1.6 wide, then
    // comes the eye, and the slash goes last to cross it. The slash ends about 7.35 from the
    // centre, just past the rim.
    d.ellipseFill(cx, cy, 7, 7);
    d.setColour(kBlack);
    d.ellipseFill(cx, cy, 5.4, 5.4);
    d.setColour(kEye);
    d.ellipseOutline(cx, cy, 4.8, 2.6);
    d.ellipseFill(cx, cy, 1.5, 1.5);
    d.setColour(kNoIntelRed);
    d.line(cx - 5.2, cy - 5.2, cx + 5.2, cy + 5.2, std::max(2.0, scale));
}

// A label is never drawn under 11 window pixels. Zoomed out past that size it keeps it, up
// to 1.6 times its size on the map; further out it would cover its neighbours and is left out
// (the star, its rings and the footer still name it). The growth, 0 when left out.
constexpr double kLabelLeastPixels = 11;
// Labels thus vanish below 11 / 1.6, about 6.9 pixels of natural height: at 8 pixels the growth is
// 1.375, while at 6 it would be 1.83 and the label is dropped.
constexpr double kLabelMostGrowth = 1.6;

double labelGrowth(const Game& g, const Drawing& d) {
    const double scale = g.CameraController.WorldScale;
    // WorldScale is world units per GUI unit, so dividing by it and multiplying by the GUI scale
    // turns the font's size into window pixels. A scale that is not positive counts as 1.
    const double pixels = uiFontSize(g, 0) * d.guiScale() / (scale > 0 ? scale : 1);
    if (pixels >= kLabelLeastPixels) return 1;
    const double k = kLabelLeastPixels / std::max(pixels, 0.001);
    return k <= kLabelMostGrowth ? k : 0;
}

void drawLabel(const Game& g, Drawing& d, int s, double radius, double k) {
    const obj_ClientController& c = g.ClientController;
    const bool intel = c.StarIntelAR[size_t(s)];
    const std::string text = mapStarLabel(g, s);
    // Starts 8 units clear of the star's body. The factor k scales the text and its box but not
    // this gap.
    const double lx = c.StarXAR[size_t(s)] + radius + 8, ly = c.StarYAR[size_t(s)] - 8 * k;
    d.setAlign(HAlign::Left, VAlign::Top);
    const double tw = k * d.textWidth(text), th = k * d.textHeight(text);
    // Without intel the box is widened by 21 k to hold the icon, whose centre sits 11 k past the
    // end of the text.
    const double w = tw + (intel ? 0 : 21 * k);
    d.setColour(kBlack);
    d.setAlpha(0.78);
    d.fillRect(lx - 3 * k, ly - 2 * k, lx + w + 3 * k, ly + th + 2 * k);
    d.setAlpha(1);
    // About a third white keeps dark player colours readable on the black box.
    d.setColour(mixRgb(kWhite, scr_PlayerColor(g, c.StarOwnerAR[size_t(s)]), 0.68));
    d.drawText(lx, ly, text, k, k);
    if (!intel) drawNoIntelIcon(d, lx + tw + 11 * k, ly + th / 2, g.CameraController.WorldScale);
}

void drawNpcLine(const Game& g, Drawing& d, const NpcOverlay& o, int s, double radius) {
    const obj_ServerController& sc = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    const int row = o.player - 1;
    const double a = gridValue(sc.NPCEvaluationAttackAR, row, s);
    const double def = gridValue(sc.NPCEvaluationDefenseAR, row, s);
    std::string text;
    // One missing figure hides both, so that a -1 from gridValue is never printed as a strength.
    if (a < 0 || def < 0) {
        text = "A? D?";
    } else {
        text = "A" + npcNumber(a) + " D" + npcNumber(def);
        // The need is added only where the mirror still shows this player as the owner.
        if (c.StarOwnerAR[size_t(s)] == o.player)
            text += " Need" + npcNumber(gridValue(sc.NPCEvaluationRequiredDefenseAR, row, s));
    }
    d.setColour(kNpcText);
    d.setAlpha(1);
    d.drawText(c.StarXAR[size_t(s)] + radius + 8, c.StarYAR[size_t(s)] + 8, text);
}

// Call only with a player set: npcOverlay has then already checked that the selected star lies
// within the mirror, and the index here relies on that.
void drawNpcSummary(const Game& g, Drawing& d, const NpcOverlay& o) {
    const obj_ClientController& c = g.ClientController;
    const int star = c.SelectedStarID - 1;
    std::string text = "NPC: awaiting first evaluation";
    if (o.turn > 0)
        text = "NPC P" + std::to_string(o.player) + " evaluated start of Turn " +
               std::to_string(o.turn) + " $" +
               std::to_string(g.WorldState.PlayerCreditsAR[size_t(o.player - 1)]) + " total A" +
               npcNumber(o.attack) + " D" + npcNumber(o.defence);
    d.setColour(kNpcText);
    d.setAlpha(1);
    d.drawText(c.StarXAR[size_t(star)] - 100, c.StarYAR[size_t(star)] - 70, text);
}

void drawRings(const Game& g, Drawing& d, int s, double radius, double pulse) {
    const obj_ClientController& c = g.ClientController;
    const double x = c.StarXAR[size_t(s)], y = c.StarYAR[size_t(s)];
    const int id = c.StarIDAR[size_t(s)];
    // Selection is held as a star ID, so it is compared with the star's ID and not with its index
    // s.
    if (c.SelectedStarID > 0 && id == c.SelectedStarID) {
        d.setColour(kSelectedRing);
        d.setAlpha(0.75);
        d.circleOutline(x, y, radius + 6 + pulse);
    }
    const bool planning = c.MoveShipMenuOpen || c.ChoosingTarget || c.RouteEditSelecting;
    if (planning && c.PlanningInspectStarID > 0 && id == c.PlanningInspectStarID) {
        d.setColour(kPlanningRing);
        d.setAlpha(0.9);
        // Six units outside the selection ring and moved by the same pulse, so both stay apart
        // when one star carries them.
        d.circleOutline(x, y, radius + 12 + pulse);
    }
    d.setAlpha(1);
}

void runLayer(MapStarLayerFn fn, const Game& g, Drawing& d, MapDrawCaches& caches, int layer,
              const std::vector<int>& stars) {
    // A null slot is a layer not built yet and is skipped.
    if (fn == nullptr) return;
    fn(g, d, caches, layer, stars);
    // Keeps a layer's last alpha from leaking into whatever is drawn next.
    d.setAlpha(1);
}

// The backdrop over the whole window, in GUI units so it stays put while the map moves (the
// frame was cleared to black before); then the world view.
void drawBackdrop(const Game& g, Drawing& d) {
    const obj_CameraController& cam = g.CameraController;
    const obj_UIController& ui = g.UIController;
    d.clearWorldView();
    d.setAlpha(1);
    d.setColour(kWhite);
    // Width and height are stretched separately, so the art fills a window of another shape
    // without gaps.
    d.drawSprite(uiArtSprite(g, "back_Starry"), 0, 0, 0, ui.GUIWidth / kStarryWidth,
                 ui.GUIHeight / kStarryHeight, 0, kWhite, 1);
    // The layers that follow draw in world units and rely on this view being set here.
    d.setWorldView({cam.ViewX, cam.ViewY, cam.WorldScale});
}

// Everything beneath the first layer that moves with the clock or the planning state.
void drawBottom(const Game& g, Drawing& d, MapDrawCaches& caches, const MapLayerSlots& slots,
                const MapRect& padded, bool overview) {
    const obj_CameraController& cam = g.CameraController;
    drawBackdrop(g, d);
    if (slots.territoryDraw)
        slots.territoryDraw(g, d, caches.territory, cam.WorldWidth, cam.WorldHeight, padded.left,
                            padded.top, padded.right, padded.bottom);
    if (!overview) drawGrid(g, d, padded);
    // Fetched after the territory draw, which may change its cache: a generation that moved there
    // is then seen in this same frame.
    const MapDrawScene& scene = scr_MapDrawScene(g, caches.scene, padded, slots);
    runLayer(slots.starVisualLayer, g, d, caches, 0, scene.stars);
    drawRoutes(g, d, scene, overview);
    if (g.ClientController.CheatPathsVisible) drawCrossings(g, d, padded, slots);
}

// The star layers and what lies between them: still while the look is simplified and nothing
// is being planned, moving otherwise.
void drawStarLayers(const Game& g, Drawing& d, MapDrawCaches& caches, const MapLayerSlots& slots,
                    const MapRect& padded, bool overview) {
    const MapDrawScene& scene = scr_MapDrawScene(g, caches.scene, padded, slots);
    // Drawn before the corona and the bodies, so the previewed route passes beneath the stars.
    scr_DrawMovePreview(g, d);
    runLayer(slots.starVisualLayer, g, d, caches, 1, scene.stars);
    if (!overview) {
        // Orbit and structure layers come in two halves, 0 before the star's body and 1 after it,
        // which lets their parts pass behind and in front of the star.
        runLayer(slots.orbitLayer, g, d, caches, 0, scene.stars);
        runLayer(slots.structureLayer, g, d, caches, 0, scene.stars);
        drawFleetTracks(g, d, scene, padded);
    }
    runLayer(slots.starVisualLayer, g, d, caches, 2, scene.stars);
    if (!overview) {
        runLayer(slots.orbitLayer, g, d, caches, 1, scene.stars);
        runLayer(slots.structureLayer, g, d, caches, 1, scene.stars);
    }
}

using MapStage = void (*)(const Game&, Drawing&, MapDrawCaches&, const MapLayerSlots&,
                          const MapRect&, bool);
// The order is the drawing order. Since a kept picture covers a prefix of it, the stage that
// changes least should stand first.
constexpr MapStage kKeptStages[kMapKeptStages] = {drawBottom, drawStarLayers};

// The stages taken down first. The stages from the first whose calls equal the last frame's
// on are kept: the window's pixels after them are copied into a surface, and shown from it
// while they stay equal. The territory's work and the scene's checks still run every frame.
void drawStagesKept(const Game& g, Drawing& d, MapDrawCaches& caches, const MapLayerSlots& slots,
                    const MapRect& padded, bool overview) {
    MapKeptLayers& k = caches.kept;
    std::array<KeptCalls, kMapKeptStages> calls;
    // Each stage's capture starts in the state the one before left, and asks the real
    // drawing its questions through it.
    std::array<std::unique_ptr<KeptLayerCapture>, kMapKeptStages> captures;
    // Nothing reaches the window in this loop: each stage runs against a capture, and its calls
    // are compared below before any are replayed.
    for (size_t i = 0; i < kMapKeptStages; ++i) {
        // A capture refers to the one before it, so the array keeps them alive until the last
        // stage has run.
        captures[i] = std::make_unique<KeptLayerCapture>(i == 0 ? d : *captures[i - 1]);
        kKeptStages[i](g, *captures[i], caches, slots, padded, overview);
        calls[i] = std::move(captures[i]->finish());
    }
    const obj_UIController& ui = g.UIController;
    const KeptWindow window = KeptWindow::of(d, ui.GUIWidth, ui.GUIHeight);
    // How many stages from the first repeat the last frame's calls.
    size_t steady = 0;
    // A changed window leaves steady at 0, which drops the kept picture. An unstable stage ends
    // the count even if its calls look equal.
    if (window == k.window)
        while (steady < kMapKeptStages && !calls[steady].unstable &&
               calls[steady] == k.last[steady])
            ++steady;
    size_t from = 0;
    // The picture is usable only if each stage in it is still steady and it was taken from this
    // same drawing. With 2 stages kept and 1 steady, it is dropped and both are replayed.
    if (k.kept > 0 && k.kept <= steady && k.picture.drawing == &d) {
        d.clearWorldView();
        // Window pixels are put back without the world view, which would move and scale them.
        d.drawSurface(k.picture.surface, 0, 0, 1);
        // The skipped calls would have left a colour, a view and so on; the stages replayed next
        // were captured from that state and need it restored.
        KeptLayerCapture::leaveState(calls[k.kept - 1], d);
        from = k.kept;
    } else {
        k.kept = 0;
    }
    for (size_t i = from; i < kMapKeptStages; ++i) {
        KeptLayerCapture::replay(calls[i], d);
        // The copy must be made right after the last steady stage, before a moving one paints over
        // it. Starting with none kept and 1 steady, it is taken after stage 0. If both are steady
        // next frame, stage 1 is replayed on top and a copy of both replaces it. An equally long
        // picture is not taken again.
        if (i + 1 != steady || steady <= k.kept) continue;
        // If the copy fails, nothing counts as kept and the next frame replays from the first
        // stage.
        k.kept = k.picture.keep(d, ui.GUIWidth, ui.GUIHeight) ? steady : 0;
    }
    k.window = window;
    // Stored even when nothing was kept, since the next frame's comparison starts from these
    // calls.
    k.last = std::move(calls);
}

}  // namespace

MapRect scr_MapDrawBounds(const Game& g) {
    const obj_CameraController& c = g.CameraController;
    // The margin lets a star just off the edge still reach into the picture. It is 320 up to a
    // scale of about 3.3 and grows beyond that: at scale 5 it is 480.
    const double pad = std::max(320.0, 96 * c.WorldScale);
    return {c.CameraX - pad, c.CameraY - pad, c.CameraX + c.MapWidth * c.WorldScale + pad,
            c.CameraY + c.MapHeight * c.WorldScale + pad};
}

bool scr_MapDrawPoint(const MapRect& r, double x, double y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// A cheap test that may accept a diagonal passing a corner: for a rectangle from 0 to 10 both
// ways, the segment (-5, 8) to (2, 15) passes although it misses. That costs an unseen line but
// never loses a visible one.
bool scr_MapDrawSegment(const MapRect& r, double x1, double y1, double x2, double y2) {
    return std::max(x1, x2) >= r.left && std::min(x1, x2) <= r.right && std::max(y1, y2) >= r.top &&
           std::min(y1, y2) <= r.bottom;
}

// The reference points into the cache, so do not keep iterating over its lists across another call
// that may rebuild them.
const MapDrawScene& scr_MapDrawScene(const Game& g, std::optional<MapDrawScene>& cache,
                                     const MapRect& view, const MapLayerSlots& slots) {
    const int generation = territoryGeneration(g, slots);
    if (!cache || !sceneCurrent(g, *cache, view, generation))
        cache = buildScene(g, view, generation);
    return *cache;
}

const MapDrawScene& scr_MapDrawScene(const Game& g, std::optional<MapDrawScene>& cache,
                                     const MapRect& view) {
    return scr_MapDrawScene(g, cache, view, mapLayerSlots());
}

double mapStarVisualRadius(const Game& g, const MapLayerSlots& slots, int starIndex) {
    const obj_CameraController& cam = g.CameraController;
    bool simplified = false;
    if (slots.starsSimplified) {
        simplified = slots.starsSimplified(g);
    } else if (cam.MapWidth > 0 && cam.MapHeight > 0) {
        // The scale at which the whole world fits the map area. A world of 12800 by 7200 on an
        // area of 1280 by 720 gives 10, so the simplified look starts at 8; the tiny allowance
        // absorbs rounding at that edge.
        const double fit = std::max(cam.WorldWidth / cam.MapWidth, cam.WorldHeight / cam.MapHeight);
        simplified = cam.WorldScale >= fit / 1.25 - 0.000001;
    }
    // The same for each star: 23 world units until the scale passes about 3.8, then growing with
    // it, so 30 at scale 5.
    if (simplified) return std::max(23.0, 6 * cam.WorldScale);
    return slots.starVisualRadius ? slots.starVisualRadius(g, starIndex) : 0;
}

// The caller must pass an index within the mirror; the number shown comes from the star's ID.
std::string mapStarLabel(const Game& g, int s) {
    const obj_ClientController& c = g.ClientController;
    std::string text = "Star " + scr_FormatStarLocation(c.StarIDAR[size_t(s)]);
    if (c.StarIntelAR[size_t(s)]) text += " [" + std::to_string(c.StarUnitsAR[size_t(s)]) + "]";
    return text;
}

void scr_MapDraw(const Game& g, Drawing& d, MapDrawCaches caches) {
    scr_MapDraw(g, d, caches, mapLayerSlots());
}

void scr_MapDraw(const Game& g, Drawing& d, MapDrawCaches caches, const MapLayerSlots& slots) {
    const obj_CameraController& cam = g.CameraController;
    const MapRect padded = scr_MapDrawBounds(g);
    // Beyond 4 world units per GUI unit, the grid, labels, orbits and structures are left out.
    const bool overview = cam.WorldScale > 4;
    // A replay returns before the scene and the kept layers are touched, so both wait unchanged
    // for the live map.
    if (g.TurnReplay.Exists) {
        drawBackdrop(g, d);
        if (!overview) drawGrid(g, d, padded);
        if (slots.turnReplayMap) slots.turnReplayMap(g, d);
        d.setColour(kWhite);
        d.setAlpha(1);
        d.clearWorldView();
        return;
    }
    if (d.keepsWindowPixels()) {
        drawStagesKept(g, d, caches, slots, padded, overview);
    } else {
        drawBottom(g, d, caches, slots, padded, overview);
        drawStarLayers(g, d, caches, slots, padded, overview);
    }
    const MapDrawScene& scene = scr_MapDrawScene(g, caches.scene, padded, slots);
    const NpcOverlay npc = npcOverlay(g);

    const obj_ClientController& c = g.ClientController;
    // Swings between -2 and 2 world units about every 785 ms. Drawn inside a stage, it would
    // change that stage's calls from frame to frame and keep it from being steady.
    const double pulse = 2 * std::sin(0.008 * static_cast<double>(g.platform.clock().runMs()));
    // Must come before the loop, because drawLabel measures its text in the font selected here.
    if (!overview) scr_UIFont(g, d, 0);
    const double growth = overview ? 0 : labelGrowth(g, d);
    for (int s : scene.stars) {
        if (!scr_MapDrawPoint(padded, c.StarXAR[size_t(s)], c.StarYAR[size_t(s)])) continue;
        const double radius = mapStarVisualRadius(g, slots, s);
        if (!overview) {
            if (growth > 0) drawLabel(g, d, s, radius, growth);
            if (npc.player > 0 && npc.turn > 0) drawNpcLine(g, d, npc, s, radius);
        }
        drawRings(g, d, s, radius, pulse);
    }
    // Outside the loop, so it appears even when the selected star was culled from it.
    if (!overview && npc.player > 0) drawNpcSummary(g, d, npc);
    // Needs the world view, so it has to stay ahead of the reset below.
    scr_DrawOrderHighlights(g, d);
    d.setColour(kWhite);
    d.setAlpha(1);
    d.clearWorldView();
}
