/*
 * Plays a recorded round as a list of events, advancing a clock by the playback speed on each step
 * and moving to the next event when the clock reaches its length. A battle is handed to the combat
 * replay viewer, and the list waits until that viewer ends and its survivors are read. The
 * playback state and the saved camera share one record in Game, so closing gives the camera back
 * before clearing it. Keys and presses issue verbs; the verb handler changes pause, speed or
 * clock, and the next step acts on that.
 */
#include "screens/replay/turn_replay.h"

#include <algorithm>
#include <cmath>

#include "client/camera_controller.h"
#include "game.h"
#include "replay/turn_replay_load.h"
#include "screens/replay/combat_replay.h"
#include "ui/input_step.h"

namespace {

// Ticks a battle's viewer stays on its last frame before the survivors are read.
constexpr double kBattleLinger = 45;

bool structureItem(int64_t item) {
    return item >= 2001 && item <= 2009;
}

// Rewinds without loading again, so the events stay in place. An empty list counts as finished at
// once. The camera event of -1 matches no index, which makes the next camera call fit the view
// again.
void resetPlayback(obj_TurnReplay& r) {
    r.TurnIndex = 0;
    r.TurnClock = 0;
    r.TurnSpeed = 1;
    r.TurnPaused = r.TurnWaitingBattle = r.TurnBattleResolved = false;
    r.TurnSurvivorCount = 0;
    r.TurnSurvivorAR.clear();
    r.TurnSurvivorsKnown = false;
    r.TurnFinished = r.TurnEventCount == 0;
    r.TurnSceneX = r.TurnSceneY = 0;
    r.TurnSceneKnown = false;
    r.TurnScaffoldCount = 0;
    r.TurnScaffoldAR.clear();
    r.TurnCameraEvent = -1;
}

// The finished battle's living units, read before its viewer goes.
void takeSurvivors(Game& g) {
    obj_TurnReplay& t = g.TurnReplay;
    const obj_CombatReplay& c = g.CombatReplay;
    t.TurnSurvivorAR.clear();
    const size_t n = std::min({size_t(std::max(0, c.ReplayEntityCount)),
                               c.ReplayEntityAliveAR.size(), c.ReplayEntitySideAR.size(),
                               c.ReplayEntityKindAR.size(), c.ReplayEntityTypeAR.size()});
    for (size_t e = 0; e < n; ++e) {
        if (!c.ReplayEntityAliveAR[e]) continue;
        const int side = std::clamp(c.ReplayEntitySideAR[e], 0, 1);
        t.TurnSurvivorAR.push_back({c.ReplayEntityKindAR[e], c.ReplayEntityTypeAR[e],
                                    c.ReplayMainAR[side], c.ReplayTrimAR[side],
                                    c.ReplayHighlightAR[side]});
    }
    t.TurnSurvivorCount = int(t.TurnSurvivorAR.size());
    t.TurnSurvivorsKnown = true;
}

// Steps 2 of the playback while a battle's viewer is open; false when the frame ends here.
bool waitForBattle(Game& g) {
    obj_TurnReplay& r = g.TurnReplay;
    if (g.CombatReplay.Exists) {
        if (!g.CombatReplay.ReplayFinished) return false;
        // The linger runs at playback speed: 45 calls at speed 1, but 12 at speed 4, since 12 x 4
        // = 48 is the first sum not below 45.
        r.TurnClock += r.TurnSpeed;
        if (r.TurnClock < kBattleLinger) return false;
        takeSurvivors(g);
        scr_CombatReplayDestroy(g);
    }
    // Also reached when the viewer is already gone; the survivors then stay unknown. The clock
    // restarts so that the battle's event still runs its own length afterwards.
    r.TurnWaitingBattle = false;
    r.TurnBattleResolved = true;
    r.TurnClock = 0;
    // State 2 takes a structure standing exactly at the battle's scene off the map; drawScaffolds
    // skips it from then on.
    for (auto& s : r.TurnScaffoldAR)
        if (s[9] != 2 && double(s[7]) == r.TurnSceneX && double(s[8]) == r.TurnSceneY) s[9] = 2;
    return true;
}

void completeEvent(obj_TurnReplay& r) {
    const size_t e = size_t(r.TurnIndex);
    const char kind = r.TurnKindAR[e];
    if (kind == 'F') {
        const auto& nodes = r.TurnNodeAR[e];
        // Nodes are triples of star id, x and y, so the last two values are where the fleet ends.
        // A battle that follows is framed there.
        if (nodes.size() >= 3) {
            r.TurnSceneX = double(nodes[nodes.size() - 2]);
            r.TurnSceneY = double(nodes[nodes.size() - 1]);
            r.TurnSceneKnown = true;
        }
    } else if (kind == 'O' || kind == 'P') {
        // A battle leaves the scene alone, so several in a row share the place the last fleet
        // reached.
        r.TurnSceneKnown = false;
    }
    if (kind == 'P' && structureItem(r.TurnDataAR[e][0])) {
        r.TurnScaffoldAR.push_back(r.TurnDataAR[e]);
        r.TurnScaffoldCount = int(r.TurnScaffoldAR.size());
    }
    r.TurnIndex += 1;
    r.TurnClock = 0;
    r.TurnBattleResolved = false;
    // The index stays on the last event, so code that reads the current event keeps a valid one.
    if (r.TurnIndex >= r.TurnEventCount) {
        r.TurnIndex = std::max(0, r.TurnEventCount - 1);
        r.TurnFinished = true;
    }
}

void issue(Game& g, const char* verb) {
    inputCommand(g, verb, 0, 0);
}

}  // namespace

