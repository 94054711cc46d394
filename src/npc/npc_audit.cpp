/*
 * Turns the NPC seat's view of the galaxy and its planned orders into an audit text of
 * bar-separated lines, and writes a seat's pending text to a file of its own. One coroutine
 * renders the view and another the plan; both only read the simulation state and return a string.
 * The write step works from the seat's pending slot instead, and empties it once it has found an
 * unused file name. Long loops hand control back between stars, orders and file names, so the
 * state they read has to stay in place across those slices.
 */
#include "npc/npc_audit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "game.h"
#include "platform/files.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"
#include "storage/replace_in_pieces.h"
#include "storage/save_codec.h"
#include "text/text.h"

namespace {

// Bounds both the search for an unused name and the numbers the name check accepts. It has seven
// digits, the longest number decimalIn reads.
constexpr int kMaxAuditAttempts = 1000000;

// Appends one audit line: a tag, then "|" and a field per call, then the line feed. An audit
// holds hundreds of thousands of fields of a few characters each, so the line is gathered
// here and goes into the text in one piece (or a few, for a long line).
class AuditLine {
  public:
    AuditLine(std::string& out, std::string_view tag) : out_(out) { put(tag); }
    // The destructor ends the line, so an unnamed AuditLine is complete at the end of its
    // statement and a named one at the end of its scope. Nothing else may append to the same text
    // while a line is open, or the two would mix.
    ~AuditLine() {
        room(1);
        buf_[len_++] = '\n';
        flush();
    }
    AuditLine(const AuditLine&) = delete;
    AuditLine& operator=(const AuditLine&) = delete;

    AuditLine& n(long long v) {
        // Asking for the longest case first means to_chars cannot run out of space, so its error
        // result needs no check.
        room(kNumber);
        buf_[len_++] = '|';
        len_ = size_t(std::to_chars(buf_ + len_, buf_ + kLine, v).ptr - buf_);
        return *this;
    }
    AuditLine& flag(bool v) {
        room(2);
        buf_[len_++] = '|';
        buf_[len_++] = v ? '1' : '0';
        return *this;
    }
    // Whole values as plain digits, others rounded to two decimals without trailing zeros.
    AuditLine& d(double v) {
        // Infinite values and values that are not numbers are written as 0. Otherwise 3.004
        // becomes 3, 2.5 stays 2.5, and -0.001 becomes plain 0, because the rounded value passes
        // through a whole number.
        if (!std::isfinite(v)) v = 0;
        const double rounded = std::round(v * 100.0) / 100.0;
        // The size limit keeps the cast within the range of long long.
        if (rounded == std::floor(rounded) && std::fabs(rounded) < 9e15)
            return n((long long)rounded);
        char buf[kFixedText];
        // snprintf returns the length it wanted, or a negative value on failure, so the result is
        // held within the buffer before it is used as an index.
        int len = std::clamp(std::snprintf(buf, sizeof buf, "%.2f", rounded), 0, kFixedText - 1);
        while (len > 0 && buf[len - 1] == '0') --len;
        return raw(std::string_view(buf, size_t(len)));
    }
    AuditLine& fixed8(double v) {
        char buf[kFixedText];
        const int len = std::snprintf(buf, sizeof buf, "%.8f", std::isfinite(v) ? v : 0.0);
        return raw(std::string_view(buf, size_t(std::clamp(len, 0, kFixedText - 1))));
    }
    // Free text, escaped.
    AuditLine& text(std::string_view v) { return raw(scr_SaveEncode(v)); }
    // Text copied as it stands (fixed words, combat intel records of digits and bars).
    AuditLine& raw(std::string_view v) {
        // Nothing is escaped here, so a bar inside the text starts a new field and a line feed
        // would break the line. Names and other free text go through text() instead.
        room(1);
        buf_[len_++] = '|';
        put(v);
        return *this;
    }

  private:
    static constexpr size_t kLine = 256;
    static constexpr size_t kNumber = 21;  // the bar and the longest long long
    // The longest fixed-point text of a finite double (309 digits, the point, 8 decimals).
    static constexpr int kFixedText = 336;

