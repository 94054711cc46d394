// What a directory's lobbies show and tell: the lobby list, an account's memberships, each
// member's lobby snapshot and its broadcast, and the lobby notices with their notice files
// and notification event files.
#pragma once
#include <cstdint>

#include "platform/byte_buffer.h"

struct Game;

inline constexpr int kLobbyNoticeKeep = 256;

// LobbyList (22) of the published lobbies not being started.
ByteBuffer scr_ServerLobbyDirectoryPacket(Game& g);
// MembershipList (43) of the lobbies in which the account holds a seat.
ByteBuffer scr_ServerLobbyMembershipPacket(Game& g, int64_t account);
// LobbySnapshot (28) for a peer attached to the lobby; false (buffer untouched) otherwise.
bool scr_ServerLobbySnapshot(Game& g, int slot, int peer, ByteBuffer& out);
// Sends each attached live member its own snapshot, in seat order.
bool scr_ServerLobbyBroadcast(Game& g, int slot);
// Raises a notice for an account: sent live to `peer` when it is that account's verified
// connection, else stored in the account's notice file.
bool scr_ServerLobbyNotice(Game& g, int64_t account, int peer, int code, uint32_t high,
                           uint32_t low);
// Sends a newly verified peer its stored notices.
bool scr_ServerLobbyNoticeFlush(Game& g, int peer);

// The account's notice file path in the save root.
std::string lobbyNoticePath(Game& g, int64_t account);
