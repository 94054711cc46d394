/*
 * Replaces a running local test game with one of three prepared scenarios. Menu commands record a
 * choice, and loading then reads any fixture, saves the current test, begins a new campaign,
 * resets host and client state, fills the world and publishes the round. Steps that can fail
 * without harm come first, and a failed campaign start puts the old identity back. Once the reset
 * begins there is no way back to the old game in memory. The fixture path writes the world
 * directly, while the other two go through the normal generator.
 */
#include "devtools/test_scenarios.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "client/client_controller.h"
#include "client/client_panels.h"
#include "client/order_draft.h"
#include "devtools/territory_fixture.h"
#include "game.h"
#include "host/new_campaign.h"
#include "host/round_publication.h"
#include "net/seat_ids.h"
#include "npc/npc_combat_intel.h"
#include "sim/intel.h"
#include "sim/move_orders.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

constexpr int kUnseenAccord = 17;
constexpr const char* kLoadedText =
    "Test scenario loaded. NPC orders are prepared; submit a turn to resolve them.";

void status(Game& g, std::string_view key) {
    g.ClientController.OrderStatus = scr_Text(g, key);
}

// The draft, the current round's checkpoint and the player logs of the running test.
bool preserveCurrentTest(Game& g) {
    // Runs before the campaign identity changes, so these saves still belong to the old campaign.
    // The first failure stops the rest, and the caller then abandons the load.
    const obj_ClientController& c = g.ClientController;
    if (c.PendingCount > 0 && !scr_ClientSaveDraft(g)) return false;
    if (!scr_SaveMaster(g, "BeginningState").run()) return false;
    return scr_SavePlayerLogs(g).run();
}

// Owns copies of its strings, so later changes to the controller do not reach it.
struct KeptIdentity {
    uint32_t high, low;
    std::string root, folder, galaxy;
    bool ready;
};
KeptIdentity identityOf(const obj_ServerController& s) {
    // Filled by position: the order must match the members of KeptIdentity. Swapping root and
    // folder, for instance, would still compile.
    return {s.CampaignIDHigh,     s.CampaignIDLow, s.CampaignRoot,
            s.CampaignFolderName, s.GalaxyName,    s.SaveReady};
}
// Puts back the galaxy name too, since loading changes it before the new campaign is begun.
void restoreIdentity(obj_ServerController& s, const KeptIdentity& id) {
    s.CampaignIDHigh = id.high;
    s.CampaignIDLow = id.low;
    s.CampaignRoot = id.root;
    s.CampaignFolderName = id.folder;
    s.GalaxyName = id.galaxy;
    s.SaveReady = id.ready;
}

void resetGameState(Game& g, int choice) {
    obj_ServerController& s = g.ServerController;
    s.TestScenarioID = choice;
    s.LoadedCampaign = s.PostHumanContinuationActive = s.CampaignTerminal = false;
    s.NPCBackgroundProcessing = s.UploadAfterReconnect = s.InboxImportMode = false;
    s.CombatEventSequence = s.PostHumanStartTurn = s.PostHumanRoundsResolved = 0;
    s.CampaignTerminalReason = s.CampaignWinnerPlayerID = 0;
    s.CurrentResolvingPlayerID = s.ReconnectMissedTurn = 0;
    // Cleared so that text found here after publication comes from this load and not from an
    // earlier round.
    s.NPCAuditLastError.clear();
    const int side = choice == kStandardScenario ? 5 : choice == kTerritoryScenario ? 10 : 3;
    s.GameSectorWidth = s.GameSectorHeight = side;
    s.GameSectorCount = side * side;
    // About one seat for every two sectors, rounded up: 3 by 3 gives 5 seats, 5 by 5 gives 13 and
    // 10 by 10 gives 50. The last equals the largest player list the fixture accepts.
    s.NetworkSeatCapacity = std::max(1, std::min(225, (s.GameSectorCount + 1) / 2));
}

