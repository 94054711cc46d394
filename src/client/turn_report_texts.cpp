/*
 * Turns the numbers of one result row into readable text, with "#" between the parts of a longer
 * text. Fields are read by number through one accessor, ship and structure codes come from the
 * rule tables, and the phrases go through the translating text calls. The battle and defence texts
 * are stored as the outcome of their rows, and the log entry quotes that stored outcome, so the
 * outcomes have to be formatted before a log entry is built. Each public function checks the row
 * first and gives an empty, "none" or white result for one out of range; the helpers rely on that
 * check.
 */
#include "client/turn_report_texts.h"

#include <algorithm>
#include <cstdint>

#include "client/result_log_groups.h"
#include "client/result_rows.h"
#include "game.h"
#include "sim/world_state.h"
#include "text/text.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 112, 122};
constexpr Rgb kBlue{105, 190, 255};

// Route nodes a row can hold, and the fewer a fought battle leaves beside its structure masks
// (fields 26 and 27).
constexpr int kRouteNodes = 16;
// Route nodes start at field 15, so 11 of them end at field 25, just below the masks; 16 nodes
// would reach field 30 and overlap both.
constexpr int kRouteNodesBesideMasks = 11;

const obj_ClientController& cc(const Game& g) {
    return g.ClientController;
}

// The count is clamped to the capacity of the row arrays, so a count that is too large admits no
// row beyond them, and a negative one admits no row at all.
bool validRow(const Game& g, int row) {
    return row >= 0 && row < std::clamp(cc(g).ResultCount, 0, kClientResultRows);
}

// Numbers below 10 lead to separate arrays, while 10 and up are columns of the meta grid under the
// same number. Field 4 and columns past the grid's width read as 0. The row itself is not checked
// here, so callers pass one that validRow accepted or that lies below the clamped count.
int field(const Game& g, int row, int f) {
    const obj_ClientController& c = cc(g);
    const size_t i = size_t(row);
    switch (f) {
        case 0:
            return c.ResultSourceAR[i];
        case 1:
            return c.ResultTargetAR[i];
        case 2:
            return c.ResultQuantityAR[i];
        case 3:
            return c.ResultArrivalAR[i];
        case 5:
            return c.ResultCombatAttackerTypeAR[i];
        case 6:
            return c.ResultCombatAttackerStartAR[i];
        case 7:
            return c.ResultCombatDefenderTypeAR[i];
        case 8:
            return c.ResultCombatDefenderStartAR[i];
        case 9:
            return c.ResultCombatDefenderLeftAR[i];
        default:
            return f >= 10 && f < c.ResultMetaAR.cols() ? c.ResultMetaAR(row, f) : 0;
    }
}

std::string location(int starId) {
    return scr_FormatStarLocation(double(starId));
}

// The smallest of type count, code table and grid width, so one index fits both the codes and the
// fleet grids. The width comes from the attacker's start grid alone; the other three must be at
// least as wide.
int shipRows(const obj_ClientController& c) {
    return std::clamp(std::min<int>(c.ShipTypeCount, int(c.ShipCodeAR.size())), 0,
                      c.ResultCombatAttackerFleetStartAR.cols());
}

// Capped at 31 because each structure is one bit of a 32-bit mask: the highest shift is then 30,
// and the sign bit of the stored int is not used.
int structureRows(const obj_ClientController& c) {
    return std::clamp(std::min<int>(c.StructureTypeCount, int(c.StructureCodeAR.size())), 0, 31);
}

const Grid<int>& fleetArray(const obj_ClientController& c, int state) {
    switch (state) {
        case 0:
            return c.ResultCombatAttackerFleetStartAR;
        case 1:
            return c.ResultCombatAttackerFleetLeftAR;
        case 2:
            return c.ResultCombatDefenderFleetStartAR;
        // Any state other than 0, 1 or 2 ends here, so a caller that takes a state from outside
        // has to check its range first.
        default:
            return c.ResultCombatDefenderFleetLeftAR;
    }
}

