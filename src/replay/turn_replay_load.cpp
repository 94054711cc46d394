/*
 * Turns the client's result rows into the event table of the turn replay viewer, and copies the
 * star map the viewer plays on. scr_TurnReplayLoad empties the table, walks the rows in log order
 * and passes each text to turnReplayLoadRow, which has the turn section parsed and then adds the
 * battle, if there is a valid one. Events enter through scr_TurnReplayAddEvent, and truncateEvents
 * keeps the per-event vectors at one shared length, TurnEventCount. A section is taken whole or
 * not at all: after a broken record the table shrinks back to its earlier length.
 * scr_TurnReplayMapInit touches none of the events.
 */
#include "replay/turn_replay_load.h"

#include <algorithm>
#include <array>

#include "client/result_log_groups.h"
#include "client/result_rows.h"
#include "game.h"
#include "replay/combat_replay_format.h"

namespace {

// The fields of one record, split at "|"; field 0 is the letter.
struct Record {
    // Twelve slots cover the letter, the ten numbers of the longest purchase record and the field
    // after them, which counted() needs to look at.
    std::array<std::string_view, 12> field{};
    int count = 0;  // fields present, up to 12 (any beyond are never counted)
    // An absent field reads as an empty one, so callers can look past the end of a short record.
    std::string_view at(int i) const { return i < count ? field[size_t(i)] : std::string_view{}; }
    bool present(int i) const { return i < count; }
};

Record split(std::string_view text) {
    Record r;
    size_t pos = 0;
    while (r.count < int(r.field.size())) {
        const size_t bar = text.find('|', pos);
        // "T|5" gives two fields; "T|5|" gives a third, empty one, which counted() accepts.
        r.field[size_t(r.count++)] =
            text.substr(pos, bar == std::string_view::npos ? bar : bar - pos);
        if (bar == std::string_view::npos) break;
        pos = bar + 1;
    }
    return r;
}

// A counted field: 1 to 8 digits.
bool number(std::string_view t, int64_t& out) {
    // Eight digits keep the value at 99999999 or below, so the later casts to int cannot overflow.
    // A sign fails the digit test, so no value is negative.
    if (t.empty() || t.size() > 8) return false;
    int64_t v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    out = v;
    return true;
}

// Fields 1..n are numbers and the field after them is empty or absent.
bool counted(const Record& rec, int n, std::array<int64_t, 10>& out) {
    if (!rec.at(n + 1).empty()) return false;
    // Field i lands in out[i - 1], and n may be at most 10, the size of out.
    for (int i = 1; i <= n; ++i)
        if (!number(rec.at(i), out[size_t(i - 1)])) return false;
    return true;
}

// Upper bounds are enough because number() yields no negatives. v[0] is left to the caller, as its
// meaning depends on the record's letter.
bool colours(const std::array<int64_t, 10>& v) {
    return v[1] <= 20000 && v[2] <= 5 && v[3] <= 225 && v[4] <= 8 && v[5] <= 8;
}

bool structureCode(int64_t item) {
    return item >= 2001 && item <= 2009;
}

bool purchaseItem(int64_t item, const TurnReplayTables& t) {
    // The fixed codes pass before the ship table is looked at, so they are accepted even without
    // one.
    if (structureCode(item) || (item >= 1002 && item <= 1005)) return true;
    if (t.shipTypeIds == nullptr) return false;
    // Searches no further than both the table and the count allow: 9 ids with a count of 12 search
    // 9, and a negative count searches none.
    const size_t n = std::min(t.shipTypeIds->size(), size_t(std::max(0, t.shipTypeCount)));
    return std::find(t.shipTypeIds->begin(), t.shipTypeIds->begin() + long(n), item) !=
           t.shipTypeIds->begin() + long(n);
}

// Grows as well as shrinks. Entries gained by growing are value-initialized, which gives a new
// event its zero numbers, empty texts and empty node list.
void truncateEvents(obj_TurnReplay& r, int count) {
    const size_t n = size_t(count);
    r.TurnKindAR.resize(n);
    r.TurnPhaseAR.resize(n);
    r.TurnPositionAR.resize(n);
    r.TurnLabelAR.resize(n);
    r.TurnCombatAR.resize(n);
    r.TurnDataAR.resize(n);
    r.TurnNodeAR.resize(n);
    r.TurnEventCount = count;
}

// The section's records, or false at the first broken rule.
bool readRecords(obj_TurnReplay& r, std::string_view section, int phase, const std::string& caption,
                 const TurnReplayTables& tables, int& position) {
    // For example "F|3|100|0|0|0|0|2;N|7|40|60;N|9|80|20;Z;" sets expected to 2, and the two N
    // records bring it to 0, leaving the nodes 7, 40, 60, 9, 80, 20 on that event.
    int fleet = -1;    // the fleet event still taking nodes
    int expected = 0;  // nodes it still expects
    size_t pos = 0;
    while (pos < section.size()) {
        const size_t end = section.find(';', pos);
        if (end == std::string_view::npos) return false;
        const Record rec = split(section.substr(pos, end - pos));
        pos = end + 1;
        const std::string_view letter = rec.at(0);
        std::array<int64_t, 10> v{};
        if (letter == "GV1") continue;
        // Nothing may follow the Z, and the last fleet must have received all its nodes.
        if (letter == "Z") return pos == section.size() && expected == 0;
        if (letter == "T") {
            if (!counted(rec, 1, v)) return false;
            // Holds for the events that follow, until the next T.
            position = int(v[0]);
        } else if (letter == "F" || letter == "P") {
            // A new event may not start while the previous fleet is still owed nodes.
            if (expected != 0) return false;
            const bool isFleet = letter == "F";
            const int base = isFleet ? 7 : 9;
            // Both kinds may carry one more number than their base. When it is left out, its slot
            // in v stays 0 and passes the range checks below.
            const bool extra = !rec.at(base + 1).empty();
            if (!counted(rec, extra ? base + 1 : base, v) || !colours(v)) return false;
            if (isFleet) {
                // A fleet's v[0] is an index below the ship type count, whereas a purchase's v[0]
                // is an item id looked up by purchaseItem().
                if (v[6] < 1 || v[6] > 16 || v[7] > 1 || v[0] >= tables.shipTypeCount) return false;
            } else {
                if (extra && (v[9] > 1 || !structureCode(v[0]))) return false;
                if (!purchaseItem(v[0], tables)) return false;
            }
            const int e = scr_TurnReplayAddEvent(r, letter[0], phase, position, caption);
            // A full table fails the whole section, so the events it had already added are taken
            // back too.
            if (e < 0) return false;
            r.TurnDataAR[size_t(e)] = v;
            if (isFleet) {
                fleet = e;
                expected = int(v[6]);
                r.TurnNodeAR[size_t(e)].reserve(size_t(expected) * 3);
            }
        } else if (letter == "N") {
            if (expected == 0 || fleet < 0 || !counted(rec, 3, v)) return false;
            auto& nodes = r.TurnNodeAR[size_t(fleet)];
            nodes.insert(nodes.end(), {v[0], v[1], v[2]});
            --expected;
        } else {
            return false;
        }
    }
    return expected == 0;
}

}  // namespace

