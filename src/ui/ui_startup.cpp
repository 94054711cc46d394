#include "ui/ui_startup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/control_release.h"
#include "client/star_selection.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "screens/gui_frame.h"
#include "screens/ingame/overlays.h"
#include "screens/ingame/plan_your_turn.h"
#include "screens/reader/reader_draw.h"
#include "screens/replay/combat_replay.h"
#include "screens/shipyard/shipyard.h"
#include "screens/tutorials/tutorial_popup.h"
#include "sim/world_state.h"
#include "ui/button_drawing.h"

void uiVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    if (galaxyStartupProgress(g).visible) return;
    if (replayVisibleButtons(g, k, out)) return;
    // The victory panel's layer takes every tap before the tutorials and the reader: the list
    // holds its buttons alone.
    const bool victory = victoryOverlayShows(g);
    if (!victory && tutorialVisibleButtons(g, k, out)) return;
    if (!victory && galaxyOptionsHelpVisibleButtons(g, k, out)) return;
    const obj_UIController& ui = g.UIController;
    const bool covered = !victory && planPanelUnderSidePage(g);
    // Under a full-window page the main screen's buttons take no input: none is offered. Nor
    // under the menu or the withdrawal, whose box over the dimmed screen takes every tap.
    const bool boxed = ui.ReaderKind == kReaderInGameMenu || ui.ReaderKind == kReaderReleaseConfirm;
    const int listed = (guiFrameCoversWorld(g) || boxed) && !victory ? 0 : ui.ButtonCount;
    for (int i = 0; i < listed; ++i) {
        const size_t b = static_cast<size_t>(i);
        if (ui.ButtonWidthAR[b] <= 0) continue;
        if (covered && mainMapActionCommand(ui.ButtonCommandAR[b])) continue;
        out.push_back({uiButtonLabelShown(ui.ButtonCommandAR[b], ui.ButtonLabelAR[b]),
                       ui.ButtonXAR[b] * k, ui.ButtonYAR[b] * k, ui.ButtonWidthAR[b] * k,
                       ui.ButtonHeight * k});
    }
    if (victory) return;
    readerVisibleButtons(g, k, out);
    // The shipyard (reader kind 11) draws in the reader's place, with its own controls.
    if (ui.ReaderKind == 11 && g.global.StartupPresentationPhase >= 2 &&
        !g.ClientController.TextEntryOpen && !g.ClientController.CheatMenuOpen)
        scr_ShipyardVisibleButtons(g, k, out);
}