// The joiner goes in only when the list already has text, so a list neither starts nor ends with
// one.
void addEntry(std::string& list, const std::string& entry, const char* joiner) {
    if (!list.empty()) list += joiner;
    list += entry;
}

std::string shipEntry(const obj_ClientController& c, int count, int shipRow) {
    return std::to_string(count) + " " + c.ShipCodeAR[size_t(shipRow)];
}

// The ships of one fleet array in table order, with their total.
std::string shipList(const obj_ClientController& c, int row, int state, const char* joiner,
                     int* total = nullptr) {
    const Grid<int>& a = fleetArray(c, state);
    std::string list;
    int sum = 0;
    for (int t = 0; t < shipRows(c); ++t) {
        const int n = a(row, t);
        // Only positive counts are listed and added, so the total always matches the words.
        // fleetSum, in contrast, adds every entry as it stands.
        if (n <= 0) continue;
        sum += n;
        addEntry(list, shipEntry(c, n, t), joiner);
    }
    if (total) *total = sum;
    return list;
}

int fleetSum(const obj_ClientController& c, int row, int state) {
    const Grid<int>& a = fleetArray(c, state);
    int sum = 0;
    for (int t = 0; t < shipRows(c); ++t) sum += a(row, t);
    return sum;
}

// Bit s of the mask stands for row s of the structure table: mask 5 (bits 0 and 2) lists the codes
// of rows 0 and 2.
std::string structureCodes(const obj_ClientController& c, uint32_t mask, const char* joiner) {
    std::string list;
    for (int s = 0; s < structureRows(c); ++s)
        if (mask & (1u << s)) addEntry(list, c.StructureCodeAR[size_t(s)], joiner);
    return list;
}

// "#Structures: WP, SY" for the defender's structures at the start, or nothing.
std::string structuresLine(const Game& g, int row) {
    const std::string codes = structureCodes(cc(g), uint32_t(field(g, row, 26)), ", ");
    if (codes.empty()) return {};
    return "#" + std::string(scr_Text(g, "Structures")) + ": " + codes;
}

// " DR1" after a count of one known ship type, nothing for 0 or an unknown type.
std::string codeAfter(const obj_ClientController& c, int count, int shipTypeId) {
    const int t = shipIndexFromLibrary(c, shipTypeId);
    if (count <= 0 || t < 0 || t >= int(c.ShipCodeAR.size())) return {};
    return " " + c.ShipCodeAR[size_t(t)];
}

// A row beyond the end of the hidden list counts as visible, so a list shorter than the rows does
// no harm.
bool hidden(const obj_ClientController& c, int row) {
    return size_t(row) < c.ResultLogHiddenAR.size() && c.ResultLogHiddenAR[size_t(row)];
}

// Joins a move with the hidden move rows directly below it that share its source and target. If
// row 4 is visible, row 5 hidden with the same two stars and row 6 visible, the stack is rows 4
// and 5.
std::string movementStack(const Game& g, int row) {
    const obj_ClientController& c = cc(g);
    const int count = std::clamp(c.ResultCount, 0, kClientResultRows);
    std::string list;
    for (int r = row; r < count; ++r) {
        // The starting row is exempt from these tests, so it is listed even when it is hidden
        // itself. The first row that fails ends the stack; later matches are not looked for.
        if (r > row && (!hidden(c, r) || c.ResultKindAR[size_t(r)] != kResultKindMove ||
                        field(g, r, 0) != field(g, row, 0) || field(g, r, 1) != field(g, row, 1)))
            break;
        const int t = shipIndexFromLibrary(c, field(g, r, 5));
        // Field 6 has the count when it is set; otherwise the row's quantity, field 2, stands in.
        // A row with an unknown type or no ships is left out without ending the stack.
        const int n = field(g, r, 6) != 0 ? field(g, r, 6) : field(g, r, 2);
        if (t >= 0 && t < int(c.ShipCodeAR.size()) && n > 0)
            addEntry(list, shipEntry(c, n, t), " & ");
    }
    return list;
}

