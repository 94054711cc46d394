// What one player's ships are worth: stats and costs after race bonuses, custom designs and the
// cloaking surcharge; the custom design rule, the scrap price, scouting and the race draw.
#pragma once
#include <array>
#include <optional>
#include <span>

struct Game;
struct RuleTables;

// The number of a ship stat: the column of a design's five values and of HumanCustomStatAR.
struct ShipStatID {
    static constexpr int MOV = 0;   // routes per move
    static constexpr int HP = 1;    // hit points of one ship
    static constexpr int DEF = 2;   // combat value when defending
    static constexpr int ATK = 3;   // combat value when attacking
    static constexpr int CARD = 4;  // cards drawn per ship and volley
    static constexpr int Count = 5;
};

// Five design values in ShipStatID order; HP is the design HP, before the era allowance.
using ShipDesign = std::array<int, 5>;

// A seat is human when its identity kind is above 0; player ids outside 1 to 225 are not.
bool playerIsHuman(const Game& g, int playerId);

// --- Operations on a rule-table holder (obj_WorldState or obj_ClientController). ---

// Table stat plus the race's bonus, at least 0; 0 for a row or stat id out of range.
int scr_RaceShipStat(const RuleTables& holder, int raceId, int shipRow, int stat);
// ShipTrueCostAR of the row, x 1.5 when the race cloaks that ship era; 0 for a row out of range.
double scr_RaceShipTrueCost(const RuleTables& holder, int raceId, int shipRow);
// Base scouting of the row, or every row for a race whose ships all scout.
bool scr_ShipHasScouting(const RuleTables& holder, int raceId, int shipRow);
// 0 when scouts is false; else base range plus the race's scouting bonus, at least 0.
int scr_RaceScoutingRange(const RuleTables& holder, int raceId, int baseRange, bool scouts);

// --- Operations for a player of g.WorldState (player id 1 to PlayerCount). ---

// The design that applies to (player, ship row): the player's recorded human design for a "CS"
// type, else the NPC catalog's for an NPC's "CS" type, else nothing (the table row applies).
std::optional<ShipDesign> worldShipDesign(const Game& g, int playerId, int shipRow);
// Only the human source of worldShipDesign.
std::optional<ShipDesign> worldHumanShipDesign(const Game& g, int playerId, int shipRow);

int scr_WorldShipStat(const Game& g, int playerId, int shipRow, int stat);
// All five stats of scr_WorldShipStat for (player, row) at once, in ShipStatID order.
ShipDesign worldShipStats(const Game& g, int playerId, int shipRow);
// What a purchase with credits charges per ship (the purchase rounds the total once).
double scr_WorldShipTrueCost(const Game& g, int playerId, int shipRow);
// The published cost: basis of the scrap price and of a type's availability.
int scr_WorldShipCost(const Game& g, int playerId, int shipRow);
// The value by which damage allocation orders target ships.
double scr_WorldShipDamageCost(const Game& g, int playerId, int shipRow);

// Whether a human may record this design for this era: whole era 1 to 5, whole values 1 to 35,
// HP >= era, CARD <= HP, spread <= era, total within the era's band.
bool scr_HumanCustomDesignLegal(double era, std::span<const double> values);
bool scr_HumanCustomDesignLegal(int era, const ShipDesign& values);

// The price in scrap: 4 x the published cost; 0 when the cost is not a number or not above 0.
int scr_ScrapPurchaseCost(double publishedCost);

// A random race id among the selectable rows of g.WorldState's RaceTable: from the lobby
// stream with the flag, else from the runtime's generator; 1 when none is selectable.
int scr_RandomSelectableRaceID(Game& g, bool useLobbyStream = false);
