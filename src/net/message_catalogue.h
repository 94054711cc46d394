// The message catalogue: every message type with its name, direction and size rule, which
// role takes which type, and the handler table that the handling subsystems register into.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/packet_header.h"

struct Game;

inline constexpr uint32_t kMessageTypeCount = 54;

// Message types the networking core names (the rest are in net/packet_header.h).
inline constexpr uint32_t kMessageProfile = 5;
// The plain host's answers and the lobby requests (after the header, all u32).
inline constexpr uint32_t kMessageRegistrationRefused = 6;
inline constexpr uint32_t kMessageNameRequired = 7;
inline constexpr uint32_t kMessageRouteStatus = 8;
inline constexpr uint32_t kMessageReconnectDisposition = 10;
inline constexpr uint32_t kMessageCheatRequest = 11;
inline constexpr uint32_t kMessageCheatResult = 12;
inline constexpr uint32_t kMessageRegistered = 15;
inline constexpr uint32_t kMessageLobbyRaceReady = 16;
inline constexpr uint32_t kMessageLobbyColours = 17;
inline constexpr uint32_t kMessageAccountChallengeOffer = 18;
inline constexpr uint32_t kMessageAccountChallengeApproved = 19;
inline constexpr uint32_t kMessageLobbyControl = 27;
inline constexpr uint32_t kMessageLobbySnapshot = 28;
inline constexpr uint32_t kMessageReleaseControl = 40;
inline constexpr uint32_t kMessageReleaseControlResult = 41;
inline constexpr uint32_t kMessageSeatProof = 46;
inline constexpr uint32_t kMessagePairRequest = 48;
inline constexpr uint32_t kMessagePairProof = 50;
inline constexpr uint32_t kMessageDirectoryProof = 53;

// Frame caps by direction, checked before anything is allocated for a message: a host takes
// from a peer no whole message above the largest a client sends (an orders message of 256
// rows) and no chunk frame above a full chunk; a client takes what the transport allows.
inline constexpr size_t kHostIncomingMessageCap = kMaxClientMessageSize;  // 23,580
inline constexpr size_t kHostIncomingChunkCap = 16412;
inline constexpr size_t kClientIncomingMessageCap = kMaxMessageSize;
// The largest lobby snapshot: 113 seats (a 15 x 15 galaxy) and every name 24 characters.
inline constexpr size_t kLobbySnapshotCap = 4628;

enum class MessageDirection : uint8_t { ClientToHost, HostToClient, Both };

struct MessageCatalogueRow {
    uint32_t type = 0;
    const char* name = "";
    MessageDirection direction = MessageDirection::Both;
};
// The row of a type 1 to 54, or null.
const MessageCatalogueRow* messageCatalogueRow(uint32_t type);

// The four roles that receive messages: by the hosting flags on a host (NetworkMode 1), and
// the client (NetworkMode 2).
enum class NetworkRole : uint8_t { PlainHost, PublicDirectory, PrivateDirectory, Client };
inline constexpr size_t kNetworkRoleCount = 4;
const char* networkRoleName(NetworkRole role);

// Whether the role's ordinary handling takes the type (the exchanges before verification and
// the directory's deferred requests are decided by the dispatcher itself).
bool networkRoleTakes(NetworkRole role, uint32_t type);

// Whether a whole message (header included) has the size its catalogue row gives, counting
// through its own row and text lengths where it has them. Types whose size the receiver
// decides pass: the snapshot beyond its fixed part (the snapshot reader recomputes it), orders
// (a host refuses a bad one with an answer), a heartbeat outside a directory host, the account
// challenge approval (its reader refuses it), and the transport's own messages.
bool messageSizeValid(uint32_t type, const uint8_t* data, size_t size, NetworkRole role);

// What a handler receives: the connection, the peer slot on a host (-1 on a client), and the
// whole message, which it reads but never keeps.
struct NetworkMessage {
    int socket = -1;
    int peer = -1;
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t type = 0;
};
using NetworkHandler = std::function<void(Game&, const NetworkMessage&)>;
// One handler a subsystem offers for a role and type; the application registers them all.
struct NetworkHandlerRow {
    NetworkRole role;
    uint32_t type;
    NetworkHandler handler;
};

// The handlers of each role by type; an empty entry is a handler not in this build.
struct NetworkCatalogue {
    std::array<std::array<NetworkHandler, kMessageTypeCount + 1>, kNetworkRoleCount> handlers;
};

// Registers the handler of a type (1 to 54) for a role; false for a type outside the
// catalogue.
bool networkHandlerRegister(Game& g, NetworkRole role, uint32_t type, NetworkHandler handler);
const NetworkHandler* networkHandlerFind(Game& g, NetworkRole role, uint32_t type);
