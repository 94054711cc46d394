#include "screens/replay/turn_replay_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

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

double unitScale(double count) {
    return std::min(1.2, std::max(0.12, 7 / std::sqrt(std::max(1.0, count))));
}

double unitSpacing(double count) {
    return std::min(5.0, 100 / std::sqrt(std::max(1.0, count)));
}

// Unit u of a spiral about (x, y) that starts `start` units out.
void spiralPoint(int u, double count, double start, double x, double y, double& px, double& py) {
    const double dist = start + std::sqrt(double(u)) * unitSpacing(count);
    const double a = 137.0 * u * std::numbers::pi / 180;
    px = x + dist * std::cos(a);
    py = y + dist * std::sin(a);
}

bool knownOnCopy(const obj_TurnReplay& r, int64_t starId) {
    for (int i = 0; i < r.TurnMapCount; ++i)
        if (r.TurnMapIDAR[size_t(i)] == starId) return r.TurnMapKnownAR[size_t(i)] != 0;
    return false;
}

void drawCopy(const Game& g, Drawing& d, const obj_TurnReplay& r) {
    const double scale = g.CameraController.WorldScale;
    d.setAlpha(1);
    d.setColour(kRoute);
    std::vector<double> segments;
    for (int i = 0; i < r.TurnMapCount; ++i) {
        if (!r.TurnMapKnownAR[size_t(i)]) continue;
        for (const int j : r.TurnMapLinkAR[size_t(i)]) {
            // Each route once: from its lower end, or from a known star to an unknown one.
            if (j <= i && r.TurnMapKnownAR[size_t(j)]) continue;
            d.line(r.TurnMapXAR[size_t(i)], r.TurnMapYAR[size_t(i)], r.TurnMapXAR[size_t(j)],
                   r.TurnMapYAR[size_t(j)], 2 * scale);
        }
    }
    const double radius = std::max(12.0, 6 * scale);
    scr_UIFont(g, d, 0);
    d.setAlign(HAlign::Left, VAlign::Middle);
    for (int i = 0; i < r.TurnMapCount; ++i) {
        if (!r.TurnMapKnownAR[size_t(i)]) continue;
        const double x = r.TurnMapXAR[size_t(i)], y = r.TurnMapYAR[size_t(i)];
        d.setColour(kStar);
        d.fillCircle(x, y, radius);
        d.setColour(kCaption);
        const int id = r.TurnMapIDAR[size_t(i)];
        d.drawText(x + radius + 6, y - 9 * scale, scr_TextFormat(g, "Star {0}", id), scale, scale);
        d.drawText(x + radius + 6, y + 9 * scale, scr_FormatStarLocation(double(id)), scale, scale);
    }
}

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
    const double p = std::min(double(std::max(0, nodes - 1)), r.TurnClock / 60);
    const int s = std::min(std::max(0, nodes - 2), int(std::floor(p)));
    const double f = nodes > 1 ? std::min(1.0, p - s) : 0;
    const int to = std::min(nodes - 1, s + 1);
    const double x = nx(s) + (nx(to) - nx(s)) * f, y = ny(s) + (ny(to) - ny(s)) * f;
    const double heading =
        to != s ? std::atan2(-(ny(to) - ny(s)), nx(to) - nx(s)) * 180 / std::numbers::pi : 0;
    if (v[7] != 0) return;
    const std::string art = shipSprite(g, v[0]);
    if (art.empty()) return;
    const double count = double(v[1]), scale = unitScale(count);
    const Rgb main = scr_PaletteColor(double(v[3])), trim = scr_PaletteColor(double(v[4])),
              high = scr_PaletteColor(double(v[5]));
    for (int u = 0; u < int(v[1]); ++u) {
        double px = 0, py = 0;
        spiralPoint(u, count, 0, x, y, px, py);
        scr_DrawFactionSprite(g, d, art, px, py, scale, scale, heading, main, trim, high, 1, 1);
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
        const double scale = 0.5 * (1 + 0.1 * (double(v[2]) - 1));
        scr_DrawFactionSprite(g, d, art, x + 48, y + 40, scale, scale, 0, main, trim, high,
                              std::min(1.0, r.TurnClock / 24), 4);
        return;
    }
    if (v[0] >= 1002 && v[0] <= 1005) return;
    const obj_ClientController& c = g.ClientController;
    const auto at = std::find(c.ShipTypeIDAR.begin(), c.ShipTypeIDAR.end(), int(v[0]));
    if (at == c.ShipTypeIDAR.end()) return;
    const std::string art = shipSprite(g, at - c.ShipTypeIDAR.begin());
    if (art.empty()) return;
    const double count = double(v[1]), scale = unitScale(count);
    const double every = std::min(3.0, 90 / std::max(1.0, count));
    const int shown = int(std::min(count, std::floor(r.TurnClock / every) + 1));
    for (int u = 0; u < shown; ++u) {
        double px = 0, py = 0;
        spiralPoint(u, count, 32, x, y, px, py);
        scr_DrawFactionSprite(g, d, art, px, py, scale, scale, 0, main, trim, high, 1, 1);
    }
}