// Adds up field 13 of every own attack row with the same group number (field 10), wherever the
// rows stand in the report. Walking the ship table outside and the rows inside merges rows of one
// type: two rows with 3 and 2 ships of a type become one entry of 5, in table order.
std::string groupFleet(const Game& g, int row) {
    const obj_ClientController& c = cc(g);
    const int count = std::clamp(c.ResultCount, 0, kClientResultRows);
    const int group = field(g, row, 10);
    std::string list;
    for (int t = 0; t < shipRows(c) && t < int(c.ShipTypeIDAR.size()); ++t) {
        int sum = 0;
        for (int r = 0; r < count; ++r)
            if (c.ResultKindAR[size_t(r)] == kResultKindCombat &&
                !c.ResultDefenseReportAR[size_t(r)] && field(g, r, 10) == group &&
                field(g, r, 12) == c.ShipTypeIDAR[size_t(t)])
                sum += field(g, r, 13);
        if (sum > 0) addEntry(list, shipEntry(c, sum, t), " & ");
    }
    return list;
}

}  // namespace

std::string scr_CombatLossText(const Game& g, int row, int side) {
    if (!validRow(g, row)) return std::string(scr_Text(g, "none"));
    const obj_ClientController& c = cc(g);
    const Grid<int>& start = fleetArray(c, side == 1 ? 2 : 0);
    const Grid<int>& end = fleetArray(c, side == 1 ? 3 : 1);
    std::string list;
    for (int t = 0; t < shipRows(c); ++t) {
        // Losses are taken type by type, so a type that has grown is skipped and cannot hide the
        // loss of another. A start of 5 and an end of 2 lists 3.
        const int lost = start(row, t) - end(row, t);
        if (lost > 0) addEntry(list, shipEntry(c, lost, t), ", ");
    }
    return list.empty() ? std::string(scr_Text(g, "none")) : list;
}

// The row always stores attacker and defender; the flag only decides which of them is addressed as
// "your".
std::string scr_CombatLossReport(const Game& g, int row, bool defending) {
    const std::string own = scr_CombatLossText(g, row, defending ? 1 : 0);
    const std::string enemy = scr_CombatLossText(g, row, defending ? 0 : 1);
    return scr_TextFormat(g, "Your ships destroyed: {0}. Enemy ships destroyed: {1}.", own, enemy);
}

std::string scr_FormatResultFleetState(const Game& g, int row, int state) {
    if (!validRow(g, row) || state < 0 || state > 3) return std::string(scr_Text(g, "none"));
    const obj_ClientController& c = cc(g);
    int ships = 0;
    std::string list = shipList(c, row, state, " & ", &ships);
    if (state >= 2) {
        // Fields 8 and 9 count all defending units, ships and structures together, while the fleet
        // grids hold ships only. With 9 units and 6 listed ships, 3 structures remain.
        const int structures = field(g, row, state == 2 ? 8 : 9) - ships;
        if (structures > 0)
            addEntry(list, scr_TextFormat(g, "{0} defensive structures", structures), " & ");
    }
    return list.empty() ? std::string(scr_Text(g, "none")) : list;
}

