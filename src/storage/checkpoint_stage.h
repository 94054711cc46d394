// The master checkpoint loader's staging: a file's records checked one by one into plain
// tables, by record group, before anything of the campaign is checked whole or applied.
#pragma once
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/resumable.h"
#include "npc/npc_combat_intel.h"
#include "sim/combat_deck.h"
#include "sim/order_row.h"
#include "sim/result_row.h"
#include "sim/world_state.h"
#include "storage/master_checkpoint_format.h"
#include "storage/save_codec.h"

struct Game;

inline constexpr int kStagedSeats = kMaxHumanPlayers;
// Player and star names are made to the name rule's 24 characters.
inline constexpr size_t kMaxStoredNameLength = 24;

// Printable ASCII of at most `limit` characters.
inline bool storedTextValid(std::string_view text, size_t limit) {
    if (text.size() > limit) return false;
    for (unsigned char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

inline int stagedInt(double v) {
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}
inline uint32_t stagedU32(double v) {
    if (!std::isfinite(v)) return 0;
    return uint32_t(std::clamp(std::trunc(v), 0.0, 4294967295.0));
}

// One record split once at its bars. A number field read through num() that holds text
// other than a number marks the record bad: such text was never written by the game.
class CheckpointFields {
  public:
    void split(std::string_view line) {
        line_ = line;
        count_ = 0;
        bad = false;
        size_t pos = 0;
        for (;;) {
            const size_t bar = line.find('|', pos);
            const size_t end = bar == std::string_view::npos ? line.size() : bar;
            if (count_ == views_.size()) views_.resize(views_.size() * 2 + 8);
            views_[count_++] = line.substr(pos, end - pos);
            if (bar == std::string_view::npos) break;
            pos = bar + 1;
        }
    }
    std::string_view line() const { return line_; }
    // Field n as stored, "" beyond the last.
    std::string_view tok(int n) const {
        return n >= 0 && size_t(n) < count_ ? views_[size_t(n)] : std::string_view();
    }
    // Field n as a number; 0 when empty.
    double num(int n) {
        const std::string_view t = tok(n);
        double v = 0;
        if (t.empty()) return 0;
        if (!saveParseNumber(t, v)) {
            bad = true;
            return 0;
        }
        return v;
    }
    // Field n as a whole number within [lo, hi]; false for an empty or non-numeric field.
    bool whole(int n, double lo, double hi, int* out = nullptr) const {
        double v = 0;
        if (!saveParseNumber(tok(n), v)) return false;
        if (v != std::floor(v) || v < lo || v > hi) return false;
        if (out) *out = int(v);
        return true;
    }
    bool flag01(int n) const { return tok(n) == "0" || tok(n) == "1"; }

    bool bad = false;

  private:
    std::string_view line_;
    std::vector<std::string_view> views_ = std::vector<std::string_view>(40);
    size_t count_ = 0;
};

struct StagedSeat {
    bool seen = false;
    int palette = 0, trim = 0, highlight = 0;
    std::string name;
    int race = 0, credits = 0, era = 1, scrap = 0, owed = 0;
    bool peakKnown = false;
    int peakStars = 0, peakRound = 0;
    std::string release;
    int home = -1;
    bool homeWhole = true;
    int planRound = 0, planCredits = 0, planEra = 1, planCount = 0;
    std::string planAudit;
    uint32_t opaqueHigh = 0, opaqueLow = 0;
    int kind = 0;
    uint32_t idHigh = 0, idLow = 0;
    bool turnPlayer = false;
    int orderCount = 0;
    double resultCount = 0, defenceCount = 0;
    int resultRound = 0;
    bool gm = false;
    bool duplicateRow = false;
    std::map<int, OrderRow> orders;
};

struct StagedDesign {
    bool defined = false, locked = false, legacy = false;
    int submitted = 0;
    std::array<int, 5> stats{};
};

struct StagedReport {
    ResultRow row{};
    std::string replay;
    std::vector<std::array<int, 4>> fleet;  // per ship row
};

struct StagedStar {
    bool seen = false;
    std::string name;
    double x = 0, y = 0;
    int owner = 0, income = 0, units = 0, unitOwner = 0, shipType = 0;
    std::vector<int> ships;
    std::vector<bool> structures;
    std::vector<int> links;
};

struct CheckpointStage {
    std::array<StagedSeat, kStagedSeats> seats;
    std::vector<StagedDesign> designs = std::vector<StagedDesign>(kHumanCustomDesignSlots);
    uint32_t high = 0, low = 0;
    std::string galaxyName, mapGen;
    int catalog = 0;
    bool catalogSeen = false;
    bool customEnabled = false, customSeen = false;
    double seed = 0;
    int deckPosition = kCombatDeckSize;
    std::array<int, kCombatDeckSize> cards{};
    std::array<bool, kCombatDeckSize> cardSeen{};
    std::array<int, 14> rankCount{};
    bool serverSeen = false, solo = false, npcs = false;
    int roster = 0;  // the session's roster count, 0 when not a whole 1 to 225
    bool timerKnown = false;
    int timeLimit = 1, deadlineRound = 0;
    double deadline = 0;
    bool visibilitySeen = false;
    int visibility = 0;
    bool postSeen = false, postValid = true, postActive = false, terminal = false;
    int postStart = 0, postResolved = 0, reason = 0, winner = 0;
    bool orderValid = false, orderCollided = false;
    std::vector<int> order;
    std::vector<bool> orderEarlier = std::vector<bool>(kStagedSeats, false);
    bool campaignValid = false;
    bool peaksValid = true;
    bool hostSeen = false, hostParticipates = false;
    bool headerOk = false, endSeen = false;
    bool stateSeen = false;
    int round = 0, players = 0, stars = 0, movement = 0;
    double scenarioSeed = 0;
    bool blockade = false;
    std::vector<StagedStar> starRows;
    std::vector<std::array<bool, 3>> knowledge;     // player x star: known, routes, current
    std::map<int, StagedReport> results, defences;  // slot = player index x 256 + row
    std::optional<NPCCombatIntelSectionReader> intel;
    int hostSeat = -1;  // found by the checks: the host's own seat index, or -1
};

// One record into the staging; "" when it was taken (an unknown tag is passed over), else the
// refusal text.
std::string stageCheckpointRecord(Game& g, CheckpointStage& st, CheckpointFields& f);

// Each group's records, as stageCheckpointRecord hands them on; the same result.
std::string stageCampaignRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                                MasterRecord record);
std::string stageSeatRecord(Game& g, CheckpointStage& st, CheckpointFields& f, MasterRecord record);
std::string stageGalaxyRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                              MasterRecord record);
std::string stageReportRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                              MasterRecord record);

// The campaign checked whole after its last record (see checkpoint_checks.cpp): true when it
// may be applied, with hostSeat found; false with SaveLastError set.
Resumable<bool> checkStagedCampaign(Game& g, CheckpointStage& st, std::string path);

// Every route is listed under both its ends, once each, and none leads back to its star.
bool stagedRoutesBothWays(const std::vector<StagedStar>& stars);
