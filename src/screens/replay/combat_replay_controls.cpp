// The viewer's keys, presses and verbs.
#include <algorithm>
#include <cmath>

#include "game.h"
#include "replay/combat_replay_format.h"
#include "screens/replay/combat_replay.h"
#include "ui/input_step.h"

namespace {

void issue(Game& g, const char* verb) {
    inputCommand(g, verb, 0, 0);
}

}  // namespace

double combatReplayBackWidth(const Game& g) {
    const double w = g.UIController.MenuSize == 2 ? 260 : 180;
    return std::max(0.0, std::min(w, g.UIController.GUIWidth - 24));
}

double combatReplayBackHeight(const Game& g) {
    return g.UIController.MenuSize == 2 ? 60 : 38;
}

void scr_CombatReplayInput(Game& g) {
    if (inputPressed(g, Key::Esc)) {
        issue(g, "ReplayClose");
        return;
    }
    if (inputPressed(g, Key::Space)) issue(g, "ReplayPause");
    if (inputPressed(g, Key::Left)) issue(g, "ReplaySlower");
    if (inputPressed(g, Key::Right)) issue(g, "ReplayFaster");
    if (inputPressed(g, Key::R)) issue(g, "ReplayRestart");
    if (inputPressed(g, Key::S)) issue(g, "ReplaySoundToggle");

    const PointerInput& p = inputFrame(g).pointer[0];
    const double x = inputPointerX(g, 0), y = inputPointerY(g, 0);
    g.InputController.PointerX = x;
    g.InputController.PointerY = y;
    if (!p.pressed) return;
    const double backW = combatReplayBackWidth(g), backH = combatReplayBackHeight(g);
    if (x >= 12 && x < 12 + backW && y >= 12 && y < 12 + backH) {
        issue(g, "ReplayClose");
        return;
    }
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    if (x < 8 || x >= w - 8 || y < h - 44 || y >= h - 6) return;
    const double slot = (w - 16) / 6;
    if (!(slot > 0)) return;
    static constexpr const char* kColumns[6] = {"ReplayPause",  "ReplaySlower",
                                                "ReplayFaster", "ReplayRestart",
                                                nullptr,        "ReplaySoundToggle"};
    const int column = int(std::floor((x - 8) / slot));
    if (column >= 0 && column < 6 && kColumns[column]) issue(g, kColumns[column]);
}

bool combatReplayVerbCommand(Game& g, const std::string& verb, double) {
    obj_CombatReplay& r = g.CombatReplay;
    if (verb == "ReplaySoundToggle") {
        g.global.ReplaySoundEnabled = !g.global.ReplaySoundEnabled.value_or(true);
        return true;
    }
    if (verb == "ReplayClose") {
        scr_CombatReplayDestroy(g);
        g.UIController.ReaderBlockRelease = true;
        return true;
    }
    if (verb == "WatchCombat") {
        const obj_ClientController& c = g.ClientController;
        const int row = c.ReviewIndex;
        if (!c.TurnLogOpen || !c.LogDetailOpen || row < 0 || row >= c.ResultCount ||
            size_t(row) >= c.ResultKindAR.size() ||
            size_t(row) >= c.ResultCombatReplayTextAR.size() || c.ResultKindAR[size_t(row)] != 2)
            return true;
        const std::string text = c.ResultCombatReplayTextAR[size_t(row)];
        if (scr_CombatReplayAvailable(g, text)) scr_CombatReplayOpen(g, text);
        return true;
    }
    const bool ours = verb == "ReplayPause" || verb == "ReplaySlower" || verb == "ReplayFaster" ||
                      verb == "ReplayRestart";
    if (!ours) return false;
    if (!r.Exists) return true;
    if (verb == "ReplayPause")
        r.ReplayPaused = !r.ReplayPaused;
    else if (verb == "ReplaySlower")
        r.ReplaySpeed = std::max(0.25, r.ReplaySpeed / 2);
    else if (verb == "ReplayFaster")
        r.ReplaySpeed = std::min(8.0, r.ReplaySpeed * 2);
    else
        scr_CombatReplayLoad(g);
    return true;
}
