/*
 * Answers three questions about a message type from constant tables: what it is called, which role
 * takes it and whether a whole message of it has a plausible size. A fixed-size type is settled by
 * one table lookup, while the others go through a switch that walks their counts and text lengths.
 * These checks cover lengths, not content, so the readers still have to check the values. The
 * handler table is the only mutable part; it lives in the Game object and is indexed by role, then
 * type.
 */
#include "net/message_catalogue.h"

#include <initializer_list>

#include "game.h"
#include "platform/byte_buffer.h"

namespace {

using D = MessageDirection;

// Rows stay in type order without gaps, because messageCatalogueRow finds them by position: type
// 22 is at index 21.
constexpr std::array<MessageCatalogueRow, kMessageTypeCount> kRows{{
    {1, "NetworkSnapshot", D::HostToClient},
    {2, "OrdersMessage", D::ClientToHost},
    {3, "Heartbeat", D::Both},
    {4, "SubmissionRejected", D::HostToClient},
    {5, "Profile", D::ClientToHost},
    {6, "RegistrationRefused", D::HostToClient},
    {7, "NameRequired", D::HostToClient},
    {8, "RouteStatus", D::HostToClient},
    {9, "SubmissionResult", D::HostToClient},
    {10, "ReconnectDisposition", D::HostToClient},
    {11, "CheatRequest", D::ClientToHost},
    {12, "CheatResult", D::HostToClient},
    {13, "UndoSubmissionRequest", D::ClientToHost},
    {14, "UndoResult", D::HostToClient},
    {15, "Registered", D::HostToClient},
    {16, "LobbyRaceReady", D::ClientToHost},
    {17, "LobbyColours", D::ClientToHost},
    {18, "AccountChallengeOffer", D::HostToClient},
    {19, "AccountChallengeApproved", D::ClientToHost},
    {20, "AccountVerified", D::HostToClient},
    {21, "LobbyListRequest", D::ClientToHost},
    {22, "LobbyList", D::HostToClient},
    {23, "LobbyCreate", D::ClientToHost},
    {24, "LobbyCreateResult", D::HostToClient},
    {25, "LobbyJoin", D::ClientToHost},
    {26, "LobbyJoinResult", D::HostToClient},
    {27, "LobbyControl", D::ClientToHost},
    {28, "LobbySnapshot", D::HostToClient},
    {29, "LobbyStartFailed", D::HostToClient},
    {30, "LobbyNotice", D::HostToClient},
    {31, "LobbyLeft", D::HostToClient},
    {32, "ResumeListRequest", D::ClientToHost},
    {33, "ResumeList", D::HostToClient},
    {34, "ResumeOpen", D::ClientToHost},
    {35, "ResumeUnavailable", D::HostToClient},
    {36, "SubmittedOrdersReview", D::HostToClient},
    {37, "TransportCapability", D::Both},
    {38, "TransportChunk", D::Both},
    {39, "TransportAck", D::Both},
    {40, "ReleaseControl", D::ClientToHost},
    {41, "ReleaseControlResult", D::HostToClient},
    {42, "MembershipRequest", D::ClientToHost},
    {43, "MembershipList", D::HostToClient},
    {44, "LobbyRejoin", D::ClientToHost},
    {45, "SeatChallenge", D::HostToClient},
    {46, "SeatProof", D::ClientToHost},
    {47, "SeatStatus", D::HostToClient},
    {48, "PairRequest", D::ClientToHost},
    {49, "PairChallenge", D::HostToClient},
    {50, "PairProof", D::ClientToHost},
    {51, "PairRoute", D::HostToClient},
    {52, "DirectoryChallenge", D::HostToClient},
    {53, "DirectoryProof", D::ClientToHost},
    {54, "DirectoryAccepted", D::HostToClient},
}};

// The exact size of each fixed-size type; 0 where the size is counted or left to the receiver.
constexpr std::array<uint16_t, kMessageTypeCount + 1> kFixedSize = [] {
    // Indexed by the type itself, so slot 0 goes unused. A type left at 0 needs a case in
    // messageSizeValid, whose default refuses it.
    std::array<uint16_t, kMessageTypeCount + 1> s{};
    const std::pair<uint32_t, uint16_t> fixed[] = {
        {4, 12},   {6, 16},  {7, 16},  {8, 28},   {9, 16},   {10, 16}, {11, 24}, {12, 20},
        {13, 24},  {14, 16}, {15, 16}, {16, 20},  {17, 24},  {20, 16}, {21, 12}, {24, 24},
        {26, 24},  {27, 28}, {29, 16}, {30, 24},  {31, 12},  {32, 12}, {34, 20}, {35, 12},
        {40, 24},  {41, 28}, {42, 12}, {45, 76},  {46, 268}, {47, 16}, {48, 12}, {49, 76},
        {50, 332}, {51, 96}, {52, 76}, {53, 268}, {54, 16},
    };
    for (auto [type, size] : fixed) s[type] = size;
    return s;
}();

// The types each role's ordinary handling takes, by role.
using TypeSet = std::array<bool, kMessageTypeCount + 1>;
constexpr TypeSet typeSet(std::initializer_list<uint32_t> types) {
    TypeSet set{};
    for (uint32_t t : types) set[t] = true;
    return set;
}
// The sets follow the order of NetworkRole, whose value is the index. Types 2, 13 and 40 are
// missing from the directory sets because the dispatcher defers them before it asks this table.
// The proofs, the challenge approval and the transport types are in no set, as the dispatcher
// handles them earlier. A plain host leaves out the heartbeat, which has already refreshed the
// peer's last-seen time by then.
constexpr std::array<TypeSet, kNetworkRoleCount> kTakes{
    typeSet({2, 5, 11, 13, 16, 17, 40}),
    typeSet({3, 5, 21, 23, 25, 27, 32, 34, 42, 44}),
    typeSet({3, 5, 21, 23, 25, 27, 32, 34, 42, 44}),
    typeSet({1,  4,  6,  7,  8,  9,  10, 12, 14, 15, 18, 20, 22, 24, 26,
             28, 29, 30, 31, 33, 35, 36, 41, 43, 45, 47, 49, 51, 52, 54}),
};

// Rows of `fixed` bytes each followed by a text (u32 length, then its bytes), `count` of
// them, ending exactly at the end of the message.
bool rowsEndExactly(ByteReader& in, uint32_t count, size_t fixed) {
    // Every row uses up at least `fixed` + 4 bytes, so a count larger than the data fails at the
    // first row that does not fit.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!in.skip(fixed) || !in.readU32(length) || !in.skip(length)) return false;
    }
    return in.remaining() == 0;
}