std::string scr_FormatCombatResult(const Game& g, int starId, int attackerType, int attackerStart,
                                   int attackerLeft, int defenderType, int defenderStart,
                                   int defenderLeft, int row) {
    if (!validRow(g, row)) return {};
    const obj_ClientController& c = cc(g);
    const int attackerLost = attackerStart - attackerLeft;
    const int defenderLost = defenderStart - defenderLeft;
    const std::string star = location(starId);
    // The verdict is the attacker's. Won, lost and mutual cover each case in which at least one
    // side is down to zero, so what is left over is a battle with units on both sides.
    const bool won = attackerLeft > 0 && defenderLeft == 0;
    const bool lost = attackerLeft == 0 && defenderLeft > 0;
    const bool mutual = attackerLeft == 0 && defenderLeft == 0;
    std::string text;
    if (!won && !lost && !mutual) {
        // Units left on both sides: the battle ran to its round limit.
        text = scr_TextFormat(g, "Combat at Star {0}: Undecided - Lost {1} ships; Destroyed {2}",
                              star, attackerLost, defenderLost);
    } else if (attackerType == 0 || defenderType == 0) {
        // With type 0 on either side the counts stand without a ship code. A lost battle then
        // lists the defender's survivors type by type from the fleet grids instead.
        if (won)
            text = scr_TextFormat(g, "Combat at Star {0}: Won - Lost {1} ships; Destroyed {2}",
                                  star, attackerLost, defenderLost);
        else if (lost)
            text = scr_TextFormat(
                       g, "Combat at Star {0}: Lost - Lost {1} ships; Destroyed {2}; Remaining ",
                       star, attackerLost, defenderLost) +
                   scr_FormatResultFleetState(g, row, 3);
        else
            text = scr_TextFormat(
                g, "Combat at Star {0}: Mutual destruction - Lost {1} ships; Destroyed {2}", star,
                attackerLost, defenderLost);
    } else {
        // The code is added after the formatted text and not as part of the template, because it
        // may be empty. Two lost ships of a known type read as "Lost 2" followed by that type's
        // code.
        const std::string attackerCode = codeAfter(c, attackerLost, attackerType);
        const std::string destroyed = scr_TextFormat(g, "; Destroyed {0}", defenderLost) +
                                      codeAfter(c, defenderLost, defenderType);
        if (won)
            text = scr_TextFormat(g, "Combat at Star {0}: Won - Lost {1}", star, attackerLost) +
                   attackerCode;
        else if (lost)
            text = scr_TextFormat(g, "Combat at Star {0}: Lost - Lost {1}", star, attackerLost) +
                   attackerCode + destroyed + scr_TextFormat(g, "; Remaining {0}", defenderLeft) +
                   codeAfter(c, defenderLeft, defenderType);
        else
            text = scr_TextFormat(g, "Combat at Star {0}: Mutual destruction - Lost {1}", star,
                                  attackerLost) +
                   attackerCode + destroyed;
    }
    // This text is written for an own attack, so the attacker's losses are passed as the player's
    // own.
    text += "#" + scr_CombatLossReport(g, row, false);
    int defenderShipsLost = 0;
    for (int t = 0; t < shipRows(c); ++t)
        defenderShipsLost +=
            c.ResultCombatDefenderFleetStartAR(row, t) - c.ResultCombatDefenderFleetLeftAR(row, t);
    // The defender's counts include structures, so losses that the ship grids do not explain are
    // structures: 8 units lost with 5 ships among them leaves 3.
    const int structuresDestroyed = defenderLost - defenderShipsLost;
    if (structuresDestroyed > 0)
        text += "#" + scr_TextFormat(g, "Defensive structures destroyed: {0}", structuresDestroyed);
    return text + structuresLine(g, row);
}

