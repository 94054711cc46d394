// The fixed custom ship design of every NPC race and era (NPCCustomShipCatalog).
#pragma once
#include <array>
#include <optional>

#include "sim/ship_stats.h"

inline constexpr int kNPCCatalogRaceCount = 21;  // race ids 1 to 21; the test race has none

// NPCCustomShipCatalog[race id - 1][era - 1].
extern const std::array<std::array<ShipDesign, 5>, kNPCCatalogRaceCount> NPCCustomShipCatalog;

// The design for a race id and era, or nothing when either is not a whole number, the era lies
// outside 1 to 5 or the race id outside 1 to 21.
std::optional<ShipDesign> scr_NPCCustomShipCandidateDraft(double raceId, double era);
