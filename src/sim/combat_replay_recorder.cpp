/*
 * Builds the text of a battle's replay section and gives it up once it would exceed the limits.
 * After combatReplayBegin, unit, event and metadata records go straight into the detail text,
 * while shots and damage points wait in buffers until scr_CombatReplayFlushRound pairs them and
 * writes them out. combatReplayBeginRound has to run before the next round, because the flush
 * leaves the buffer counts as they are. combatReplayFinish joins the section to the replay text.
 * An overflow discards the section, and recording stays off until the next combatReplayBegin.
 */
#include "sim/combat_replay_recorder.h"

#include <charconv>

#include "game.h"
#include "sim/combat_replay_limits.h"
#include "sim/player_colours.h"

namespace {

// "L|a|b|...;", formed on the stack and appended at once: a battle writes millions of these,
// and one append per record costs a fraction of one per character.
template <size_t N>
void appendRecord(std::string& out, char letter, const int64_t (&fields)[N]) {
    // Twenty characters are enough for the longest 64-bit value, a minus sign and 19 digits. Two
    // fields therefore get 44 bytes, and the conversion cannot run out of room, which is why its
    // error code is not read.
    char buf[2 + N * 21];  // the letter, "|" and at most 20 characters per field, ";"
    char* at = buf;
    *at++ = letter;
    for (int64_t f : fields) {
        *at++ = '|';
        at = std::to_chars(at, buf + sizeof buf, f).ptr;
    }
    *at++ = ';';
    out.append(buf, size_t(at - buf));
}

template <class T>
void storeAt(std::vector<T>& v, int index, T value) {
    // The vector grows but never shrinks here, so later rounds overwrite old entries in place.
    // That is why the counts, not the vector sizes, tell how much is valid.
    if (static_cast<size_t>(index) >= v.size()) v.resize(static_cast<size_t>(index) + 1);
    v[static_cast<size_t>(index)] = value;
}

template <class T>
void release(std::vector<T>& v) {
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<T>().swap(v);
}

// Drops the section and every round buffer together with its count, so no count points into
// released memory. CombatReplayText is left alone, so a battle that overflows keeps its volley
// summary.
void overflow(obj_SimulationController& sc) {
    sc.CombatReplayOverflow = true;
    std::string().swap(sc.CombatReplayDetailText);
    sc.CombatReplayShotCount = 0;
    release(sc.CombatReplayShotSideAR);
    release(sc.CombatReplayShotKindAR);
    release(sc.CombatReplayShotTypeAR);
    release(sc.CombatReplayShotOrdinalAR);
    release(sc.CombatReplayShotHitsAR);
    release(sc.CombatReplayShotCriticalAR);
    release(sc.CombatReplayShotCripplingAR);
    for (int s = 0; s < 2; ++s) {
        sc.CombatReplayDamageCountAR[s] = 0;
        release(sc.CombatReplayDamageKindAR[s]);
        release(sc.CombatReplayDamageTypeAR[s]);
        release(sc.CombatReplayDamageOrdinalAR[s]);
        release(sc.CombatReplayDamageDestroyedAR[s]);
        sc.CombatReplayDamageDisabledAR[s].assign(1, 0);
    }
    sc.CombatReplayPendingNCount = 0;
}

// The events the section will hold once the open round is flushed and "Z;" closes it. In a
// battle every buffered damage point is written (a side never takes more points than the
// shots aimed at it scored), so this is exact, not an estimate.
int64_t projectedEvents(const obj_SimulationController& sc) {
    // The 2 stands for the R and E records and the last 1 for the closing record. With 100 events
    // written, 10 shots, 4 and 3 damage points and 2 of them disabled, the sum is 100 + 2 + 10 + 7
    // + 2 + 1 = 122.
    return sc.CombatReplayEventTotal + 2 + sc.CombatReplayShotCount +
           sc.CombatReplayDamageCountAR[0] + sc.CombatReplayDamageCountAR[1] +
           sc.CombatReplayPendingNCount + 1;
}

void checkCommitted(obj_SimulationController& sc) {
    if (sc.CombatReplayOverflow) return;
    // One event and two characters are held back for the closing "Z;", so combatReplayFinish can
    // append it without another check. Landing exactly on a limit is still accepted.
    if (sc.CombatReplayUnitTotal > kCombatReplayMaxUnits ||
        sc.CombatReplayEventTotal + 1 > kCombatReplayMaxEvents ||
        sc.CombatReplayDetailText.size() + 2 > kCombatReplayMaxChars)
        overflow(sc);
}

int playerEra(const obj_WorldState& w, int id) {
    // An ID without a player, such as 0 for an unowned star, counts as era 1. Both the player
    // count and the array size are tested, so neither can lead to a read past the end.
    if (id < 1 || id > w.PlayerCount || id > static_cast<int>(w.PlayerEraAR.size())) return 1;
    return w.PlayerEraAR[static_cast<size_t>(id - 1)];
}

}  // namespace

