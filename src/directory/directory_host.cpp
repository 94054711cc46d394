#include "directory/directory_host.h"

#include <string>

#include "directory/campaign_requests.h"
#include "directory/deadline_table.h"
#include "directory/lobby_commands.h"
#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "directory/private_directory_admission.h"
#include "directory/seat_binding.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/host_messages.h"
#include "host/network_lifecycle.h"
#include "host/server_utilities.h"
#include "host/server_work.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/seat_ids.h"
#include "platform/byte_buffer.h"
#include "storage/campaign_probe.h"

namespace {

constexpr uint32_t kLobbyListRequest = 21;
constexpr uint32_t kLobbyCreate = 23;
constexpr uint32_t kLobbyCreateResult = 24;
constexpr uint32_t kLobbyJoin = 25;
constexpr uint32_t kLobbyJoinResult = 26;
constexpr uint32_t kLobbyStartFailed = 29;
constexpr uint32_t kLobbyLeft = 31;
constexpr uint32_t kResumeListRequest = 32;
constexpr uint32_t kResumeList = 33;
constexpr uint32_t kResumeOpen = 34;
constexpr uint32_t kResumeUnavailable = 35;
constexpr uint32_t kMembershipRequest = 42;
constexpr uint32_t kLobbyRejoin = 44;
// Resume list rows carry what a seat can hold: a race row and a star id of the largest map.
constexpr double kMaxListedRaceID = 255;
constexpr double kMaxListedHomeID = 10000;

bool seated(Game& g, int peer) {
    return g.ServerController.PeerLobbyAR[size_t(peer)] >= 0;
}

void answer(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> fields) {
    ByteBuffer b = scr_NetworkPacket(g, type);
    for (uint32_t f : fields) b.writeU32(f);
    (void)scr_NetworkSend(g, socket, b);
}

// `n` bytes of printable text at the reader; false for any byte outside 32 to 126.
bool readPrintable(ByteReader& in, uint32_t n, std::string& out) {
    std::span<const uint8_t> bytes;
    if (!in.readSpan(n, bytes)) return false;
    for (uint8_t c : bytes)
        if (c < 32 || c > 126) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

void onListOrHeartbeat(Game& g, const NetworkMessage& m) {
    if (m.size != kPacketHeaderSize) return;
    const obj_ServerController& s = g.ServerController;
    if (m.type == kMessageHeartbeat && s.PeerCampaignHighAR[size_t(m.peer)] != 0) {
        answer(g, m.socket, kMessageHeartbeat, {});
        return;
    }
    (void)scr_NetworkSend(g, m.socket, scr_ServerLobbyDirectoryPacket(g));
}

void onCreate(Game& g, const NetworkMessage& m) {
    if (seated(g, m.peer)) return;
    ByteReader in(m.data, m.size);
    uint32_t a = 0, b = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(a) || !in.readU32(b)) return;
    if (a < 1 || a > 24 || b < 3 || b > 24 || m.size != 20 + size_t(a) + b) return;
    std::string galaxy, player;
    if (!readPrintable(in, a, galaxy) || !readPrintable(in, b, player)) return;
    const int slot = scr_ServerLobbyCreate(g, m.peer, galaxy, player);
    const obj_ServerController& s = g.ServerController;
    if (slot < 0) {
        answer(g, m.socket, kLobbyCreateResult, {0, 0, 0});
        return;
    }
    answer(g, m.socket, kLobbyCreateResult,
           {1, s.ServerLobbyIDHighAR[size_t(slot)], s.ServerLobbyIDLowAR[size_t(slot)]});
    (void)scr_ServerLobbyBroadcast(g, slot);
}

void onJoin(Game& g, const NetworkMessage& m) {
    if (seated(g, m.peer)) return;
    ByteReader in(m.data, m.size);
    uint32_t high = 0, low = 0, n = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(high) || !in.readU32(low) || !in.readU32(n))
        return;
    if (n < 3 || n > 24 || m.size != 24 + size_t(n)) return;
    std::string name;
    if (!readPrintable(in, n, name)) return;
    const int slot = scr_ServerLobbyJoin(g, m.peer, high, low, name, m.type == kLobbyRejoin);
    answer(g, m.socket, kLobbyJoinResult, {slot >= 0 ? 1u : 0u, high, low});
    if (slot >= 0) (void)scr_ServerLobbyBroadcast(g, slot);
}