// Each leg between nodes takes 60 ticks, with 30 more at the end: 4 nodes give 3 x 60 + 30 = 210,
// while 1 node gives 30, raised to 60. Other kinds, and an index outside the list, get 120.
double turnReplayEventLength(const obj_TurnReplay& r, int event) {
    if (event < 0 || event >= r.TurnEventCount) return 120;
    if (r.TurnKindAR[size_t(event)] != 'F') return 120;
    const double nodes = double(r.TurnDataAR[size_t(event)][6]);
    return std::max(60.0, (nodes - 1) * 60 + 30);
}

obj_TurnReplay* scr_TurnReplayOpen(Game& g) {
    if (g.TurnReplay.Exists) scr_TurnReplayClose(g);
    g.TurnReplay = obj_TurnReplay{};
    g.TurnReplay.Exists = true;
    scr_TurnReplayMapInit(g);
    scr_TurnReplayLoad(g);
    scr_TurnReplayCamera(g);
    return &g.TurnReplay;
}

void scr_TurnReplayClose(Game& g) {
    if (g.CombatReplay.Exists) scr_CombatReplayDestroy(g);
    if (!g.TurnReplay.Exists) return;
    // The saved camera lives in the record, so this must run before the record is replaced.
    scr_TurnReplayCameraRestore(g);
    g.TurnReplay = obj_TurnReplay{};
}

void scr_TurnReplayCamera(Game& g) {
    obj_TurnReplay& r = g.TurnReplay;
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    if (r.TurnCameraEvent == r.TurnIndex && r.TurnCameraWidth == w && r.TurnCameraHeight == h)
        return;
    // Stored before the exits below, so an event with no place to frame leaves the camera alone
    // instead of being tried again on every step.
    r.TurnCameraEvent = r.TurnIndex;
    r.TurnCameraWidth = w;
    r.TurnCameraHeight = h;
    if (r.TurnIndex < 0 || r.TurnIndex >= r.TurnEventCount) return;
    const size_t e = size_t(r.TurnIndex);
    double left = 0, top = 0, right = 0, bottom = 0;
    const char kind = r.TurnKindAR[e];
    if (kind == 'F' && r.TurnNodeAR[e].size() >= 3) {
        const auto& n = r.TurnNodeAR[e];
        left = right = double(n[1]);
        top = bottom = double(n[2]);
        for (size_t k = 0; k + 2 < n.size(); k += 3) {
            left = std::min(left, double(n[k + 1]));
            right = std::max(right, double(n[k + 1]));
            top = std::min(top, double(n[k + 2]));
            bottom = std::max(bottom, double(n[k + 2]));
        }
    } else if (kind == 'P' && r.TurnDataAR[e][6] > 0) {
        left = right = double(r.TurnDataAR[e][7]);
        top = bottom = double(r.TurnDataAR[e][8]);
    } else if (kind == 'B' && r.TurnSceneKnown) {
        left = right = r.TurnSceneX;
        top = bottom = r.TurnSceneY;
    } else {
        return;
    }
    // World units per GUI unit, taken from the axis that needs more, with 120 units of margin on
    // each side. At a width of 1280, a route 2160 wide asks for 2400 / 1200 = 2; a lone point asks
    // for 0.2 and gets the floor of 0.75.
    const double scale = std::max({0.75, (right - left + 240) / std::max(1.0, w - 80),
                                   (bottom - top + 240) / std::max(1.0, h - 230)});
    obj_CameraController& cam = g.CameraController;
    cam.MapWidth = w;
    cam.MapTop = 70;
    cam.MapHeight = std::max(1.0, h - 160);
    cam.GUIWidth = w;
    cam.GUIHeight = h;
    cam.WorldScale = scale;
    cam.CameraX = (left + right - cam.MapWidth * scale) / 2;
    cam.CameraY = (top + bottom - cam.MapHeight * scale) / 2;
    scr_CameraCommand(g, "Layout");
}

void scr_TurnReplayCameraRestore(Game& g) {
    const obj_UIController& ui = g.UIController;
    obj_CameraController& cam = g.CameraController;
    cam.MapWidth = ui.MapWidth;
    cam.MapHeight = ui.MapHeight;
    cam.MapTop = ui.MapTop;
    cam.GUIWidth = ui.GUIWidth;
    cam.GUIHeight = ui.GUIHeight;
    cam.CameraX = g.TurnReplay.TurnSavedCameraX;
    cam.CameraY = g.TurnReplay.TurnSavedCameraY;
    cam.WorldScale = g.TurnReplay.TurnSavedScale;
    scr_CameraCommand(g, "Layout");
}