    // Flushing frees the whole buffer and no more, so k must not be above kLine.
    void room(size_t k) {
        if (kLine - len_ < k) flush();
    }
    void flush() {
        out_.append(buf_, len_);
        len_ = 0;
    }
    void put(std::string_view v) {
        // Text that does not fit first pushes out what was gathered, which keeps the order. Text
        // longer than the whole buffer then goes straight to the output, while one of exactly 256
        // characters still fits.
        if (v.size() > kLine - len_) {
            flush();
            if (v.size() > kLine) {
                out_.append(v);
                return;
            }
        }
        // A field is a few characters: copied here rather than through a library call.
        for (const char ch : v) buf_[len_++] = ch;
    }

    std::string& out_;
    // Left unset on purpose of speed or not, only the first len_ bytes ever hold text.
    char buf_[kLine];
    size_t len_ = 0;
};

void fixedLine(std::string& out, std::string_view line) {
    out += line;
    out += '\n';
}

// A snapshot part holds about twenty lines per star; reserving once keeps a large galaxy's
// text from being copied as it grows.
size_t auditReserve(const obj_SimulationController& c) {
    // For 100 stars and 30 ship types this gives 16384 + 100 * 2700 = 286384 bytes. Negative
    // counts are raised to zero first, since as size_t they would become huge.
    return 16384 + size_t(std::max(0, c.NPCStarCount)) *
                       (900 + 60 * size_t(std::max(0, c.NPCShipTypeCount)));
}

// Reads one entry by value, or the fallback when the index is negative or past the end. It serves
// tables whose size has not been checked beforehand.
template <class T, class V>
T cell(const std::vector<V>& v, int i, T fallback) {
    return i >= 0 && size_t(i) < v.size() ? T(v[size_t(i)]) : fallback;
}

// Gives -1 when the seat's race has no row in the world tables; callers test for that before they
// read a race bonus or multiplier.
int seatRaceRow(const Game& g) {
    const obj_SimulationController& c = g.SimulationController;
    const int row = c.NPCRaceIndex;
    return row >= 0 && size_t(row) < g.WorldState.RaceIDAR.size() ? row : -1;
}

void snapshotHeader(Game& g, std::string& out) {
    const obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& sc = g.ServerController;
    // Player numbers start at 1 and seat tables at 0.
    const int seat = c.NPCPlayerID - 1;
    const int race = seatRaceRow(g);

    // The RULE lines are constant text that no planner value feeds, so a change to the planner's
    // rules has to be carried over here by hand.
    fixedLine(out, "HALVEX_NPC_AUDIT|1");
    fixedLine(out, "AUTHORITY|AUDIT_ONLY|NEVER_GAMEPLAY_INPUT");
    fixedLine(out, "RULESET|NPC_RULES_1_12_LOGIC_V6");
    fixedLine(out,
              "RULE|RECON|HOME_THEN_PROBES_THEN_OTHER|ONE_SHIP|NO_PROJECTED_WIN|"
              "FULL_ATTACK_REPLACES");
    fixedLine(out, "RULE|COMBAT_REPORT|NEXT_ROUND_ONLY|CURRENT_INTEL|VISIBLE_RACE_PRECEDENCE");
    fixedLine(out,
              "RULE|SINGLE_CAPTURE|HOME_THEN_CAPTURE_THEN_PROBES_THEN_OTHER|ONE_SHIP|"
              "MIN_DEF_CARD|CURRENT_COMBAT_INTEL|PROJECTED_WIN");
    fixedLine(out, "RULE|RECOVERY_FORCE|ALL_REACHABLE_FIREPOWER");
    fixedLine(out, "RULE|CONSTRUCTION_DEFENSE|PLANNED_NET");
    fixedLine(out, "RULE|DEFENSE_BASE|1.5");
    fixedLine(out, "RULE|COMBAT_STRUCTURE_CAP|1|OWN_HOME_EXEMPT");
    fixedLine(out, "RULE|HOMEWORLD_LOSS|RECOVER");
    fixedLine(out, "RULE|THREAT_ROUTES|KNOWN_POSSIBLE");
    fixedLine(out, "RULE|ATTACK_SOURCES|COORDINATED");
    fixedLine(out, "RULE|SCRAP_PAYMENT|UNITY_ONLY|4|SCRAP_FIRST_PROVISIONAL");
    AuditLine(out, "RESOURCE").raw("SCRAP").n(c.NPCScrapBudget);
    // The range is the structure's own plus the race's scouting bonus; without a race row only the
    // structure's part counts.
    AuditLine(out, "RULE")
        .raw("LP_COVERAGE_RANGE")
        .n(cell<long long>(w.StructureIntelRangeAR, kStructureListeningPost, 0) +
           (race >= 0 ? cell<long long>(w.RaceScoutingRangeBonusAR, race, 0) : 0));
    // A home star that is unset, out of range or held by someone else puts the plan in recovery
    // mode.
    const bool homeHeld = c.NPCHomeStar >= 0 && c.NPCHomeStar < c.NPCStarCount &&
                          cell<int>(c.NPCOwnerAR, c.NPCHomeStar, 0) == c.NPCPlayerID;
    fixedLine(out, homeHeld ? "PLAN_MODE|PRIORITIES" : "PLAN_MODE|HOMEWORLD_RECOVERY");
    AuditLine(out, "BUILD").n(sc.BuildID);
    AuditLine(out, "CAMPAIGN").n(sc.CampaignIDHigh).n(sc.CampaignIDLow).text(sc.GalaxyName);
    AuditLine(out, "RECORDED").text(scr_FormatSaveTimestamp(g.platform.clock().dateTimeNow()));

    fixedLine(out,
              "COLUMNS|NPC|player_id|round|home_star_id|race_id|era|starting_credits|"
              "home_multiplier|other_multiplier|attack_multiplier");
    // Stars are numbered from 1 in the text, so 0 is free to mean no home star. The multipliers
    // fall back to 1 when the race has no row.
    AuditLine(out, "NPC")
        .n(c.NPCPlayerID)
        .n(c.NPCSnapshotTurn)
        .n(c.NPCHomeStar >= 0 ? c.NPCHomeStar + 1 : 0)
        .n(cell<int>(c.RoundIntelRaceIDAR, seat, 0))
        .n(c.NPCEra)
        .n(c.NPCBudget)
        .d(race >= 0 ? cell<double>(w.RaceNPCHomeDefenseMultiplierAR, race, 1.0) : 1.0)
        .d(race >= 0 ? cell<double>(w.RaceNPCOtherDefenseMultiplierAR, race, 1.0) : 1.0)
        .d(race >= 0 ? cell<double>(w.RaceNPCAttackCommitmentMultiplierAR, race, 1.0) : 1.0);
    AuditLine(out, "COUNTS").n(c.NPCStarCount).n(w.ShipTypeCount).n(w.StructureTypeCount);

    // The free era step the round engine gives the seat after its purchases.
    const int next = c.NPCEra + 1;
    const int cost = eraPurchasePrice(next);
    // The era is written as 0 when the next one would be 6 or when the starting budget is below
    // the cost. The cost is written either way.
    AuditLine(out, "NPC_EFFECT")
        .raw("AUTO_ERA_AFTER_PURCHASES")
        .n(next > 5 || c.NPCBudget < cost ? 0 : next)
        .n(cost);

    // Named because its fields come from a loop; the line feed follows when the function returns.
    // A missing entry reads as -1 and is written as player 0.
    AuditLine order(out, "TURNORDER");
    for (int i = 0; i < std::min(sc.TurnOrderCount, kMaxHumanPlayers); ++i)
        order.n(cell<int>(sc.TurnOrderPlayerAR, i, -1) + 1);
}

void tableLines(Game& g, std::string& out) {
    const obj_WorldState& w = g.WorldState;
    const int player = g.SimulationController.NPCPlayerID;
    fixedLine(out,
              "COLUMNS|SHIPTYPE|id|code|era|model|published_cost|true_cost|movement|hp|attack|"
              "defense|card|scouts");
    // The ship tables are indexed directly, so each one read here must hold ShipTypeCount entries.
    for (int t = 0; t < w.ShipTypeCount; ++t) {
        AuditLine(out, "SHIPTYPE")
            .n(w.ShipTypeIDAR[size_t(t)])
            .text(w.ShipCodeAR[size_t(t)])
            .n(w.ShipEraAR[size_t(t)])
            .text(w.ShipModelAR[size_t(t)])
            .n(w.ShipCostAR[size_t(t)])
            .fixed8(w.ShipTrueCostAR[size_t(t)])
            .n(w.ShipMovementAR[size_t(t)])
            .n(w.ShipHPAR[size_t(t)])
            .n(w.ShipAttackAR[size_t(t)])
            .n(w.ShipDefenseAR[size_t(t)])
            .n(w.ShipCARDAR[size_t(t)])
            .flag(w.ShipBaseScoutingAR[size_t(t)]);
    }
    fixedLine(out, "COLUMNS|PURCHASE_SHIP|id|effective_defense|effective_card");
    // The stats here are asked for this player through scr_WorldShipStat, whereas the SHIPTYPE
    // lines carry the plain table values.
    for (int t = 0; t < w.ShipTypeCount; ++t) {
        AuditLine(out, "PURCHASE_SHIP")
            .n(w.ShipTypeIDAR[size_t(t)])
            .n(scr_WorldShipStat(g, player, t, ShipStatID::DEF))
            .n(scr_WorldShipStat(g, player, t, ShipStatID::CARD));
    }
    fixedLine(out,
              "COLUMNS|STRUCTURETYPE|id|code|cost|hp_base|hp_per_era|defense|card|intel_range|"
              "prerequisite_id|hidden");
    // A structure's id is its position plus 1, unlike a ship type, whose id comes from a table.
    for (int k = 0; k < w.StructureTypeCount; ++k) {
        AuditLine(out, "STRUCTURETYPE")
            .n(k + 1)
            .text(w.StructureCodeAR[size_t(k)])
            .n(w.StructureCostAR[size_t(k)])
            .n(w.StructureHPBaseAR[size_t(k)])
            .n(w.StructureHPEraAR[size_t(k)])
            .n(w.StructureDefenseAR[size_t(k)])
            .n(w.StructureCARDAR[size_t(k)])
            .n(w.StructureIntelRangeAR[size_t(k)])
            .n(w.StructureUpgradeFromAR[size_t(k)])
            .flag(w.StructureHiddenAR[size_t(k)]);
    }
    // From here on the column lines describe rows that starBlock writes later, once per star. A
    // field added or moved there needs the same change here.
    fixedLine(out,
              "COLUMNS|STAR|id|known|connections_known|current_intel|owner_or_minus1|"
              "unit_owner_or_minus1|home_distance|combat_entities|structure_defense");
    fixedLine(out, "COLUMNS|MAP|star_id|x|y|income");
    fixedLine(out,
              "COLUMNS|FLEET|star_id|ship_id|quantity|observed_movement|observed_attack|"
              "observed_defense|observed_card|custom_estimate");
    fixedLine(out, "COLUMNS|STRUCTURE|star_id|structure_id|present|pending");
    fixedLine(out,
              "COLUMNS|EVALUATION|star_id|attack|defense|friendly_defense|incoming|"
              "possible_incoming|required_defense|gap|frontier");
    fixedLine(out,
              "COLUMNS|OBSERVATION|star_id|fresh_intel|fresh_race|fresh_self|effective_race|"
              "usable_combat_intel|report_status|event_round|event_sequence|probe_required");
    fixedLine(out, "COLUMNS|FRESH_SHIPS|star_id|complete_observation_per_ship_type");
    fixedLine(out,
              "COLUMNS|STRUCTURE_FACT|star_id|structure_id|fresh_complete|effective_defense_power");
    fixedLine(out, "COLUMNS|COMBAT_REPORT|star_id|original_NPCINTEL_record");
}

// Writes all lines of one star. It indexes the view's tables without checks, so viewSized must
// have passed for this view first.
void starBlock(Game& g, std::string& out, int s) {
    const obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const int id = s + 1;
    const int types = c.NPCShipTypeCount;
    const int structures = w.StructureTypeCount;
    AuditLine(out, "OBSERVATION")
        .n(id)
        .flag(c.NPCFreshIntelAR[size_t(s)])
        .n(c.NPCFreshRaceAR[size_t(s)])
        .flag(c.NPCFreshSelfAR[size_t(s)])
        .n(c.NPCObservedRaceAR[size_t(s)])
        .flag(c.NPCCombatTargetKnownAR[size_t(s)])
        .raw(c.NPCReportStatusAR[size_t(s)])
        .n(c.NPCReportRoundAR[size_t(s)])
        .n(c.NPCReportSequenceAR[size_t(s)])
        .flag(c.NPCProbeRequiredAR[size_t(s)]);
    // The record goes in unescaped, so its own bars become further fields of this line. Stars
    // without a report get no line.
    if (!c.NPCReportTextAR[size_t(s)].empty())
        AuditLine(out, "COMBAT_REPORT").n(id).raw(c.NPCReportTextAR[size_t(s)]);
    {
        // The enclosing braces end this line before the structure lines below begin.
        AuditLine fresh(out, "FRESH_SHIPS");
        fresh.n(id);
        for (int t = 0; t < types; ++t) fresh.flag(c.NPCFreshShipKnownAR(s, t));
    }
    // Written for every structure, known or not, so that the flag can tell a fresh fact from a gap
    // in knowledge.
    for (int k = 0; k < structures; ++k)
        AuditLine(out, "STRUCTURE_FACT")
            .n(id)
            .n(k + 1)
            .flag(c.NPCFreshStructureKnownAR(s, k))
            .n(c.NPCStructurePowerAR(s, k));
    // The view holds -1 for an owner it has not seen.
    AuditLine(out, "STAR")
        .n(id)
        .flag(c.NPCKnownAR[size_t(s)])
        .flag(c.NPCConnectionsKnownAR[size_t(s)])
        .flag(c.NPCIntelAR[size_t(s)])
        .n(c.NPCOwnerAR[size_t(s)])
        .n(c.NPCUnitOwnerAR[size_t(s)])
        .n(c.NPCHomeDistanceAR[size_t(s)])
        .n(c.NPCCombatEntitiesAR[size_t(s)])
        .n(c.NPCStructureDefenseAR[size_t(s)]);
    // The world's star tables are not among those viewSized measures, hence the reads with a
    // fallback.
    if (c.NPCKnownAR[size_t(s)])
        AuditLine(out, "MAP")
            .n(id)
            .d(cell<double>(w.StarXAR, s, 0))
            .d(cell<double>(w.StarYAR, s, 0))
            .n(cell<int>(w.StarIncomeAR, s, 0));
    for (int o : c.NPCLinksAR[size_t(s)]) AuditLine(out, "LINK").n(id).n(o + 1);
    // Ship types with no ships get no line, so a type absent from the FLEET lines has a count of
    // zero or less.
    for (int t = 0; t < types; ++t) {
        const int count = c.NPCShipCountAR(s, t);
        if (count <= 0) continue;
        AuditLine(out, "FLEET")
            .n(id)
            .n(w.ShipTypeIDAR[size_t(t)])
            .n(count)
            .n(c.NPCMovementAR(s, t))
            .n(c.NPCAttackStatAR(s, t))
            .n(c.NPCDefenseStatAR(s, t))
            .n(c.NPCCARDStatAR(s, t))
            .flag(c.NPCCustomEstimatedAR(s, t));
    }
    // A structure that is neither standing nor pending is left out; both flags are written because
    // either alone is enough for a line.
    for (int k = 0; k < structures; ++k) {
        const bool standing = c.NPCStructureAR(s, k);
        const bool pending = c.NPCStructurePendingAR(s, k);
        if (standing || pending)
            AuditLine(out, "STRUCTURE").n(id).n(k + 1).flag(standing).flag(pending);
    }
    AuditLine(out, "EVALUATION")
        .n(id)
        .d(c.NPCAttackPowerAR[size_t(s)])
        .d(c.NPCDefensePowerAR[size_t(s)])
        .d(c.NPCFriendlyDefenseAR[size_t(s)])
        .d(c.NPCIncomingAttackAR[size_t(s)])
        .d(c.NPCPossibleIncomingAttackAR[size_t(s)])
        .d(c.NPCRequiredDefenseAR[size_t(s)])
        .d(c.NPCDefenseGapAR[size_t(s)])
        .flag(c.NPCFrontierAR[size_t(s)]);
}

// The view's per-star tables hold every star the audit walks.
bool viewSized(const obj_SimulationController& c, const obj_WorldState& w) {
    const size_t n = size_t(std::max(0, c.NPCStarCount));
    // Lists each per-star table that starBlock indexes directly. A table newly read there must be
    // added here too. Longer tables are fine, shorter ones reject the whole view.
    for (size_t size : {c.NPCKnownAR.size(),
                        c.NPCIntelAR.size(),
                        c.NPCFreshIntelAR.size(),
                        c.NPCFreshRaceAR.size(),
                        c.NPCFreshSelfAR.size(),
                        c.NPCObservedRaceAR.size(),
                        c.NPCCombatTargetKnownAR.size(),
                        c.NPCReportStatusAR.size(),
                        c.NPCReportRoundAR.size(),
                        c.NPCReportSequenceAR.size(),
                        c.NPCProbeRequiredAR.size(),
                        c.NPCReportTextAR.size(),
                        c.NPCConnectionsKnownAR.size(),
                        c.NPCOwnerAR.size(),
                        c.NPCUnitOwnerAR.size(),
                        c.NPCHomeDistanceAR.size(),
                        c.NPCCombatEntitiesAR.size(),
                        c.NPCStructureDefenseAR.size(),
                        c.NPCLinksAR.size(),
                        c.NPCAttackPowerAR.size(),
                        c.NPCDefensePowerAR.size(),
                        c.NPCFriendlyDefenseAR.size(),
                        c.NPCIncomingAttackAR.size(),
                        c.NPCPossibleIncomingAttackAR.size(),
                        c.NPCRequiredDefenseAR.size(),
                        c.NPCDefenseGapAR.size(),
                        c.NPCFrontierAR.size()})
        if (size < n) return false;
    const int stars = c.NPCStarCount, types = c.NPCShipTypeCount, k = w.StructureTypeCount;
    // These grids need a row per star and a column per ship type; the structure grids further down
    // are measured against the structure count instead.
    for (const Grid<int>* grid : {&c.NPCShipCountAR, &c.NPCMovementAR, &c.NPCAttackStatAR,
                                  &c.NPCDefenseStatAR, &c.NPCCARDStatAR})
        if (grid->rows() < stars || grid->cols() < types) return false;
    for (const Grid<bool>* grid : {&c.NPCCustomEstimatedAR, &c.NPCFreshShipKnownAR})
        if (grid->rows() < stars || grid->cols() < types) return false;
    for (const Grid<bool>* grid :
         {&c.NPCStructureAR, &c.NPCFreshStructureKnownAR, &c.NPCStructurePendingAR})
        if (grid->rows() < stars || grid->cols() < k) return false;
    // The view may know fewer ship types than the world but not more, because the FLEET lines look
    // up the world's id for each of the view's types.
    return c.NPCStructurePowerAR.rows() >= stars && c.NPCStructurePowerAR.cols() >= k &&
           types <= w.ShipTypeCount;
}

// Accepts one spelling per number: "7" passes, while "07", "+7" and "0" do not. At most seven
// digits are read, so the sum cannot overflow. The value is stored even when it then fails the
// range test.
bool decimalIn(std::string_view digits, long long lo, long long hi, long long& out) {
    if (digits.empty() || digits.size() > 7 || digits[0] == '0') return false;
    long long v = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    out = v;
    return v >= lo && v <= hi;
}

// Player 2 at attempt 3 gives NPC_2_Plan3.txt. npcAuditNameValid takes this form apart again, so
// the two have to change together.
std::string auditName(int playerId, int attempt) {
    return "NPC_" + std::to_string(playerId) + "_Plan" + std::to_string(attempt) + ".txt";
}

}  // namespace