// A count at the first payload field, then its rows.
bool countedRows(const uint8_t* data, size_t size, size_t cap, uint32_t maxRows, size_t fixed) {
    // The cap and the row limit are both tested before any row is walked. A lobby list of one row
    // with a five-character name passes at 12 + 4 + 24 + 4 + 5 = 49 bytes.
    if (size > cap) return false;
    ByteReader in(data, size);
    uint32_t count = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(count) || count > maxRows) return false;
    return rowsEndExactly(in, count, fixed);
}

// A text whose length field sits at `at`, making the message exactly `base` + length bytes.
bool textAt(const uint8_t* data, size_t size, size_t at, size_t base, uint32_t lo, uint32_t hi) {
    ByteReader in(data, size);
    uint32_t n = 0;
    if (!in.seek(at) || !in.readU32(n)) return false;
    return n >= lo && n <= hi && size == base + n;
}

bool lobbySnapshotSize(const uint8_t* data, size_t size) {
    // 84 bytes reach just past the name length at offset 80. The cap is 84 + 24 for the name, plus
    // 113 rows of 12 + 4 + 24 bytes: 4,628.
    if (size < 84 || size > kLobbySnapshotCap) return false;
    ByteReader in(data, size);
    uint32_t roster = 0, nameLength = 0;
    // The roster count sits well before its rows, which start only after the lobby's name, so the
    // name is skipped first.
    if (!in.seek(40) || !in.readU32(roster) || !in.seek(80) || !in.readU32(nameLength) ||
        !in.skip(nameLength)) {
        return false;
    }
    return rowsEndExactly(in, roster, 12);
}

