/*
 * Handles the lobby and resume messages a directory host receives and registers the jobs it can
 * start. One handler table serves both directory roles, and each handler checks the message's size
 * or fields before acting. A peer slot may sit in a lobby or be bound to a stored campaign, and
 * most handlers ignore a seated peer without an answer. The resume handlers share the Routed
 * fields of ServerController: a probe or a bind comes first, and its results must be read before
 * the next probe replaces them.
 */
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
#include "net/field_message.h"
#include "net/lobby_requests.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/profile_message.h"
#include "net/resume_list_message.h"
#include "net/seat_ids.h"
#include "platform/byte_buffer.h"
#include "storage/campaign_probe.h"

namespace {

// These numbers travel on the wire, so client and host must agree on them.
constexpr uint32_t kLobbyListRequest = 21;
constexpr uint32_t kLobbyCreate = 23;
constexpr uint32_t kLobbyCreateResult = 24;
constexpr uint32_t kLobbyJoin = 25;
constexpr uint32_t kLobbyJoinResult = 26;
constexpr uint32_t kLobbyStartFailed = 29;
constexpr uint32_t kLobbyLeft = 31;
constexpr uint32_t kResumeListRequest = 32;
constexpr uint32_t kResumeOpen = 34;
constexpr uint32_t kResumeUnavailable = 35;
constexpr uint32_t kMembershipRequest = 42;
constexpr uint32_t kLobbyRejoin = 44;
// Resume list rows carry what a seat can hold: a race row and a star id of the largest map.
constexpr double kMaxListedRaceID = 255;
constexpr double kMaxListedHomeID = 10000;

// A negative lobby index means no lobby. The slot is not range-checked here, so it must be a valid
// peer index.
bool seated(Game& g, int peer) {
    return g.ServerController.PeerLobbyAR[size_t(peer)] >= 0;
}

void answer(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> fields) {
    (void)networkSendFields(g, socket, type, fields);
}

// A heartbeat from a bound peer is echoed. Any other heartbeat is treated as a list request and
// gets the lobby directory, so an idle client's list is renewed by its heartbeats alone.
void onListOrHeartbeat(Game& g, const NetworkMessage& m) {
    // Both messages are a bare header; one that carries a body is dropped.
    if (m.size != kPacketHeaderSize) return;
    const obj_ServerController& s = g.ServerController;
    // A bound peer that sends an explicit list request still gets the list, because only the
    // heartbeat type is tested.
    if (m.type == kMessageHeartbeat && s.PeerCampaignHighAR[size_t(m.peer)] != 0) {
        answer(g, m.socket, kMessageHeartbeat, {});
        return;
    }
    (void)scr_NetworkSend(g, m.socket, scr_ServerLobbyDirectoryPacket(g));
}

void onCreate(Game& g, const NetworkMessage& m) {
    // A seated peer or an unreadable request gets no answer; only a refused creation is answered,
    // with zeros.
    if (seated(g, m.peer)) return;
    LobbyCreateRequest r;
    if (!lobbyCreateRead(m.data, m.size, r)) return;
    const int slot = scr_ServerLobbyCreate(g, m.peer, r.galaxy, r.player);
    const obj_ServerController& s = g.ServerController;
    if (slot < 0) {
        answer(g, m.socket, kLobbyCreateResult, {0, 0, 0});
        return;
    }
    // The result goes out before the broadcast, so the creator is sent the new lobby's id ahead of
    // the state that refers to it.
    answer(g, m.socket, kLobbyCreateResult,
           {1, s.ServerLobbyIDHighAR[size_t(slot)], s.ServerLobbyIDLowAR[size_t(slot)]});
    (void)scr_ServerLobbyBroadcast(g, slot);
}

void onJoin(Game& g, const NetworkMessage& m) {
    if (seated(g, m.peer)) return;
    LobbyJoinRequest r;
    if (!lobbyJoinRead(m.data, m.size, r)) return;
    // Join and rejoin share this path and differ only in the last argument.
    const int slot =
        scr_ServerLobbyJoin(g, m.peer, r.high, r.low, r.player, m.type == kLobbyRejoin);
    // The requested id is echoed on failure as well, so the client can tell which lobby the answer
    // concerns.
    answer(g, m.socket, kLobbyJoinResult, {slot >= 0 ? 1u : 0u, r.high, r.low});
    if (slot >= 0) (void)scr_ServerLobbyBroadcast(g, slot);
}

void onControl(Game& g, const NetworkMessage& m) {
    LobbyControlRequest r;
    if (!seated(g, m.peer) || !lobbyControlRead(m.data, m.size, r)) return;
    // Of the refused actions, only 6 and 15 get an answer; the rest fail silently.
    const uint32_t high = r.high, low = r.low, action = r.action, value = r.value;
    const bool applied = scr_ServerLobbyCommand(g, m.peer, high, low, action, value);
    if (!applied && (action == 6 || action == 15)) answer(g, m.socket, kLobbyStartFailed, {0});
    // Leaving is judged by the slot after the command, not by its result: the peer was seated on
    // entry, so no lobby now means it has left.
    if (action == 12 && !seated(g, m.peer)) answer(g, m.socket, kLobbyLeft, {});
}

void onMembership(Game& g, const NetworkMessage& m) {
    if (m.size != kPacketHeaderSize || seated(g, m.peer)) return;
    // The account is taken from the slot's authentication state, not from the message, which has
    // no body.
    const int64_t account = g.ServerController.PeerAuthAccountIDAR[size_t(m.peer)];
    (void)scr_NetworkSend(g, m.socket, scr_ServerLobbyMembershipPacket(g, account));
}

// A zero high id marks an unbound slot, which works because onProfile refuses zero ids and the
// deadline table accepts only positive ones.
bool bound(const obj_ServerController& s, int peer) {
    return s.PeerCampaignHighAR[size_t(peer)] != 0;
}

// The peer's seat in the deadline table's row, written into the list; false to leave it out.
bool writeResumeRow(Game& g, ByteBuffer& out, int peer, uint32_t high, uint32_t low) {
    obj_ServerController& s = g.ServerController;
    // The account lookup and the probe both have to succeed. The probe fills the Routed fields
    // that the rest of this function reads.
    const int64_t account =
        scr_PrivateDirectorySeatAccount(g, high, low, s.PeerAuthAccountIDAR[size_t(peer)]);
    if (account <= 0 || !scr_SaveProbeCampaign(g, high, low, 3, double(account), 0)) return false;
    const std::string name = s.RoutedCampaignName;
    // All checks come before the first write, so a false return leaves the list untouched and the
    // caller's row count stays right.
    if (!scr_PlayerNameValid(name) || s.RoutedPlayerCount < 1 ||
        s.RoutedPlayerCount > kMaxHumanPlayers || s.RoutedRaceID < 0 ||
        s.RoutedRaceID > kMaxListedRaceID || s.RoutedHomeID < 0 ||
        s.RoutedHomeID > kMaxListedHomeID)
        return false;
    const int turn = int(s.RoutedTurn);
    const std::string inbox = storedSubmissionPath(g, high, low, turn, uint32_t(s.RoutedOpaqueHigh),
                                                   uint32_t(s.RoutedOpaqueLow));
    // Orders may be stored in the inbox while the checkpoint still shows the seat as unsubmitted,
    // so either sign counts.
    const bool submitted =
        s.RoutedSubmitted != 0 || (!inbox.empty() && g.platform.files().exists(inbox));
    resumeListRowWrite(
        out, {high, low, uint32_t(s.RoutedTurn), uint32_t(s.RoutedPlayerCount),
              uint32_t(s.RoutedRaceID), uint32_t(s.RoutedHomeID), submitted ? 1u : 0u, name});
    return true;
}

void onResumeList(Game& g, const NetworkMessage& m) {
    if (m.size != kPacketHeaderSize || seated(g, m.peer)) return;
    const obj_ServerController& s = g.ServerController;
    ByteBuffer out = scr_NetworkPacket(g, kMessageResumeList);
    // This holds the place of the row count, which is known only after the loop. It sits directly
    // after the header, where the patch below writes it: with five table rows of which two are
    // listed, it becomes 2.
    out.writeU32(0);
    uint32_t rows = 0;
    for (int r = 0; r < s.DirectoryDeadlineCount; ++r) {
        const size_t i = size_t(r);
        // Guards against a count larger than the arrays; the rows collected so far are still sent.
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
    // Expects a bind to have just succeeded, since the turn, player and opaque id come from the
    // Routed fields. They are copied first so that the later calls work on fixed values.
    const int turn = int(s.RoutedTurn), player = int(s.RoutedPlayerID);
    const uint32_t oh = uint32_t(s.RoutedOpaqueHigh), ol = uint32_t(s.RoutedOpaqueLow);
    const std::string plain = storedDeliveryPath(g, high, low, oh, ol);
    FileSystem& fs = g.platform.files();
    // Nothing has been sent at this point or at the empty-packet test below, so the caller can
    // still answer that the campaign is unavailable.
    if (plain.empty() || !fs.exists(plain)) return false;
    const std::vector<uint8_t> delivery = scr_ServerLoadDeliveryPacket(
        g, scr_ServerDeliveryPath(g, plain, turn), high, low, player, turn);
    if (delivery.empty()) return false;
    (void)scr_NetworkSend(g, socket, delivery);
    const std::string inbox = storedSubmissionPath(g, high, low, turn, oh, ol);
    // Without a submission the delivery is the whole answer.
    if (s.RoutedSubmitted == 0 && (inbox.empty() || !fs.exists(inbox))) return true;
    answer(g, socket, kMessageRouteStatus, {high, low, uint32_t(turn), 2});
    const std::vector<uint8_t> review = scr_ServerSubmittedOrdersPacket(g, high, low, turn, oh, ol);
    // An empty review is not a failure, since the delivery and the status have already gone out.
    if (!review.empty()) (void)scr_NetworkSend(g, socket, review);
    return true;
}

void onResumeOpen(Game& g, const NetworkMessage& m) {
    ResumeOpenRequest r;
    if (seated(g, m.peer) || !resumeOpenRead(m.data, m.size, r)) return;
    const obj_ServerController& s = g.ServerController;
    const uint32_t high = r.high, low = r.low;
    // A bound slot never reaches the bind below, so this message cannot move it to another
    // campaign.
    if (bound(s, m.peer)) {
        // The bound campaign opened again is not answered; another is refused.
        if (s.PeerCampaignHighAR[size_t(m.peer)] != high ||
            s.PeerCampaignLowAR[size_t(m.peer)] != low)
            answer(g, m.socket, kResumeUnavailable, {});
        return;
    }
    // The order matters: the bind fills the Routed fields that sendStoredSeat reads.
    if (scr_ServerDirectoryBindCampaign(g, m.peer, high, low) &&
        sendStoredSeat(g, m.socket, high, low))
        return;
    // Reached when the bind is refused or when the stored delivery cannot be sent. In the second
    // case the slot is already bound, and without the unbind a retry would be taken for a repeated
    // open and go unanswered.
    answer(g, m.socket, kResumeUnavailable, {});
    directoryUnbindPeer(g, m.peer);
}

// A directory client resuming a stored campaign: only the campaign and the cached round
// count, the seat is found by account.
void onProfile(Game& g, const NetworkMessage& m) {
    if (seated(g, m.peer)) return;
    ProfileFields p;
    if (!profileMessageRead(m.data, m.size, p)) return;
    const uint32_t high = p.campaignHigh, low = p.campaignLow, cached = p.cachedTurn;
    // Only join value 2 with a full campaign id is served here; other profiles are dropped without
    // an answer.
    if (p.join != 2 || high == 0 || low == 0) return;
    // A failed bind closes the connection here, whereas onResumeOpen answers and keeps it.
    if (!scr_ServerDirectoryBindCampaign(g, m.peer, high, low)) {
        scr_NetworkDisconnect(g, m.peer);
        return;
    }
    const obj_ServerController& s = g.ServerController;
    // The cached round is capped at 1073741824 before the cast, so a client value such as
    // 4294967295 cannot turn negative.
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
    // Each of the two roles gets its own copy of the ten rows, twenty in all, so a type added
    // above is handled in both.
    std::vector<NetworkHandlerRow> out;
    for (NetworkRole role : {NetworkRole::PublicDirectory, NetworkRole::PrivateDirectory})
        for (const auto& [type, handler] : rows) out.push_back({role, type, handler});
    return out;
}

namespace {

// Reads a job argument as an int. The range is tested before the cast, since converting an
// out-of-range double is undefined, and NaN fails the self-comparison. With fallback -1, 2.9 gives
// 2 while 3000000000 gives -1.
int whole(const WorkArgs& a, size_t i, int fallback) {
    const double v = scr_ServerWorkArgNumber(a, i, fallback);
    return v == v && v >= -2147483648.0 && v <= 2147483647.0 ? int(v) : fallback;
}

}  // namespace

// Jobs are started by these strings, so a name here must match the one passed to
// scr_ServerWorkBegin exactly.
void registerDirectoryWork(Game& g) {
    scr_ServerWorkRegister(g, "scr_ServerLobbyStart",
                           serverWorkStarter([](Game& gg, const WorkArgs& a) {
                               // A missing or unusable argument becomes -1, which names no lobby
                               // or peer.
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
    // Adds the finish step that answers the sender once a request job ends.
    registerDirectoryRequests(g);
}
