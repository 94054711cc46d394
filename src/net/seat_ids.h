// Seat ids and the name rule: the opaque pair that names a seat's files, and the one rule that
// every player, galaxy and lobby name passes.
#pragma once
#include <string>

struct Game;

// One human seat per two sectors, rounded up: max(1, min(225, ceil(sectors / 2))).
int networkSeatCapacity(int sectorCount);

// Gives the seat slot (0 to 224) a fresh opaque pair: high = today's day number, low drawn
// from 1 to 2,147,483,647 until no other slot holds the same pair.
void scr_AssignOpaquePlayerID(Game& g, int slot);

// 1 to 24 characters of codes 32 to 126, not all blanks. With the identity rules (player
// names) also: at least 3 ASCII letters or digits, not "npc" in any case, and no blank at
// either end.
bool scr_PlayerNameValid(const std::string& name, bool identityRules = false);
