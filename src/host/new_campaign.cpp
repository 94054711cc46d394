/*
 * Builds the world a campaign opens with, in g.WorldState and g.ServerController.
 * scr_NetworkGenerate settles the galaxy size and topology first, since those can still refuse,
 * then calls scr_ResetTestScenario for a clean baseline and overwrites its layout, player count,
 * garrisons and seed. After that come the seeded draws in a fixed order: sectors, races, homes.
 * The homes decide the final player count, so the per-seat stores are sized after them and the
 * seats filled last. The longer steps await the server work budget inside their loops, so one
 * setup can be spread over several frames.
 */
#include "host/new_campaign.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/server_work.h"
#include "host/test_startup_modifiers.h"
#include "npc/npc_combat_intel.h"
#include "sim/intel.h"
#include "sim/player_colours.h"
#include "sim/ship_stats.h"
#include "sim/star_claims.h"
#include "text/text.h"

namespace {

// World units along one sector's side. Baseline stars lie 384 apart inside a sector, and the gap
// across a border is 1280 + 256 - 1024 = 512.
constexpr int kSectorSize = 1280;
constexpr int kStartingCredits = 30;
constexpr int kBaselineIncome = 5;
constexpr int kShipyardRow = 0;
constexpr int kListeningPostRow = 4;
constexpr int kBaseStationRow = 6;
constexpr int kStarterShipTypeID = 1;

// Baseline position of star k of a sector, from the sector's corner.
constexpr int kBaselineX[kStarsPerSector] = {256, 640, 1024, 256, 1024, 256, 640, 1024};
// Read together with the x table, the eight stars form a 3x3 grid without its centre: 0 1 2 along
// the top, 3 and 4 at the sides, 5 6 7 along the bottom. The route pairs in the reset rely on this
// numbering.
constexpr int kBaselineY[kStarsPerSector] = {256, 256, 256, 640, 640, 1024, 1024, 1024};

// Index conversion for the vectors. A negative index would turn into a huge one, so callers rule
// out -1 beforehand.
size_t at(int index) {
    return static_cast<size_t>(index);
}

// Empties a star of owner, fleet and structures but keeps its id, name, position, income and
// routes. The setup can therefore run it again after the topology is laid out.
void clearStarContents(obj_WorldState& w, int star) {
    w.StarOwnerAR[at(star)] = 0;
    w.StarUnitsAR[at(star)] = 0;
    w.StarUnitOwnerAR[at(star)] = 0;
    w.StarShipTypeIDAR[at(star)] = 0;
    for (int t = 0; t < w.StarShipCountAR.cols(); ++t) w.StarShipCountAR(star, t) = 0;
    for (int s = 0; s < w.StarStructureAR.cols(); ++s) {
        w.StarStructureAR(star, s) = false;
        w.StarStructurePendingAR(star, s) = false;
        w.StarStructurePendingOwnerAR(star, s) = 0;
    }
}

// A star held by one player's fleet of `count` starter ships.
void garrison(Game& g, int star, int playerId, int count) {
    // The total, the shown ship type and the per-type count describe the same fleet and are
    // written together. Counts of other ship types are not touched, so the star has to be cleared
    // first.
    obj_WorldState& w = g.WorldState;
    w.StarOwnerAR[at(star)] = playerId;
    w.StarUnitOwnerAR[at(star)] = playerId;
    w.StarUnitsAR[at(star)] = count;
    w.StarShipTypeIDAR[at(star)] = kStarterShipTypeID;
    const int row = scr_ShipIndexFromID(g, kStarterShipTypeID);
    if (row >= 0 && row < w.StarShipCountAR.cols()) w.StarShipCountAR(star, row) = count;
}

// An id without a library row gives false, as does a row past the end of the selectable flags.
bool selectableRace(const obj_WorldState& w, int raceId) {
    const int row = scr_RaceIndexFromLibrary(w, raceId);
    return row >= 0 && at(row) < w.RaceSelectableAR.size() && w.RaceSelectableAR[at(row)];
}

// Fisher-Yates from the end on the runtime's generator.
void shuffleRuntime(Game& g, std::vector<int>& list) {
    // A list of four takes three draws, for i = 3, 2 and 1; an empty or single-entry list takes
    // none. The number of draws matters, because later draws come from the same sequence.
    for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
        const auto j = static_cast<int>(g.platform.random.irandom(i));
        std::swap(list[at(i)], list[at(std::clamp(j, 0, i))]);
    }
}

