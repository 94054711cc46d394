// The host's combat replay recorder: per-round shot and damage buffers, the M record, the
// round flush, and the bookkeeping that drops a section a client would refuse.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/resumable.h"

struct Game;
struct obj_SimulationController;

// Recorder fields of obj_SimulationController. Buffers hold one round; entries beyond the
// counts are stale and never read.
struct CombatReplayRecorder {
    bool CombatReplayCapture = false;
    std::string CombatReplayText;        // volley summary, then "~" and the section
    std::string CombatReplayDetailText;  // the section being built, from "HX2;"

    int CombatReplayShooterSide = 0;  // 0 attacker, 1 defender
    int CombatReplayShooterKind = 0;  // 0 ship type, 1 structure
    int CombatReplayShooterType = 0;

    int CombatReplayShotCount = 0;
    std::vector<int> CombatReplayShotSideAR;
    std::vector<int> CombatReplayShotKindAR;
    std::vector<int> CombatReplayShotTypeAR;
    std::vector<int> CombatReplayShotOrdinalAR;
    std::vector<int> CombatReplayShotHitsAR;
    std::vector<bool> CombatReplayShotCriticalAR;
    std::vector<bool> CombatReplayShotCripplingAR;

    int CombatReplayDamageSide = 0;
    std::array<int, 2> CombatReplayDamageCountAR{0, 0};
    std::array<std::vector<int>, 2> CombatReplayDamageKindAR;
    std::array<std::vector<int>, 2> CombatReplayDamageTypeAR;
    std::array<std::vector<int>, 2> CombatReplayDamageOrdinalAR;
    std::array<std::vector<int>, 2> CombatReplayDamageDestroyedAR;
    // Present from creation, so a disabled point can be recorded before any other entry.
    std::array<std::vector<int>, 2> CombatReplayDamageDisabledAR{std::vector<int>{0},
                                                                 std::vector<int>{0}};
    std::array<int, 2> CombatReplayDamageCursorAR{0, 0};

    // Set when the section grows past what a client accepts (characters, units or events):
    // recording stops at once, the buffers are released, and the battle's replay text then
    // carries no combat replay section. The battle itself is fought in full regardless.
    bool CombatReplayOverflow = false;
    int64_t CombatReplayUnitTotal = 0;      // units declared by the A, D, B and I records
    int64_t CombatReplayEventTotal = 0;     // event records already in the detail text
    int64_t CombatReplayPendingNCount = 0;  // disabled points buffered in this round
};

// Appends the M record (turn position, both eras, both sides' palette and accents); true.
bool scr_CombatReplayMetadata(Game& g, int attackerId, int defenderId);

// Buffers one shot of the current shooter; its index, or -1 while nothing is captured.
int scr_CombatReplayRecordShot(Game& g, int hits, int ordinal, bool critical = false);

// Buffers one damage point in the list of `side`; its index, or -1 while nothing is captured.
int scr_CombatReplayRecordDamage(Game& g, int side, int kind, int type, int ordinal, bool destroyed,
                                 bool disabled = false);

// Writes the round's R, S, H, N and E records to the detail text; true. One round may hold
// nearly the section's whole event limit (milliseconds of text), so the shots' records are
// written with budget tests between them.
Resumable<bool> scr_CombatReplayFlushRound(Game& g, int round, int firstStrike);

// --- What the battle uses to frame the section. ---

// Starts a battle's capture: empty texts, "HX2;", capture on, no overflow.
void combatReplayBegin(obj_SimulationController& sc);
// Empties the round buffers (before the first-strike exchange and every ordinary round).
void combatReplayBeginRound(obj_SimulationController& sc);
// Appends a unit record ("A|...;" and the like) that declares `units` units.
void combatReplayAppendUnitRecord(obj_SimulationController& sc, std::string_view record,
                                  int64_t units);
// Appends an event record written by the battle itself (the X records).
void combatReplayAppendEventRecord(obj_SimulationController& sc, std::string_view record);
// Whether shots and damage points are being recorded now.
bool combatReplayRecording(const obj_SimulationController& sc);
// Ends the capture: closes the section with "Z;" and appends "~" and the section to the replay
// text, unless it overflowed; capture off.
void combatReplayFinish(obj_SimulationController& sc);
