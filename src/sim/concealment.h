// Concealment masks of ship types and structures in an owner's hands, and the detection test.
#pragma once

struct Game;

// The channel bits of a ConcealmentMask.
inline constexpr int kConcealMap = 1;
inline constexpr int kConcealCombat = 4;

// Kinds of entity a mask is asked for.
inline constexpr int kEntityShipType = 0;
inline constexpr int kEntityStructure = 1;

// 0, 1 (map only), 6 (combat channels) or 7 (every channel) for the row in the owner's hands.
// Reads the interdimensional context of g.SimulationController, which only a battle sets.
// `purpose` (0 map picture, 2 combat) does not change the answer.
int scr_EntityConcealmentMask(const Game& g, int kind, int row, int ownerId, int purpose);

// Whether an observer sees the target on the channel: an unconcealed target always; a
// concealed one only by a scouting observer of the target's era + 1 (of its era for a race
// that detects its own era);
// never with the bypass flag.
bool scr_EntityIsDetected(int observerEra, int observerRaceId, bool observerScouts, int targetEra,
                          int mask, int channelBit, bool bypass);