void onControl(Game& g, const NetworkMessage& m) {
    if (m.size != 28 || !seated(g, m.peer)) return;
    ByteReader in(m.data, m.size);
    uint32_t high = 0, low = 0, action = 0, value = 0;
    (void)in.peekU32(12, high);
    (void)in.peekU32(16, low);
    (void)in.peekU32(20, action);
    (void)in.peekU32(24, value);
    const bool applied = scr_ServerLobbyCommand(g, m.peer, high, low, action, value);
    if (!applied && (action == 6 || action == 15)) answer(g, m.socket, kLobbyStartFailed, {0});
    if (action == 12 && !seated(g, m.peer)) answer(g, m.socket, kLobbyLeft, {});
}

void onMembership(Game& g, const NetworkMessage& m) {
    if (m.size != kPacketHeaderSize || seated(g, m.peer)) return;
    const int64_t account = g.ServerController.PeerAuthAccountIDAR[size_t(m.peer)];
    (void)scr_NetworkSend(g, m.socket, scr_ServerLobbyMembershipPacket(g, account));
}

bool bound(const obj_ServerController& s, int peer) {
    return s.PeerCampaignHighAR[size_t(peer)] != 0;
}

// The peer's seat in the deadline table's row, written into the list; false to leave it out.
bool writeResumeRow(Game& g, ByteBuffer& out, int peer, uint32_t high, uint32_t low) {
    obj_ServerController& s = g.ServerController;
    const int64_t account =
        scr_PrivateDirectorySeatAccount(g, high, low, s.PeerAuthAccountIDAR[size_t(peer)]);
    if (account <= 0 || !scr_SaveProbeCampaign(g, high, low, 3, double(account), 0)) return false;
    const std::string name = s.RoutedCampaignName;
    if (!scr_PlayerNameValid(name) || s.RoutedPlayerCount < 1 ||
        s.RoutedPlayerCount > kMaxHumanPlayers || s.RoutedRaceID < 0 ||
        s.RoutedRaceID > kMaxListedRaceID || s.RoutedHomeID < 0 ||
        s.RoutedHomeID > kMaxListedHomeID)
        return false;
    const int turn = int(s.RoutedTurn);
    const std::string inbox = storedSubmissionPath(g, high, low, turn, uint32_t(s.RoutedOpaqueHigh),
                                                   uint32_t(s.RoutedOpaqueLow));
    const bool submitted =
        s.RoutedSubmitted != 0 || (!inbox.empty() && g.platform.files().exists(inbox));
    for (double v : {double(high), double(low), s.RoutedTurn, s.RoutedPlayerCount, s.RoutedRaceID,
                     s.RoutedHomeID, submitted ? 1.0 : 0.0})
        out.writeU32(uint32_t(v));
    out.writeText(name);
    return true;
}

void onResumeList(Game& g, const NetworkMessage& m) {
    if (m.size != kPacketHeaderSize || seated(g, m.peer)) return;
    const obj_ServerController& s = g.ServerController;
    ByteBuffer out = scr_NetworkPacket(g, kResumeList);
    out.writeU32(0);
    uint32_t rows = 0;
    for (int r = 0; r < s.DirectoryDeadlineCount; ++r) {
        const size_t i = size_t(r);
        if (i >= s.DirectoryDeadlineHighAR.size() || i >= s.DirectoryDeadlineLowAR.size()) break;
        if (writeResumeRow(g, out, m.peer, s.DirectoryDeadlineHighAR[i],
                           s.DirectoryDeadlineLowAR[i]))
            ++rows;
    }
    (void)out.patchU32(kPacketHeaderSize, rows);
    (void)scr_NetworkSend(g, m.socket, out);
}

// The bound seat's stored delivery, then its submission status and review when it has
// submitted; false when the delivery is missing or does not load.
bool sendStoredSeat(Game& g, int socket, uint32_t high, uint32_t low) {
    obj_ServerController& s = g.ServerController;
    const int turn = int(s.RoutedTurn), player = int(s.RoutedPlayerID);
    const uint32_t oh = uint32_t(s.RoutedOpaqueHigh), ol = uint32_t(s.RoutedOpaqueLow);
    const std::string plain = storedDeliveryPath(g, high, low, oh, ol);
    FileSystem& fs = g.platform.files();
    if (plain.empty() || !fs.exists(plain)) return false;
    const std::vector<uint8_t> delivery = scr_ServerLoadDeliveryPacket(
        g, scr_ServerDeliveryPath(g, plain, turn), high, low, player, turn);
    if (delivery.empty()) return false;
    (void)scr_NetworkSend(g, socket, delivery);
    const std::string inbox = storedSubmissionPath(g, high, low, turn, oh, ol);
    if (s.RoutedSubmitted == 0 && (inbox.empty() || !fs.exists(inbox))) return true;
    answer(g, socket, kMessageRouteStatus, {high, low, uint32_t(turn), 2});
    const std::vector<uint8_t> review = scr_ServerSubmittedOrdersPacket(g, high, low, turn, oh, ol);
    if (!review.empty()) (void)scr_NetworkSend(g, socket, review);
    return true;
}

