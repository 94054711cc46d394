#include "directory/directory_host.h"

#include <string>

#include "directory/deadline_table.h"
#include "directory/lobby_commands.h"
#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/server_work.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "platform/byte_buffer.h"

namespace {

constexpr uint32_t kLobbyListRequest = 21;
constexpr uint32_t kLobbyCreate = 23;
constexpr uint32_t kLobbyCreateResult = 24;
constexpr uint32_t kLobbyJoin = 25;
constexpr uint32_t kLobbyJoinResult = 26;
constexpr uint32_t kLobbyStartFailed = 29;
constexpr uint32_t kLobbyLeft = 31;
constexpr uint32_t kMembershipRequest = 42;
constexpr uint32_t kLobbyRejoin = 44;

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

void registerHandlers(Game& g) {
    for (NetworkRole role : {NetworkRole::PublicDirectory, NetworkRole::PrivateDirectory}) {
        networkHandlerRegister(g, role, kMessageHeartbeat, onListOrHeartbeat);
        networkHandlerRegister(g, role, kLobbyListRequest, onListOrHeartbeat);
        networkHandlerRegister(g, role, kLobbyCreate, onCreate);
        networkHandlerRegister(g, role, kLobbyJoin, onJoin);
        networkHandlerRegister(g, role, kLobbyRejoin, onJoin);
        networkHandlerRegister(g, role, kMessageLobbyControl, onControl);
        networkHandlerRegister(g, role, kMembershipRequest, onMembership);
    }
}

int whole(const WorkArgs& a, size_t i, int fallback) {
    const double v = scr_ServerWorkArgNumber(a, i, fallback);
    return v == v && v >= -2147483648.0 && v <= 2147483647.0 ? int(v) : fallback;
}

}  // namespace

void registerDirectoryHost(Game& g) {
    obj_ServerController& s = g.ServerController;
    NetworkSeams& seams = s.NetworkSeamsSet;
    seams.scr_ServerLobbyInit = [](Game& gg) { scr_ServerLobbyInit(gg); };
    seams.scr_ServerLobbyReleasePeer = [](Game& gg, int peer) {
        return scr_ServerLobbyReleasePeer(gg, peer);
    };
    seams.scr_ServerLobbyBroadcast = [](Game& gg, int lobby) {
        return scr_ServerLobbyBroadcast(gg, lobby);
    };
    seams.scr_ServerLobbyTick = [](Game& gg) { scr_ServerLobbyTick(gg); };
    seams.scr_ServerLobbyNoticeFlush = [](Game& gg, int peer) {
        return scr_ServerLobbyNoticeFlush(gg, peer);
    };
    seams.scr_DirectoryStartupReset = [](Game& gg) {
        lobbyStartAbandoned(gg);
        scr_DirectoryStartupReset(gg);
    };
    s.SessionSeamsSet.scr_ServerLobbyRestore = [](Game& gg) { return scr_ServerLobbyRestore(gg); };
    s.SessionSeamsSet.scr_ServerDeadlineRebuild = [](Game& gg) {
        return scr_ServerDeadlineRebuild(gg);
    };
    s.SessionSeamsSet.scr_PrivateDirectoryArchiveWithCampaign = [](Game& gg, double h, double l) {
        return scr_PrivateDirectoryArchiveWithCampaign(gg, uint32_t(h), uint32_t(l));
    };
    seams.scr_ServerDeadlineRunDue = [](Game& gg) { (void)scr_ServerDeadlineRunDue(gg); };
    s.scr_ServerDeadlineUpsert = [](Game& gg, double h, double l, double turn, double at) {
        return scr_ServerDeadlineUpsert(gg, h, l, turn, at);
    };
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
    registerHandlers(g);
}
