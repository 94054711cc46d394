/*
 * Keeps requests from authenticated peers while the world is busy, at most one per peer and kind,
 * and later takes them one at a time in order of arrival. Each entry is a copy of the packet with
 * the sender's socket, key, account, campaign and lobby, and most of that binding is compared
 * again before the request runs, since the peer slot may have changed hands meanwhile. Lobby
 * control goes back through the packet dispatcher; the other kinds become server work jobs. The
 * last functions step a directory's galaxy start-up and clear the campaign state once none is
 * active.
 */
#include "host/directory_deferred.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "directory/lobby_commands.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/server_work.h"
#include "net/field_message.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

constexpr size_t kSlotCount = size_t(kPeerSlotCount) * kDirectoryDeferredKinds;

// The kind index of a type whose size fits it, or -1.
int deferredKind(uint32_t type, size_t size) {
    // The exact 24 bytes matter later: the step reads 32-bit fields at offsets 12, 16 and 20, and
    // the last of these ends at byte 24.
    switch (type) {
        case kMessageOrders:
            return size >= 28 && size <= kMaxClientMessageSize ? 0 : -1;
        case kMessageUndoSubmission:
            return size == 24 ? 1 : -1;
        case kMessageLobbyControl:
            return size == 28 ? 2 : -1;
        case kMessageReleaseControl:
            return size == 24 ? 3 : -1;
        default:
            return -1;
    }
}

// Needs both a matching account binding and no lobby: a peer with lobby 0 or higher fails even
// when the two accounts are equal.
bool boundToOwnAccount(const obj_ServerController& s, size_t p) {
    return s.PeerCampaignAccountAR[p] == s.PeerAuthAccountIDAR[p] && s.PeerLobbyAR[p] < 0;
}

// Why a message was not queued: a duplicate stays unanswered, anything else is refused.
enum class DeferOutcome { Queued, Duplicate, Refused };

// Refusals come before the table is touched. A Duplicate leaves the earlier request in place with
// its own packet, binding and sequence, so a second message never replaces the first.
DeferOutcome defer(Game& g, int peer, const uint8_t* message, size_t size, uint32_t type) {
    obj_ServerController& s = g.ServerController;
    if (!s.DirectoryHostActive || peer < 0 || peer >= kPeerSlotCount || !message)
        return DeferOutcome::Refused;
    const size_t p = size_t(peer);
    if (s.PeerAuthStateAR[p] != 4 || s.PeerAuthAccountIDAR[p] <= 0) return DeferOutcome::Refused;
    const int kind = deferredKind(type, size);
    if (kind < 0) return DeferOutcome::Refused;
    // Lobby control is exempt because boundToOwnAccount turns away a peer that is in a lobby.
    if (type != kMessageLobbyControl && !boundToOwnAccount(s, p)) return DeferOutcome::Refused;
    DirectoryDeferredGlobals& q = g.global;
    // The table is sized once, with every slot null. Clearing requests later empties slots but
    // keeps the table, so the sequence goes on counting and is not restarted here.
    if (q.DirectoryDeferred.empty()) {
        q.DirectoryDeferred.resize(kSlotCount);
        q.DirectoryDeferredSequence = 0;
    }
    // Peer 3 with kind 2 lands in slot 3 x 4 + 2 = 14, so two peers or two kinds never share a
    // slot.
    auto& slot = q.DirectoryDeferred[p * kDirectoryDeferredKinds + size_t(kind)];
    if (slot) return DeferOutcome::Duplicate;
    auto r = std::make_unique<DirectoryDeferredRequest>();
    r->packet.assign(message, message + size);
    r->type = type;
    r->peer = peer;
    r->socket = s.PeerSocketAR[p];
    r->key = s.PeerAuthKeyAR[p];
    r->account = s.PeerAuthAccountIDAR[p];
    r->high = s.PeerCampaignHighAR[p];
    r->low = s.PeerCampaignLowAR[p];
    r->player = s.PeerCampaignPlayerAR[p];
    r->turn = s.PeerCampaignTurnAR[p];
    r->opaqueHigh = s.PeerOpaqueHighAR[p];
    r->opaqueLow = s.PeerOpaqueLowAR[p];
    r->lobby = s.PeerLobbyAR[p];
    // Incremented before use, so the first request gets 1 and a later one has a higher number
    // whatever its slot.
    r->sequence = ++q.DirectoryDeferredSequence;
    slot = std::move(r);
    return DeferOutcome::Queued;
}

