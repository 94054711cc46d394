/*
 * Reshapes a generated galaxy for a local test in one of two ways. scr_ApplyTestStartupModifiers
 * decides: outside a test start it touches nothing, for the low-profile scenario it hands over to
 * the fixed board, and otherwise it only adds a structure to stars whose owner has identity kind
 * 0. The fixed board wipes each star before placing ships, because the ship helper adds to the
 * star's unit total.
 */
#include "host/test_startup_modifiers.h"

#include "game.h"
#include "npc/npc_combat_intel.h"
#include "sim/world_state.h"

namespace {

constexpr int kShipyard = 0, kWarpPoint = 1, kListeningPost = 4, kBaseStation = 6;
constexpr int kUnseenAccord = 17, kTestRace = 999;

void clearStar(obj_WorldState& w, int s, int owner) {
    w.StarOwnerAR[size_t(s)] = w.StarUnitOwnerAR[size_t(s)] = owner;
    w.StarUnitsAR[size_t(s)] = w.StarShipTypeIDAR[size_t(s)] = 0;
    for (int t = 0; t < w.StarShipCountAR.cols(); ++t) w.StarShipCountAR(s, t) = 0;
    for (int t = 0; t < w.StarStructureAR.cols(); ++t) {
        w.StarStructureAR(s, t) = w.StarStructurePendingAR(s, t) = false;
        w.StarStructurePendingOwnerAR(s, t) = 0;
    }
}

// Overwrites the row's count but adds n to the star's total, so the two agree only when each row
// is set once after clearStar. A row the table lacks changes neither.
void setShips(obj_WorldState& w, int s, int row, int n) {
    if (row >= w.StarShipCountAR.cols()) return;
    w.StarShipCountAR(s, row) = n;
    w.StarUnitsAR[size_t(s)] += n;
}

void setStructure(obj_WorldState& w, int s, int row) {
    if (s < w.StarCount && row < w.StarStructureAR.cols()) w.StarStructureAR(s, row) = true;
}

}  // namespace

bool scr_BuildLowProfileTestScenario(Game& g) {
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;
    w.StructurePurchaseLedgerReady = false;
    w.PlayerCount = 2;
    w.ScenarioSeed = kLowProfileSeed;
    w.PlayerRaceIDAR[0] = kUnseenAccord;
    // A negative HostPlayerSlot falls back to seat 0's name.
    w.PlayerNameAR[0] = s.PlayerNameAR[size_t(std::max(0, s.HostPlayerSlot))];
    w.PlayerRaceIDAR[1] = kTestRace;
    w.PlayerNameAR[1] = "TST";
    for (size_t p = 0; p < 2; ++p) {
        w.PlayerCreditsAR[p] = 30;
        w.PlayerEraAR[p] = 1;
        w.PlayerScrapAR[p] = 0;
        w.PendingScrapOwedAR[p] = 0;
    }
    for (int star = 0; star < w.StarCount; ++star) {
        const int sector = star / kStarsPerSector + 1;
        const int owner = sector == 1 ? 1 : (sector == 2 || sector == 4 || sector == 5) ? 2 : 0;
        clearStar(w, star, owner);
        if (owner == 0) continue;
        // With all three rows in the table, an owner 1 star ends with 4 units and an owner 2 star
        // with 6.
        setShips(w, star, 0, 2);
        setShips(w, star, 2, 2);
        if (owner == 2) setShips(w, star, 1, 2);
        w.StarShipTypeIDAR[size_t(star)] = 1;
        if (owner == 1) setStructure(w, star, kWarpPoint);
    }
    s.NPCOriginalHomeStarAR[0] = 0;
    s.NPCOriginalHomeStarAR[1] = 11;
    for (int row : {kShipyard, kBaseStation}) setStructure(w, 0, row);
    for (int row : {kShipyard, kBaseStation, kListeningPost}) setStructure(w, 11, row);
    (void)scr_NPCCombatIntelInit(g).run();
    // Seeded last, so random numbers drawn during the setup above cannot shift the sequence that
    // follows.
    g.platform.random.setSeed(kLowProfileSeed);
    return true;
}

bool scr_ApplyTestStartupModifiers(Game& g) {
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    if (!s.TestScenarioStartup) return false;
    if (s.TestScenarioID == kLowProfileScenario) return scr_BuildLowProfileTestScenario(g);
    for (int star = 0; star < w.StarCount; ++star) {
        const int owner = w.StarOwnerAR[size_t(star)];
        // A neutral star has owner 0 and must fail here first, since owner - 1 would index before
        // the array.
        if (owner >= 1 && owner <= kMaxHumanPlayers &&
            s.PlayerIdentityKindAR[size_t(owner - 1)] == 0)
            setStructure(w, star, kListeningPost);
    }
    return true;
}
