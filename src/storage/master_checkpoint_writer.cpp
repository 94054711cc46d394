#include "storage/master_checkpoint_writer.h"

#include <algorithm>
#include <type_traits>

#include "game.h"
#include "npc/npc_combat_intel.h"
#include "storage/data_root.h"
#include "storage/replace_in_pieces.h"
#include "storage/save_codec.h"

namespace {

// Holds SaveFile for the writer's lines and gives it up however the writer ends (a job that
// is cancelled destroys the coroutine frame, and with it this guard). The lines gather in
// SaveFileText only until a piece is full; the piece then goes to the temporary file.
struct SaveFileCollect {
    obj_ServerController& s;
    explicit SaveFileCollect(obj_ServerController& sc) : s(sc) {
        s.SaveFile = kSaveFileCollect;
        s.SaveFileText.clear();
        s.SaveFileText.reserve(kReplacePieceBytes + 4096);
    }
    ~SaveFileCollect() {
        s.SaveFile = -1;
        s.SaveFileText.clear();
        s.SaveFileText.shrink_to_fit();
    }
};

// Where the lines go: the collected text, and the file each full piece is written to.
struct Out {
    Game& g;
    AtomicReplace& file;
    std::string& text() { return g.ServerController.SaveFileText; }
    // Writes what has gathered (a failed replace takes nothing, and the text is dropped).
    void spill() {
        file.write(text());
        text().clear();
    }
};

// One save line built field by field, straight onto the collected text (a checkpoint has a
// hundred thousand lines, each otherwise built apart and copied); `put` ends it. Nothing else
// may write to the text between a line's start and its `put`.
class Line {
  public:
    Line(Out& o, MasterRecord record) : text_(o.text()) { text_ += masterTag(record); }
    // Whole numbers in the same digits as their double, without its tests.
    template <class T>
    requires std::is_integral_v<T> &&
        (!std::is_same_v<T, bool>)&&(std::is_signed_v<T> || sizeof(T) < 8) Line& n(T v) {
        text_ += '|';
        saveIntegerAppend(text_, int64_t(v));
        return *this;
    }
    Line& n(double v) {
        text_ += '|';
        saveNumberAppend(text_, v);
        return *this;
    }
    Line& b(bool v) { return n(v ? 1 : 0); }
    Line& fields(std::span<const uint32_t> values) {
        saveFieldsAppend(text_, values);
        return *this;
    }
    Line& text(std::string_view free) {
        text_ += '|';
        saveEncodeAppend(text_, free);
        return *this;
    }
    Line& raw(std::string_view keyword) {
        text_ += '|';
        text_ += keyword;
        return *this;
    }

  private:
    std::string& text_;
};

void put(Out& o, const Line&) {
    o.text() += '\n';
    if (o.text().size() >= kReplacePieceBytes) o.spill();
}

template <class V>
auto at(const V& v, int i, typename V::value_type fallback) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : fallback;
}

void writeReportFleet(Out& o, MasterRecord tag, int p, int r, int slot,
                      const ConstFleetGrids& fleets) {
    const obj_WorldState& w = o.g.WorldState;
    for (int t = 0; t < w.ShipTypeCount; ++t) {
        const FleetCell f = fleets.get(slot, t);
        if (f == FleetCell{}) continue;
        put(o,
            Line(o, tag).n(p).n(r).n(at(w.ShipTypeIDAR, t, t + 1)).n(f[0]).n(f[1]).n(f[2]).n(f[3]));
    }
}