void onResumeOpen(Game& g, const NetworkMessage& m) {
    if (m.size != 20 || seated(g, m.peer)) return;
    const obj_ServerController& s = g.ServerController;
    uint32_t high = 0, low = 0;
    ByteReader in(m.data, m.size);
    (void)in.peekU32(12, high);
    (void)in.peekU32(16, low);
    if (bound(s, m.peer)) {
        // The bound campaign opened again is not answered; another is refused.
        if (s.PeerCampaignHighAR[size_t(m.peer)] != high ||
            s.PeerCampaignLowAR[size_t(m.peer)] != low)
            answer(g, m.socket, kResumeUnavailable, {});
        return;
    }
    if (scr_ServerDirectoryBindCampaign(g, m.peer, high, low) &&
        sendStoredSeat(g, m.socket, high, low))
        return;
    answer(g, m.socket, kResumeUnavailable, {});
    directoryUnbindPeer(g, m.peer);
}

// A directory client resuming a stored campaign: only the campaign and the cached round
// count, the seat is found by account.
void onProfile(Game& g, const NetworkMessage& m) {
    if (m.size < 48 || m.size > 72 || seated(g, m.peer)) return;
    ByteReader in(m.data, m.size);
    uint32_t join = 0, high = 0, low = 0, cached = 0, upload = 0, n = 0;
    if (!in.peekU32(24, join) || !in.peekU32(28, high) || !in.peekU32(32, low) ||
        !in.peekU32(36, cached) || !in.peekU32(40, upload) || !in.peekU32(44, n) || !in.seek(48))
        return;
    if (join != 2 || high == 0 || low == 0 || upload > 1 || n > 24 || m.size != 48 + size_t(n))
        return;
    std::string name;
    if (!readPrintable(in, n, name)) return;
    if (!scr_ServerDirectoryBindCampaign(g, m.peer, high, low)) {
        scr_NetworkDisconnect(g, m.peer);
        return;
    }
    const obj_ServerController& s = g.ServerController;
    hostSendSeatRoute(g, m.socket, high, low, int(s.RoutedTurn), int(s.RoutedPlayerID),
                      uint32_t(s.RoutedOpaqueHigh), uint32_t(s.RoutedOpaqueLow),
                      s.RoutedSubmitted != 0, int(std::min<uint32_t>(cached, 1u << 30)));
}

}  // namespace

std::vector<NetworkHandlerRow> directoryHostHandlers() {
    using H = void (*)(Game&, const NetworkMessage&);
    const std::pair<uint32_t, H> rows[] = {
        {kMessageHeartbeat, onListOrHeartbeat},
        {kLobbyListRequest, onListOrHeartbeat},
        {kLobbyCreate, onCreate},
        {kLobbyJoin, onJoin},
        {kLobbyRejoin, onJoin},
        {kMessageLobbyControl, onControl},
        {kMembershipRequest, onMembership},
        {kResumeListRequest, onResumeList},
        {kResumeOpen, onResumeOpen},
        {kMessageProfile, onProfile},
    };
    std::vector<NetworkHandlerRow> out;
    for (NetworkRole role : {NetworkRole::PublicDirectory, NetworkRole::PrivateDirectory})
        for (const auto& [type, handler] : rows) out.push_back({role, type, handler});
    return out;
}

namespace {

int whole(const WorkArgs& a, size_t i, int fallback) {
    const double v = scr_ServerWorkArgNumber(a, i, fallback);
    return v == v && v >= -2147483648.0 && v <= 2147483647.0 ? int(v) : fallback;
}

}  // namespace

void registerDirectoryWork(Game& g) {
    scr_ServerWorkRegister(g, "scr_ServerLobbyStart",
                           serverWorkStarter([](Game& gg, const WorkArgs& a) {
                               return scr_ServerLobbyStart(gg, whole(a, 0, -1), whole(a, 1, -1));
                           }));
    scr_ServerWorkRegister(g, "scr_ServerLobbyStartFinish",
                           serverWorkStarter([](Game& gg, const WorkArgs& a) {
                               return scr_ServerLobbyStartFinish(gg, whole(a, 0, -1));
                           }));
    scr_ServerWorkRegister(g, "scr_ServerDirectoryPushCampaign",
                           serverWorkStarter([](Game& gg, const WorkArgs&) {
                               return scr_ServerDirectoryPushCampaign(gg);
                           }));
    registerDirectoryRequests(g);
}
