/*
 * Asks the race trait helpers about cloaked ships, hiding on the map, low-profile and cloaked
 * structures and detection, and compares the answers with one row of expected values per race.
 */
#include "sim/race_traits.h"

#include <gtest/gtest.h>

namespace {

// The one table's answers for every race it names, and for one it does not.
TEST(RaceTraits, ConcealmentQuestionsByRaceAndEra) {
    struct Case {
        int race;
        bool cloaksShipEra2, cloaksShipEra3, mayHideOnMap;
        bool structuresLowProfileEra3, structuresLowProfileEra4, structuresCloakedEra4;
        bool detectsOwnEra;
    };
    // Eras are chosen on both sides of a change: races 10 and 12 start cloaking ships in era 3,
    // and race 17's structures turn low-profile in era 4. Race 999 must answer no throughout.
    const Case cases[] = {
        {1, false, false, false, false, false, false, false},
        {5, false, false, false, false, false, false, true},
        {10, false, true, true, false, false, false, false},
        {12, false, true, true, false, false, false, false},
        // Cloaked structures hide in battle; only low-profile ones are withheld on the map.
        {16, true, true, true, false, false, true, false},
        {17, false, false, true, false, true, false, false},
        {21, false, false, true, false, false, false, false},
        {999, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raceCloaksShipEra(c.race, 2), c.cloaksShipEra2) << c.race;
        EXPECT_EQ(raceCloaksShipEra(c.race, 3), c.cloaksShipEra3) << c.race;
        // Takes no era, so race 10 answers yes here although its era 2 ships are not cloaked.
        EXPECT_EQ(raceShipsMayHideOnMap(c.race), c.mayHideOnMap) << c.race;
        EXPECT_EQ(raceStructuresLowProfile(c.race, 3), c.structuresLowProfileEra3) << c.race;
        EXPECT_EQ(raceStructuresLowProfile(c.race, 4), c.structuresLowProfileEra4) << c.race;
        EXPECT_EQ(raceStructuresCloaked(c.race, 4), c.structuresCloakedEra4) << c.race;
        EXPECT_EQ(raceTraits(c.race).detectsOwnEra, c.detectsOwnEra) << c.race;
    }
}

}  // namespace
