/*
 * Works out how hidden a ship type or structure is and whether an observer sees through that. The
 * first function folds the row, its owner and the current battle into one mask. The second tests a
 * single channel bit of such a mask against the observer's era, race and scouting.
 */
#include "sim/concealment.h"

#include <algorithm>

#include "game.h"
#include "sim/race_traits.h"

int scr_EntityConcealmentMask(const Game& g, int kind, int row, int ownerId, int purpose) {
    (void)purpose;
    const obj_WorldState& w = g.WorldState;
    const bool ship = kind == kEntityShipType;
    if (ship ? (row < 0 || row >= w.ShipTypeCount) : (row < 0 || row >= w.StructureTypeCount))
        return 0;
    if (kind != kEntityShipType && kind != kEntityStructure) return 0;

    int mask = 0;
    // The largest value replaces smaller ones and bits are not merged: 1 followed by 6 gives 6,
    // which lacks the map bit.
    auto raise = [&mask](int value) { mask = std::max(mask, value); };
    const size_t r = static_cast<size_t>(row);
    if (ship && w.ShipCloakedAR[r]) raise(7);
    if (!ship && w.StructureHiddenAR[r]) raise(7);

    if (ownerId >= 1 && ownerId <= w.PlayerCount) {
        const int race = w.PlayerRaceIDAR[static_cast<size_t>(ownerId - 1)];
        const int era = w.PlayerEraAR[static_cast<size_t>(ownerId - 1)];
        if (ship) {
            if (raceTraits(race).shipsLowProfile) raise(1);
            if (raceCloaksShipEra(race, w.ShipEraAR[r])) raise(7);
        } else {
            if (raceStructuresCloaked(race, era)) raise(7);
            if (raceStructuresLowProfile(race, era)) raise(1);
        }
    }
    const obj_SimulationController& sc = g.SimulationController;
    if (ship && sc.CombatInterdimensionalAttack && ownerId > 0 &&
        ownerId == sc.CombatInterdimensionalOwner)
        raise(6);
    return mask;
}

bool scr_EntityIsDetected(int observerEra, int observerRaceId, bool observerScouts, int targetEra,
                          int mask, int channelBit, bool bypass) {
    if (mask <= 0 || (mask & channelBit) == 0) return true;
    if (bypass) return false;
    if (!observerScouts) return false;
    // A target of era 3 needs an observer of era 4, or of era 3 when its race detects its own era.
    const int required = raceTraits(observerRaceId).detectsOwnEra ? targetEra : targetEra + 1;
    return observerEra >= required;
}