// The campaign's own records: the header, its identity and settings, the session.
void writeCampaignRecords(Out& o, std::string_view kind, double stamp) {
    const obj_ServerController& s = o.g.ServerController;
    const obj_WorldState& w = o.g.WorldState;
    put(o, Line(o, MasterRecord::Header).n(s.SaveFormatVersion).raw(kind));
    put(o, Line(o, MasterRecord::SaveDateTime).n(stamp));
    put(o, Line(o, MasterRecord::Campaign).n(s.CampaignIDHigh).n(s.CampaignIDLow));
    put(o, Line(o, MasterRecord::GalaxyName).text(s.GalaxyName));
    put(o, Line(o, MasterRecord::State)
               .n(w.TurnNumber)
               .n(double(w.ScenarioSeed))
               .n(w.UnitMovementRange)
               .n(w.PlayerCount)
               .n(w.StarCount)
               .b(w.BlockadeActive));
    put(o, Line(o, MasterRecord::NPCCustomCatalog).n(w.NPCCustomShipCatalogVersion));
    put(o, Line(o, MasterRecord::HumanCustomEnabled).b(w.HumanCustomEnabled));
    if (!w.GalaxyGenerationInfo.empty())
        put(o, Line(o, MasterRecord::MapGen).text(w.GalaxyGenerationInfo));
    put(o, Line(o, MasterRecord::RandomSeed).n(double(o.g.platform.random.seed())));
    put(o, Line(o, MasterRecord::Server)
               .n(s.SessionPhase)
               .n(s.BuildID)
               .n(s.HumanPlayerCount)
               .n(s.RosterPlayerCount)
               .b(s.SoloNPCMode)
               .b(s.NPCsEnabled));
    put(o, Line(o, MasterRecord::TurnTimer)
               .n(s.TurnTimeLimitDays)
               .n(s.TurnDeadlineTurn)
               .n(s.TurnDeadlineDateTime));
    put(o, Line(o, MasterRecord::OpponentVisibility).n(s.OpponentVisibilityMode));
    const int count = std::clamp(s.TurnOrderCount, 0, kMaxHumanPlayers);
    Line order(o, MasterRecord::TurnOrder);
    order.n(count);
    for (int k = 0; k < count; ++k) order.n(at(s.TurnOrderPlayerAR, k, -1) + 1);
    put(o, order);
    put(o, Line(o, MasterRecord::Host)
               .b(s.HostParticipates)
               .n(s.LocalIdentityKind)
               .n(s.LocalIdentityHigh)
               .n(s.LocalIdentityLow));
    put(o, Line(o, MasterRecord::PostHuman)
               .b(s.PostHumanContinuationActive)
               .n(s.PostHumanStartTurn)
               .n(s.PostHumanRoundsResolved)
               .b(s.CampaignTerminal)
               .n(s.CampaignTerminalReason)
               .n(s.CampaignWinnerPlayerID));
}

// Seat `i`'s own records, before its knowledge of the stars.
void writeSeatRecords(Out& o, int i) {
    const obj_ServerController& s = o.g.ServerController;
    const obj_WorldState& w = o.g.WorldState;
    const int p = i + 1;
    if (at(s.PlayerGMIntelAR, i, false)) put(o, Line(o, MasterRecord::GMIntel).n(p));
    put(o, Line(o, MasterRecord::PeakStars)
               .n(p)
               .b(at(w.PlayerPeakKnownAR, i, false))
               .n(at(w.PlayerPeakStarsAR, i, 0))
               .n(at(w.PlayerPeakRoundAR, i, 0)));
    put(o, Line(o, MasterRecord::PlayerColor)
               .n(p)
               .n(at(w.PlayerPaletteAR, i, p))
               .n(at(w.PlayerTrimAR, i, 0))
               .n(at(w.PlayerHighlightAR, i, 0)));
    put(o, Line(o, MasterRecord::Player)
               .n(p)
               .text(at(w.PlayerNameAR, i, std::string()))
               .n(at(w.PlayerRaceIDAR, i, 0))
               .n(at(w.PlayerCreditsAR, i, 0))
               .b(at(s.ConnectedAR, i, false))
               .b(at(s.TurnPlayerAR, i, false))
               .b(at(s.SubmittedAR, i, false))
               .n(at(s.PlayerOpaqueHighAR, i, 0u))
               .n(at(s.PlayerOpaqueLowAR, i, 0u))
               .n(at(s.PlayerIdentityKindAR, i, 0))
               .n(at(s.PlayerIdentityHighAR, i, 0u))
               .n(at(s.PlayerIdentityLowAR, i, 0u))
               .n(at(w.PlayerEraAR, i, 1))
               .n(at(w.PlayerScrapAR, i, 0))
               .n(at(w.PendingScrapOwedAR, i, 0)));
    for (int era = 1; era <= kEraCount; ++era) {
        const int slot = humanCustomDesignSlot(p, era);
        if (slot < 0 || !at(w.HumanCustomDefinedAR, slot, false)) continue;
        Line design(o, MasterRecord::HumanCustom);
        design.n(p)
            .n(era)
            .b(at(w.HumanCustomLockedAR, slot, false))
            .b(at(w.HumanCustomLegacyAR, slot, false))
            .n(at(w.HumanCustomSubmittedTurnAR, slot, 0));
        for (int k = 0; k < 5; ++k) design.n(w.HumanCustomStatAR.get(slot, k));
        put(o, design);
    }
    const std::string release = at(s.PlayerControlReleaseAR, i, std::string());
    // The record is four numbers joined by "|"; a free-text break would split the file.
    if (!release.empty() && release.find_first_of("\r\n") == std::string::npos) {
        put(o, Line(o, MasterRecord::ControlRelease).n(p).raw(release));
    }
    put(o, Line(o, MasterRecord::NPCHome).n(p).n(at(s.NPCOriginalHomeStarAR, i, -1) + 1));
    if (at(s.PlayerIdentityKindAR, i, 0) <= 0 && at(s.NPCPlanTurnAR, i, 0) == w.TurnNumber) {
        put(o, Line(o, MasterRecord::NPCPlan)
                   .n(p)
                   .n(at(s.NPCPlanTurnAR, i, 0))
                   .n(at(s.NPCPlanCreditsAR, i, 0))
                   .n(at(s.NPCPlanEraAR, i, 0))
                   .n(at(s.OrderCountAR, i, 0))
                   .text(at(s.NPCPlanAuditNameAR, i, std::string())));
    }
}