// Wipes all seats and then rebuilds seat 0 as the one human. The rebuilding has to follow the
// loop, which would otherwise erase the new name, identity and race.
void clearSeats(Game& g, int race) {
    obj_ServerController& s = g.ServerController;
    for (size_t p = 0; p < size_t(kMaxHumanPlayers); ++p) {
        s.ConnectedAR[p] = s.TurnPlayerAR[p] = s.SubmittedAR[p] = s.LobbyReadyAR[p] = false;
        s.PlayerTurnResolvedAR[p] = s.PlayerGMIntelAR[p] = false;
        s.LobbyRaceIDAR[p] = s.PlayerIdentityKindAR[p] = 0;
        s.PlayerIdentityHighAR[p] = s.PlayerIdentityLowAR[p] = 0;
        s.PlayerOpaqueHighAR[p] = s.PlayerOpaqueLowAR[p] = 0;
        s.PlayerTrimAR[p] = s.PlayerHighlightAR[p] = 0;
        s.OrderCountAR[p] = s.ResultCountAR[p] = s.DefenseResultCountAR[p] = s.ResultTurnAR[p] = 0;
        s.PlayerTurnOrderAR[p] = s.NPCEvaluationTurnAR[p] = s.NPCPlanTurnAR[p] = 0;
        s.NPCPlanCreditsAR[p] = 0;
        s.PlayerNameAR[p].clear();
        s.NPCPlanAuditNameAR[p].clear();
        s.NPCAuditPendingTextAR[p].clear();
        s.PlayerPaletteAR[p] = int(p) + 1;
        // -1 marks no seat and no home star, because 0 is a valid index in both arrays.
        s.TurnOrderPlayerAR[p] = s.NPCOriginalHomeStarAR[p] = -1;
        s.NPCPlanEraAR[p] = 1;
    }
    s.ConnectedAR[0] = s.LobbyReadyAR[0] = true;
    s.PlayerNameAR[0] = "Human test";
    s.PlayerIdentityKindAR[0] = s.LocalIdentityKind;
    s.PlayerIdentityHighAR[0] = s.LocalIdentityHigh;
    s.PlayerIdentityLowAR[0] = s.LocalIdentityLow;
    scr_AssignOpaquePlayerID(g, 0);
    s.LobbyRaceIDAR[0] = race;
    s.RosterPlayerCount = 1;
    s.TurnOrderCount = 0;
    s.NPCsEnabled = true;
}

void resetClient(Game& g) {
    // The local id and name are set after this call, so that they are in place whatever it resets.
    scr_ClientControllerCreate(g);
    g.ClientController.LocalPlayerID = 1;
    g.ClientController.LocalPlayerName = "Human test";
    readerClose(g.UIController);
    g.UIController.ReaderScroll = 0;
    g.SimulationController.RoundIntelTurn = 0;
    // Position 52 lies past the last of the 52 ranks, so no card of the earlier game's deck
    // remains to be drawn.
    g.SimulationController.CombatDeckPosition = 52;
}

}  // namespace

bool scr_TestScenarioAvailable(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    if (!g.global.TestToolsAvailable || !s.TestScenarioStartup || s.NetworkMode != 1 ||
        s.SessionPhase != 1)
        return false;
    // A socket number of 0 or more is an open one; either kind rules out a purely local game.
    if (s.ServerSocket >= 0 || s.ClientSocket >= 0 || s.HostPlayerSlot != 0 || !s.HostParticipates)
        return false;
    if (c.LocalPlayerID != 1 || c.SessionPhase != 1) return false;
    if (s.NPCBackgroundProcessing || s.CurrentResolvingPlayerID != 0 ||
        s.PostHumanContinuationActive || s.CampaignTerminal)
        return false;
    // Once the turn is submitted or on its way, the world must not be replaced beneath it.
    if (c.SubmittedTurn || c.SubmissionPending) return false;
    // Seats above 0 may be played by NPCs but must show no trace of a person: a recorded identity
    // is enough to refuse, even when nobody is connected.
    for (size_t p = 1; p < size_t(kMaxHumanPlayers); ++p)
        if (s.ConnectedAR[p] || s.PeerSocketAR[p] >= 0 || s.PlayerIdentityKindAR[p] > 0)
            return false;
    return true;
}

bool scr_TestScenarioCommand(Game& g, std::string_view action, int choice) {
    obj_ClientController& c = g.ClientController;
    // Handled before the availability test, so the menu can still be left when loading is no
    // longer allowed. With a choice made, the first Back only clears it and the second closes the
    // menu.
    if (action == "Back") {
        if (c.TestScenarioChoice >= 0)
            c.TestScenarioChoice = -1;
        else
            clientPanelClose(c, ClientPanel::TestScenarioMenu);
        return true;
    }
    // The remaining actions build on each other: Open shows the menu with no choice, Choose
    // records one, and Load acts on the recorded one. Each passes this test again, as the game may
    // have moved on in between.
    if (!c.CheatMenuOpen || !scr_TestScenarioAvailable(g)) return false;
    if (action == "Open") {
        clientPanelOpen(c, ClientPanel::TestScenarioMenu);
        c.TestScenarioChoice = -1;
        return true;
    }
    if (!c.TestScenarioMenuOpen) return false;
    if (action == "Choose") {
        if (choice < 0 || choice > 2) return false;
        c.TestScenarioChoice = choice;
        return true;
    }
    // Uses the stored choice and ignores the `choice` argument.
    if (action == "Load" && c.TestScenarioChoice >= 0)
        return scr_TestScenarioLoad(g, c.TestScenarioChoice);
    return false;
}