bool combatReplayRecording(const obj_SimulationController& sc) {
    return sc.CombatReplayCapture && !sc.CombatReplayOverflow;
}

void combatReplayBegin(obj_SimulationController& sc) {
    sc.CombatReplayOverflow = false;
    sc.CombatReplayUnitTotal = 0;
    sc.CombatReplayEventTotal = 0;
    sc.CombatReplayText.clear();
    sc.CombatReplayDetailText = "HX2;";
    sc.CombatReplayCapture = true;
    combatReplayBeginRound(sc);
}

// Only the counts go back to zero; the vectors keep their memory and are overwritten from index 0.
void combatReplayBeginRound(obj_SimulationController& sc) {
    sc.CombatReplayShotCount = 0;
    sc.CombatReplayDamageCountAR = {0, 0};
    sc.CombatReplayPendingNCount = 0;
}

void combatReplayAppendUnitRecord(obj_SimulationController& sc, std::string_view record,
                                  int64_t units) {
    if (!combatReplayRecording(sc)) return;
    sc.CombatReplayUnitTotal += units;
    sc.CombatReplayDetailText += record;
    // The test follows the append, so the text may briefly exceed the limit before the whole
    // section is dropped.
    checkCommitted(sc);
}

void combatReplayAppendEventRecord(obj_SimulationController& sc, std::string_view record) {
    if (!combatReplayRecording(sc)) return;
    ++sc.CombatReplayEventTotal;
    sc.CombatReplayDetailText += record;
    checkCommitted(sc);
}

void combatReplayFinish(obj_SimulationController& sc) {
    // After an overflow no "~" is added, so the replay text ends with the summary. Capture goes
    // off in both cases.
    if (combatReplayRecording(sc)) {
        sc.CombatReplayDetailText += "Z;";
        ++sc.CombatReplayEventTotal;
        sc.CombatReplayText += '~';
        sc.CombatReplayText += sc.CombatReplayDetailText;
    }
    sc.CombatReplayCapture = false;
}

bool scr_CombatReplayMetadata(Game& g, int attackerId, int defenderId) {
    const obj_WorldState& w = g.WorldState;
    const std::vector<int>& order = g.ServerController.PlayerTurnOrderAR;
    // Stays 0 when the attacker has no entry in the turn order.
    int position = 0;
    if (attackerId > 0 && attackerId <= static_cast<int>(order.size()))
        position = order[static_cast<size_t>(attackerId - 1)];
    const int64_t fields[] = {position,
                              playerEra(w, attackerId),
                              playerEra(w, defenderId),
                              scr_PlayerPaletteIndex(&w, attackerId),
                              scr_PlayerAccentIndex(&w, attackerId, 1),
                              scr_PlayerAccentIndex(&w, attackerId, 2),
                              scr_PlayerPaletteIndex(&w, defenderId),
                              scr_PlayerAccentIndex(&w, defenderId, 1),
                              scr_PlayerAccentIndex(&w, defenderId, 2)};
    obj_SimulationController& sc = g.SimulationController;
    if (sc.CombatReplayOverflow) return true;
    appendRecord(sc.CombatReplayDetailText, 'M', fields);
    checkCommitted(sc);
    return true;
}

// Side, kind and type come from the controller's shooter fields, so the battle has to set those
// before the call. Negative hits and ordinals are stored as 0.
int scr_CombatReplayRecordShot(Game& g, int hits, int ordinal, bool critical) {
    obj_SimulationController& sc = g.SimulationController;
    if (!combatReplayRecording(sc)) return -1;
    const int i = sc.CombatReplayShotCount;
    storeAt(sc.CombatReplayShotSideAR, i, sc.CombatReplayShooterSide);
    storeAt(sc.CombatReplayShotKindAR, i, sc.CombatReplayShooterKind);
    storeAt(sc.CombatReplayShotTypeAR, i, sc.CombatReplayShooterType);
    storeAt(sc.CombatReplayShotOrdinalAR, i, ordinal > 0 ? ordinal : 0);
    storeAt(sc.CombatReplayShotHitsAR, i, hits > 0 ? hits : 0);
    storeAt(sc.CombatReplayShotCriticalAR, i, critical);
    // Starts as false; the flush writes whatever value the entry holds by then.
    storeAt(sc.CombatReplayShotCripplingAR, i, false);
    sc.CombatReplayShotCount = i + 1;
    // The whole open round is counted with each shot, so a section that is too long is dropped
    // here and not only at the flush. The entry just stored is gone then, hence -1.
    if (projectedEvents(sc) > kCombatReplayMaxEvents) {
        overflow(sc);
        return -1;
    }
    return i;
}