int scr_TurnReplayAddEvent(obj_TurnReplay& r, char kind, int phase, int position,
                           std::string caption) {
    if (r.TurnEventCount >= kTurnReplayMaxEvents) {
        // Stays set when the section is rolled back; scr_TurnReplayLoad clears it at the start of
        // the next load.
        r.TurnTruncated = true;
        return -1;
    }
    const int e = r.TurnEventCount;
    truncateEvents(r, e + 1);
    r.TurnKindAR[size_t(e)] = kind;
    r.TurnPhaseAR[size_t(e)] = phase;
    r.TurnPositionAR[size_t(e)] = position;
    r.TurnLabelAR[size_t(e)] = std::move(caption);
    return e;
}

bool turnReplayReadSection(obj_TurnReplay& r, std::string_view section, int phase,
                           const std::string& caption, const TurnReplayTables& tables,
                           int& position) {
    // A row without a turn section is no error; it just adds nothing.
    if (section.empty()) return true;
    // The length is tested before the substr, since size() - 2 would wrap around on a shorter
    // text.
    if (section.size() > kTurnReplayMaxSectionChars || section.size() < 2 ||
        section.substr(section.size() - 2) != "Z;")
        return false;
    const int before = r.TurnEventCount;
    if (readRecords(r, section, phase, caption, tables, position)) return true;
    // Only the events are undone; position keeps the last T read.
    truncateEvents(r, before);
    return false;
}

void turnReplayLoadRow(Game& g, std::string_view replayText, int phase,
                       const std::string& caption) {
    obj_TurnReplay& r = g.TurnReplay;
    const obj_ClientController& c = g.ClientController;
    const TurnReplayTables tables{c.ShipTypeCount, &c.ShipTypeIDAR};
    const int before = r.TurnEventCount;
    int position = 0;
    turnReplayReadSection(r, replaySectionView(replayText, "GV1"), phase, caption, tables,
                          position);
    // Comparing counts covers a missing section, a rejected one and one without any F or P record,
    // so the result of the read is not needed.
    if (r.TurnEventCount == before) scr_TurnReplayAddEvent(r, 'O', phase, position, caption);
    const std::string_view combat = replaySectionView(replayText, "HX2");
    if (!combat.empty() && scr_CombatReplayValidate(g, combat)) {
        // Added after the row's other events, so the battle comes last within its row.
        const int e = scr_TurnReplayAddEvent(r, 'B', phase, position, caption);
        // The view points into the row's text; the event keeps its own copy.
        if (e >= 0) r.TurnCombatAR[size_t(e)] = std::string(combat);
    }
}