bool scr_TestScenarioLoad(Game& g, int choice) {
    obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    // Repeats the menu's conditions for direct callers, and also demands that the requested
    // scenario is the one recorded in the menu.
    if (choice < 0 || choice > 2 || !scr_TestScenarioAvailable(g) || !c.CheatMenuOpen ||
        !c.TestScenarioMenuOpen || c.TestScenarioChoice != choice)
        return false;
    // Read and checked before anything is saved or changed, so a bad fixture leaves the running
    // test as it was.
    std::optional<TerritoryScenario> fixture;
    if (choice == kTerritoryScenario) {
        fixture = scr_TerritoryScenarioRead(g);
        if (!fixture) {
            status(g, "Scenario not loaded: territory fixture is missing or invalid.");
            return false;
        }
    }
    if (!preserveCurrentTest(g)) {
        status(g, "Scenario not loaded: could not preserve the current test.");
        return false;
    }
    // Taken before the next statement replaces the galaxy name, which is part of what a failed
    // start must restore.
    const KeptIdentity before = identityOf(s);
    s.GalaxyName = choice == kStandardScenario    ? "Test Galaxy"
                   : choice == kTerritoryScenario ? "Test Territories"
                                                  : "Test Low Profile";
    if (!scr_SaveBeginCampaign(g, 0, 0).run()) {
        restoreIdentity(s, before);
        status(g, "Scenario not loaded: could not create a new test campaign.");
        return false;
    }

    resetGameState(g, choice);
    // The parser demands at least two players, so the first one exists. Without a fixture, choice
    // 1 has a fixed race and the other draws one at random.
    const int race = fixture       ? fixture->players[0].race
                     : choice == 1 ? kUnseenAccord
                                   : scr_RandomSelectableRaceID(g);
    // Must come before the world is filled: the fixture overwrites seat 0's name and race, and
    // relies on the zeros left in the turn order.
    clearSeats(g, race);
    resetClient(g);
    if (fixture) {
        (void)scr_TerritoryScenarioApply(g, *fixture);
    } else if (!scr_NetworkGenerate(g).run()) {
        // The generator's message stays on the status line; the new campaign holds nothing.
        return false;
    }
    s.SessionPhase = 1;
    const bool published = scr_NetworkPublishRound(g, true).run();
    // Three outcomes: a clean publication shows the loaded text, a failed one shows the warning,
    // and a published round with an NPC audit error leaves the status line as it is.
    if (published && s.NPCAuditLastError.empty())
        status(g, kLoadedText);
    else if (!published)
        status(g,
               "Test scenario loaded, but NPC preparation is incomplete. Check the host "
               "diagnostics.");
    // True even when publication failed, because the old world has already been replaced.
    return true;
}