// Accepts just the names auditName can build for this player. NPC_2_Plan3.txt leaves the body
// 2_Plan3, which splits into id 2 and attempt 3; as both parts must be digits, no folder separator
// can get through.
bool npcAuditNameValid(std::string_view name, int playerId) {
    constexpr std::string_view head = "NPC_", mid = "_Plan", tail = ".txt";
    // The 2 stands for at least one digit in each number. The test also keeps head and tail from
    // overlapping, so the length of the body below cannot wrap around.
    if (name.size() < head.size() + mid.size() + tail.size() + 2) return false;
    if (name.substr(0, head.size()) != head || name.substr(name.size() - tail.size()) != tail)
        return false;
    const std::string_view body = name.substr(head.size(), name.size() - head.size() - tail.size());
    // Splits at the first match; a second one would land in the attempt part and fail there as a
    // non-digit.
    const size_t at = body.find(mid);
    if (at == std::string_view::npos) return false;
    long long id = 0, attempt = 0;
    return decimalIn(body.substr(0, at), 1, kMaxHumanPlayers, id) && id == playerId &&
           decimalIn(body.substr(at + mid.size()), 1, kMaxAuditAttempts, attempt);
}

Resumable<std::string> scr_NPCSnapshotAudit(Game& g) {
    const obj_SimulationController& c = g.SimulationController;
    std::string out;
    // The sizes are checked once, ahead of all slices, so the view's tables must not shrink until
    // the last star is written. A view that is not ready or too small gives an empty text.
    if (!c.NPCSnapshotReady || !viewSized(c, g.WorldState)) co_return out;
    out.reserve(auditReserve(c));
    snapshotHeader(g, out);
    tableLines(g, out);
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        starBlock(g, out, s);
    }
    fixedLine(out, "SNAPSHOT_END");
    co_return out;
}

