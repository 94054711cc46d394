/*
 * Draws the turn replay in two passes: the map pass paints the recorded stars and routes with the
 * current event's units over them, and the other paints the bars, texts and controls. Both take
 * the event index and clock from the playback record and change nothing in it, so each picture
 * follows from the clock alone. Fleets, purchases and survivors lay their units out on one spiral,
 * and a shared filter drops the units that could not be seen. The drawing state is put back to
 * left, top, white and opaque at the end of each pass.
 */
#include "screens/replay/turn_replay_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/turn_replay.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "ui/button_drawing.h"
#include "ui/faction_paint.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBar{0x08, 0x0C, 0x14};
constexpr Rgb kRoute{0x4B, 0x5F, 0x78};
constexpr Rgb kStar{0xC8, 0xD2, 0xE1};
constexpr Rgb kPath{0xFF, 0xD2, 0x50};
constexpr Rgb kCaption{0xB4, 0xC3, 0xD7};

constexpr const char* kPhaseHeader[5] = {"Incoming combat before your turn", "Your combat movement",
                                         "Your normal movement", "Your purchases",
                                         "Incoming combat after your turn"};

// Whole speeds lose their decimals: 2 gives "2", while 0.5 gives "0.50".
std::string speedText(double speed) {
    char buf[32];
    if (speed == std::floor(speed))
        std::snprintf(buf, sizeof buf, "%.0f", speed);
    else
        std::snprintf(buf, sizeof buf, "%.2f", speed);
    return buf;
}

bool structureItem(int64_t item) {
    return item >= 2001 && item <= 2009;
}

// Item 2003 reads row 2. An id below 2001 wraps to a huge row and fails the bounds check, so it
// yields the empty name that callers take as nothing to draw.
std::string structureSprite(const Game& g, int64_t item, bool built) {
    const obj_ClientController& c = g.ClientController;
    const size_t row = size_t(item - 2001);
    const auto& art = built ? c.StructureSpriteAR : c.StructureScaffoldSpriteAR;
    return row < art.size() ? art[row] : std::string();
}

std::string shipSprite(const Game& g, int64_t row) {
    const obj_ClientController& c = g.ClientController;
    return row >= 0 && size_t(row) < c.ShipSpriteAR.size() ? c.ShipSpriteAR[size_t(row)]
                                                           : std::string();
}

// Units shrink as the count grows: 100 units give 7 / 10 = 0.7. Up to 34 units stay at the cap of
// 1.2, and 10,000 would give 0.07 but stop at 0.12.
double unitScale(double count) {
    return std::min(1.2, std::max(0.12, 7 / std::sqrt(std::max(1.0, count))));
}

// Up to 400 units keep a spacing of 5. Beyond that it falls with the root of the count, so the
// spiral's radius stays below 100 however large the fleet.
double unitSpacing(double count) {
    return std::min(5.0, 100 / std::sqrt(std::max(1.0, count)));
}

// Unit u of a spiral about (x, y) that starts `start` units out.
void spiralPoint(int u, double count, double start, double x, double y, double& px, double& py) {
    // The distance grows with the root of the index, which keeps the density even, and the turn of
    // 137 degrees, close to the golden angle, keeps units from lining up in spokes.
    const double dist = start + std::sqrt(double(u)) * unitSpacing(count);
    const double a = 137.0 * u * std::numbers::pi / 180;
    px = x + dist * std::cos(a);
    py = y + dist * std::sin(a);
}

// Half the diagonal of the 32-unit ship and structure art, per unit of its scale.
constexpr double kArtReach = 23;

