// One outcome of a seat's round: 32 unsigned numbers per order row or defence report.
#pragma once
#include <array>
#include <cstdint>

#include "sim/order_row.h"

inline constexpr int kResultRowFields = 32;

// Fields of a result row that more than one writer or reader names.
enum ResultField : int {
    kResultSource = 0,
    kResultDestination = 1,
    kResultQuantity = 2,
    kResultArrival = 3,
    kResultCode = 4,
    kResultAttackerType = 5,
    kResultAttackerUnits = 6,
    kResultDefenderType = 7,
    kResultDefenderUnits = 8,
    kResultDefenderLeft = 9,
    kResultGroupLeader = 10,  // row number + 1 of the row leading the group
    kResultGroup = 11,
    kResultShipType = 12,
    kResultMoved = 13,
    kResultRouteCount = 14,
    kResultRouteFirst = 15,       // node n of the route in field 14 + n
    kResultStructuresStart = 26,  // on a battle's leading row and a defence report
    kResultStructuresLeft = 27,
    kResultDefenderResolved = 28,  // defence report: the defender's own turn came first
    kResultAttacker = 29,
    kResultEntryStar = 30,
    kResultSequence = 31,
};

// Result codes that the resolution writes itself (moves bring their own, 0 to 17 and 21).
inline constexpr uint32_t kCodePurchaseDone = 18;
inline constexpr uint32_t kCodePurchaseNotYours = 19;
inline constexpr uint32_t kCodePurchaseFailed = 20;
inline constexpr uint32_t kCodeEliminated = 21;
inline constexpr uint32_t kCodeNoResources = 22;
inline constexpr uint32_t kCodeNoShipyard = 23;
inline constexpr uint32_t kCodeDesign = 25;
inline constexpr uint32_t kCodeCombatOffset = 32;
inline constexpr uint32_t kCodeDefenseReport = 54;

// The 32 numbers of one outcome; its fleet counts and replay text sit in parallel stores.
using ResultRow = std::array<uint32_t, kResultRowFields>;