void sendAnswer(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> fields) {
    (void)networkSendFields(g, socket, type, fields);
}

// The oldest filled slot, or -1.
int oldestSlot(const DirectoryDeferredGlobals& q) {
    // Compares sequences, not slot positions, so low peer numbers get no precedence: with sequence
    // 9 in slot 2 and sequence 5 in slot 14, the result is 14.
    int best = -1;
    for (size_t i = 0; i < q.DirectoryDeferred.size(); ++i) {
        const auto& r = q.DirectoryDeferred[i];
        if (r && (best < 0 || r->sequence < q.DirectoryDeferred[size_t(best)]->sequence))
            best = int(i);
    }
    return best;
}

// The default stands for the release: the step handles lobby control before it asks for a job
// name.
const char* jobFor(uint32_t type) {
    switch (type) {
        case kMessageOrders:
            return "scr_ServerDirectoryAcceptTurn";
        case kMessageUndoSubmission:
            return "scr_ServerDirectoryCancelSubmission";
        default:
            return "scr_ServerDirectoryReleaseControl";
    }
}

}  // namespace

bool scr_DirectoryDefer(Game& g, int peer, const uint8_t* message, size_t size, uint32_t type) {
    return defer(g, peer, message, size, type) == DeferOutcome::Queued;
}

bool directoryDeferOrRefuse(Game& g, int peer, const uint8_t* message, size_t size, uint32_t type) {
    const DeferOutcome outcome = defer(g, peer, message, size, type);
    if (outcome != DeferOutcome::Refused) return outcome == DeferOutcome::Queued;
    const obj_ServerController& s = g.ServerController;
    // The range is tested again because a bad peer number is itself one of the reasons for a
    // refusal, and the arrays must not be indexed with it.
    if (peer < 0 || peer >= kPeerSlotCount || s.PeerAuthStateAR[size_t(peer)] != 4) return false;
    const int socket = s.PeerSocketAR[size_t(peer)];
    // A sender that cannot be queued still learns that nothing was done.
    if (type == kMessageOrders) {
        sendAnswer(g, socket, kMessageSubmissionResult, {0});
    } else if (type == kMessageUndoSubmission && size == 24) {
        sendAnswer(g, socket, kMessageUndoResult, {0});
    } else if (type == kMessageReleaseControl && size == 24) {
        // The answer repeats three fields of the request followed by 0, so it is sent only when
        // the message has the full 24 bytes. An orders refusal repeats nothing and goes out at any
        // size.
        sendAnswer(g, socket, kMessageReleaseControlResult,
                   {messageFieldU32(message, size, 12), messageFieldU32(message, size, 16),
                    messageFieldU32(message, size, 20), 0});
    }
    return false;
}

void scr_DirectoryDeferredClear(Game& g, int peer) {
    for (auto& r : g.global.DirectoryDeferred) {
        if (r && (peer == -1 || r->peer == peer)) r.reset();
    }
}

// The stored turn is not part of the comparison, so a peer whose turn alone has changed keeps its
// request.
bool scr_DirectoryRequestCurrent(Game& g, const DirectoryDeferredRequest& r) {
    const obj_ServerController& s = g.ServerController;
    if (r.peer < 0 || r.peer >= kPeerSlotCount) return false;
    const size_t p = size_t(r.peer);
    if (s.PeerSocketAR[p] != r.socket || s.PeerSocketAR[p] < 0 || s.PeerAuthKeyAR[p] != r.key ||
        s.PeerAuthStateAR[p] != 4 || s.PeerAuthAccountIDAR[p] != r.account ||
        s.PeerCampaignHighAR[p] != r.high || s.PeerCampaignLowAR[p] != r.low ||
        s.PeerLobbyAR[p] != r.lobby) {
        return false;
    }
    // The account binding was tested when the request was queued and may have changed since. The
    // lobby comparison above likewise keeps these kinds out of any lobby.
    if (r.type != kMessageLobbyControl && s.PeerCampaignAccountAR[p] != r.account) return false;
    // A release also depends on the seat, so the player number and the opaque pair must be
    // unchanged too.
    if (r.type == kMessageReleaseControl &&
        (s.PeerCampaignPlayerAR[p] != r.player || s.PeerOpaqueHighAR[p] != r.opaqueHigh ||
         s.PeerOpaqueLowAR[p] != r.opaqueLow)) {
        return false;
    }
    return true;
}

