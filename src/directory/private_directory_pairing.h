// Device pairing on a private directory: the pairing panel's seat choice, issuing a code for
// it, and redeeming a code into the seat's device binding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "storage/private_seat_files.h"

struct Game;

inline constexpr size_t kBindingGuestLimit = 32;

// Moves the panel's selection to the next seat held by an account: lobby seats first, then
// the seats of the hosted campaigns, wrapping once; false when none.
bool scr_PrivateDirectorySelectSeat(Game& g);
// Issues a code for the selected seat when its account still holds it (a campaign seat: under
// the same opaque id); the code or "".
std::string privateDirectoryIssueSelected(Game& g, bool recovery);
// 0 refused, 1 redeemed (51 and a new admission challenge sent), 2 the seat is in use.
int scr_PrivateDirectoryRedeem(Game& g, const PrivatePairGrant& grant, const std::string& key,
                               const std::string& nonce, int socket);
// The seat accounts other than itself that the guest id acts for, over the open lobbies and
// the hosted campaigns, each once.
std::vector<int64_t> privateDirectorySeatAccountsOfGuest(Game& g, int64_t guest);
