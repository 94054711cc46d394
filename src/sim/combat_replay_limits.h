// The most a client accepts of one combat replay section: the recorder stops short of these,
// the validator refuses beyond them.
#pragma once
#include <cstddef>

inline constexpr size_t kCombatReplayMaxChars = 4'000'000;  // "HX2;" up to its end
inline constexpr long long kCombatReplayMaxUnits = 20'000;
inline constexpr long long kCombatReplayMaxEvents = 30'000;
