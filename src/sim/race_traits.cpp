/*
 * Looks a race up by id in a small constant table and answers each concealment question from the
 * row found. Ids without a row share one all-zero row, so every yes-or-no question about them
 * comes out false.
 */
#include "sim/race_traits.h"

namespace {

constexpr RaceTraits kRaceTraits[] = {
    {.raceId = 5, .detectsOwnEra = true},
    {.raceId = 10, .shipCloakEra = 3},
    {.raceId = 12, .shipCloakEra = 3},
    {.raceId = 16, .shipCloakEra = 2, .structureCloakEra = 4},
    {.raceId = 17, .shipsLowProfile = true, .structureLowProfileEra = 4},
    {.raceId = 21, .shipsLowProfile = true},
};
constexpr RaceTraits kNoTraits{};

}  // namespace

const RaceTraits& raceTraits(int raceId) {
    for (const RaceTraits& t : kRaceTraits)
        if (t.raceId == raceId) return t;
    return kNoTraits;
}

bool raceCloaksShipEra(int raceId, int shipEra) {
    const int from = raceTraits(raceId).shipCloakEra;
    // Testing from > 0 keeps 0 meaning never, since any era would pass shipEra >= 0. Race 16 has 2
    // here: era 1 fails, era 2 passes.
    return from > 0 && shipEra >= from;
}

bool raceShipsMayHideOnMap(int raceId) {
    const RaceTraits& t = raceTraits(raceId);
    return t.shipsLowProfile || t.shipCloakEra > 0;
}

bool raceStructuresCloaked(int raceId, int playerEra) {
    const int from = raceTraits(raceId).structureCloakEra;
    return from > 0 && playerEra >= from;
}

bool raceStructuresLowProfile(int raceId, int playerEra) {
    const int from = raceTraits(raceId).structureLowProfileEra;
    return from > 0 && playerEra >= from;
}