// Neighbours share an edge; a diagonal does not count. With n = 4, sector 5 is at (1, 1): a home
// in 6 at (2, 1) has distance 1 and blocks it, one in 10 at (2, 2) has distance 2 and does not.
// The same sector has distance 0 and returns false, hence the caller's separate taken check.
bool neighboursAHome(int sector, int n, const std::vector<int>& homes) {
    const int x = sector % n, y = sector / n;
    for (int home : homes) {
        if (std::abs(home % n - x) + std::abs(home / n - y) == 1) return true;
    }
    return false;
}

// The topology the galaxy start-up finished and is committing, if any.
std::shared_ptr<GalaxyAttempt> committedTopology(Game& g) {
    // The shared pointer keeps the attempt alive while the setup is suspended, even if the
    // start-up state lets go of it meanwhile.
    const GalaxyStartupState& startup = g.global.GalaxyStartup;
    if (startup.active && startup.committing && startup.topology && startup.topology->valid) {
        return startup.topology;
    }
    return nullptr;
}

}  // namespace

void scr_ResetTestScenario(Game& g) {
    obj_WorldState& w = g.WorldState;
    obj_ServerController& server = g.ServerController;
    // At least 1, because the layout below divides by it.
    const int n = std::max(1, server.GameSectorWidth);
    // Whole sectors only: the limit is the star maximum divided by the stars per sector, rounded
    // down.
    const int sectors = std::clamp(server.GameSectorCount, 0, kMaxWorldStars / kStarsPerSector);

    w.StructurePurchaseLedgerReady = false;
    w.ScenarioSeed = kDefaultScenarioSeed;
    w.GalaxyGenerationInfo.clear();
    w.TurnNumber = 1;
    worldSetStarCount(w, sectors * kStarsPerSector);
    w.UnitMovementRange = 4;
    w.PlayerCount = 2;
    // The scenario's seats need stores; the campaign setup sizes them for its own count.
    if (server.StoreSeatCount < w.PlayerCount) roundStoresSize(server, w.PlayerCount);
    npcCombatIntelReset(g);

    const char* names[2] = {"Human test", "NPC test"};
    for (int p = 0; p < 2; ++p) {
        w.PlayerNameAR[at(p)] = names[p];
        w.PlayerRaceIDAR[at(p)] = kTestRaceID;
        w.PlayerCreditsAR[at(p)] = kStartingCredits;
        w.PlayerEraAR[at(p)] = 1;
    }

    for (int star = 0; star < w.StarCount; ++star) {
        // Stars are numbered sector by sector, and ids are one above the index. With n = 3, star
        // 10 is star 2 of sector 1, so it has id 11 and lies at x = 1280 + 1024 = 2304, y = 256.
        const int sector = star / kStarsPerSector;
        const int k = star % kStarsPerSector;
        w.StarIDAR[at(star)] = star + 1;
        w.StarNameAR[at(star)] = "Star " + scr_FormatStarLocation(static_cast<double>(star + 1));
        w.StarXAR[at(star)] = kSectorSize * (sector % n) + kBaselineX[k];
        w.StarYAR[at(star)] = kSectorSize * (sector / n) + kBaselineY[k];
        w.StarIncomeAR[at(star)] = kBaselineIncome;
        clearStarContents(w, star);
    }
    worldClearConnections(w);

    for (int sector = 0; sector < sectors; ++sector) {
        const int b = kStarsPerSector * sector;
        // The first eight pairs walk round the sector's rim, 0-1-2-4-7-6-5-3-0. The last two cross
        // the middle, 1-6 from top to bottom and 3-4 from side to side.
        const int ring[][2] = {{0, 1}, {1, 2}, {2, 4}, {4, 7}, {7, 6},
                               {6, 5}, {5, 3}, {3, 0}, {1, 6}, {3, 4}};
        for (const auto& route : ring) scr_AddStarConnection(g, b + route[0], b + route[1]);
        if (sector % n != n - 1 && sector + 1 < sectors) {
            // The right middle star joins the left middle star of the next sector, such as 4 to 11
            // from sector 0. The last column is skipped, since the next index there starts a new
            // row.
            scr_AddStarConnection(g, b + 4, b + kStarsPerSector + 3);
        }
        // The bottom middle star joins the top middle star one row down: with n = 3, sector 0
        // links star 6 to star 25.
        if (sector + n < sectors) scr_AddStarConnection(g, b + 6, b + kStarsPerSector * n + 1);
    }

    for (int p = 0; p < 2 && p < w.StarCount; ++p) {
        garrison(g, p, p + 1, 5);
        // Home stars are kept here as indexes from 0, while owners are player ids from 1.
        server.NPCOriginalHomeStarAR[at(p)] = p;
    }
    if (w.StarCount > 1) w.StarStructureAR(1, kListeningPostRow) = true;
    w.BlockadeActive = false;

    // This replaces whatever seed the generator had, which is why scr_NetworkGenerate seeds it
    // again with the galaxy seed after the reset.
    g.platform.random.setSeed(kDefaultScenarioSeed);

    obj_SimulationController& sim = g.SimulationController;
    const size_t stars = at(w.StarCount);
    sim.ArrivalUnitsAR.assign(stars, 0);
    sim.ArrivalOwnerAR.assign(stars, 0);
    sim.ArrivalShipTypeIDAR.assign(stars, 0);
    sim.ArrivalShipCountAR.resize(w.StarCount, kShipTypeCount, 0);
}

