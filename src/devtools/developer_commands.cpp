#include "devtools/developer_commands.h"

#include "devtools/combat_checks.h"
#include "devtools/scale_checks.h"
#include "game.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "host/snapshot_cache.h"
#include "net/host_address.h"
#include "net/seat_ids.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "text/text.h"

namespace {

constexpr int kBlockadeStar = 6;  // star id 7

}  // namespace

bool devtoolsWorldBusy(Game& g) {
    if (!scr_ServerWorldBusy(g)) return false;
    g.ClientController.OrderStatus = scr_Text(g, "The host is busy. Try again in a moment.");
    return true;
}

bool scr_TestBlockade(Game& g) {
    obj_WorldState& w = g.WorldState;
    if (w.StarCount <= kBlockadeStar) return false;
    const size_t k = size_t(kBlockadeStar);
    bool changed = false;
    if (!w.BlockadeActive && w.StarUnitsAR[k] == 0) {
        // The units carry no ship types: no rule but the blockade reads them.
        w.StarOwnerAR[k] = 2;
        w.StarUnitsAR[k] = 3;
        w.StarUnitOwnerAR[k] = 2;
        w.BlockadeActive = changed = true;
    } else if (w.BlockadeActive) {
        w.StarOwnerAR[k] = 1;
        w.StarUnitsAR[k] = 0;
        w.StarUnitOwnerAR[k] = 0;
        // Ships that entered while it stood leave with it: the star ends empty, not holding
        // per-type counts its zero units no longer show (and a later battle would field).
        for (int t = 0; t < w.StarShipCountAR.cols(); ++t) w.StarShipCountAR(kBlockadeStar, t) = 0;
        if (k < w.StarShipTypeIDAR.size()) w.StarShipTypeIDAR[k] = 0;
        w.BlockadeActive = false;
        changed = true;
    }
    // The kept per-viewer snapshots were built from the stars before the toggle.
    if (changed) snapshotInputsChanged(g);
    scr_NetworkBroadcast(g).run();
    const std::string where = scr_FormatStarLocation(double(kBlockadeStar + 1));
    g.ClientController.OrderStatus =
        changed ? scr_TextFormat(
                      g, "Star {0} blockade toggled. Existing planned routes are unchanged.", where)
                : scr_TextFormat(g, "Cannot add blockade: Star {0} already contains units", where);
    return changed;
}

namespace {

// An offline host holding seat 0 alone as "Human test", then the host's own "Start": one human,
// so the game runs in development mode with NPCs in the other seats.
void startTestGalaxy(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.TestScenarioStartup = s.NPCsEnabled = true;
    s.NetworkMode = 1;
    s.HostAddress = networkHostingAddress(g);
    s.SessionPhase = 0;
    s.LocalPlayerID = 1;
    s.HostParticipates = true;
    s.HostPlayerSlot = 0;
    s.ConnectedAR[0] = s.LobbyReadyAR[0] = true;
    s.LobbyRaceIDAR[0] = scr_RandomSelectableRaceID(g);
    s.PlayerNameAR[0] = "Human test";
    s.PlayerIdentityKindAR[0] = s.LocalIdentityKind;
    s.PlayerIdentityHighAR[0] = s.LocalIdentityHigh;
    s.PlayerIdentityLowAR[0] = s.LocalIdentityLow;
    scr_AssignOpaquePlayerID(g, 0);
    g.ClientController.LocalPlayerName = "Human test";
    scr_NetworkCommand(g, "Start");
}

}  // namespace

void scr_ServerCommand(Game& g, const std::string& command) {
    obj_ServerController& s = g.ServerController;
    if (command == "TestBlockade") {
        if (!s.DevelopmentMode || devtoolsWorldBusy(g)) return;
        (void)scr_TestBlockade(g);
    } else if (command == "StartTestGalaxy") {
        // Only a build with the test tools reaches it, and only from the title.
        if (!g.global.TestToolsAvailable || s.NetworkMode != 0) return;
        startTestGalaxy(g);
    }
}

void devKeyFirstStrikeCheck(Game& g) {
    if (!devtoolsWorldBusy(g)) (void)scr_TestAsteroidBaseFirstStrike(g);
}
void devKeyCripplingCheck(Game& g) {
    if (!devtoolsWorldBusy(g)) (void)scr_TestCripplingShots(g);
}
void devKeyMixedCombatTrace(Game& g) {
    if (!devtoolsWorldBusy(g)) (void)scr_TestMixedFleetCombatLog(g);
}
void devKeyScaleCheck(Game& g) {
    if (!devtoolsWorldBusy(g)) (void)scr_ScalabilityTests(g);
}