// Without a plan the text still has its frame: no orders, the starting budget and scrap, and no
// recon lines.
Resumable<std::string> scr_NPCOrdersAudit(Game& g, bool planned) {
    const obj_SimulationController& c = g.SimulationController;
    const obj_ServerController& sc = g.ServerController;
    const int seat = c.NPCPlayerID - 1;
    const int count = planned ? roundStoreRows(sc, seat, cell<int>(sc.OrderCountAR, seat, 0)) : 0;
    std::string out;
    // Only an estimate per order and per star; a longer text simply grows past it.
    out.reserve(4096 + size_t(count) * 160 + size_t(std::max(0, c.NPCStarCount)) * 96);
    fixedLine(out,
              "COLUMNS|PLAN|planned_ok|order_count|remaining_published_budget|security_complete");
    if (planned) {
        AuditLine(out, "PLAN")
            .n(1)
            .n(count)
            .n(c.NPCPlannedBudget)
            .flag(c.NPCPlannedSecurityComplete);
    } else {
        AuditLine(out, "PLAN").n(0).n(0).n(c.NPCBudget).n(0);
    }
    AuditLine(out, "PLAN_RESOURCE").raw("SCRAP").n(planned ? c.NPCPlannedScrap : c.NPCScrapBudget);
    // The 20000 is written out here, so it has to follow kNPCBundleSearchLimit if that changes.
    if (planned)
        AuditLine(out, "PLANNER_LIMIT")
            .raw("ATTACK_BUNDLE_SEARCH")
            .n(20000)
            .flag(c.NPCPlannerSearchLimited)
            .flag(c.NPCOffenseSearchComplete);
    fixedLine(out,
              "COLUMNS|ORDER|sequence_1based|source_id|target_id_or_0|quantity|"
              "route_count_or_purchase_id|route_1_to_16|combat_flag|ship_type_id|"
              "group_id_or_payment_mode");
    fixedLine(out, "COLUMNS|ORDER_PURPOSE|sequence_1based|purpose|objective_star_or_0");
    fixedLine(out, "COLUMNS|RECON|star_id|probe_outcome|supply_outcome");
    for (int r = 0; r < count; ++r) {
        co_await scr_ServerWorkBudget(g);
        // A missing objective reads as -1 and is written as 0, and an order without a purpose
        // entry counts as NORMAL.
        const int objective = cell<int>(c.NPCOrderPurposeTargetAR, r, -1);
        AuditLine(out, "ORDER_PURPOSE")
            .n(r + 1)
            .raw(r < int(c.NPCOrderPurposeAR.size()) ? c.NPCOrderPurposeAR[size_t(r)] : "NORMAL")
            .n(objective >= 0 ? objective + 1 : 0);
        // Looked up after the budget call, so the reference is not held across a slice.
        const OrderRow& row = sc.NetworkOrderAR[size_t(roundStoreSlot(sc, seat, r))];
        AuditLine line(out, "ORDER");
        line.n(r + 1);
        for (uint32_t field : row) line.n(field);
    }
    // No size check guards this function, so the per-star tables below are read with fallbacks.
    const int stars = std::max(0, c.NPCStarCount);
    if (planned) {
        for (int s = 0; s < stars; ++s) {
            co_await scr_ServerWorkBudget(g);
            AuditLine(out, "RECON")
                .n(s + 1)
                .raw(cell<std::string>(c.NPCReconStatusAR, s, std::string()))
                .raw(cell<std::string>(c.NPCReconSupplyStatusAR, s, std::string()));
        }
    }
    fixedLine(out,
              "COLUMNS|PROJECTED|star_id|planner_friendly_defense|planner_required_defense|"
              "planner_gap");
    for (int s = 0; s < stars; ++s) {
        co_await scr_ServerWorkBudget(g);
        // Only the seat's own stars are listed, with the defence figures as the tables hold them
        // at the time of this call.
        if (cell<int>(c.NPCOwnerAR, s, 0) != c.NPCPlayerID) continue;
        AuditLine(out, "PROJECTED")
            .n(s + 1)
            .d(cell<double>(c.NPCFriendlyDefenseAR, s, 0))
            .d(cell<double>(c.NPCRequiredDefenseAR, s, 0))
            .d(cell<double>(c.NPCDefenseGapAR, s, 0));
    }
    // Repeats the order count of the PLAN line, so a text that was cut short can be told from a
    // whole one.
    AuditLine(out, "END").n(count);
    co_return out;
}