// Tells a battle from the defender's side. The attacker's totals are summed from the fleet grids,
// the defender's come from fields 8 and 9, which include structures.
std::string scr_FormatDefenseResult(const Game& g, int row) {
    if (!validRow(g, row)) return {};
    const obj_ClientController& c = cc(g);
    const int attackerStart = fleetSum(c, row, 0);
    const int attackerLeft = fleetSum(c, row, 1);
    const int defenderStart = field(g, row, 8);
    const int defenderLeft = field(g, row, 9);

    std::string race(scr_Text(g, "Unknown race"));
    const int attacker = field(g, row, 29);
    // Field 29 is a player number counted from 1, so player 1 reads slot 0. Zero, a number above
    // the player count or a race missing from the table keeps "Unknown race".
    if (attacker >= 1 && attacker <= c.PlayerCount && size_t(attacker) <= c.PlayerRaceIDAR.size()) {
        const int r = scr_RaceIndexFromLibrary(c, c.PlayerRaceIDAR[size_t(attacker - 1)]);
        if (r >= 0 && r < int(c.RaceCodeAR.size())) race = c.RaceCodeAR[size_t(r)];
    }
    std::string incoming = shipList(c, row, 0, ", ");
    if (incoming.empty()) incoming = scr_TextFormat(g, "{0} ships", attackerStart);
    std::string text = scr_TextFormat(g, "Incoming force from {0}", race) + ": " + incoming;
    text += structuresLine(g, row);

    // The star is lost only when no defender is left and an attacker still is. Zero on both sides
    // counts as held, and so does any number of surviving defenders, even with attackers
    // remaining.
    const char* outcome = defenderLeft == 0 && attackerLeft > 0 ? "STAR LOST"
                          : defenderLeft == 0 && attackerLeft == 0
                              ? "Star held; both fleets destroyed"
                              : "Star held";
    text += scr_TextFormat(g, ". {0}. Your losses: {1}. Enemy losses: {2}", scr_Text(g, outcome),
                           defenderStart - defenderLeft, attackerStart - attackerLeft);
    if (attackerLeft > 0) text += scr_TextFormat(g, "; enemy survivors: {0}", attackerLeft);
    text += "#" + scr_CombatLossReport(g, row, true);

    std::string remaining = shipList(c, row, 3, " & ");
    // A structure is listed as standing only if its bit is set in both masks: 7 and 5 give 5,
    // which is rows 0 and 2.
    const uint32_t standing = uint32_t(field(g, row, 26)) & uint32_t(field(g, row, 27));
    const std::string structures = structureCodes(c, standing, " & ");
    if (!structures.empty()) addEntry(remaining, structures, " & ");
    // The plain unit count is the last resort, used when neither a ship type nor a structure could
    // be named.
    if (remaining.empty())
        remaining = defenderLeft > 0 ? scr_TextFormat(g, "{0} units", defenderLeft)
                                     : std::string(scr_Text(g, "none"));
    return text + "#" + scr_TextFormat(g, "Your force remaining: {0}", remaining);
}

// Tries the most complete source first: the whole group for an own attack, then the row's own
// start fleet; for a move, the stack of rows. If none yields a name, the row's quantity is shown
// as a bare number of ships.
std::string scr_FormatResultCommittedFleet(const Game& g, int row) {
    if (!validRow(g, row)) return {};
    const obj_ClientController& c = cc(g);
    const int kind = c.ResultKindAR[size_t(row)];
    std::string list;
    if (kind == kResultKindCombat) {
        // The group has to be above 0, since otherwise all attack rows with group 0 would be added
        // together as if they were one fleet.
        if (!c.ResultDefenseReportAR[size_t(row)] && field(g, row, 10) > 0)
            list = groupFleet(g, row);
        if (list.empty()) list = shipList(c, row, 0, " & ");
    } else if (kind == kResultKindMove) {
        list = movementStack(g, row);
    }
    return list.empty() ? scr_TextFormat(g, "{0} ships", field(g, row, 2)) : list;
}