bool ordersShapedSize(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    uint32_t rows = 0;
    if (!in.seek(24) || !in.readU32(rows)) return false;
    // The row limit is tested before the product is used. At 256 rows the size is 28 + 23,552 =
    // 23,580, the same figure as the host's incoming message cap.
    return rows <= 256 && size == 28 + size_t(92) * rows;
}

}  // namespace

const MessageCatalogueRow* messageCatalogueRow(uint32_t type) {
    if (type < 1 || type > kMessageTypeCount) return nullptr;
    return &kRows[type - 1];
}

const char* networkRoleName(NetworkRole role) {
    switch (role) {
        case NetworkRole::PlainHost:
            return "plain host";
        case NetworkRole::PublicDirectory:
            return "public directory";
        case NetworkRole::PrivateDirectory:
            return "private directory";
        case NetworkRole::Client:
            return "client";
    }
    return "";
}

bool networkRoleTakes(NetworkRole role, uint32_t type) {
    if (type < 1 || type > kMessageTypeCount) return false;
    return kTakes[size_t(role)][type];
}

bool messageSizeValid(uint32_t type, const uint8_t* data, size_t size, NetworkRole role) {
    if (!data || size < kPacketHeaderSize || type < 1 || type > kMessageTypeCount) return false;
    if (kFixedSize[type] != 0) return size == kFixedSize[type];
    switch (type) {
        case 1:
            return size >= 72;
        case 2:
        case 19:
        case 37:
        case 38:
        case 39:
            // True here means the size was not judged, so whoever receives these types must check
            // it.
            return true;
        case 3:
            return size == kPacketHeaderSize ||
                   (role != NetworkRole::PublicDirectory && role != NetworkRole::PrivateDirectory);
        case 5:
            // The name may be empty, so a profile runs from 48 to 72 bytes.
            return textAt(data, size, 44, 48, 0, 24);
        case 18:
            return textAt(data, size, 12, 16, 1, 128);
        case 22:
            return countedRows(data, size, 2192, 32, 24);
        case 23: {
            ByteReader in(data, size);
            uint32_t a = 0, b = 0;
            if (!in.seek(kPacketHeaderSize) || !in.readU32(a) || !in.readU32(b)) return false;
            // These are the limits lobbyCreateRead applies, without its check for printable
            // characters. Change both together, or one will refuse what the other lets through.
            return a >= 1 && a <= 24 && b >= 3 && b <= 24 && size == 20 + size_t(a) + b;
        }
        case 25:
        case 44:
            return textAt(data, size, 20, 24, 3, 24);
        case 28:
            return lobbySnapshotSize(data, size);
        case 33:
            return countedRows(data, size, kMaxMessageSize, 4096, 28);
        case 36:
            return ordersShapedSize(data, size);
        case 43:
            // The cap is exactly 32 rows with 24-byte texts: 16 + 32 * (8 + 4 + 24) = 1,168.
            return countedRows(data, size, 1168, 32, 8);
        default:
            return false;
    }
}

bool networkHandlerRegister(Game& g, NetworkRole role, uint32_t type, NetworkHandler handler) {
    if (type < 1 || type > kMessageTypeCount) return false;
    // A second registration for the same role and type replaces the first.
    g.ServerController.NetworkHandlers.handlers[size_t(role)][type] = std::move(handler);
    return true;
}

const NetworkHandler* networkHandlerFind(Game& g, NetworkRole role, uint32_t type) {
    if (type < 1 || type > kMessageTypeCount) return nullptr;
    const NetworkHandler& h = g.ServerController.NetworkHandlers.handlers[size_t(role)][type];
    // The pointer leads into the table itself, so registering that role and type again changes
    // what it refers to. An empty entry gives null, which spares callers from invoking an empty
    // function.
    return h ? &h : nullptr;
}