int scr_CombatReplayRecordDamage(Game& g, int side, int kind, int type, int ordinal, bool destroyed,
                                 bool disabled) {
    obj_SimulationController& sc = g.SimulationController;
    if (!combatReplayRecording(sc) || side < 0 || side > 1) return -1;
    // Points are listed under the side that was hit, in the order they are recorded. The flush
    // hands them out to shots in that same order.
    const int i = sc.CombatReplayDamageCountAR[side];
    storeAt(sc.CombatReplayDamageKindAR[side], i, kind);
    storeAt(sc.CombatReplayDamageTypeAR[side], i, type);
    storeAt(sc.CombatReplayDamageOrdinalAR[side], i, ordinal);
    storeAt(sc.CombatReplayDamageDestroyedAR[side], i, destroyed ? 1 : 0);
    storeAt(sc.CombatReplayDamageDisabledAR[side], i, disabled ? 1 : 0);
    sc.CombatReplayDamageCountAR[side] = i + 1;
    // A disabled point costs a second event, its N record, so it is counted apart from the damage
    // count.
    if (disabled) ++sc.CombatReplayPendingNCount;
    if (projectedEvents(sc) > kCombatReplayMaxEvents) {
        overflow(sc);
        return -1;
    }
    return i;
}

Resumable<bool> scr_CombatReplayFlushRound(Game& g, int round, int firstStrike) {
    obj_SimulationController& sc = g.SimulationController;
    if (sc.CombatReplayOverflow) co_return true;
    std::string& out = sc.CombatReplayDetailText;
    // Starts at 2 for the R and E records that frame the round.
    int64_t events = 2;
    appendRecord(out, 'R', {int64_t(round), int64_t(firstStrike)});
    // There is one cursor per side, kept across shots, so each damage point is written at most
    // once.
    sc.CombatReplayDamageCursorAR = {0, 0};
    for (int i = 0; i < sc.CombatReplayShotCount; ++i) {
        // A shot's records take a fraction of a microsecond, about what a timer read costs, so
        // the budget is tested every 64 shots.
        if (i % 64 == 0) co_await scr_ServerWorkBudget(g);
        const size_t k = static_cast<size_t>(i);
        const int side = sc.CombatReplayShotSideAR[k];
        const int hits = sc.CombatReplayShotHitsAR[k];
        appendRecord(
            out, 'S',
            {int64_t(side), int64_t(sc.CombatReplayShotKindAR[k]),
             int64_t(sc.CombatReplayShotTypeAR[k]), int64_t(sc.CombatReplayShotOrdinalAR[k]),
             int64_t(hits), int64_t(sc.CombatReplayShotCriticalAR[k] ? 1 : 0),
             int64_t(sc.CombatReplayShotCripplingAR[k] ? 1 : 0)});
        ++events;
        // A shot hits the opposite side, 0 against 1 and 1 against 0. A side outside that range
        // leaves its S record without hits.
        const int target = 1 - side;
        if (target < 0 || target > 1) continue;
        int& cursor = sc.CombatReplayDamageCursorAR[target];
        // Each shot takes as many points as it has hits. If three shots at one side score 2, 1 and
        // 3 hits and 4 points are buffered, they take points 0 and 1, point 2, and point 3; the
        // last one then stops because the list is used up.
        for (int h = 0; h < hits && cursor < sc.CombatReplayDamageCountAR[target]; ++h) {
            const size_t e = static_cast<size_t>(cursor);
            const int64_t kind = sc.CombatReplayDamageKindAR[target][e];
            const int64_t type = sc.CombatReplayDamageTypeAR[target][e];
            const int64_t ordinal = sc.CombatReplayDamageOrdinalAR[target][e];
            appendRecord(out, 'H',
                         {int64_t(target), kind, type, ordinal,
                          int64_t(sc.CombatReplayDamageDestroyedAR[target][e])});
            ++events;
            if (sc.CombatReplayDamageDisabledAR[target][e]) {
                appendRecord(out, 'N', {int64_t(target), kind, type, ordinal});
                ++events;
            }
            ++cursor;
        }
    }
    appendRecord(out, 'E', {int64_t(round), int64_t(firstStrike)});
    // The total is raised only once the round is complete, and the check after it can still drop
    // the section, most likely for its length in characters.
    sc.CombatReplayEventTotal += events;
    checkCommitted(sc);
    co_return true;
}
