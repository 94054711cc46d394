// The host's one gate for a human seat's orders, and the withdrawal of a submission while
// its round has not begun to resolve.
#pragma once
#include <cstdint>
#include <vector>

#include "core/resumable.h"

#include "sim/order_row.h"

struct Game;

// Why one row's fields lie outside the ranges any order may hold in a galaxy of `stars`
// stars (before the rules that need the world), or nullptr when they do not.
const char* orderRowFieldRefusal(const OrderRow& r, uint32_t stars);

// Checks the whole orders message (its size is the vector's) against the loaded world, stores
// it in the campaign's inbox, then stores its rows as the seat's submission. `playerId` is the
// sender's seat as the caller knows it from the connection, never from the message. A refusal
// (false) leaves every state as it was.
Resumable<bool> scr_NetworkAcceptTurn(Game& g, int playerId, std::vector<uint8_t> message);

// Takes the seat's submission of the given campaign and round back; false, nothing changed,
// when the round is not the loaded one, a player is being resolved, the seat has not submitted
// or its submission file cannot be removed.
Resumable<bool> scr_NetworkCancelSubmission(Game& g, int playerId, uint32_t campaignHigh,
                                            uint32_t campaignLow, int round);
