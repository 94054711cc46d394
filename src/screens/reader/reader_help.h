// The reader's reference pages: a star's inventory, the three help pages of rules and
// tables, and the races help.
#pragma once

struct Game;

// Content builders of the reader's kinds 1, 2, 3, 4 and 10.
void readerStarInventory(Game& g);
void readerHelpStatsAndRules(Game& g);
void readerHelpCombatDeck(Game& g);
void readerHelpFullReference(Game& g);
void readerHelpRaces(Game& g);
