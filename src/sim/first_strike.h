// Which units of a battle strike first and which start revealed to the enemy, with the rules
// of the interdimensional attack (race 13).
#pragma once

struct Game;

inline constexpr int kInterdimensionalRaceID = 13;

// Each takes the ship type or structure row, its owner's player id, the enemy's player id and
// the star index of the battle.
bool scr_CombatShipHasFirstStrike(const Game& g, int shipRow, int ownerId, int enemyId, int star);
bool scr_CombatShipStartsRevealed(const Game& g, int shipRow, int ownerId, int enemyId, int star);
bool scr_CombatStructureHasFirstStrike(const Game& g, int structureRow, int ownerId, int enemyId,
                                       int star);
bool scr_CombatStructureStartsRevealed(const Game& g, int structureRow, int ownerId, int enemyId,
                                       int star);

// The battle's set-up step for an interdimensional attack, after every revealed flag is set:
// decides CombatInterdimensionalHasValidTarget; without a valid target the defender strikes
// first and every attacking ship type with start units becomes revealed.
void combatDecideInterdimensionalTarget(Game& g);
