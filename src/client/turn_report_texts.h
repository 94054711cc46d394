// The words of the turn report: outcome texts of battles and defence reports, the phrases the
// reader panel builds its pages from, the complete order log's entries and the outcome colour.
// Every function reads the client's result rows and rule tables and changes nothing.
#pragma once
#include <string>
#include <vector>

#include "platform/drawing.h"

struct Game;

// Outcome of an own attack that fought a battle; callers pass the row's fields 1, 5, 6, 2, 7,
// 8 and 9 and the row.
std::string scr_FormatCombatResult(const Game& g, int starId, int attackerType, int attackerStart,
                                   int attackerLeft, int defenderType, int defenderStart,
                                   int defenderLeft, int row);
std::string scr_FormatDefenseResult(const Game& g, int row);
std::string scr_CombatLossReport(const Game& g, int row, bool defending);
// side 0 the attacker, 1 the defender.
std::string scr_CombatLossText(const Game& g, int row, int side);
// state 0/1 the attacker at start/end, 2/3 the defender at start/end.
std::string scr_FormatResultFleetState(const Game& g, int row, int state);
std::string scr_FormatResultCommittedFleet(const Game& g, int row);
std::string scr_FormatPurchaseRequest(const Game& g, int row);
std::string scr_FormatResultRoute(const Game& g, int row);
// route[0] is the node count, the star ids follow.
std::string scr_FormatMoveRoute(const Game& g, const std::vector<int>& route);
std::string scr_FormatMasterLogEntry(const Game& g, int row);
Rgb scr_CombatReportTextColor(const Game& g, int row);

// Rewrites the outcome text of every battle and defence report from the row's numbers; the
// snapshot apply and the saved report loader run it once the rows are in place.
void clientFormatCombatOutcomes(Game& g, bool onlyKnownFleets);