// Item numbers are tried in order as era upgrade, structure and ship type; one that matches
// nothing is shown as its number.
std::string scr_FormatPurchaseRequest(const Game& g, int row) {
    if (!validRow(g, row)) return {};
    const obj_ClientController& c = cc(g);
    const int item = field(g, row, 3);
    // Field 13 takes precedence when it is set; the row's quantity is the fallback.
    const int quantity = field(g, row, 13) != 0 ? field(g, row, 13) : field(g, row, 2);
    // The era is the item number less 1000, so 1002 reads as era 2 and 1005 as era 5.
    if (item >= 1002 && item <= 1005) return scr_TextFormat(g, "Era {0} upgrade", item - 1000);
    const int structure = item - 2001;
    // Item 2001 is row 0 of the structure table, 2003 is row 2. Testing the lower bound first
    // keeps a negative row from being cast to a huge index, and a number past the table goes on to
    // the ship lookup.
    if (item >= 2001 && structure < c.StructureTypeCount &&
        size_t(structure) < std::min(c.StructureNameAR.size(), c.StructureCodeAR.size()))
        return scr_TextFormat(g, "{0} ({1})", c.StructureNameAR[size_t(structure)],
                              c.StructureCodeAR[size_t(structure)]);
    const int ship = shipIndexFromLibrary(c, item);
    if (ship >= 0 && size_t(ship) < std::min(c.ShipNameAR.size(), c.ShipCodeAR.size())) {
        // A quantity of zero or less is left out of the text, and the item is named alone.
        if (quantity > 0)
            return scr_TextFormat(g, "{0} {1} ({2})", quantity, c.ShipNameAR[size_t(ship)],
                                  c.ShipCodeAR[size_t(ship)]);
        return scr_TextFormat(g, "{0} ({1})", c.ShipNameAR[size_t(ship)],
                              c.ShipCodeAR[size_t(ship)]);
    }
    return scr_TextFormat(g, "purchase item {0}", item);
}

std::string scr_FormatResultRoute(const Game& g, int row) {
    if (!validRow(g, row) || field(g, row, 14) <= 0)
        return std::string(scr_Text(g, "No route recorded"));
    const obj_ClientController& c = cc(g);
    // A combat row with attackers at the start has its structure masks in fields 26 and 27, where
    // route nodes 11 and 12 would otherwise be. A recorded route of 13 nodes is therefore shown up
    // to its 11th, so that no mask is read as a star.
    const bool battleFought =
        c.ResultKindAR[size_t(row)] == kResultKindCombat && field(g, row, 6) > 0;
    const int nodes =
        std::min(field(g, row, 14), battleFought ? kRouteNodesBesideMasks : kRouteNodes);
    std::string text;
    for (int k = 0; k < nodes; ++k) addEntry(text, location(field(g, row, 15 + k)), " > ");
    return text;
}

std::string scr_FormatMoveRoute(const Game& g, const std::vector<int>& route) {
    // The stored count is limited to the ids that really follow it: {3, 7, 9} claims three nodes
    // but gives two. An empty vector counts as no route.
    const int nodes = route.empty() ? 0 : std::min<int>(route[0], int(route.size()) - 1);
    if (nodes <= 0) return std::string(scr_Text(g, "No passable route"));
    std::string text;
    for (int k = 1; k <= nodes; ++k) addEntry(text, location(route[size_t(k)]), ">");
    return text;
}