namespace {

// The topology's star positions and routes onto the world.
Resumable<void> layOutTopology(Game& g, std::shared_ptr<GalaxyAttempt> topology) {
    // The pointer is taken by value so that the coroutine holds its own share across suspensions.
    // The topology must have a position for every star of the world; the caller compares the
    // counts first.
    obj_WorldState& w = g.WorldState;
    w.GalaxyGenerationInfo = topology->metadata;
    for (int star = 0; star < w.StarCount; ++star) {
        co_await scr_ServerWorkBudget(g);
        w.StarXAR[at(star)] = topology->post[at(star)].x;
        w.StarYAR[at(star)] = topology->post[at(star)].y;
    }
    // The reset's baseline routes have to go before the topology's own edges are added, or both
    // sets would remain.
    worldClearConnections(w);
    for (const GalaxyEdge& edge : topology->edges) {
        co_await scr_ServerWorkBudget(g);
        scr_AddStarConnection(g, edge.a, edge.b);
    }
}

// Each seat's home star id (0 for none), drawn from the runtime generator: the humans' homes
// on sectors of one parity, no home beside another. An NPC without room ends the seats there.
Resumable<std::vector<int>> chooseHomes(Game& g, int n, int humans) {
    obj_ServerController& server = g.ServerController;
    obj_WorldState& w = g.WorldState;
    const int sectorCount = n * n;
    // Parity is that of column plus row, as on a chessboard, so two sectors of equal parity can't
    // share an edge. The draw happens even when the next line overrides it, which keeps the later
    // draws in step.
    int parity = static_cast<int>(g.platform.random.irandom(1));
    if (humans >= server.NetworkSeatCapacity) parity = 0;  // an all-human galaxy

    std::vector<bool> taken(at(sectorCount), false);
    std::vector<int> homeSectors;
    std::vector<int> homeStarId(kMaxHumanPlayers, 0);
    for (int p = 0; p < w.PlayerCount; ++p) {
        co_await scr_ServerWorkBudget(g);
        const bool human = p < humans;
        int chosen = -1;
        // The sectors were shuffled beforehand, so taking the first that fits is a random choice
        // without a further draw.
        for (int sector : server.StartingSectorAR) {
            if (taken[at(sector)] || neighboursAHome(sector, n, homeSectors)) continue;
            if (human && (sector % n + sector / n) % 2 != parity) continue;
            chosen = sector;
            break;
        }
        if (chosen < 0 && !human) {
            // Cutting the count here drops this seat and those after it: a stop at p = 6 leaves
            // seats 0 to 5.
            w.PlayerCount = p;
            break;
        }
        if (chosen < 0) {
            // A human with no fitting sector takes the lowest-numbered free one, even if it has
            // the other parity or lies beside a home.
            for (int sector = 0; sector < sectorCount && chosen < 0; ++sector) {
                if (!taken[at(sector)]) chosen = sector;
            }
        }
        // More humans than sectors: this one has no home at all.
        if (chosen < 0) continue;
        taken[at(chosen)] = true;
        homeSectors.push_back(chosen);
        // The draw runs from 0 to 7 and the id is one above the star index: sector 5 with draw 3
        // gives 40 + 3 + 1 = 44. This keeps 0 free to mean no home.
        homeStarId[at(p)] =
            kStarsPerSector * chosen + static_cast<int>(g.platform.random.irandom(7)) + 1;
    }
    co_return homeStarId;
}

// Seat `p` as the campaign begins: its name, race, colours, purse and home star.
void seatPlayer(Game& g, int p, int homeStarId) {
    obj_ServerController& server = g.ServerController;
    obj_WorldState& w = g.WorldState;
    const std::vector<int>& pool = server.StartingRaceAR;
    const int playerId = p + 1;
    const bool connected = server.ConnectedAR[at(p)];
    w.PlayerNameAR[at(p)] = server.PlayerNameAR[at(p)];
    // Seats beyond the pool's length start over: with 12 races, seat index 13 gets entry 1. An
    // empty pool gives 0, which the checks below may replace.
    w.PlayerRaceIDAR[at(p)] = pool.empty() ? 0 : pool[at(p) % pool.size()];
    w.PlayerPaletteAR[at(p)] = scr_PlayerPaletteIndex(&server, playerId);
    w.PlayerTrimAR[at(p)] = scr_PlayerAccentIndex(&server, playerId, 1);
    w.PlayerHighlightAR[at(p)] = scr_PlayerAccentIndex(&server, playerId, 2);
    // The lobby's choice wins over the dealt race for a connected seat, provided that race can
    // still be selected.
    if (connected && selectableRace(w, server.LobbyRaceIDAR[at(p)])) {
        w.PlayerRaceIDAR[at(p)] = server.LobbyRaceIDAR[at(p)];
    }
    if (!connected) {
        if (!selectableRace(w, w.PlayerRaceIDAR[at(p)])) {
            w.PlayerRaceIDAR[at(p)] = scr_RandomSelectableRaceID(g);
        }
        const int row = scr_RaceIndexFromLibrary(w, w.PlayerRaceIDAR[at(p)]);
        // An unconnected seat is named after its race's code, so this has to follow the final
        // choice of race.
        w.PlayerNameAR[at(p)] =
            row >= 0 && at(row) < w.RaceCodeAR.size() ? w.RaceCodeAR[at(row)] : std::string();
    }
    w.PlayerCreditsAR[at(p)] = kStartingCredits;
    w.PlayerScrapAR[at(p)] = 0;
    w.PendingScrapOwedAR[at(p)] = 0;
    w.PlayerEraAR[at(p)] = 1;
    // A seat without a home arrives with id 0 and gets index -1, which fails the range test below:
    // it keeps its purse but has no fleet or structures.
    const int home = homeStarId - 1;
    if ((connected || server.NPCsEnabled) && home >= 0 && home < w.StarCount) {
        server.NPCOriginalHomeStarAR[at(p)] = home;
        garrison(g, home, playerId, 2);
        w.StarStructureAR(home, kShipyardRow) = true;
        w.StarStructureAR(home, kBaseStationRow) = true;
    }
}

// Every seat's peak starts at the stars it holds in round 1.
Resumable<void> recordStartingPeaks(Game& g) {
    obj_WorldState& w = g.WorldState;
    // Indexed directly by player id, hence the extra entry; slot 0 stays unused. Seat p therefore
    // reads entry p + 1.
    std::vector<int> owned(kMaxHumanPlayers + 1, 0);
    for (int star = 0; star < w.StarCount; ++star) {
        co_await scr_ServerWorkBudget(g);
        const int owner = w.StarOwnerAR[at(star)];
        if (owner >= 1 && owner <= kMaxHumanPlayers) ++owned[at(owner)];
    }
    for (int p = 0; p < w.PlayerCount; ++p) {
        co_await scr_ServerWorkBudget(g);
        w.PlayerPeakStarsAR[at(p)] = owned[at(p + 1)];
        w.PlayerPeakRoundAR[at(p)] = 1;
        w.PlayerPeakKnownAR[at(p)] = true;
    }
}

// The turn order among the connected seats, and no NPC plan or audit from before.
Resumable<void> beginTurns(Game& g) {
    obj_ServerController& server = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    // Runs over every possible seat, not just this campaign's, so that a flag from an earlier
    // campaign can't survive. The shuffle comes after it because it orders the seats marked here.
    for (int seat = 0; seat < kMaxHumanPlayers; ++seat) {
        co_await scr_ServerWorkBudget(g);
        server.TurnPlayerAR[at(seat)] = server.ConnectedAR[at(seat)];
    }
    co_await scr_ShuffleTurnOrder(g);
    for (int p = 0; p < w.PlayerCount; ++p) {
        co_await scr_ServerWorkBudget(g);
        server.NPCEvaluationTurnAR[at(p)] = 0;
        server.NPCPlanTurnAR[at(p)] = 0;
        server.NPCPlanAuditNameAR[at(p)].clear();
        server.NPCAuditPendingTextAR[at(p)].clear();
    }
}

}  // namespace

