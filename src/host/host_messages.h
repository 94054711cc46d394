// A plain host's handling of each message its peers send (orders, profile, cheat, undo,
// lobby race and colours, seat release), the answers it writes, and the seat route answer a
// returning seat of a stored campaign receives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/message_catalogue.h"

struct Game;
struct NetworkMessage;

// Credits a cheat gives, and the most any player may hold.
inline constexpr int kCheatCredits = 5000;
inline constexpr int kMaxPlayerCredits = 1000000;

// The plain host's handler of each message type it takes.
void hostOnOrders(Game& g, const NetworkMessage& m);
void hostOnProfile(Game& g, const NetworkMessage& m);
void hostOnCheatRequest(Game& g, const NetworkMessage& m);
void hostOnUndoSubmission(Game& g, const NetworkMessage& m);
void hostOnLobbyRaceReady(Game& g, const NetworkMessage& m);
void hostOnLobbyColours(Game& g, const NetworkMessage& m);
void hostOnReleaseControl(Game& g, const NetworkMessage& m);

// The answer to a seat of a stored campaign: the delivery (with 10 before it) when the client
// holds an older round and the stored copy loads, else RouteStatus, then the review of stored
// orders when there are some. `folder` is that campaign's folder.
void hostSendSeatRoute(Game& g, int socket, uint32_t high, uint32_t low, int turn, int playerId,
                       uint32_t opaqueHigh, uint32_t opaqueLow, bool submitted, int cachedTurn);

// Cheats are served in a solo game, in development, or where the host's settings allow them.
bool hostCheatsServed(const Game& g);

// A player's cheat (code 1: 5000 credits; code 2: complete knowledge and GM intel), then every
// seat's snapshot again; false when not applied.
bool scr_ApplyPlayerCheat(Game& g, int playerId, uint32_t code);

// The plain host's handlers.
std::vector<NetworkHandlerRow> hostMessageHandlers();
