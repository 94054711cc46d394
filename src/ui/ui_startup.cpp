#include "ui/ui_startup.h"

#include <algorithm>
#include <cmath>

#include "client/star_selection.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "screens/reader/reader_draw.h"
#include "screens/shipyard/shipyard.h"
#include "sim/world_state.h"
#include "ui/button_drawing.h"

void uiVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    if (galaxyStartupProgress(g).visible) return;
    const obj_UIController& ui = g.UIController;
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t b = static_cast<size_t>(i);
        if (ui.ButtonWidthAR[b] <= 0) continue;
        out.push_back({uiButtonLabelShown(ui.ButtonCommandAR[b], ui.ButtonLabelAR[b]),
                       ui.ButtonXAR[b] * k, ui.ButtonYAR[b] * k, ui.ButtonWidthAR[b] * k,
                       ui.ButtonHeight * k});
    }
    readerVisibleButtons(g, k, out);
    // The shipyard (reader kind 11) draws in the reader's place, with its own controls.
    if (ui.ReaderKind == 11 && g.global.StartupPresentationPhase >= 2 &&
        !g.ClientController.TextEntryOpen && !g.ClientController.CheatMenuOpen)
        scr_ShipyardVisibleButtons(g, k, out);
}

namespace {

// The known star `which` names, as an index; -1 for none.
int scriptStar(const obj_ClientController& c, const std::string& which) {
    const int count = std::min({c.StarCount, int(c.StarKnownAR.size()), int(c.StarXAR.size()),
                                int(c.StarYAR.size()), int(c.StarUnitOwnerAR.size())});
    auto known = [&c](int i) { return c.StarKnownAR[size_t(i)] != 0; };
    int own = -1;
    for (int i = 0; i < count && own < 0; ++i)
        if (known(i) && c.LocalPlayerID >= 1 && c.StarUnitOwnerAR[size_t(i)] == c.LocalPlayerID)
            own = i;
    if (which == "own") return own;
    if (which == "near") {
        if (own < 0) return -1;
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < count; ++i) {
            if (i == own || !known(i)) continue;
            const double d = std::hypot(c.StarXAR[size_t(i)] - c.StarXAR[size_t(own)],
                                        c.StarYAR[size_t(i)] - c.StarYAR[size_t(own)]);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    }
    for (int i = 0; i < count; ++i)
        if (known(i) && scr_FormatStarLocation(i + 1) == which) return i;
    return -1;
}

}  // namespace

bool uiScriptStarPoint(Game& g, const std::string& which, double k, double& x, double& y) {
    const obj_ClientController& c = g.ClientController;
    const obj_UIController& ui = g.UIController;
    if (c.SessionPhase != 1 || galaxyStartupProgress(g).visible) return false;
    const int star = scriptStar(c, which);
    if (star < 0) return false;
    clientStarGuiPosition(g, star, x, y);
    if (!(x >= 0 && x < ui.MapWidth && y >= ui.MapTop && y < ui.MapTop + ui.MapHeight))
        return false;
    x *= k;
    y *= k;
    return true;
}