Resumable<bool> scr_NetworkGenerate(Game& g) {
    obj_ServerController& server = g.ServerController;
    obj_WorldState& w = g.WorldState;

    server.PlayerControlReleaseAR.assign(kMaxHumanPlayers, std::string());

    const int n = server.GameSectorWidth;
    // The galaxy must be square. The accepted sizes give 9 to 100 sectors, or 72 to 800 stars.
    if (n < 3 || n > 10 || server.GameSectorHeight != n) {
        g.ClientController.OrderStatus =
            std::string(scr_Text(g, "Galaxy size must be between 3x3 and 10x10."));
        co_return false;
    }
    const int sectorCount = n * n;

    // A start-up that is committing seeded the runtime generator with its galaxy seed already.
    std::shared_ptr<GalaxyAttempt> topology = committedTopology(g);
    int64_t galaxySeed = 0;
    if (topology) {
        galaxySeed = g.global.GalaxyStartup.seed;
    } else {
        galaxySeed = g.platform.random.randomize();
        // An empty result leaves the topology null, and the check below turns that into a refusal.
        std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, n, galaxySeed);
        if (made) topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    }
    // A topology of another size (the lobby changed under a start-up) cannot be laid out.
    if (!topology || topology->n != n || topology->count != sectorCount * kStarsPerSector) {
        g.ClientController.OrderStatus = scr_TextFormat(
            g, "Galaxy generation failed. See host diagnostics: {0}", server.GalaxyGenerationError);
        co_return false;
    }

    // Nothing refuses from here on. Both refusals stand above this point because the world is
    // first written by the reset below.
    int humans = 0;
    for (int seat = 0; seat < kMaxHumanPlayers; ++seat) {
        co_await scr_ServerWorkBudget(g);
        if (server.ConnectedAR[at(seat)]) ++humans;
    }
    server.HumanPlayerCount = humans;
    server.SoloNPCMode = humans == 1;

    server.GameSectorCount = sectorCount;  // the reset lays out exactly this galaxy
    // Leaves two test players with garrisons, a listening post and the fixed seed behind. The
    // steps below replace each of these.
    scr_ResetTestScenario(g);

    w.StructurePurchaseLedgerReady = false;
    w.NPCCustomShipCatalogVersion = 1;
    w.HumanCustomEnabled = true;
    worldClearHumanCustomDesigns(w);

    int playerCount = server.RosterPlayerCount;
    if (server.NPCsEnabled) {
        // NPCs fill the seats the humans leave, but at most one per remaining sector. With 50
        // seats, 4 humans and a 3x3 galaxy that is min(46, 5) = 5, so 9 players. chooseHomes may
        // lower the count further.
        server.NPCFactionCount =
            std::max(0, std::min(server.NetworkSeatCapacity - humans, sectorCount - humans));
        playerCount = humans + server.NPCFactionCount;
    }
    w.PlayerCount = std::clamp(playerCount, 0, kMaxHumanPlayers);

    w.ScenarioSeed = galaxySeed;
    co_await layOutTopology(g, topology);

    // Every draw from here on comes from the runtime generator seeded with the galaxy seed,
    // in a fixed order, so the same seed and lobby give the same homes, races and turn order.
    g.platform.random.setSeed(galaxySeed);

    server.StartingSectorAR.resize(at(sectorCount));
    // Refilled from 0 upwards before the shuffle, since an order left by an earlier campaign would
    // change the outcome for the same seed.
    for (int i = 0; i < sectorCount; ++i) server.StartingSectorAR[at(i)] = i;
    shuffleRuntime(g, server.StartingSectorAR);

    server.StartingRaceAR.clear();
    for (int row = 0; row < w.RaceCount && at(row) < w.RaceSelectableAR.size(); ++row) {
        if (w.RaceSelectableAR[at(row)]) server.StartingRaceAR.push_back(w.RaceIDAR[at(row)]);
    }
    shuffleRuntime(g, server.StartingRaceAR);

    const std::vector<int> homeStarId = co_await chooseHomes(g, n, humans);
    // The per-seat stores hold this campaign's seats, now that their count is final: a store
    // at a time, since all of them at 50 seats outlast a frame's budget.
    for (int piece = 0; piece < kRoundStorePieces; ++piece) {
        co_await serverWorkBudgetEach(g);
        roundStoresSizePiece(server, w.PlayerCount, piece);
    }

    // Removes the reset's two test garrisons and its listening post, which would otherwise stay on
    // the first two stars.
    for (int star = 0; star < w.StarCount; ++star) {
        co_await scr_ServerWorkBudget(g);
        clearStarContents(w, star);
    }
    // Nobody has a home until the players below are given theirs.
    std::fill(server.NPCOriginalHomeStarAR.begin(), server.NPCOriginalHomeStarAR.end(), -1);
    for (int p = 0; p < w.PlayerCount; ++p) {
        co_await scr_ServerWorkBudget(g);
        seatPlayer(g, p, homeStarId[at(p)]);
    }

    co_await scr_NPCCombatIntelInit(g);
    (void)scr_ApplyTestStartupModifiers(g);
    // Has to follow the seating, as it counts the stars each player owns at that moment.
    co_await recordStartingPeaks(g);
    co_await beginTurns(g);
    playerIntelClear(g);  // GM intel and every knowledge flag off

    // Comes after the clearing above, which would otherwise wipe the knowledge gathered here.
    co_await scr_UpdatePlayerIntel(g);
    co_return true;
}