namespace {

// The star `which` names, as an index, or -1 for none: "own" the first known star holding the
// player's units, one with a route to a star it does not hold first, "home" its homeworld; "near"
// the known star nearest the own one that `shown` accepts, "free" the nearest such star the player
// does not hold, "open" the nearest one nobody holds or has units at, "foe" the nearest one another
// faction holds or has units at (else "free"); "border" the first star holding the player's units
// with a known route to such a star, "borderfoe" that star; else a location. "free", "open" and
// "foe" take a star the own one has a route to when there is one: a longer route can cross a star
// whose owner the player has not seen, and the host refuses an attack through another faction's
// star.
template <typename Shown>
int scriptStar(const obj_ClientController& c, const std::string& which, Shown shown) {
    const int count =
        std::min({c.StarCount, int(c.StarKnownAR.size()), int(c.StarXAR.size()),
                  int(c.StarYAR.size()), int(c.StarUnitOwnerAR.size()), int(c.StarOwnerAR.size())});
    auto known = [&c](int i) { return c.StarKnownAR[size_t(i)] != 0; };
    const int me = c.LocalPlayerID;
    auto linksOf = [&c](int i) {
        const std::vector<int>* links =
            size_t(i) < c.ConnectionAR.size() ? &c.ConnectionAR[size_t(i)] : nullptr;
        const int listed =
            size_t(i) < c.ConnectionCountAR.size() ? c.ConnectionCountAR[size_t(i)] : 0;
        const int n = links ? std::clamp(listed, 0, int(links->size())) : 0;
        return std::pair{links ? links->data() : nullptr, n};
    };
    // The fleet star goes first among those with a route to a known star the player does not
    // hold: from a star whose every neighbour is the player's own, the nearest star to take is
    // routes away, and the host refuses an attack through a star whose new owner is unseen.
    int own = -1;
    for (int i = 0; i < count; ++i) {
        if (!known(i) || me < 1 || c.StarUnitOwnerAR[size_t(i)] != me) continue;
        if (own < 0) own = i;
        if (!shown(i)) continue;
        const auto [links, n] = linksOf(i);
        if (std::any_of(links, links + n, [&](int j) {
                return j >= 0 && j < count && j != i && known(j) &&
                       c.StarOwnerAR[size_t(j)] != me && shown(j);
            })) {
            own = i;
            break;
        }
    }
    if (which == "own") return own;
    // "home" the player's homeworld, where its shipyard stands, whoever's units are elsewhere.
    if (which == "home") {
        for (int i = 0; i < std::min<int>(count, int(c.StarIDAR.size())); ++i)
            if (known(i) && c.LocalHomeworldStarID > 0 &&
                c.StarIDAR[size_t(i)] == c.LocalHomeworldStarID)
                return i;
        return -1;
    }
    auto linked = [&](int i) {
        if (own < 0) return false;
        const auto [links, n] = linksOf(own);
        return std::find(links, links + n, i) != links + n;
    };
    // The known star nearest the own one that `fits` and `shown` accept (only linked ones when
    // `linkedOnly`), or -1.
    auto nearest = [&](auto fits, bool linkedOnly = false) {
        if (own < 0) return -1;
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < count; ++i) {
            // A random galaxy can put the nearest star past the window's edge: the nearest one
            // a player could click is meant.
            if (i == own || !known(i) || !fits(i) || !shown(i)) continue;
            if (linkedOnly && !linked(i)) continue;
            const double d = std::hypot(c.StarXAR[size_t(i)] - c.StarXAR[size_t(own)],
                                        c.StarYAR[size_t(i)] - c.StarYAR[size_t(own)]);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    };
    auto free = [&](int i) { return c.StarOwnerAR[size_t(i)] != me; };
    auto linkedFirst = [&](auto fits) {
        const int star = nearest(fits, true);
        return star >= 0 ? star : nearest(fits);
    };
    if (which == "near") return nearest([](int) { return true; });
    if (which == "free") return linkedFirst(free);
    // No fight on the way in: a script that must keep its ships takes only such stars.
    if (which == "open")
        return linkedFirst([&](int i) {
            return c.StarOwnerAR[size_t(i)] == 0 && c.StarUnitOwnerAR[size_t(i)] == 0;
        });
    auto other = [me](int id) { return id > 0 && id != me; };
    auto foeAt = [&](int i) {
        return other(c.StarOwnerAR[size_t(i)]) || other(c.StarUnitOwnerAR[size_t(i)]);
    };
    if (which == "foe") {
        // A random galaxy may show no other faction yet: then the nearest star to take.
        if (const int star = nearest(foeAt, true); star >= 0) return star;
        if (const int star = nearest(free, true); star >= 0) return star;
        const int star = nearest(foeAt);
        return star >= 0 ? star : nearest(free);
    }
    if (which == "border" || which == "borderfoe") {
        // One route apart, so a fleet of the slowest ships reaches the foe in one round.
        const int routed = std::min(count, int(c.ConnectionAR.size()));
        for (int i = 0; i < routed; ++i) {
            if (!known(i) || me < 1 || c.StarUnitOwnerAR[size_t(i)] != me || !shown(i)) continue;
            for (int j : c.ConnectionAR[size_t(i)])
                if (j >= 0 && j < count && known(j) && foeAt(j) && shown(j))
                    return which == "border" ? i : j;
        }
        return -1;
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
    auto inMap = [&](double px, double py) {
        return px >= 0 && px < ui.MapWidth && py >= ui.MapTop && py < ui.MapTop + ui.MapHeight;
    };
    const int star = scriptStar(c, which, [&](int i) {
        double px = 0, py = 0;
        clientStarGuiPosition(g, i, px, py);
        return inMap(px, py);
    });
    if (star < 0) return false;
    clientStarGuiPosition(g, star, x, y);
    if (!inMap(x, y)) return false;
    x *= k;
    y *= k;
    return true;
}
