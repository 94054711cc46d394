// The directory client's memberships: "DirectoryMemberships.ini" (per account or device, the
// servers used and the lobbies and galaxies held on each), the rows of the other servers, the
// combined join list's counting, and the switch to another server.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/directory_client_state.h"

struct Game;

inline constexpr const char* kDirectoryMembershipsFile = "DirectoryMemberships.ini";
inline constexpr int kMembershipServersMax = 64;
inline constexpr int kMembershipPendingSlots = 32;

// The local player's section of the file, "" when there is no resume scope.
std::string scr_ClientDirectoryLocalSection(Game& g);
// Writes the current server's pending list (`pending`) or resume list into the file, or with
// `one` only that lobby into the pending group.
void scr_ClientDirectoryRememberRows(Game& g, bool pending,
                                     const std::optional<DirectoryClientRow>& one = std::nullopt);
// The lobby the player sits in, as one pending record (once verified).
void scr_ClientDirectoryRememberLobby(Game& g);
// Drops the lobby from the pending rows and blanks it in the current server's pending group.
void scr_ClientDirectoryForgetLobby(Game& g, uint32_t high, uint32_t low);
// Rebuilds DirectoryOtherRows from the other servers' groups of the local section.
void scr_ClientDirectoryReadOtherRows(Game& g);
// Lobby list indexes that are not the player's pending lobbies, in list order.
std::vector<int> scr_ClientDirectoryOpenRows(Game& g);
// Rows of the combined join list: open, pending, saved galaxies here, other servers' rows.
int scr_ClientDirectoryCombinedCount(Game& g);
// Moves the connection to the server of `endpoint` (and, with a nonzero high, that lobby or
// galaxy); true when a switch was started.
bool scr_ClientDirectorySwitchServer(Game& g, const std::string& endpoint, uint32_t high = 0,
                                     uint32_t low = 0);
