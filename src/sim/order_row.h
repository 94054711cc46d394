// One order of a seat's round: 23 unsigned numbers, at most 256 per seat and round.
#pragma once
#include <array>
#include <cstdint>

inline constexpr int kOrderRowFields = 23;
inline constexpr int kMaxOrderRows = 256;  // per seat and round
inline constexpr uint32_t kOrderFieldMax = 1000000;

// Field numbers of an order row. A row whose destination is not 0 is a move, else a purchase.
enum OrderField : int {
    kOrderSource = 0,       // source star id; the buying star; 0 for era and design orders
    kOrderDestination = 1,  // 0 for a purchase
    kOrderQuantity = 2,
    kOrderRouteCount = 3,  // move: route stars 2..16; purchase: the purchase code
    kOrderPurchaseCode = 3,
    kOrderRouteFirst = 4,  // fields 4..19: route star ids; a design's five stats in 4..8
    kOrderRouteLast = 19,
    kOrderCombat = 20,    // 1 an attack, 0 a reinforcement move
    kOrderShipType = 21,  // ship type id moved
    kOrderGroup = 22,     // combat group of an attack; payment mode (1 scrap) of a purchase
};
inline constexpr int kMaxRouteNodes = 16;

using OrderRow = std::array<uint32_t, kOrderRowFields>;

inline bool orderIsMove(const OrderRow& r) {
    return r[kOrderDestination] != 0;
}
inline bool orderIsCombatMove(const OrderRow& r) {
    return r[kOrderDestination] != 0 && r[kOrderCombat] == 1;
}
inline bool orderIsPurchase(const OrderRow& r) {
    return r[kOrderDestination] == 0;
}
// A custom design order: no source, no destination, code 3001..3005.
inline bool orderIsDesign(const OrderRow& r) {
    return r[kOrderSource] == 0 && r[kOrderDestination] == 0 && r[kOrderPurchaseCode] >= 3001 &&
           r[kOrderPurchaseCode] <= 3005;
}