int directoryDeferredCount(Game& g) {
    int n = 0;
    for (const auto& r : g.global.DirectoryDeferred) n += r ? 1 : 0;
    return n;
}

bool scr_DirectoryDeferredStep(Game& g) {
    DirectoryDeferredGlobals& q = g.global;
    if (scr_ServerWorldBusy(g) || q.DirectoryDeferred.empty()) return false;
    const int slot = oldestSlot(q);
    if (slot < 0) return false;
    // The request leaves the table before anything else happens. Its slot is then free even if it
    // is dropped, a lobby control replayed below does not meet itself as a duplicate, and the
    // packet stays alive here if the table is cleared meanwhile.
    std::unique_ptr<DirectoryDeferredRequest> r = std::move(q.DirectoryDeferred[size_t(slot)]);
    if (!scr_DirectoryRequestCurrent(g, *r)) return true;
    if (r->type == kMessageLobbyControl) {
        // The world is idle now, so the dispatcher applies the start instead of queueing it.
        scr_NetworkPacketEvent(g, r->socket, r->packet, r->packet.size());
        return true;
    }
    ServerWorkDeferredRequest job;
    job.peer = r->peer;
    job.socket = r->socket;
    job.key = std::to_string(r->key);
    job.messageType = r->type;
    job.high = r->high;
    job.low = r->low;
    // A negative turn becomes 0; converted directly, -1 would turn into 4294967295.
    job.turn = uint32_t(std::max(0, r->turn));
    WorkArgs args;
    if (r->type == kMessageOrders) {
        // Built from an iterator range, the string keeps zero bytes inside the packet.
        args = {double(r->peer), std::string(r->packet.begin(), r->packet.end()),
                double(r->packet.size())};
    } else {
        // The withdrawal and the release both carry the campaign and the round first.
        const uint8_t* at = r->packet.data();
        const size_t size = r->packet.size();
        args = {double(r->peer), double(messageFieldU32(at, size, 12)),
                double(messageFieldU32(at, size, 16)), double(messageFieldU32(at, size, 20))};
    }
    // The order counts: the arguments are read from the packet before it is moved, and the type is
    // read before the record itself is moved. The packet in the filed record must not be relied on
    // afterwards.
    job.message = std::make_shared<ByteBuffer>(std::move(r->packet));
    const char* kind = jobFor(r->type);
    job.filed = std::move(r);
    // A job that cannot begin is not queued again; the request is gone and the step still returns
    // true.
    if (!scr_ServerWorkBegin(g, kind, args, ServerWorkPurpose::Request, std::move(job))) {
        g.platform.log().debug(std::string("Directory request dropped: ") + kind +
                               " could not begin.");
    }
    return true;
}

bool scr_DirectoryStartupLobby(Game& g, int lobby) {
    const GalaxyStartupState& st = g.global.GalaxyStartup;
    return lobby >= 0 && st.active && st.directory && st.lobby == lobby;
}

void scr_DirectoryStartupReset(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.SessionPhase = 0;
    s.LoadedCampaign = false;
    s.SaveLastMasterPath.clear();
    s.CampaignRoot.clear();
    s.CampaignFolderName.clear();
    s.CampaignIDHigh = 0;
    s.CampaignIDLow = 0;
    s.NPCBackgroundProcessing = false;
    std::fill(s.ConnectedAR.begin(), s.ConnectedAR.end(), false);
}

// The clean-up runs after any call that leaves no start-up active, whether the step ended one or
// there was none to begin with.
void scr_DirectoryStartupStep(Game& g) {
    scr_GalaxyStartupStep(g);
    if (!scr_GalaxyStartupActive(g)) directoryStartupAbandon(g);
}

// The reset must come second, as it empties the campaign root, folder name and id that identify
// the unfinished campaign.
void directoryStartupAbandon(Game& g) {
    lobbyStartAbandoned(g);
    scr_DirectoryStartupReset(g);
}
