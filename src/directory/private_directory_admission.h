// Admission to a private directory by device key (challenge 52, proof 53, verdict 54), the
// seat account a guest id acts for, and what the lobby table does to bound seats.
#pragma once
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "net/message_catalogue.h"

struct Game;

inline constexpr int64_t kPrivateDirectoryProofWindowMS = 15000;

// A whole JSON number as an id, or -1.
int64_t jsonId(const nlohmann::json& v);
// An element usable as a binding: an object with an `account` and an array `guests`.
bool bindingShaped(const nlohmann::json& e);

// Sends a fresh challenge to the peer; false (the caller disconnects) when the nonce is
// malformed or the send fails.
bool scr_PrivateDirectoryChallenge(Game& g, int peer);
// Judges a 268-byte proof for the peer's open challenge: admits it under its guest id, or
// refuses with 54/0 and closes the connection.
void scr_PrivateDirectoryAcceptProof(Game& g, int peer, const uint8_t* message, size_t size);

// The seat account the id acts for in the galaxy, 0 for none; the id itself when no private
// directory runs.
int64_t scr_PrivateDirectorySeatAccount(Game& g, uint32_t high, uint32_t low, int64_t id);
// A seat of the lobby table: its lobby slot and its seat position.
struct PrivateDirectoryLobbySeat {
    int lobby = -1;
    int seat = -1;
    bool operator==(const PrivateDirectoryLobbySeat&) const = default;
};
// The first seat the account holds in the lobby of galaxy high-low, none when the account is
// not above 0 or that lobby is absent or being started.
std::optional<PrivateDirectoryLobbySeat> scr_PrivateDirectoryPendingSeat(Game& g, uint32_t high,
                                                                         uint32_t low,
                                                                         int64_t account);
// Forgets the lobby's pairing codes of the account (0: all); true when the lobby code file
// was rewritten or is absent.
bool scr_PrivateDirectoryForgetPendingCodes(Game& g, uint32_t high, uint32_t low, int64_t account);
// Whether the lobby seat of `account` in galaxy high-low may be removed; with `force` (the
// player's own leave) its binding goes too.
bool scr_PrivateDirectoryReleasePendingSeat(Game& g, uint32_t high, uint32_t low, int64_t account,
                                            bool force);
// Moves a started lobby's bindings into its campaign folder; true when no lobby binding file
// is left.
bool scr_PrivateDirectoryArchiveWithCampaign(Game& g, uint32_t high, uint32_t low);
// Drops the galaxy's rows from every stored per-account lobby notice file.
void scr_PrivateDirectoryClearLobbyNotices(Game& g, uint32_t high, uint32_t low);
// Writes an empty binding list marked retired into the lobby's pending device file, so a
// restart drops the lobby; false when the file could not be written.
bool privateDirectoryRetirePendingBindings(Game& g, uint32_t high, uint32_t low);

// The host's handler of a device's admission proof.
std::vector<NetworkHandlerRow> privateDirectoryHandlers();