void scr_TurnReplayMapInit(Game& g) {
    obj_TurnReplay& r = g.TurnReplay;
    const obj_ClientController& c = g.ClientController;
    const int n = std::max(0, c.StarCount);
    r.TurnMapCount = n;
    // Each assign replaces what an earlier opening left behind.
    r.TurnMapKnownAR.assign(size_t(n), 0);
    r.TurnMapXAR.assign(size_t(n), 0);
    r.TurnMapYAR.assign(size_t(n), 0);
    r.TurnMapIDAR.assign(size_t(n), 0);
    r.TurnMapLinkCountAR.assign(size_t(n), 0);
    r.TurnMapLinkAR.assign(size_t(n), {});
    // The client's arrays may be shorter than StarCount; a missing entry reads as the fallback,
    // whose type is also the result's type.
    auto get = [](const auto& v, size_t i, auto fallback) {
        return i < v.size() ? decltype(fallback)(v[i]) : fallback;
    };
    for (size_t i = 0; i < size_t(n); ++i) {
        const bool known = get(c.StarKnownAR, i, false);
        r.TurnMapKnownAR[i] = known;
        r.TurnMapXAR[i] = get(c.StarXAR, i, 0.0);
        r.TurnMapYAR[i] = get(c.StarYAR, i, 0.0);
        r.TurnMapIDAR[i] = get(c.StarIDAR, i, 0);
        // An unknown star keeps its place in the copy, but with no links.
        if (!known || i >= c.ConnectionAR.size()) continue;
        const std::vector<int>& links = c.ConnectionAR[i];
        const int count = std::clamp(get(c.ConnectionCountAR, i, 0), 0, int(links.size()));
        // Only links to stars of the copy, so drawing never looks past it.
        for (int k = 0; k < count; ++k)
            if (links[size_t(k)] >= 0 && links[size_t(k)] < n)
                r.TurnMapLinkAR[i].push_back(links[size_t(k)]);
        // Counts the links kept, not those offered: with 5 stars, links 1, 7 and 3 leave 1 and 3,
        // so 2.
        r.TurnMapLinkCountAR[i] = int(r.TurnMapLinkAR[i].size());
    }
    r.TurnSavedCameraX = g.CameraController.CameraX;
    r.TurnSavedCameraY = g.CameraController.CameraY;
    r.TurnSavedScale = g.CameraController.WorldScale;
    r.TurnCameraEvent = -1;
    r.TurnCameraWidth = r.TurnCameraHeight = 0;
    r.TurnSceneKnown = false;
}

bool scr_TurnReplayLoad(Game& g) {
    obj_TurnReplay& r = g.TurnReplay;
    const obj_ClientController& c = g.ClientController;
    truncateEvents(r, 0);
    r.TurnLoaded = false;
    r.TurnTruncated = false;
    r.TurnRound = c.ResultTurn;
    // Bounding by the size of ResultKindAR makes the unchecked ResultKindAR[i] below valid.
    const int rows = std::clamp(c.ResultCount, 0, int(c.ResultKindAR.size()));
    for (const int row : c.ResultLogOrderAR) {
        if (row < 0 || row >= rows) continue;
        const size_t i = size_t(row);
        const bool hidden = i < c.ResultLogHiddenAR.size() && c.ResultLogHiddenAR[i];
        // Only hidden combat rows are passed over; a hidden row of another kind still adds its
        // events.
        if (hidden && c.ResultKindAR[i] == kResultKindCombat) continue;
        const std::string caption = i < c.ResultReasonAR.size() ? c.ResultReasonAR[i] : "";
        // A row with no text entry adds nothing, while one with an empty text still gets its "O"
        // event.
        if (i >= c.ResultCombatReplayTextAR.size()) continue;
        const std::string& text = c.ResultCombatReplayTextAR[i];
        turnReplayLoadRow(g, text, clientResultLogGroup(g, row), caption);
    }
    r.TurnIndex = 0;
    r.TurnClock = 0;
    r.TurnSpeed = 1;
    r.TurnPaused = r.TurnWaitingBattle = r.TurnBattleResolved = false;
    r.TurnSurvivorCount = 0;
    r.TurnSurvivorAR.clear();
    r.TurnSurvivorsKnown = false;
    r.TurnSceneX = r.TurnSceneY = 0;
    r.TurnScaffoldCount = 0;
    r.TurnScaffoldAR.clear();
    // With no events there is nothing to play, so playback starts out finished.
    r.TurnFinished = r.TurnEventCount == 0;
    r.TurnLoaded = true;
    return true;
}
