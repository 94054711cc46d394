// NPC plan state: the measures, row forms and ship bookkeeping every planning phase shares.
#pragma once
#include <string>
#include <vector>

#include "sim/order_row.h"

struct Game;
struct obj_SimulationController;

// The most ships one order row moves or buys.
inline constexpr int kNPCMaxRowQuantity = 10000;

// Order rows of one list, each with its purpose text and objective star index (-1 none).
struct NPCPlanRows {
    std::vector<OrderRow> rows;
    std::vector<std::string> purpose;
    std::vector<int> target;

    int size() const { return static_cast<int>(rows.size()); }
    void add(const OrderRow& row, const char* why = "NORMAL", int objective = -1) {
        rows.push_back(row);
        purpose.emplace_back(why);
        target.push_back(objective);
    }
};

// A ship's attack power (CARD x attack) and defence power (CARD x defence) at a star, as the
// seat believes them.
double npcAttackPower(const obj_SimulationController& c, int star, int shipRow);
double npcDefensePower(const obj_SimulationController& c, int star, int shipRow);
// What an attack on the star must bring: at least 1, times the race's commitment multiplier.
double npcTargetDefense(const Game& g, int star);
// Friendly less required defence of an own star.
double npcAllowance(const obj_SimulationController& c, int star);
void npcRecomputeGap(obj_SimulationController& c, int star);
// A star with a known link to a star out of sight this round.
bool npcBorderStar(const obj_SimulationController& c, int star);
// Whether the seat's ships of this row scout (every row for a race whose ships all scout).
bool npcShipScouts(const Game& g, int shipRow);
// CARD x defence (or CARD x attack) of a bought ship of the row for the view's seat.
double npcPurchaseDefenseValue(const Game& g, int shipRow);
double npcPurchaseAttackValue(const Game& g, int shipRow);

// The view is ready and sized for planning (its per-star tables hold every star).
bool npcPlanViewReady(const obj_SimulationController& c);
// The view is ready and a plan has been set up on it: the planning steps refuse otherwise.
bool npcPlanStateReady(const obj_SimulationController& c);

// A move or attack row on a route ([0] the number of stars, then star ids, source first).
OrderRow npcRouteRow(const std::vector<int>& route, int quantity, int shipTypeId, bool combat,
                     int group);
// A purchase row at a star id: code is a ship type id or 2001 + a structure row.
OrderRow npcPurchaseRow(int starId, int quantity, int code, int paymentMode);

// Ships leave the plan at their star (free and expected counts, friendly defence, gap).
void npcCommitShips(obj_SimulationController& c, int star, int shipRow, int quantity);
// Committed ships that arrive at an own star: expected count and friendly defence there, with
// the defence power they had at `from`.
void npcArriveShips(obj_SimulationController& c, int from, int star, int shipRow, int quantity);
// Bought ships: expected count and friendly defence (quantity x the purchase defence value).
void npcAddBoughtShips(Game& g, int star, int shipRow, int quantity);
// The plan's ship counts at the start of a plan: the view's counts where the seat holds the
// fleet, else 0.
void npcPlanShipsBegin(obj_SimulationController& c);
