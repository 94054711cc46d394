// The texts the player reads about races, ship types and structure types, built from the
// client's own rule tables and world mirror.
#pragma once
#include <string>

struct Game;

// Race functions take a race row (table index; row r holds race id r + 1, the last row the test
// race). A row outside the table answers "Unknown race".
std::string scr_RaceAbilityLabel(const Game& g, int raceRow);
std::string scr_RaceAbilityText(const Game& g, int raceRow);
// The race's non-zero stat bonuses joined by ", ", or "No implemented racial ability".
std::string scr_RaceBonusText(const Game& g, int raceRow);
// The race's lore paragraph.
std::string scr_RaceLobbyDescription(const Game& g, int raceRow);
// The frame of the race art strips, whose last three races are ordered differently from the
// table; -1 for a row without art (the test race included).
int scr_RaceArtFrame(int raceRow);

// Owner ids 1 to the player count select that player's race; any other id means no race bonus.
// A type row outside its table gives an empty text.
// One line: MOV, HP, ATK, DEF and CARD, then the scouting range when the ship scouts.
std::string scr_ShipStatText(const Game& g, int shipRow, int ownerId);
// Up to three lines joined by "#", always at Era 1: the stats, the per-Era increases and, for an
// upgrade, the structure it replaces.
std::string scr_StructureStatText(const Game& g, int structureRow, int ownerId);