// Builds a full log entry by row kind: heading, fleet and stars, then the planned route for own
// attacks and moves, then the outcome. The outcome is quoted as stored, not worked out again.
std::string scr_FormatMasterLogEntry(const Game& g, int row) {
    if (!validRow(g, row)) return {};
    const obj_ClientController& c = cc(g);
    const size_t i = size_t(row);
    const std::string& outcome = c.ResultReasonAR[i];
    const std::string plannedRoute =
        std::string(scr_Text(g, "Planned route")) + ": " + scr_FormatResultRoute(g, row);
    switch (c.ResultKindAR[i]) {
        case kResultKindDesign:
            return outcome;
        case kResultKindCombat: {
            std::string text;
            // A defence report names only the attacked star and the incoming fleet, without a
            // route. Field 28 decides whether it is placed after or before the player's turn.
            if (c.ResultDefenseReportAR[i]) {
                text = std::string(scr_Text(
                           g, field(g, row, 28) != 0 ? "After your turn" : "Before your turn")) +
                       " - " +
                       scr_TextFormat(g, "Attacked at Star {0} by {1}", location(field(g, row, 1)),
                                      scr_FormatResultCommittedFleet(g, row));
            } else {
                text = std::string(scr_Text(g, "Combat")) + ": " +
                       scr_FormatResultCommittedFleet(g, row) + " / " + location(field(g, row, 0)) +
                       " > " + location(field(g, row, 1)) + "#" + plannedRoute;
            }
            return text + "#" + outcome;
        }
        case kResultKindMove:
            // An empty outcome means the move went through, and the sentence is then made from the
            // quantity and the arrival star in field 3. Any stored outcome replaces it.
            return std::string(scr_Text(g, "Movement")) + ": " +
                   scr_FormatResultCommittedFleet(g, row) + "#" + plannedRoute + "#" +
                   std::string(scr_Text(g, "Result")) + ": " +
                   (outcome.empty() ? scr_TextFormat(g, "Completed: {0} ships arrived at Star {1}",
                                                     field(g, row, 2), location(field(g, row, 3)))
                                    : outcome);
        // Every kind not handled above is treated as a purchase. A source of 0 means that no star
        // is named.
        default: {
            const std::string where =
                field(g, row, 0) != 0
                    ? scr_TextFormat(g, "Purchase at Star {0}", location(field(g, row, 0)))
                    : std::string(scr_Text(g, "Purchase"));
            // A row without a cost but with an outcome text is worded as an attempt, so the
            // request is spelled out ahead of that text.
            if (c.ResultPurchaseCostAR[i] <= 0 && !outcome.empty())
                return where + ": " +
                       scr_TextFormat(g, "Attempted {0}", scr_FormatPurchaseRequest(g, row)) + "#" +
                       outcome;
            return where + ": " + outcome;
        }
    }
}

// Blue marks a result in the player's favour and red one against, whichever side the player fought
// on; white is for everything else, including undecided battles and mutual destruction.
Rgb scr_CombatReportTextColor(const Game& g, int row) {
    if (!validRow(g, row)) return kWhite;
    const obj_ClientController& c = cc(g);
    const size_t i = size_t(row);
    if (c.ResultKindAR[i] != kResultKindCombat) return kWhite;
    const int attackerLeft = field(g, row, 2);
    const int defenderLeft = field(g, row, 9);
    // A defence report keeps its colour without a battle: an arrival at an empty star is a
    // lost star although no attacker stood at the start of a battle.
    if (c.ResultDefenseReportAR[i]) return defenderLeft == 0 && attackerLeft > 0 ? kRed : kBlue;
    // No attackers at the start means that no battle was fought. This test has to follow the
    // defence report's, which does not depend on it.
    if (field(g, row, 6) == 0) return kWhite;
    if (attackerLeft > 0 && defenderLeft == 0) return kBlue;
    if (attackerLeft == 0 && defenderLeft > 0) return kRed;
    return kWhite;
}

// Has to run after all row numbers are in place, since the texts are computed from them and
// overwrite the stored outcomes.
void clientFormatCombatOutcomes(Game& g, bool onlyKnownFleets) {
    obj_ClientController& c = g.ClientController;
    const int count = std::clamp(c.ResultCount, 0, kClientResultRows);
    for (int r = 0; r < count; ++r) {
        const size_t i = size_t(r);
        if (c.ResultKindAR[i] != kResultKindCombat) continue;
        // With the flag set, a row without ships in the attacker's start grid keeps the text it
        // has, because the numbers could not reproduce it.
        if (onlyKnownFleets && fleetSum(c, r, 0) <= 0) continue;
        if (c.ResultDefenseReportAR[i])
            c.ResultReasonAR[i] = scr_FormatDefenseResult(g, r);
        else if (onlyKnownFleets || field(g, r, 6) > 0)
            c.ResultReasonAR[i] = scr_FormatCombatResult(
                g, field(g, r, 1), field(g, r, 5), field(g, r, 6), field(g, r, 2), field(g, r, 7),
                field(g, r, 8), field(g, r, 9), r);
    }
}