void scr_TurnReplayStep(Game& g) {
    obj_TurnReplay& r = g.TurnReplay;
    if (!r.Exists || !r.TurnLoaded) return;
    // Runs ahead of the pause and finish checks, so a resized window is fitted again even while
    // playback stands still.
    scr_TurnReplayCamera(g);
    if (r.TurnFinished || r.TurnPaused || r.TurnEventCount == 0) return;
    if (r.TurnWaitingBattle && !waitForBattle(g)) return;
    const size_t e = size_t(r.TurnIndex);
    const char kind = r.TurnKindAR[e];
    // The old survivors go first, so they can't show for this battle. If no viewer opens, the
    // battle counts as resolved with survivors unknown and its event simply runs its 120 ticks.
    if (kind == 'B' && !r.TurnBattleResolved) {
        r.TurnSurvivorAR.clear();
        r.TurnSurvivorCount = 0;
        r.TurnSurvivorsKnown = false;
        if (obj_CombatReplay* c = scr_CombatReplayOpen(g, r.TurnCombatAR[e])) {
            c->ReplaySpeed = r.TurnSpeed;
            r.TurnWaitingBattle = true;
            r.TurnClock = 0;
            return;
        }
        r.TurnBattleResolved = true;
    }
    // The clock is 0 only on a purchase's first tick, so the sound is asked for once.
    if (kind == 'P' && r.TurnClock == 0) scr_ReplaySound(g);
    r.TurnClock += r.TurnSpeed;
    if (r.TurnClock < turnReplayEventLength(r, r.TurnIndex)) return;
    completeEvent(r);
}

void scr_TurnReplayInput(Game& g) {
    if (inputPressed(g, Key::Esc)) {
        issue(g, "TurnReplayClose");
        return;
    }
    if (inputPressed(g, Key::Space)) issue(g, "TurnReplayPause");
    if (inputPressed(g, Key::Left)) issue(g, "TurnReplaySlower");
    if (inputPressed(g, Key::Right)) issue(g, "TurnReplayFaster");
    if (inputPressed(g, Key::R)) issue(g, "TurnReplayRestart");
    if (inputPressed(g, Key::S)) issue(g, "ReplaySoundToggle");
    if (inputPressed(g, Key::Enter)) issue(g, "TurnReplayNext");

    const PointerInput& p = inputFrame(g).pointer[0];
    const double x = inputPointerX(g, 0), y = inputPointerY(g, 0);
    g.InputController.PointerX = x;
    g.InputController.PointerY = y;
    if (!p.pressed) return;
    if (x >= 12 && x < 12 + combatReplayBackWidth(g) && y >= 12 &&
        y < 12 + combatReplayBackHeight(g)) {
        issue(g, "TurnReplayClose");
        return;
    }
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    if (x < 8 || x >= w - 8 || y < h - 44 || y >= h - 6) return;
    // Seven equal columns between margins of 8: at a width of 1416 each is 200 wide, so x = 420
    // gives 412 / 200 = 2.06, column 2, Faster. The null column ignores presses.
    const double slot = (w - 16) / 7;
    if (!(slot > 0)) return;
    static constexpr const char* kColumns[7] = {"TurnReplayPause",   "TurnReplaySlower",
                                                "TurnReplayFaster",  "TurnReplayNext",
                                                "TurnReplayRestart", nullptr,
                                                "ReplaySoundToggle"};
    const int column = int(std::floor((x - 8) / slot));
    if (column >= 0 && column < 7 && kColumns[column]) issue(g, kColumns[column]);
}

bool turnReplayVerbCommand(Game& g, const std::string& verb, double) {
    obj_TurnReplay& r = g.TurnReplay;
    if (verb == "WatchRound") {
        const obj_ClientController& c = g.ClientController;
        if (c.TurnLogOpen && !c.LogDetailOpen) scr_TurnReplayOpen(g);
        return true;
    }
    if (verb == "TurnReplayClose") {
        scr_TurnReplayClose(g);
        g.UIController.ReaderBlockRelease = true;
        return true;
    }
    const bool ours = verb == "TurnReplayPause" || verb == "TurnReplaySlower" ||
                      verb == "TurnReplayFaster" || verb == "TurnReplayNext" ||
                      verb == "TurnReplayRestart";
    if (!ours) return false;
    if (!r.Exists) return true;
    if (verb == "TurnReplayPause") {
        r.TurnPaused = !r.TurnPaused;
    } else if (verb == "TurnReplaySlower") {
        r.TurnSpeed = std::max(0.5, r.TurnSpeed / 2);
    } else if (verb == "TurnReplayFaster") {
        r.TurnSpeed = std::min(8.0, r.TurnSpeed * 2);
    } else if (verb == "TurnReplayNext") {
        // Far past an ordinary event's length, so the next step ends it. The pause is lifted
        // because a paused step returns before it looks at the clock.
        r.TurnClock = 100000;
        r.TurnPaused = false;
    } else {
        resetPlayback(r);
    }
    return true;
}