void drawSurvivors(const Game& g, Drawing& d, const obj_TurnReplay& r) {
    const double count = double(r.TurnSurvivorCount), scale = unitScale(count);
    const obj_ClientController& c = g.ClientController;
    for (int u = 0; u < r.TurnSurvivorCount && size_t(u) < r.TurnSurvivorAR.size(); ++u) {
        const auto& s = r.TurnSurvivorAR[size_t(u)];
        double px = 0, py = 0;
        spiralPoint(u, count, 32, r.TurnSceneX, r.TurnSceneY, px, py);
        if (s.kind == 0) {
            const std::string art = shipSprite(g, s.type);
            if (!art.empty())
                scr_DrawFactionSprite(g, d, art, px, py, scale, scale, 0, s.main, s.trim,
                                      s.highlight, 1, 1);
        } else if (s.type >= 0 && size_t(s.type) < c.StructureSpriteAR.size()) {
            scr_DrawFactionSprite(g, d, c.StructureSpriteAR[size_t(s.type)], px, py, scale / 4,
                                  scale / 4, 0, s.main, s.trim, s.highlight, 1, 4);
        }
    }
}

void drawScaffolds(const Game& g, Drawing& d, const obj_TurnReplay& r) {
    const bool buying = r.TurnEventCount > 0 && r.TurnKindAR[size_t(r.TurnIndex)] == 'P';
    const auto* current = buying ? &r.TurnDataAR[size_t(r.TurnIndex)] : nullptr;
    for (const auto& s : r.TurnScaffoldAR) {
        if (s[9] == 2) continue;
        if (current && (*current)[6] == s[6] && (*current)[0] == s[0]) continue;
        const std::string art = structureSprite(g, s[0], s[9] == 1);
        if (art.empty()) continue;
        const double scale = 0.5 * (1 + 0.1 * (double(s[2]) - 1));
        scr_DrawFactionSprite(g, d, art, double(s[7]) + 48, double(s[8]) + 40, scale, scale, 0,
                              scr_PaletteColor(double(s[3])), scr_PaletteColor(double(s[4])),
                              scr_PaletteColor(double(s[5])), 1, 4);
    }
}

}  // namespace

void scr_TurnReplayMap(Game& g, Drawing& d) {
    const obj_TurnReplay& r = g.TurnReplay;
    if (!r.Exists || !r.TurnLoaded) return;
    drawCopy(g, d, r);
    if (r.TurnEventCount > 0) {
        const size_t e = size_t(r.TurnIndex);
        const char kind = r.TurnKindAR[e];
        if (kind == 'F') drawFleet(g, d, r, e);
        if (kind == 'P') drawPurchase(g, d, r, e);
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
        if (r.TurnFinished) phase = scr_Text(g, "Round complete");
        if (r.TurnTruncated) phase = scr_Text(g, "Partial replay: event limit reached");
        first = scr_TextFormat(g, "Round {0}", r.TurnRound) + sep + phase;
        if (r.TurnPaused) first += sep + std::string(scr_Text(g, "Paused"));
        second = scr_TextFormat(g, "Event {0} / {1}", r.TurnIndex + 1, r.TurnEventCount);
        if (r.TurnPositionAR[e] > 0)
            second += sep + scr_TextFormat(g, "Turn {0}", r.TurnPositionAR[e]);
        second += sep + scr_TextFormat(g, "Speed {0}x", speedText(r.TurnSpeed));
    }
    scr_DrawTextFitLine(d, w / 2, 22, first, span);
    if (!second.empty()) scr_DrawTextFitLine(d, w / 2, 48, second, span);

    if (r.TurnEventCount > 0) {
        const size_t e = size_t(r.TurnIndex);
        const char kind = r.TurnKindAR[e];
        std::string note(scr_Text(g, "Recorded units / map reference"));
        if (kind == 'O')
            note = scr_Text(g, "No recorded route animation for this event.");
        else if (kind == 'B' && r.TurnBattleResolved && !r.TurnSurvivorsKnown)
            note = scr_Text(g, "Combat animation skipped");
        else if (kind == 'P' && r.TurnDataAR[e][0] >= 1002 && r.TurnDataAR[e][0] <= 1005)
            note = scr_TextFormat(g, "Advanced to Era {0}", r.TurnDataAR[e][0] - 1000);
        scr_DrawTextFitLine(d, w / 2, h - 78, r.TurnLabelAR[e], w - 32);
        scr_DrawTextFitLine(d, w / 2, h - 56, note, w - 32);
    }

    const char* labels[7] = {r.TurnPaused ? "Resume [Space]" : "Pause [Space]",
                             "Slower [Left]",
                             "Faster [Right]",
                             "Next [Enter]",
                             "Replay [R]",
                             nullptr,
                             replaySoundLabel(g)};
    drawReplayControlBar(g, d, w, h, labels, 7);
    d.setAlign(HAlign::Left, VAlign::Top);
    d.setAlpha(1);
    d.setColour(kWhite);
}