// What seat `i` knows of star `st`.
void writeKnowledgeRecords(Out& o, int i, int st) {
    const obj_ServerController& s = o.g.ServerController;
    const int p = i + 1;
    if (s.PlayerKnownStarAR.get(i, st, false))
        put(o, Line(o, MasterRecord::KnownStar).n(p).n(st + 1));
    if (s.PlayerKnownConnectionsAR.get(i, st, false))
        put(o, Line(o, MasterRecord::KnownConnections).n(p).n(st + 1));
    if (s.PlayerCurrentIntelAR.get(i, st, false))
        put(o, Line(o, MasterRecord::CurrentIntel).n(p).n(st + 1));
}

Resumable<void> writeSeats(Game& g, Out& o, int players, int stars) {
    for (int i = 0; i < players; ++i) {
        co_await scr_ServerWorkBudget(g);
        writeSeatRecords(o, i);
        for (int st = 0; st < stars; ++st) {
            co_await scr_ServerWorkBudget(g);
            writeKnowledgeRecords(o, i, st);
        }
    }
}

void writeShipRecord(Out& o, int t) {
    const obj_WorldState& w = o.g.WorldState;
    put(o, Line(o, MasterRecord::Ship)
               .n(at(w.ShipTypeIDAR, t, t + 1))
               .text(at(w.ShipCodeAR, t, std::string()))
               .text(at(w.ShipNameAR, t, std::string()))
               .n(at(w.ShipRaceIDAR, t, 0))
               .n(at(w.ShipEraAR, t, 0))
               .text(at(w.ShipModelAR, t, std::string()))
               .n(at(w.ShipMovementAR, t, 0))
               .n(at(w.ShipHPAR, t, 0))
               .n(at(w.ShipDefenseAR, t, 0))
               .n(at(w.ShipAttackAR, t, 0))
               .n(at(w.ShipCARDAR, t, 0))
               .n(at(w.ShipCostAR, t, 0))
               .n(at(w.ShipTrueCostAR, t, 0.0)));
}

void writeRaceRecord(Out& o, int r) {
    const obj_WorldState& w = o.g.WorldState;
    put(o, Line(o, MasterRecord::Race)
               .n(at(w.RaceIDAR, r, r + 1))
               .text(at(w.RaceCodeAR, r, std::string()))
               .text(at(w.RaceNameAR, r, std::string()))
               .b(at(w.RaceSelectableAR, r, false))
               .n(at(w.RaceMovementBonusAR, r, 0))
               .n(at(w.RaceHPBonusAR, r, 0))
               .n(at(w.RaceDefenseBonusAR, r, 0))
               .n(at(w.RaceAttackBonusAR, r, 0))
               .n(at(w.RaceCARDBonusAR, r, 0))
               .n(at(w.RaceScoutingRangeBonusAR, r, 0))
               .b(at(w.RaceAllShipsScoutAR, r, false)));
}

