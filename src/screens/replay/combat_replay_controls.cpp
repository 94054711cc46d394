// The viewer's keys, presses and verbs.
#include <algorithm>
#include <cmath>

#include "game.h"
#include "replay/combat_replay_format.h"
#include "screens/replay/combat_replay.h"
#include "text/text.h"
#include "ui/input_step.h"

namespace {

// Keys and presses change nothing here themselves: each goes out as a verb name with two zero
// arguments, and the names are ones combatReplayVerbCommand answers to.
void issue(Game& g, const char* verb) {
    inputCommand(g, verb, 0, 0);
}

}  // namespace

// The button starts 12 units in, so taking 24 off the GUI width leaves the same margin on its
// right. A GUI 200 wide gives 176, and one under 24 gives 0 rather than a negative width.
double combatReplayBackWidth(const Game& g) {
    const double w = g.UIController.MenuSize == 2 ? 260 : 180;
    return std::max(0.0, std::min(w, g.UIController.GUIWidth - 24));
}

// The drawing code also sets the ATTACKERS and DEFENDERS headings from this height, 12 units below
// the button's bottom edge.
double combatReplayBackHeight(const Game& g) {
    return g.UIController.MenuSize == 2 ? 60 : 38;
}

namespace {

// A setting never stored counts as sound on; ReplaySoundToggle must use the same default, or the
// first toggle would disagree with the label.
const char* soundLabel(const Game& g) {
    return g.global.ReplaySoundEnabled.value_or(true) ? "Sound [S]" : "Muted [S]";
}

// Columns share the width less 8 units a side, with a 4-unit gap after each box. For a GUI 616
// wide and six labels a slot is 100, so column 2 runs from 208 to 304.
std::vector<ReplayControl> controlBar(const Game& g, const char* const* labels, int n) {
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    const double slot = (w - 16) / n;
    std::vector<ReplayControl> out;
    for (int k = 0; k < n; ++k) {
        const double left = 8 + k * slot;
        if (labels[k]) out.push_back({labels[k], left, h - 44, left + slot - 4, h - 6});
    }
    out.push_back(
        {"Back [Esc]", 12, 12, 12 + combatReplayBackWidth(g), 12 + combatReplayBackHeight(g)});
    return out;
}

}  // namespace

// The column order must match kColumns in scr_CombatReplayInput, empty fifth column included,
// since a press is matched by column and not by label.
std::vector<ReplayControl> combatReplayControls(const Game& g) {
    const obj_CombatReplay& r = g.CombatReplay;
    if (!r.Exists) return {};
    const char* labels[6] = {r.ReplayPaused ? "Resume [Space]" : "Pause [Space]",
                             "Slower [Left]",
                             "Faster [Right]",
                             "Replay [R]",
                             nullptr,
                             soundLabel(g)};
    return controlBar(g, labels, 6);
}

std::vector<ReplayControl> turnReplayControls(const Game& g) {
    const obj_TurnReplay& r = g.TurnReplay;
    if (!r.Exists) return {};
    const char* labels[7] = {r.TurnPaused ? "Resume [Space]" : "Pause [Space]",
                             "Slower [Left]",
                             "Faster [Right]",
                             "Next [Enter]",
                             "Replay [R]",
                             nullptr,
                             soundLabel(g)};
    return controlBar(g, labels, 7);
}

// An open combat replay takes precedence over the turn replay. True with an empty list means a
// viewer is open but shows no controls yet.
bool replayVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    const obj_CombatReplay& c = g.CombatReplay;
    const obj_TurnReplay& t = g.TurnReplay;
    if (!c.Exists && !t.Exists) return false;
    // Drawn only once loaded: the combat replay after the first darkening frames, the turn
    // replay while no battle of its own is shown.
    std::vector<ReplayControl> shown;
    if (c.Exists) {
        if (c.ReplayLoaded && c.ReplayIntro >= kReplayDarkenFrames) shown = combatReplayControls(g);
    } else if (t.TurnLoaded && !t.TurnWaitingBattle) {
        shown = turnReplayControls(g);
    }
    for (const ReplayControl& b : shown)
        out.push_back({std::string(scr_Text(g, b.label)), b.left * k, b.top * k,
                       (b.right - b.left) * k, (b.bottom - b.top) * k});
    return true;
}

// Escape returns at once, so no other verb follows the close in that frame. The other keys are
// tested independently, so two pressed together both count.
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
    // Stored before the press test, so the position stays current on frames without a press.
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
    // With a GUI 616 wide, a press at x 250 gives (250 - 8) / 100, column 2, which is
    // ReplayFaster.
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
        // The row is checked against the count and both arrays before it is used. A refused
        // request still returns true, because the verb belongs to this viewer.
        if (!c.TurnLogOpen || !c.LogDetailOpen || row < 0 || row >= c.ResultCount ||
            size_t(row) >= c.ResultKindAR.size() ||
            size_t(row) >= c.ResultCombatReplayTextAR.size() || c.ResultKindAR[size_t(row)] != 2)
            return true;
        // A copy, so the view passed on to the opener does not depend on the results array staying
        // unchanged.
        const std::string text = c.ResultCombatReplayTextAR[size_t(row)];
        if (scr_CombatReplayAvailable(g, text)) scr_CombatReplayOpen(g, text);
        return true;
    }
    const bool ours = verb == "ReplayPause" || verb == "ReplaySlower" || verb == "ReplayFaster" ||
                      verb == "ReplayRestart";
    if (!ours) return false;
    if (!r.Exists) return true;
    // Speed moves by factors of two between 0.25 and 8: from 1, two slower steps reach 0.25 and a
    // third changes nothing. Restart goes through the full load again.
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
