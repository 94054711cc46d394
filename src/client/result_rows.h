// The client's result rows: one snapshot row spread over the named per-row arrays, with the
// row's kind for the turn log and its reason text.
#pragma once
#include <cstdint>
#include <string>

struct Game;
struct SnapshotRow;

// The turn log's kind of a row, from its result code.
inline constexpr int kResultKindMove = 0;
inline constexpr int kResultKindPurchase = 1;
inline constexpr int kResultKindCombat = 2;
inline constexpr int kResultKindDesign = 3;

// Fills client result row `index` (0 to 511) from a checked snapshot row.
void clientResultRowSet(Game& g, int index, const SnapshotRow& row);

// The reason text of a result code (a combat row's code already reduced by 32), with the
// row's fields for its markers; the empty text for a code without one.
std::string clientResultReason(Game& g, uint32_t code, const SnapshotRow& row);