// Star `st` with its ships, structures and routes.
void writeStarRecords(Out& o, int st) {
    const obj_WorldState& w = o.g.WorldState;
    const int id = st + 1;
    put(o, Line(o, MasterRecord::Star)
               .n(at(w.StarIDAR, st, id))
               .text(at(w.StarNameAR, st, std::string()))
               .n(at(w.StarXAR, st, 0.0))
               .n(at(w.StarYAR, st, 0.0))
               .n(at(w.StarOwnerAR, st, 0))
               .n(at(w.StarIncomeAR, st, 0))
               .n(at(w.StarUnitsAR, st, 0))
               .n(at(w.StarUnitOwnerAR, st, 0))
               .n(at(w.StarShipTypeIDAR, st, 0)));
    for (int t = 0; t < w.ShipTypeCount; ++t) {
        const int count = w.StarShipCountAR.get(st, t);
        if (count != 0)
            put(o, Line(o, MasterRecord::StarShip).n(id).n(at(w.ShipTypeIDAR, t, t + 1)).n(count));
    }
    for (int k = 0; k < w.StructureTypeCount; ++k) {
        if (w.StarStructureAR.get(st, k, false))
            put(o, Line(o, MasterRecord::StarStructure).n(id).n(k + 1));
    }
    if (size_t(st) < w.ConnectionAR.size()) {
        const std::vector<int>& links = w.ConnectionAR[size_t(st)];
        const size_t n =
            std::min(links.size(), size_t(std::max(0, at(w.ConnectionCountAR, st, 0))));
        for (size_t k = 0; k < n; ++k) put(o, Line(o, MasterRecord::Link).n(id).n(links[k] + 1));
    }
}

// The rule tables' ships and races, then the stars.
Resumable<void> writeGalaxy(Game& g, Out& o, int stars) {
    const obj_WorldState& w = g.WorldState;
    for (int t = 0; t < w.ShipTypeCount; ++t) {
        co_await scr_ServerWorkBudget(g);
        writeShipRecord(o, t);
    }
    for (int r = 0; r < w.RaceCount; ++r) {
        co_await scr_ServerWorkBudget(g);
        writeRaceRecord(o, r);
    }
    for (int st = 0; st < stars; ++st) {
        co_await scr_ServerWorkBudget(g);
        writeStarRecords(o, st);
    }
}

// Row `r` of seat `i`'s own results (`own`) or defence results, with its fleets and replay.
void writeReportRow(Out& o, int i, int r, bool own) {
    const obj_ServerController& s = o.g.ServerController;
    const int p = i + 1;
    const int slot = roundStoreSlot(s, i, r);
    const auto& rows = own ? s.NetworkResultAR : s.NetworkDefenseResultAR;
    const auto& texts = own ? s.NetworkCombatReplayTextAR : s.NetworkDefenseReplayTextAR;
    Line row(o, own ? MasterRecord::Result : MasterRecord::DefenseResult);
    row.n(p).n(r);
    row.fields(rows[size_t(slot)]);
    put(o, row);
    writeReportFleet(o, own ? MasterRecord::ResultFleet : MasterRecord::DefenseFleet, p, r, slot,
                     own ? s.resultFleets() : s.defenseFleets());
    const std::string& replay = texts[size_t(slot)];
    if (!replay.empty()) {
        put(o, Line(o, own ? MasterRecord::ResultReplay : MasterRecord::DefenseReplay)
                   .n(p)
                   .n(r)
                   .text(replay));
    }
}

// Each seat's round: its orders, results and defence results.
Resumable<void> writeReports(Game& g, Out& o, int players) {
    const obj_ServerController& s = g.ServerController;
    for (int i = 0; i < players; ++i) {
        co_await scr_ServerWorkBudget(g);
        const int p = i + 1;
        const int results = roundStoreRows(s, i, at(s.ResultCountAR, i, 0));
        const int defences = roundStoreRows(s, i, at(s.DefenseResultCountAR, i, 0));
        put(o, Line(o, MasterRecord::PlayerLogMeta)
                   .n(p)
                   .n(at(s.ResultTurnAR, i, 0))
                   .n(results)
                   .n(defences));
        const int orders = roundStoreRows(s, i, at(s.OrderCountAR, i, 0));
        for (int r = 0; r < orders; ++r) {
            co_await scr_ServerWorkBudget(g);
            const int slot = roundStoreSlot(s, i, r);
            Line row(o, MasterRecord::Order);
            row.n(p).n(r);
            row.fields(s.NetworkOrderAR[size_t(slot)]);
            put(o, row);
        }
        for (int pass = 0; pass < 2; ++pass) {
            const bool own = pass == 0;
            for (int r = 0; r < (own ? results : defences); ++r) {
                co_await scr_ServerWorkBudget(g);
                writeReportRow(o, i, r, own);
            }
        }
    }
}

