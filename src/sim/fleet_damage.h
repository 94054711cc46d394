// Where one side's hits land: ordinary damage (cheapest target first, whole pools) and the
// crippling shots of race 3 (one point per unit, rotating, disabling what survives).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/resumable.h"

struct Game;

inline constexpr int kCripplingRaceID = 3;

// The damage view: one target side of a battle, loaded by the battle before each damage step.
// Indexed by ship row (Fleet*AR) and structure row (FleetStructure*AR); flags are 0 or 1.
struct DamageView {
    std::vector<int> FleetHPAR;      // HP pool per ship type; units = pool / unit HP rounded up
    std::vector<int> FleetUnitHPAR;  // HP of one unit, taken as at least 1
    std::vector<int> FleetRevealedAR;
    std::vector<int> FleetStructureHPAR;
    std::vector<int> FleetStructureRevealedAR;
    bool DamageIncludesStructures = false;
    bool DamageRevealedOnly = false;
    int FleetOwnerID = 0;  // ship targets are ordered by this player's damage costs

    // The owner's damage cost per ship type, looked up once per loaded view: the battle sets
    // the owner to -1 whenever it loads a view, and the first damage call fills it.
    std::vector<double> FleetDamageCostAR;
    int FleetDamageCostOwner = -1;
};

// The crippling state of one application (one side's hits in one battle round).
struct CripplingState {
    // HP left in each single unit, by target side, ship row and unit ordinal. Rows grow to the
    // type's unit count, so any fleet size is held.
    std::array<std::vector<std::vector<int>>, 2> CripplingUnitHPAR;
    bool CripplingStateActive = false;
    // The candidate hit last; -1 and -1 at the start of an application. Keys order candidates
    // by ship row, then ordinal, with every structure after every ship unit.
    double CripplingCursorCost = -1;
    int64_t CripplingCursorKey = -1;
    bool CripplingApplying = false;

    // Per ship row of the built table: the next unit at or after an ordinal whose entry is
    // still above 0 (path-compressed), so a rotation skips destroyed units cheaply.
    std::vector<std::vector<int>> CripplingNextLiveAR;
};

// Cursor key of a ship unit and of a structure.
int64_t cripplingShipKey(int shipRow, int ordinal);
int64_t cripplingStructureKey(int structureRow);

// Deals `damage` as ordinary damage on the loaded view; the part that found no target.
Resumable<int> scr_ApplyFleetDamage(Game& g, int damage);
// Deals the firing side's hits of the round shot by shot (critical shots as crippling); 0.
Resumable<int> scr_ApplyCombatVolleyDamage(Game& g, int totalHits, int firingSide);
// Deals the points of one critical shot as crippling damage; the points left without target.
int scr_ApplyCripplingDamage(Game& g, int points);