// True means the text was written or there was nothing to write, which includes a seat out of
// range. False means a failure, with the reason in NPCAuditLastError.
Resumable<bool> scr_NPCWriteAudit(Game& g, int seat) {
    obj_ServerController& sc = g.ServerController;
    if (seat < 0 || seat >= kMaxHumanPlayers) co_return true;
    std::string& pending = sc.NPCAuditPendingTextAR[size_t(seat)];
    if (pending.empty()) co_return true;
    // Leaves the pending text where it is, so a later call can write it once storage is ready.
    if (!sc.SaveReady || sc.CampaignIDHigh == 0 || sc.CampaignRoot.empty()) {
        sc.NPCAuditLastError = std::string(scr_Text(g, "Host save storage is unavailable."));
        co_return false;
    }
    FileSystem& fs = g.platform.files();
    const std::string audits = pathJoin(sc.CampaignRoot, "Host/NPCAudits");
    const std::string folder =
        pathJoin(audits, "Turn" + std::to_string(std::max(0, g.WorldState.TurnNumber)));
    // The result of makeDirs is not used, because the second dirExists decides: what counts is
    // that the folder is there, whoever made it.
    if (!fs.dirExists(folder)) (void)fs.makeDirs(folder);
    if (!fs.dirExists(folder)) {
        sc.NPCAuditLastError = std::string(scr_Text(g, "Could not create ")) + folder;
        co_return false;
    }
    // An attempt never replaces an earlier one, nor a temporary left by a failed write.
    std::string name, path;
    bool found = false;
    // With NPC_2_Plan1.txt present and NPC_2_Plan2.txt.tmp left over, player 2 gets attempt 3.
    for (int k = 1; k <= kMaxAuditAttempts; ++k) {
        co_await scr_ServerWorkBudget(g);
        name = auditName(seat + 1, k);
        path = pathJoin(folder, name);
        if (!fs.entryExists(path) && !fs.entryExists(path + ".tmp")) {
            found = true;
            break;
        }
    }
    if (!found) {
        sc.NPCAuditLastError =
            std::string(scr_Text(g, "Could not allocate an unused audit filename."));
        co_return false;
    }
    // Written a piece at a time with the flush and rename on a worker thread, so that a large
    // audit never holds a slice while the disk catches up. The text is held here meanwhile:
    // the pending slot may be cleared between slices, and the bytes must stay put.
    std::string text = std::move(pending);
    // A moved-from string may still hold text, and an empty slot is what marks that nothing is
    // pending.
    pending.clear();
    std::string detail;
    FileStep failed = FileStep::None;
    const bool written = co_await replaceFileInPieces(g, path, text, detail, &failed);
    if (!written) {
        g.platform.log().debug(detail);
        // Only a failure to open the temporary file is named as such; a failure at any other step
        // is reported against the final path.
        sc.NPCAuditLastError = failed == FileStep::OpenTemp
                                   ? std::string(scr_Text(g, "Could not open ")) + path + ".tmp"
                                   : std::string(scr_Text(g, "Could not finalize ")) + path;
        // Kept for a later call to write, unless the slot has been given new text meanwhile
        // (looked up afresh: the slices between may have rebuilt the seat records).
        if (size_t(seat) < sc.NPCAuditPendingTextAR.size()) {
            std::string& slot = sc.NPCAuditPendingTextAR[size_t(seat)];
            if (slot.empty()) slot = std::move(text);
        }
        co_return false;
    }
    // Set only after the write has succeeded, and without the folder, so the recorded name belongs
    // to a finished file.
    if (size_t(seat) < sc.NPCPlanAuditNameAR.size()) sc.NPCPlanAuditNameAR[size_t(seat)] = name;
    co_return true;
}