void writeCombatDeck(Out& o) {
    const obj_SimulationController& sim = o.g.SimulationController;
    const int position = std::clamp(sim.CombatDeckPosition, 0, kCombatDeckSize);
    put(o, Line(o, MasterRecord::CombatState).n(position));
    if (position < kCombatDeckSize) {
        for (int k = 0; k < kCombatDeckSize; ++k) {
            put(o, Line(o, MasterRecord::CombatCard).n(k).n(sim.CombatDeckAR[size_t(k)]));
        }
    }
}

// The reason a replace failed, naming the step: on a full disk it is the write, not the rename.
std::string replaceFailureText(Game& g, FileStep step, const std::string& tempPath,
                               const std::string& finalPath) {
    switch (step) {
        case FileStep::OpenTemp:
            return std::string(scr_Text(g, "Could not open ")) + tempPath;
        case FileStep::WriteTemp:
        case FileStep::FlushTemp:
        case FileStep::CloseTemp:
            return std::string(scr_Text(g, "Could not write ")) + tempPath;
        default:
            return std::string(scr_Text(g, "Could not finalize ")) + finalPath;
    }
}

}  // namespace

Resumable<bool> scr_SaveMaster(Game& g, std::string kind) {
    obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    FileSystem& fs = g.platform.files();
    if (s.NetworkMode != 1 || !s.SaveReady || s.CampaignIDHigh == 0) co_return false;
    // The kind becomes part of a file name: only the two known ones are written.
    if (kind != kMasterBeginningState && kind != kMasterOrdersAddendum) co_return false;

    const double stamp = g.platform.clock().dateTimeNow();
    const int round = w.TurnNumber;
    const std::string folder = pathJoin(s.CampaignRoot, "Host/Turn" + std::to_string(round));
    const std::string finalPath = saveMasterPath(s.CampaignRoot, round, kind);
    const std::string tempPath = finalPath + ".tmp";
    // The lines gather in one host buffer: a second writer started while a paused one collects
    // would clear the other's lines and mix its own into them. It is refused; the first goes on.
    if (s.SaveFile != -1 || !fs.makeDirs(folder)) {
        s.SaveLastError = std::string(scr_Text(g, "Could not open ")) + tempPath;
        co_return false;
    }

    const int players = std::clamp(w.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, w.StarCount);
    bool intelOk = false;
    std::string replaceError;
    FileStep replaceFailed = FileStep::None;
    {
        // The temporary fills as the lines are made; only a complete file is renamed over the
        // old one. A failure to open or write is reported after the lines are all made, as a
        // failed combat-intel section is reported first.
        AtomicReplace file(fs, finalPath);
        file.open();
        SaveFileCollect collect(s);
        Out o{g, file};
        writeCampaignRecords(o, kind, stamp);
        co_await writeSeats(g, o, players, stars);
        co_await writeGalaxy(g, o, stars);
        co_await writeReports(g, o, players);
        writeCombatDeck(o);
        intelOk = co_await scr_NPCCombatIntelSave(g);
        if (intelOk) {
            put(o, Line(o, MasterRecord::End));
            o.spill();
            (void)co_await finishReplace(g, file);
            replaceFailed = file.failedStep();
            replaceError = file.error();
        }
    }
    // The combat-intel saver has left its reason in SaveLastError; the old file stands.
    if (!intelOk) co_return false;
    if (replaceFailed != FileStep::None || !fs.exists(finalPath)) {
        g.platform.log().debug("Checkpoint write failed: " + replaceError);
        s.SaveLastError = replaceFailureText(g, replaceFailed, tempPath, finalPath);
        co_return false;
    }

    s.SaveLastMasterPath = finalPath;
    if (s.DirectoryHostActive && kind == kMasterBeginningState && s.scr_ServerDeadlineUpsert) {
        // A refused row only keeps the campaign off the table; the background scan still
        // reaches it.
        const bool ended = s.CampaignTerminal || s.PostHumanContinuationActive;
        (void)s.scr_ServerDeadlineUpsert(g, s.CampaignIDHigh, s.CampaignIDLow, ended ? 0 : round,
                                         ended ? 0 : s.TurnDeadlineDateTime);
    }
    // A pointer file: a failure only loses the name in lists.
    savePointerFileWrite(g, pathJoin(s.CampaignRoot, "DisplayName.txt"),
                         saveDisplayName(s.GalaxyName, stamp));
    co_return true;
}