bool scr_TerritoryScenarioApply(Game& g, const TerritoryScenario& data) {
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;
    obj_SimulationController& sc = g.SimulationController;
    const int players = int(data.players.size()), stars = int(data.stars.size());
    (void)worldSetStarCount(w, stars);
    w.PlayerCount = players;
    w.TurnNumber = kTerritoryRound;
    w.ScenarioSeed = data.seed;
    w.GalaxyGenerationInfo = data.metadata;
    // The fixture has no field for the movement range or the blockade, so both are set here rather
    // than inherited from the previous game.
    w.UnitMovementRange = 4;
    w.BlockadeActive = false;
    for (int p = 0; p < players; ++p) {
        const TerritoryPlayer& f = data.players[size_t(p)];
        const size_t k = size_t(p);
        w.PlayerNameAR[k] = f.name;
        w.PlayerRaceIDAR[k] = f.race;
        w.PlayerCreditsAR[k] = f.credits;
        w.PlayerEraAR[k] = f.era;
        w.PlayerScrapAR[k] = f.scrap;
        w.PendingScrapOwedAR[k] = f.owed;
        w.PlayerPaletteAR[k] = f.palette;
        w.PlayerTrimAR[k] = f.trim;
        w.PlayerHighlightAR[k] = f.highlight;
    }
    for (int i = 0; i < stars; ++i) {
        const TerritoryStar& f = data.stars[size_t(i)];
        const size_t k = size_t(i);
        w.StarIDAR[k] = f.id;
        w.StarNameAR[k] = "Star " + scr_FormatStarLocation(double(f.id));
        w.StarXAR[k] = f.x;
        w.StarYAR[k] = f.y;
        w.StarOwnerAR[k] = f.owner;
        w.StarIncomeAR[k] = f.income;
        w.StarUnitOwnerAR[k] = f.unitOwner;
        // The total and the shown type are derived from the counts, so they cannot disagree with
        // them. Counts of 0, 4 and 2 give 6 units and the id of the second type, the first with
        // any ships. An empty star gets 0 for both.
        int units = 0, type = 0;
        for (int t = 0; t < w.StarShipCountAR.cols() && t < int(f.ships.size()); ++t) {
            w.StarShipCountAR(i, t) = f.ships[size_t(t)];
            units += f.ships[size_t(t)];
            if (type == 0 && f.ships[size_t(t)] > 0) type = w.ShipTypeIDAR[size_t(t)];
        }
        w.StarUnitsAR[k] = units;
        w.StarShipTypeIDAR[k] = type;
        for (int t = 0; t < w.StarStructureAR.cols() && t < int(f.structures.size()); ++t)
            w.StarStructureAR(i, t) = f.structures[size_t(t)];
    }
    // Old links go first; each list is then stored with its own size, because other code reads the
    // count separately from the list.
    worldClearConnections(w);
    for (int i = 0; i < stars; ++i) {
        w.ConnectionAR[size_t(i)] = data.stars[size_t(i)].links;
        w.ConnectionCountAR[size_t(i)] = int(data.stars[size_t(i)].links.size());
    }

    s.HumanPlayerCount = 1;
    s.RosterPlayerCount = players;
    s.SoloNPCMode = s.HostParticipates = true;
    s.HostPlayerSlot = 0;
    s.LocalPlayerID = 1;
    // Sizing and clearing have to precede the loop below, which writes orders and intel into these
    // stores. Clearing afterwards would wipe the fixture's knowledge.
    roundStoresSize(s, players);
    playerIntelClear(g);
    for (int p = 0; p < players; ++p) {
        const TerritoryPlayer& f = data.players[size_t(p)];
        const size_t k = size_t(p);
        s.PlayerNameAR[k] = f.name;
        s.LobbyRaceIDAR[k] = f.race;
        s.PlayerPaletteAR[k] = f.palette;
        s.PlayerTrimAR[k] = f.trim;
        s.PlayerHighlightAR[k] = f.highlight;
        s.NPCOriginalHomeStarAR[k] = f.home;
        // Only the human in seat 0 still has a turn to give. The others count as submitted, with a
        // plan dated to this round and orders taken from the fixture.
        s.TurnPlayerAR[k] = p == 0;
        s.SubmittedAR[k] = p != 0;
        s.NPCPlanTurnAR[k] = p == 0 ? 0 : kTerritoryRound;
        s.NPCPlanCreditsAR[k] = f.credits;
        s.NPCPlanEraAR[k] = f.era;
        s.OrderCountAR[k] = int(f.orders.size());
        // Each seat owns 256 consecutive slots: order 3 of seat 2 lands at 2 * 256 + 3 = 515. The
        // fixture's limit of 256 orders keeps a seat within its own block.
        for (size_t o = 0; o < f.orders.size(); ++o) s.NetworkOrderAR[k * 256 + o] = f.orders[o];
        for (int i = 0; i < stars; ++i) {
            const uint8_t bits = f.knowledge[size_t(i)];
            s.PlayerKnownStarAR(p, i) = (bits & 1) != 0;
            s.PlayerKnownConnectionsAR(p, i) = (bits & 2) != 0;
            s.PlayerCurrentIntelAR(p, i) = (bits & 4) != 0;
        }
    }
    s.PlayerGMIntelAR[0] = false;
    // Stores the order in both directions. For the list 3, 0 the first place holds seat 3, while
    // seat 3 gets rank 1 and seat 0 rank 2. Ranks count from 1, so a seat not listed keeps the 0
    // set when the seats were cleared.
    s.TurnOrderCount = int(data.turnOrder.size());
    for (size_t i = 0; i < data.turnOrder.size(); ++i) {
        s.TurnOrderPlayerAR[i] = data.turnOrder[i];
        s.PlayerTurnOrderAR[size_t(data.turnOrder[i])] = int(i) + 1;
    }

    (void)scr_NPCCombatIntelInit(g).run();
    arrivalBuffersClear(g);
    sc.RoundIntelTurn = 0;
    sc.CombatDeckPosition = data.deckPosition;
    // At position 52 the fixture may have no deck, so its zeros are not copied over the existing
    // ranks.
    if (data.deckPosition < 52)
        std::copy(data.deck.begin(), data.deck.end(), sc.CombatDeckAR.begin());
    // Seeded last, so that random draws made earlier in the load cannot shift the sequence; the
    // publication that follows starts from the fixture's own seed.
    g.platform.random.setSeed(data.randomSeed);
    return true;
}
