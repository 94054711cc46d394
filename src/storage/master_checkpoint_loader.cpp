#include "storage/master_checkpoint_loader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "game.h"
#include "net/packet_header.h"
#include "npc/npc_combat_intel.h"
#include "sim/grid.h"
#include "sim/intel.h"
#include "sim/round_stores.h"
#include "storage/checkpoint_stage.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_format.h"
#include "storage/replace_in_pieces.h"
#include "storage/save_codec.h"

namespace {

constexpr int kSeats = kStagedSeats;

// A piece of the file read between two budget tests: well inside a tenth of a slice.
constexpr size_t kLoadPiece = 256 * 1024;

// The most text parsed between two clock reads: well inside a tenth of a slice.
constexpr size_t kParsePiece = 64 * 1024;

// A heap request larger than any per-size cache holds (see the row layout below).
constexpr size_t kHeapSortRequest = 4096;

// What is left of a slice for the apply to start in it rather than in the next.
constexpr int64_t kApplySliceUs = 4000;

// Erases a staged report once its slot is laid out, whichever way the iteration goes on.
struct ReportRelease {
    std::map<int, StagedReport>& staged;
    std::map<int, StagedReport>::iterator it;
    ~ReportRelease() { staged.erase(it); }
};

// Closes a piece read however the load ends (a cancelled job destroys the frame).
struct PieceReadGuard {
    FileSystem& fs;
    int handle;
    ~PieceReadGuard() {
        if (handle >= 0) fs.pieceClose(handle);
    }
};

// Trades every per-seat row store (not the counts) of `a` for those of `b`.
void swapRoundRows(RoundStores& a, RoundStores& b) {
    std::swap(a.StoreSeatCount, b.StoreSeatCount);
    a.NetworkOrderAR.swap(b.NetworkOrderAR);
    a.NetworkResultAR.swap(b.NetworkResultAR);
    a.NetworkCombatReplayTextAR.swap(b.NetworkCombatReplayTextAR);
    a.NetworkDefenseResultAR.swap(b.NetworkDefenseResultAR);
    a.NetworkDefenseReplayTextAR.swap(b.NetworkDefenseReplayTextAR);
    std::swap(a.NetworkResultAttackerStartAR, b.NetworkResultAttackerStartAR);
    std::swap(a.NetworkResultAttackerLeftAR, b.NetworkResultAttackerLeftAR);
    std::swap(a.NetworkResultDefenderStartAR, b.NetworkResultDefenderStartAR);
    std::swap(a.NetworkResultDefenderLeftAR, b.NetworkResultDefenderLeftAR);
    std::swap(a.NetworkDefenseAttackerStartAR, b.NetworkDefenseAttackerStartAR);
    std::swap(a.NetworkDefenseAttackerLeftAR, b.NetworkDefenseAttackerLeftAR);
    std::swap(a.NetworkDefenseDefenderStartAR, b.NetworkDefenseDefenderStartAR);
    std::swap(a.NetworkDefenseDefenderLeftAR, b.NetworkDefenseDefenderLeftAR);
}

// How many pieces releasePiece gives back.
constexpr int kReleasePieces = 16;

// Lets go of one large piece of what a load leaves behind; false once nothing is left.
bool releasePiece(int piece, RoundStores& rows, CheckpointStage& st, std::string& text) {
    Grid<int>* const grids[] = {
        &rows.NetworkResultAttackerStartAR,  &rows.NetworkResultAttackerLeftAR,
        &rows.NetworkResultDefenderStartAR,  &rows.NetworkResultDefenderLeftAR,
        &rows.NetworkDefenseAttackerStartAR, &rows.NetworkDefenseAttackerLeftAR,
        &rows.NetworkDefenseDefenderStartAR, &rows.NetworkDefenseDefenderLeftAR};
    constexpr int kGrids = int(std::size(grids));
    static_assert(kGrids + 8 == kReleasePieces);
    if (piece < kGrids) {
        *grids[piece] = {};
        return true;
    }
    switch (piece - kGrids) {
        case 0:
            rows.NetworkOrderAR = {};
            return true;
        case 1:
            rows.NetworkResultAR = {};
            return true;
        case 2:
            rows.NetworkDefenseResultAR = {};
            return true;
        case 3:
            rows.NetworkCombatReplayTextAR = {};
            return true;
        case 4:
            rows.NetworkDefenseReplayTextAR = {};
            return true;
        case 5:
            st.knowledge = {};
            return true;
        case 6:
            st.starRows = {};
            return true;
        case 7:
            std::string().swap(text);
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string stageCheckpointRecord(Game& g, CheckpointStage& st, CheckpointFields& f) {
    // The tag is looked up once; its group stages the record.
    const std::optional<MasterRecord> record = masterRecordOf(f.tok(0));
    if (!record) return "";
    std::string refusal;
    switch (masterRecordFormat(*record).group) {
        case MasterRecordGroup::Campaign:
            refusal = stageCampaignRecord(g, st, f, *record);
            break;
        case MasterRecordGroup::Seat:
            refusal = stageSeatRecord(g, st, f, *record);
            break;
        case MasterRecordGroup::Galaxy:
            refusal = stageGalaxyRecord(g, st, f, *record);
            break;
        case MasterRecordGroup::Report:
            refusal = stageReportRecord(g, st, f, *record);
            break;
    }
    if (!refusal.empty()) return refusal;
    if (f.bad) return std::string(scr_Text(g, "Invalid number in checkpoint records."));
    return "";
}

// The longest checkpoint the largest campaign the game creates can write (10 x 10 sectors,
// 800 stars, 50 seats), with a margin: every number field at most 32 characters, every
// per-star, per-seat and per-row record at its most. A seat's row texts are bounded by its
// snapshot, which carries them all in one message; escaped they take at most three times
// that. Those texts are most of the figure.
size_t masterCheckpointSizeCap(const RuleTables& t) {
    constexpr size_t field = 32;
    constexpr size_t stars = kMaxGeneratedStars;
    constexpr size_t seats = kMaxGeneratedStars / kStarsPerSector / 2;
    const size_t ships = size_t(std::max(0, t.ShipTypeCount));
    const size_t structures = size_t(std::max(0, t.StructureTypeCount));
    const size_t races = size_t(std::max(0, t.RaceCount));
    const size_t head = 1u << 20;  // the campaign records, MAPGEN, the galaxy name, the deck
    const size_t tables = (ships + races) * 64 * field;
    const size_t perStar =
        (12 + 10 + 3 * ships + 2 * structures + 2 * kMaxRoutesPerStar + 3 * 3 * seats) * field;
    const size_t perSeat =
        (64 + kEraCount * 12 + kMaxOrderRows * (kOrderRowFields + 3) +
         2 * kMaxOrderRows * (kResultRowFields + 3 + 8 * ships + 4) + stars * 16) *
            field +
        3 * kMaxMessageSize;
    const size_t most = head + tables + stars * perStar + seats * perSeat;
    return most + most / 4;
}

namespace {

// The file read whole into `text` in pieces (the whole file at once is one stretch of many
// milliseconds); false with SaveLastError set when it is missing or too large.
Resumable<bool> readCheckpointText(Game& g, const std::string& path, std::string& text) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    if (!fs.exists(path)) {
        s.SaveLastError = std::string(scr_Text(g, "No saved checkpoint found."));
        co_return false;
    }
    // A file that exists but cannot be read counts as empty: the checks refuse it.
    // Larger than the largest campaign can write: refused before a byte of it is read.
    const size_t cap = masterCheckpointSizeCap(g.WorldState);
    bool tooLarge = false;
    size_t size = 0;
    {
        const int h = fs.pieceOpenRead(path, cap, tooLarge, size);
        const PieceReadGuard guard{fs, h};
        if (h >= 0) {
            text.reserve(size + FileSystem::kPieceProbe);
            for (;;) {
                co_await serverWorkBudgetEach(g);
                const int64_t n =
                    fs.pieceRead(h, text, FileSystem::pieceReadNext(size, text.size(), kLoadPiece));
                if (n < 0) text.clear();
                if (n <= 0) break;
                if (text.size() > cap) {
                    tooLarge = true;  // grew while it was read
                    break;
                }
            }
        }
    }
    if (tooLarge) {
        s.SaveLastError = std::string(scr_Text(g, "Checkpoint file is too large."));
        co_return false;
    }
    co_return true;
}

// Every line of `text` staged as a record; false with SaveLastError set at the first refusal.
Resumable<bool> stageCheckpointText(Game& g, const std::string& text, CheckpointStage& st) {
    CheckpointFields fields;
    size_t pos = 0, readAt = 0;
    while (pos < text.size()) {
        // A line costs by its length, and a replay's may be long: a run of those must not wait
        // for the budget test's stride to shrink, so the clock is read at least every piece.
        const bool long_ = pos - readAt >= kParsePiece;
        if (long_) readAt = pos;
        const ServerWorkBudgetCheck check =
            long_ ? serverWorkBudgetEach(g) : scr_ServerWorkBudget(g);
        co_await check;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        fields.split(line);
        std::string refusal = stageCheckpointRecord(g, st, fields);
        if (!refusal.empty()) {
            g.ServerController.SaveLastError = std::move(refusal);
            co_return false;
        }
    }
    co_return true;
}

// The per-seat rows laid out as the stores hold them, each staged record let go once laid
// out, so that freeing them all is no stretch of its own at the end. The staged texts move,
// never copy.
Resumable<void> layOutRoundRows(Game& g, CheckpointStage& st, RoundStores& rows) {
    const int PC = st.players;
    co_await serverWorkBudgetEach(g);
    roundStoresReserve(rows, PC);
    // A seat's stores are first touched here: a page fault per page, a millisecond a seat.
    for (int i = 0; i < PC; ++i) {
        co_await serverWorkBudgetEach(g);
        roundStoresAppendSeat(rows);
    }
    for (int i = 0; i < PC; ++i) {
        StagedSeat& seat = st.seats[size_t(i)];
        // The heap sorts the records let go below at its next request that its per-size caches
        // cannot serve; one such request per seat keeps that to a seat's worth, instead of the
        // whole campaign's in one stretch at the first request after the loop.
        // A call of the allocation function itself, which no optimiser may leave out.
        ::operator delete(::operator new(kHeapSortRequest));
        for (int r = 0; r < kMaxOrderRows; ++r) {
            co_await scr_ServerWorkBudget(g);
            const int slot = roundStoreSlot(rows, i, r);
            if (slot < 0) break;
            if (auto order = seat.orders.find(r); order != seat.orders.end()) {
                if (r < seat.orderCount) rows.NetworkOrderAR[size_t(slot)] = order->second;
                seat.orders.erase(order);
            }
            for (int pass = 0; pass < 2; ++pass) {
                const bool own = pass == 0;
                auto& staged = own ? st.results : st.defences;
                auto it = staged.find(slot);
                if (it == staged.end()) continue;
                const ReportRelease release{staged, it};
                if (r >= int(own ? seat.resultCount : seat.defenceCount)) continue;
                StagedReport& rep = it->second;
                (own ? rows.NetworkResultAR : rows.NetworkDefenseResultAR)[size_t(slot)] = rep.row;
                (own ? rows.NetworkCombatReplayTextAR
                     : rows.NetworkDefenseReplayTextAR)[size_t(slot)] = std::move(rep.replay);
                const FleetGrids fleets = own ? rows.resultFleets() : rows.defenseFleets();
                const int types = std::min(fleets.attackerStart.cols(), int(rep.fleet.size()));
                for (int t = 0; t < types; ++t) fleets.set(slot, t, rep.fleet[size_t(t)]);
            }
        }
    }
}

// The seats' knowledge laid out, and the round's intel recounted over the staged galaxy,
// rather than over the world once it is applied.
Resumable<void> layOutIntel(Game& g, const CheckpointStage& st, PlayerIntelTable& intel) {
    const obj_WorldState& w = g.WorldState;
    const int PC = st.players, SC = st.stars;
    intel.PlayerKnownStarAR.resize(PC, SC, false);
    intel.PlayerKnownConnectionsAR.resize(PC, SC, false);
    intel.PlayerCurrentIntelAR.resize(PC, SC, false);
    for (int i = 0; i < PC; ++i) {
        // A whole seat's row of stars after the cheap iterations before.
        co_await serverWorkBudgetEach(g);
        for (int k = 0; k < SC; ++k) {
            const auto& f = st.knowledge[size_t(i) * size_t(SC) + size_t(k)];
            intel.PlayerKnownStarAR(i, k) = f[0];
            intel.PlayerKnownConnectionsAR(i, k) = f[1];
            intel.PlayerCurrentIntelAR(i, k) = f[2];
        }
    }
    IntelScoutingView view;
    view.resize(std::min(PC, kMaxHumanPlayers), SC);
    // The widths the star grids take once applied, never those of whatever campaign was in
    // memory before: a fresh world's grids have none, and no ship or structure there would
    // scout.
    const int types = std::min(w.ShipTypeCount, kShipTypeCount);
    const int kinds = std::min(w.StructureTypeCount, kStructureTypeCount);
    for (int i = 0; i < SC; ++i) {
        co_await scr_ServerWorkBudget(g);
        const StagedStar& star = st.starRows[size_t(i)];
        view.owner[size_t(i)] = star.owner;
        view.unitOwner[size_t(i)] = star.unitOwner;
        view.routes[size_t(i)] = star.links;
        if (star.unitOwner >= 1 && star.unitOwner <= view.players) {
            view.shipRange[size_t(i)] = intelShipScoutingRange(
                w, st.seats[size_t(star.unitOwner - 1)].race, types,
                [&](int t) { return size_t(t) < star.ships.size() ? star.ships[size_t(t)] : 0; });
        }
        if (star.owner >= 1 && star.owner <= view.players) {
            view.structureRange[size_t(i)] = intelStructureScoutingRange(
                w, st.seats[size_t(star.owner - 1)].race, kinds, [&](int k) {
                    return size_t(k) < star.structures.size() && star.structures[size_t(k)];
                });
        }
    }
    co_await intelRecount(g, view, intel);
}

// The campaign's identity, settings and session records onto the host and world.
void applyCampaignRecords(Game& g, const CheckpointStage& st) {
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    FileSystem& fs = g.platform.files();
    const int PC = st.players, SC = st.stars, RN = st.round;
    s.CampaignIDHigh = st.high;
    s.CampaignIDLow = st.low;
    s.CampaignFolderName = saveCampaignFolderName(st.high, st.low);
    s.CampaignRoot = pathJoin(s.SaveRoot, s.CampaignFolderName);
    if (!fs.dirExists(s.CampaignRoot) &&
        fs.dirExists(pathJoin(s.LegacySaveRoot, s.CampaignFolderName))) {
        s.CampaignRoot = pathJoin(s.LegacySaveRoot, s.CampaignFolderName);
    }
    s.GalaxyName =
        saveDisplayNameValid(st.galaxyName) ? st.galaxyName : scr_FormatSaveTimestamp(st.high);

    w.GalaxyGenerationInfo = st.mapGen;
    w.NPCCustomShipCatalogVersion = st.catalog;
    w.HumanCustomEnabled = st.customEnabled;
    for (int slot = 0; slot < kHumanCustomDesignSlots; ++slot) {
        const StagedDesign& d = st.designs[size_t(slot)];
        w.HumanCustomDefinedAR[size_t(slot)] = d.defined;
        w.HumanCustomLockedAR[size_t(slot)] = d.defined && d.locked;
        w.HumanCustomLegacyAR[size_t(slot)] = d.defined && d.legacy;
        w.HumanCustomSubmittedTurnAR[size_t(slot)] = d.defined ? d.submitted : 0;
        for (int k = 0; k < 5; ++k)
            w.HumanCustomStatAR(slot, k) = d.defined ? d.stats[size_t(k)] : 0;
    }
    w.StructurePurchaseLedgerReady = false;
    w.TurnNumber = RN;
    w.ScenarioSeed = int64_t(std::clamp(st.scenarioSeed, -9.0e15, 9.0e15));
    w.UnitMovementRange = st.movement;
    w.PlayerCount = PC;
    worldSetStarCount(w, SC);
    w.BlockadeActive = st.blockade;
    npcCombatIntelRestore(g, st.intel->records());

    s.PostHumanContinuationActive = st.postActive;
    s.PostHumanStartTurn = st.postStart;
    s.PostHumanRoundsResolved = st.postResolved;
    s.CampaignTerminal = st.terminal;
    s.CampaignTerminalReason = st.reason;
    s.CampaignWinnerPlayerID = st.winner;
    s.PostHumanNextResolveMS = double(g.platform.clock().runMs()) + 250;

    s.GameSectorCount = std::max(1, std::min(kSeats, (SC + kStarsPerSector - 1) / kStarsPerSector));
    s.GameSectorWidth = std::max(1, int(std::floor(std::sqrt(double(s.GameSectorCount)))));
    s.GameSectorHeight =
        std::max(1, (s.GameSectorCount + s.GameSectorWidth - 1) / s.GameSectorWidth);
    s.NetworkSeatCapacity = std::max(1, std::min(kSeats, (s.GameSectorCount + 1) / 2));
    // The roster the campaign had (a new galaxy's holds the seats connected at its start, its
    // NPC seats beyond), so a reload is the campaign saved. A count that is not the campaign's
    // (beyond its players, or leaving a human seat out) counts every seat instead.
    int roster = st.roster >= 1 && st.roster <= PC ? st.roster : PC;
    for (int i = roster; i < PC; ++i)
        if (st.seats[size_t(i)].kind > 0) roster = PC;
    s.RosterPlayerCount = roster;
    s.HumanPlayerCount = 0;
    s.SoloNPCMode = st.serverSeen && st.solo;
    s.NPCsEnabled = st.serverSeen && st.npcs;
    s.OpponentVisibilityMode = st.visibility;
    if (st.timerKnown) {
        s.TurnTimeLimitDays = st.timeLimit;
        s.TurnDeadlineTurn = st.deadlineRound;
        s.TurnDeadlineDateTime = st.deadline;
    } else {
        s.TurnTimeLimitDays = 1;
        s.TurnDeadlineTurn = RN;
        s.TurnDeadlineDateTime = g.platform.clock().dateTimeNow() + 1;
    }
}

// Every seat's records onto the host and world: the campaign's seats take theirs, the rest
// are cleared.
void applySeatRecords(Game& g, const CheckpointStage& st) {
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    const int PC = st.players, RN = st.round;
    for (int i = 0; i < kSeats; ++i) {
        const StagedSeat& seat = st.seats[size_t(i)];
        const size_t u = size_t(i);
        s.ConnectedAR[u] = false;
        s.SubmittedAR[u] = false;
        s.LobbyReadyAR[u] = false;
        s.LobbyRaceIDAR[u] = 0;
        if (!s.DirectoryHostActive) s.PeerSocketAR[u] = -1;
        s.PlayerGMIntelAR[u] = seat.gm;
        s.NPCPlanTurnAR[u] = 0;
        s.NPCPlanCreditsAR[u] = 0;
        s.NPCPlanEraAR[u] = 1;
        s.NPCPlanAuditNameAR[u].clear();
        s.NPCAuditPendingTextAR[u].clear();
        s.NPCEvaluationTurnAR[u] = 0;
        const bool inGame = i < PC;
        s.TurnPlayerAR[u] = inGame && seat.turnPlayer;
        s.PlayerNameAR[u] = inGame ? seat.name : std::string();
        s.PlayerOpaqueHighAR[u] = inGame ? seat.opaqueHigh : 0;
        s.PlayerOpaqueLowAR[u] = inGame ? seat.opaqueLow : 0;
        s.PlayerControlReleaseAR[u] = inGame ? seat.release : std::string();
        s.PlayerIdentityKindAR[u] = inGame ? seat.kind : 0;
        s.PlayerIdentityHighAR[u] = inGame ? seat.idHigh : 0;
        s.PlayerIdentityLowAR[u] = inGame ? seat.idLow : 0;
        s.NPCOriginalHomeStarAR[u] = inGame ? seat.home : -1;
        s.OrderCountAR[u] = 0;
        s.ResultCountAR[u] = 0;
        s.DefenseResultCountAR[u] = 0;
        s.ResultTurnAR[u] = 0;
        if (!inGame) continue;
        s.NPCPlanTurnAR[u] = seat.planRound;
        s.NPCPlanCreditsAR[u] = seat.planCredits;
        s.NPCPlanEraAR[u] = seat.planRound > 0 ? seat.planEra : 1;
        s.NPCPlanAuditNameAR[u] = seat.planAudit;
        s.SubmittedAR[u] = seat.kind <= 0 && seat.planRound == RN;
        s.OrderCountAR[u] = seat.orderCount;
        s.ResultCountAR[u] = int(seat.resultCount);
        s.DefenseResultCountAR[u] = int(seat.defenceCount);
        s.ResultTurnAR[u] = seat.resultRound;
        w.PlayerNameAR[u] = seat.name;
        w.PlayerRaceIDAR[u] = seat.race;
        w.PlayerCreditsAR[u] = seat.credits;
        w.PlayerEraAR[u] = seat.era;
        w.PlayerScrapAR[u] = seat.scrap;
        w.PendingScrapOwedAR[u] = seat.owed;
        w.PlayerPeakKnownAR[u] = seat.peakKnown;
        w.PlayerPeakStarsAR[u] = seat.peakStars;
        w.PlayerPeakRoundAR[u] = seat.peakRound;
        s.LobbyRaceIDAR[u] = seat.race;
        s.PlayerPaletteAR[u] = w.PlayerPaletteAR[u] = seat.palette;
        s.PlayerTrimAR[u] = w.PlayerTrimAR[u] = seat.trim;
        s.PlayerHighlightAR[u] = w.PlayerHighlightAR[u] = seat.highlight;
        if (seat.kind > 0) ++s.HumanPlayerCount;
    }
}

// The galaxy's stars onto the world, and each seat without a recorded home given the first
// star it owns.
void applyGalaxyRecords(Game& g, const CheckpointStage& st) {
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    const int PC = st.players, SC = st.stars;
    for (int i = 0; i < SC; ++i) {
        const StagedStar& star = st.starRows[size_t(i)];
        w.StarIDAR[size_t(i)] = i + 1;
        w.StarNameAR[size_t(i)] = star.name;
        w.StarXAR[size_t(i)] = star.x;
        w.StarYAR[size_t(i)] = star.y;
        w.StarOwnerAR[size_t(i)] = star.owner;
        w.StarIncomeAR[size_t(i)] = star.income;
        w.StarUnitsAR[size_t(i)] = star.units;
        w.StarUnitOwnerAR[size_t(i)] = star.unitOwner;
        w.StarShipTypeIDAR[size_t(i)] = star.shipType;
        w.ConnectionAR[size_t(i)] = star.links;
        w.ConnectionCountAR[size_t(i)] = int(star.links.size());
        for (int t = 0; t < w.StarShipCountAR.cols(); ++t) {
            w.StarShipCountAR(i, t) = size_t(t) < star.ships.size() ? star.ships[size_t(t)] : 0;
        }
        for (int k = 0; k < w.StarStructureAR.cols(); ++k) {
            w.StarStructureAR(i, k) =
                size_t(k) < star.structures.size() && star.structures[size_t(k)];
            w.StarStructurePendingAR(i, k) = false;
            w.StarStructurePendingOwnerAR(i, k) = 0;
        }
    }
    for (int i = 0; i < PC; ++i) {
        if (s.NPCOriginalHomeStarAR[size_t(i)] >= 0) continue;
        for (int k = 0; k < SC; ++k) {
            if (w.StarOwnerAR[size_t(k)] == i + 1) {
                s.NPCOriginalHomeStarAR[size_t(i)] = k;
                break;
            }
        }
    }
}

// The round's stores, the knowledge, the deck, the seed, the turn order and the host's seat.
void applyRoundRecords(Game& g, const CheckpointStage& st, const std::string& path,
                       RoundStores& rows, PlayerIntelTable& intel) {
    obj_ServerController& s = g.ServerController;
    // The per-seat stores hold the loaded campaign's seats, their rows as laid out; the old
    // ones go to `rows`, let go afterwards.
    swapRoundRows(s, rows);
    s.PlayerKnownStarAR = std::move(intel.PlayerKnownStarAR);
    s.PlayerKnownConnectionsAR = std::move(intel.PlayerKnownConnectionsAR);
    s.PlayerCurrentIntelAR = std::move(intel.PlayerCurrentIntelAR);
    s.IntelVisitedAR = std::move(intel.IntelVisitedAR);
    s.IntelQueueStarAR = std::move(intel.IntelQueueStarAR);
    s.IntelQueueDepthAR = std::move(intel.IntelQueueDepthAR);

    g.SimulationController.CombatDeckPosition = st.deckPosition;
    if (st.deckPosition < kCombatDeckSize) g.SimulationController.CombatDeckAR = st.cards;
    g.platform.random.setSeed(int64_t(std::clamp(st.seed, -9.0e15, 9.0e15)));

    s.TurnOrderCount = 0;
    std::fill(s.TurnOrderPlayerAR.begin(), s.TurnOrderPlayerAR.end(), -1);
    std::fill(s.PlayerTurnOrderAR.begin(), s.PlayerTurnOrderAR.end(), 0);
    s.TurnOrderCount = int(st.order.size());
    for (size_t k = 0; k < st.order.size(); ++k) {
        s.TurnOrderPlayerAR[k] = st.order[k];
        s.PlayerTurnOrderAR[size_t(st.order[k])] = int(k) + 1;
    }

    const int hostSeat = st.hostSeat;
    s.HostParticipates = hostSeat >= 0;
    s.HostPlayerSlot = hostSeat;
    if (hostSeat >= 0) s.ConnectedAR[size_t(hostSeat)] = true;
    s.LocalPlayerID = hostSeat >= 0 ? hostSeat + 1 : 0;
    s.LoadedCampaign = true;
    s.SessionPhase = 0;
    s.NextPlayerID = s.RosterPlayerCount + 1;
    s.SaveLastMasterPath = path;
    g.global.SnapshotInputsVersion.bump();
}

// What the load leaves behind (the old stores, the staging, the file's text), let go a piece
// at a time: all of it let go as the frame ends would be one stretch of milliseconds.
Resumable<void> releaseLoad(Game& g, RoundStores& rows, CheckpointStage& st, std::string& text) {
    // The rows the stores held before, a text per slot: a quarter of a seat's at a time (a
    // whole seat's replays take about a millisecond).
    for (int slot = 0; slot < int(rows.NetworkCombatReplayTextAR.size()); ++slot) {
        if (slot % (kMaxOrderRows / 4) == 0) co_await scr_ServerWorkBudget(g);
        std::string().swap(rows.NetworkCombatReplayTextAR[size_t(slot)]);
        if (size_t(slot) < rows.NetworkDefenseReplayTextAR.size())
            std::string().swap(rows.NetworkDefenseReplayTextAR[size_t(slot)]);
    }
    // Some pieces (the file's text, the staged knowledge) take milliseconds to give back: each
    // piece's last cost decides whether it still fits in the slice.
    static StepCost releaseCost[kReleasePieces];
    for (int piece = 0;; ++piece) {
        co_await serverWorkRoomFor(g, releaseCost[std::min(piece, kReleasePieces - 1)]);
        if (!releasePiece(piece, rows, st, text)) break;
    }
    co_await serverWorkBudgetEach(g);
}

// The load into `text` and `st`, both the caller's to let go of.
Resumable<bool> loadMasterFrom(Game& g, const std::string& path, std::string& text,
                               CheckpointStage& st) {
    for (StagedSeat& seat : st.seats) seat.palette = int(&seat - st.seats.data()) + 1;
    if (!(co_await readCheckpointText(g, path, text))) co_return false;
    if (!(co_await stageCheckpointText(g, text, st))) co_return false;
    if (!(co_await checkStagedCampaign(g, st, path))) co_return false;

    // The longest part of the apply, done here where a pause or a cancelled job changes
    // nothing.
    RoundStores rows;
    co_await layOutRoundRows(g, st, rows);
    PlayerIntelTable intel;
    co_await layOutIntel(g, st, intel);

    // Everything checked and laid out: apply, within one slice, so that a cancelled job never
    // leaves a campaign half applied. Nothing after it changes the campaign. The apply
    // is the longest stretch of the load (a few milliseconds at the largest size), so it
    // begins a slice of its own unless half of the current one is left.
    const int64_t left = co_await serverWorkTimeLeft(g);
    if (left >= 0 && left < kApplySliceUs) co_await serverWorkYield(g);
    applyCampaignRecords(g, st);
    applySeatRecords(g, st);
    applyGalaxyRecords(g, st);
    applyRoundRecords(g, st, path, rows, intel);

    co_await releaseLoad(g, rows, st, text);
    co_return true;
}

}  // namespace

Resumable<bool> scr_SaveLoadMaster(Game& g, std::string path) {
    std::string text;
    auto stage = std::make_unique<CheckpointStage>();
    const bool loaded = co_await loadMasterFrom(g, path, text, *stage);
    // A load refused late holds the file's text and all it staged (hundreds of megabytes at
    // most): given back at once that is one stretch of tens of milliseconds.
    co_await letGoInBackground(g, std::move(text), std::move(stage));
    co_return loaded;
}