// Of the units of a spiral, the ones worth drawing, in drawing order: a unit whose art lies
// wholly outside the window is skipped, and so is one whose centre falls on the same window
// pixel as a later unit of the same look, which is drawn over it. A large fleet seen from
// afar otherwise costs a sprite for each of thousands of units that show as a few pixels.
// `place(u, x, y)` gives unit u's position, `look(u)` a number for its art and colours.
template <typename Place, typename Look>
std::vector<int> unitsToDraw(const Drawing& d, int count, double reach, Place place, Look look) {
    std::vector<int> kept;
    if (count <= 0) return kept;
    const WorldView& v = d.worldView();
    // World units covered by one window pixel; outside the world view only the GUI scale counts.
    const double perPixel = (d.inWorldView() ? v.scale : 1) / d.guiScale();
    const double left = d.inWorldView() ? v.left : 0, top = d.inWorldView() ? v.top : 0;
    const double margin = reach / perPixel;
    const double w = d.windowWidth(), h = d.windowHeight();
    // Window pixels, widened by the art's reach, over the spiral's bounds.
    std::vector<double> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int u = 0; u < count; ++u) {
        double x = 0, y = 0;
        place(u, x, y);
        xs[size_t(u)] = (x - left) / perPixel;
        ys[size_t(u)] = (y - top) / perPixel;
        x0 = std::min(x0, xs[size_t(u)]);
        y0 = std::min(y0, ys[size_t(u)]);
        x1 = std::max(x1, xs[size_t(u)]);
        y1 = std::max(y1, ys[size_t(u)]);
    }
    // The grid is the overlap of the spiral's bounds and the window with its margin, so its size
    // is bounded by the window even when the spiral is far larger.
    const double cx0 = std::max(std::floor(x0), std::floor(-margin)),
                 cy0 = std::max(std::floor(y0), std::floor(-margin));
    const double cx1 = std::min(std::floor(x1), std::floor(w + margin)),
                 cy1 = std::min(std::floor(y1), std::floor(h + margin));
    // Must come before the sizes below: a negative extent would wrap when turned into an unsigned
    // one.
    if (!(cx0 <= cx1 && cy0 <= cy1)) return kept;
    const size_t cw = size_t(cx1 - cx0) + 1, ch = size_t(cy1 - cy0) + 1;
    // Units spread far wider than their number rarely share a pixel: only the cull is worth it.
    const bool shared = cw * ch <= 16 * size_t(count);
    // Each cell holds the look (plus one) of the last unit kept there, walking from the top.
    std::vector<uint16_t> cells(shared ? cw * ch : 0, 0);
    kept.reserve(size_t(count));
    // Backwards, because the later unit is drawn on top and is the one to keep.
    for (int u = count - 1; u >= 0; --u) {
        const double px = std::floor(xs[size_t(u)]), py = std::floor(ys[size_t(u)]);
        if (px < cx0 || px > cx1 || py < cy0 || py > cy1) continue;
        if (!shared) {
            kept.push_back(u);
            continue;
        }
        uint16_t& cell = cells[size_t(py - cy0) * cw + size_t(px - cx0)];
        // The added one leaves 0 to mean an empty cell, so a look must not exceed 65534.
        const uint16_t mark = uint16_t(look(u) + 1);
        // Only the last mark is remembered: looks A, B, A on one pixel keep all three units, which
        // costs a sprite but loses nothing.
        if (cell == mark) continue;
        cell = mark;
        kept.push_back(u);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// A star missing from the map copy counts as unknown, so drawFleet labels it itself.
bool knownOnCopy(const obj_TurnReplay& r, int64_t starId) {
    for (int i = 0; i < r.TurnMapCount; ++i)
        if (r.TurnMapIDAR[size_t(i)] == starId) return r.TurnMapKnownAR[size_t(i)] != 0;
    return false;
}

void drawCopy(const Game& g, Drawing& d, const obj_TurnReplay& r) {
    const double scale = g.CameraController.WorldScale;
    d.setAlpha(1);
    d.setColour(kRoute);
    // Every route in one batch: an 800-star map has some 1,500 of them.
    std::vector<double> segments;
    for (int i = 0; i < r.TurnMapCount; ++i) {
        if (!r.TurnMapKnownAR[size_t(i)]) continue;
        for (const int j : r.TurnMapLinkAR[size_t(i)]) {
            // Each route once: from its lower end, or from a known star to an unknown one.
            if (j <= i && r.TurnMapKnownAR[size_t(j)]) continue;
            segments.insert(segments.end(), {r.TurnMapXAR[size_t(i)], r.TurnMapYAR[size_t(i)],
                                             r.TurnMapXAR[size_t(j)], r.TurnMapYAR[size_t(j)]});
        }
    }
    d.drawLines(segments, 2 * scale);
    // Above a scale of 2 the disc holds 6 GUI units on screen; below it the radius stays at 12
    // world units.
    const double radius = std::max(12.0, 6 * scale);
    // A star is skipped only when its disc and captions are wholly off the window; the
    // captions reach some 200 GUI units to its right.
    const WorldView& v = d.worldView();
    const double view = d.inWorldView() ? v.scale : 1;
    const double left = d.inWorldView() ? v.left : 0, top = d.inWorldView() ? v.top : 0;
    const double right = left + d.windowWidth() / d.guiScale() * view;
    const double bottom = top + d.windowHeight() / d.guiScale() * view;
    const double reach = radius + 40 * scale, captions = radius + 240 * scale;
    scr_UIFont(g, d, 0);
    d.setAlign(HAlign::Left, VAlign::Middle);
    for (int i = 0; i < r.TurnMapCount; ++i) {
        if (!r.TurnMapKnownAR[size_t(i)]) continue;
        const double x = r.TurnMapXAR[size_t(i)], y = r.TurnMapYAR[size_t(i)];
        if (x + captions < left || x - reach > right || y + reach < top || y - reach > bottom)
            continue;
        d.setColour(kStar);
        d.fillCircle(x, y, radius);
        d.setColour(kCaption);
        const int id = r.TurnMapIDAR[size_t(i)];
        d.drawText(x + radius + 6, y - 9 * scale, scr_TextFormat(g, "Star {0}", id), scale, scale);
        d.drawText(x + radius + 6, y + 9 * scale, scr_FormatStarLocation(double(id)), scale, scale);
    }
}

// Draws the whole route, then the ships at the place the clock has reached. The event's values
// used here are the ship row, the count, three palette colours from index 3 and a flag at index 7.
void drawFleet(const Game& g, Drawing& d, const obj_TurnReplay& r, size_t e) {
    const auto& n = r.TurnNodeAR[e];
    const auto& v = r.TurnDataAR[e];
    const int nodes = int(n.size() / 3);
    if (nodes == 0) return;
    auto nx = [&](int k) { return double(n[size_t(k) * 3 + 1]); };
    auto ny = [&](int k) { return double(n[size_t(k) * 3 + 2]); };
    d.setAlpha(1);
    d.setColour(kPath);
    for (int k = 0; k + 1 < nodes; ++k) d.line(nx(k), ny(k), nx(k + 1), ny(k + 1), 3);
    d.setAlign(HAlign::Left, VAlign::Middle);
    for (int k = 0; k < nodes; ++k) {
        d.setColour(kPath);
        d.circleOutline(nx(k), ny(k), 18);
        const int64_t star = n[size_t(k) * 3];
        if (!knownOnCopy(r, star)) {
            d.setColour(kCaption);
            d.drawText(nx(k) + 24, ny(k), scr_TextFormat(g, "Star {0}", star));
        }
    }
    // One leg takes 60 ticks: with 4 nodes and a clock of 90, p is 1.5, so the fleet is halfway
    // along leg 1. At 180 p stops at 3, s at 2 and f at 1, and the fleet rests on the last node
    // for the remaining ticks. A single node gives s = to = 0 and no movement.
    const double p = std::min(double(std::max(0, nodes - 1)), r.TurnClock / 60);
    const int s = std::min(std::max(0, nodes - 2), int(std::floor(p)));
    const double f = nodes > 1 ? std::min(1.0, p - s) : 0;
    const int to = std::min(nodes - 1, s + 1);
    const double x = nx(s) + (nx(to) - nx(s)) * f, y = ny(s) + (ny(to) - ny(s)) * f;
    // The y difference is negated because y grows downwards on screen: a fleet moving straight up
    // gets 90 degrees.
    const double heading =
        to != s ? std::atan2(-(ny(to) - ny(s)), nx(to) - nx(s)) * 180 / std::numbers::pi : 0;
    // A nonzero value here shows the route without ships.
    if (v[7] != 0) return;
    const std::string art = shipSprite(g, v[0]);
    if (art.empty()) return;
    const double count = double(v[1]), scale = unitScale(count);
    const Rgb main = scr_PaletteColor(double(v[3])), trim = scr_PaletteColor(double(v[4])),
              high = scr_PaletteColor(double(v[5]));
    const FactionArt look = scr_FactionArt(g, art);
    auto place = [&](int u, double& px, double& py) { spiralPoint(u, count, 0, x, y, px, py); };
    for (const int u : unitsToDraw(d, int(v[1]), kArtReach * scale, place, [](int) { return 0; })) {
        double px = 0, py = 0;
        place(u, px, py);
        scr_DrawFactionArt(d, look, px, py, scale, scale, heading, main, trim, high, 1, 1);
    }
}

void drawPurchase(const Game& g, Drawing& d, const obj_TurnReplay& r, size_t e) {
    const auto& v = r.TurnDataAR[e];
    const Rgb main = scr_PaletteColor(double(v[3])), trim = scr_PaletteColor(double(v[4])),
              high = scr_PaletteColor(double(v[5]));
    const double x = double(v[7]), y = double(v[8]);
    if (structureItem(v[0])) {
        const std::string art = structureSprite(g, v[0], v[9] != 0);
        if (art.empty()) return;
        // Each level above 1 adds a tenth: level 1 gives 0.5, level 3 gives 0.6. drawScaffolds
        // uses the same formula and offset, so the structure doesn't jump once its event is over.
        const double scale = 0.5 * (1 + 0.1 * (double(v[2]) - 1));
        scr_DrawFactionSprite(g, d, art, x + 48, y + 40, scale, scale, 0, main, trim, high,
                              std::min(1.0, r.TurnClock / 24), 4);
        return;
    }
    // These items are era advances, told by the note in the lower bar, and have nothing to show on
    // the map.
    if (v[0] >= 1002 && v[0] <= 1005) return;
    const obj_ClientController& c = g.ClientController;
    // A purchase carries a ship type id, which has to be turned into a row first; a fleet event
    // already carries the row.
    const auto at = std::find(c.ShipTypeIDAR.begin(), c.ShipTypeIDAR.end(), int(v[0]));
    if (at == c.ShipTypeIDAR.end()) return;
    const std::string art = shipSprite(g, at - c.ShipTypeIDAR.begin());
    if (art.empty()) return;
    const double count = double(v[1]), scale = unitScale(count);
    // Ticks between two units appearing: 10 units come 3 ticks apart, 300 units 0.3 apart. All are
    // out within 90 ticks, inside the purchase's 120. The first shows at clock 0.
    const double every = std::min(3.0, 90 / std::max(1.0, count));
    const int shown = int(std::min(count, std::floor(r.TurnClock / every) + 1));
    const FactionArt look = scr_FactionArt(g, art);
    // Uses the full count rather than the number shown, so units already out keep their places as
    // more appear. The start of 32 leaves the star itself clear.
    auto place = [&](int u, double& px, double& py) { spiralPoint(u, count, 32, x, y, px, py); };
    for (const int u : unitsToDraw(d, shown, kArtReach * scale, place, [](int) { return 0; })) {
        double px = 0, py = 0;
        place(u, px, py);
        scr_DrawFactionArt(d, look, px, py, scale, scale, 0, main, trim, high, 1, 1);
    }
}

void drawSurvivors(const Game& g, Drawing& d, const obj_TurnReplay& r) {
    const obj_ClientController& c = g.ClientController;
    const int n = std::min(r.TurnSurvivorCount, int(r.TurnSurvivorAR.size()));
    const double count = double(r.TurnSurvivorCount), scale = unitScale(count);
    // Each kind, type and side's colours is one look, its art found once.
    std::vector<int> lookOf(size_t(std::max(0, n)), 0);
    std::vector<FactionArt> looks;
    std::vector<char> hasArt;
    std::vector<size_t> firstOf;
    for (int u = 0; u < n; ++u) {
        const auto& s = r.TurnSurvivorAR[size_t(u)];
        size_t k = 0;
        // A linear search is enough, as it runs over the distinct looks and not over the units.
        // firstOf holds one sample unit for each look.
        while (k < firstOf.size()) {
            const auto& o = r.TurnSurvivorAR[firstOf[k]];
            if (o.kind == s.kind && o.type == s.type && o.main == s.main && o.trim == s.trim &&
                o.highlight == s.highlight)
                break;
            ++k;
        }
        if (k == firstOf.size()) {
            firstOf.push_back(size_t(u));
            std::string art;
            if (s.kind == 0)
                art = shipSprite(g, s.type);
            else if (s.type >= 0 && size_t(s.type) < c.StructureSpriteAR.size())
                art = c.StructureSpriteAR[size_t(s.type)];
            // A look without art still gets its entries, so firstOf, hasArt and looks keep the
            // same index.
            hasArt.push_back(!art.empty());
            looks.push_back(art.empty() ? FactionArt{} : scr_FactionArt(g, art));
        }
        // Capped so that the mark in unitsToDraw, one higher, still fits in 16 bits.
        lookOf[size_t(u)] = int(std::min<size_t>(k, 65534));
    }
    auto place = [&](int u, double& px, double& py) {
        spiralPoint(u, count, 32, r.TurnSceneX, r.TurnSceneY, px, py);
    };
    auto look = [&](int u) { return lookOf[size_t(u)]; };
    for (const int u : unitsToDraw(d, n, kArtReach * scale, place, look)) {
        const auto& s = r.TurnSurvivorAR[size_t(u)];
        const size_t k = size_t(lookOf[size_t(u)]);
        if (!hasArt[k]) continue;
        const FactionArt& art = looks[k];
        double px = 0, py = 0;
        place(u, px, py);
        const double at = s.kind == 0 ? scale : scale / 4;
        scr_DrawFactionArt(d, art, px, py, at, at, 0, s.main, s.trim, s.highlight, 1,
                           s.kind == 0 ? 1 : 4);
    }
}

// Structures bought in earlier events. State 2 is gone, 1 shows the built art and any other state
// the scaffold.
void drawScaffolds(const Game& g, Drawing& d, const obj_TurnReplay& r) {
    const bool buying = r.TurnEventCount > 0 && r.TurnKindAR[size_t(r.TurnIndex)] == 'P';
    const auto* current = buying ? &r.TurnDataAR[size_t(r.TurnIndex)] : nullptr;
    for (const auto& s : r.TurnScaffoldAR) {
        if (s[9] == 2) continue;
        // drawPurchase already draws this item at this star. It matters at the end of the round
        // too, when the last purchase is both the current event and in this list.
        if (current && (*current)[6] == s[6] && (*current)[0] == s[0]) continue;
        const std::string art = structureSprite(g, s[0], s[9] == 1);
        if (art.empty()) continue;
        const double scale = 0.5 * (1 + 0.1 * (double(s[2]) - 1));
        scr_DrawFactionSprite(g, d, art, double(s[7]) + 48, double(s[8]) + 40, scale, scale, 0,
                              scr_PaletteColor(double(s[3])), scr_PaletteColor(double(s[4])),
                              scr_PaletteColor(double(s[5])), 1, 4);
    }
}

// A report's outcome of several lines (a defence report's, broken by "#" as every shown text
// is) as the bar's one line: drawn as it is, its lines would stand over the note and the
// controls.
std::string captionLine(std::string_view caption, std::string_view sep) {
    // Empty pieces add no separator: "A##B" with " / " becomes "A / B".
    std::string out;
    size_t start = 0;
    while (start < caption.size()) {
        size_t end = caption.find_first_of("#\n", start);
        if (end == std::string_view::npos) end = caption.size();
        const std::string_view line = caption.substr(start, end - start);
        if (!line.empty()) {
            if (!out.empty()) out += sep;
            out += line;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

void scr_TurnReplayMap(const Game& g, Drawing& d) {
    const obj_TurnReplay& r = g.TurnReplay;
    if (!r.Exists || !r.TurnLoaded) return;
    drawCopy(g, d, r);
    if (r.TurnEventCount > 0) {
        const size_t e = size_t(r.TurnIndex);
        const char kind = r.TurnKindAR[e];
        if (kind == 'F') drawFleet(g, d, r, e);
        if (kind == 'P') drawPurchase(g, d, r, e);
        // Survivors need a place to stand, so they show only when an earlier fleet move has set
        // the scene.
        if (kind == 'B' && r.TurnBattleResolved && r.TurnSurvivorsKnown && r.TurnSceneKnown)
            drawSurvivors(g, d, r);
    }
    drawScaffolds(g, d, r);
    d.setAlign(HAlign::Left, VAlign::Top);
    d.setColour(kWhite);
    d.setAlpha(1);
}

void scr_TurnReplayDraw(const Game& g, Drawing& d) {
    const obj_TurnReplay& r = g.TurnReplay;
    // While a battle's viewer is open, these bars would lie over it.
    if (!r.Exists || !r.TurnLoaded || r.TurnWaitingBattle) return;
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    d.setColour(kBar);
    d.setAlpha(0.92);
    d.fillRect(0, 0, w, 70);
    d.fillRect(0, h - 96, w, h);
    d.setAlpha(1);
    d.setColour(kWhite);
    scr_UIFont(g, d, 0);
    d.setAlign(HAlign::Center, VAlign::Middle);
    const double backRight = 12 + combatReplayBackWidth(g);
    // The header stands between the back button and the right edge, centred on the window.
    const double span = std::max(1.0, w - 2 * (backRight + 12));
    const std::string sep(scr_Text(g, " / "));
    std::string first, second;
    if (r.TurnEventCount == 0) {
        first = scr_Text(g, "No visual events in this report");
    } else {
        const size_t e = size_t(r.TurnIndex);
        std::string phase(scr_Text(g, kPhaseHeader[std::clamp(r.TurnPhaseAR[e], 0, 4)]));
        // The truncation text is set last and so wins over the finished one.
        if (r.TurnFinished) phase = scr_Text(g, "Round complete");
        if (r.TurnTruncated) phase = scr_Text(g, "Partial replay: event limit reached");
        first = scr_TextFormat(g, "Round {0}", r.TurnRound) + sep + phase;
        if (r.TurnPaused) first += sep + std::string(scr_Text(g, "Paused"));
        second = scr_TextFormat(g, "Event {0} / {1}", r.TurnIndex + 1, r.TurnEventCount);
        // A position of 0 or less is left out of the line.
        if (r.TurnPositionAR[e] > 0)
            second += sep + scr_TextFormat(g, "Turn {0}", r.TurnPositionAR[e]);
        second += sep + scr_TextFormat(g, "Speed {0}x", speedText(r.TurnSpeed));
    }
    scr_DrawTextFitLine(d, w / 2, 22, first, span);
    if (!second.empty()) scr_DrawTextFitLine(d, w / 2, 48, second, span);

    if (r.TurnEventCount > 0) {
        const size_t e = size_t(r.TurnIndex);
        const char kind = r.TurnKindAR[e];
        // The default note, replaced for events the map can't fully show. A battle gets the
        // skipped note only once it is resolved without survivors; item 1003 reads as Era 3.
        std::string note(scr_Text(g, "Recorded units / map reference"));
        if (kind == 'O')
            note = scr_Text(g, "No recorded route animation for this event.");
        else if (kind == 'B' && r.TurnBattleResolved && !r.TurnSurvivorsKnown)
            note = scr_Text(g, "Combat animation skipped");
        else if (kind == 'P' && r.TurnDataAR[e][0] >= 1002 && r.TurnDataAR[e][0] <= 1005)
            note = scr_TextFormat(g, "Advanced to Era {0}", r.TurnDataAR[e][0] - 1000);
        scr_DrawTextFitLine(d, w / 2, h - 78, captionLine(r.TurnLabelAR[e], sep), w - 32);
        scr_DrawTextFitLine(d, w / 2, h - 56, note, w - 32);
    }

    // Drawn for an empty report as well, so the viewer can still be operated.
    drawReplayControls(g, d, turnReplayControls(g));
    d.setAlign(HAlign::Left, VAlign::Top);
    d.setAlpha(1);
    d.setColour(kWhite);
}
