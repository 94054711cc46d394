// The concealment abilities the rules tie to a race id rather than to a rule-table column, as
// one table, and the questions the concealment mask, the snapshot and NPC perception ask of it.
#pragma once

struct RaceTraits {
    int raceId = 0;
    // Ship types of this era and up are cloaked (every channel, true cost x 1.5); 0: none.
    int shipCloakEra = 0;
    // Low profile: every ship of the race is concealed from opponents' map intel.
    bool shipsLowProfile = false;
    // From this player era on the race's structures are cloaked; 0: never.
    int structureCloakEra = 0;
    // From this player era on the race's structures are low profile (map only); 0: never.
    int structureLowProfileEra = 0;
    // Its scouting observers see through the concealment of targets of their own era.
    bool detectsOwnEra = false;
};

// The race's row of the table; a race without such abilities (or no race) gets one of zeros.
const RaceTraits& raceTraits(int raceId);

// Whether the race cloaks ship types of this era.
bool raceCloaksShipEra(int raceId, int shipEra);
// Whether ships of the race are ever concealed on the map: low profile, or cloaked from some
// era on. Only such a fleet can be withheld from another player's map.
bool raceShipsMayHideOnMap(int raceId);
// Whether the race's structures are cloaked, or low profile, at this player era.
bool raceStructuresCloaked(int raceId, int playerEra);
bool raceStructuresLowProfile(int raceId, int playerEra);
