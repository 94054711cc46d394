#include "directory/campaign_requests.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

#include "directory/lobby_commands.h"
#include "directory/seat_binding.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/order_acceptance.h"
#include "host/seat_release.h"
#include "host/server_work.h"
#include "net/field_message.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "storage/campaign_probe.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"

namespace {

// The binding a request was filed with; the jobs act on it, never on the live peer slot,
// which the network event may change between slices.
std::optional<DirectoryDeferredRequest> filedRequest(Game& g) {
    const auto* job = std::get_if<ServerWorkDeferredRequest>(&g.global.ServerWorkJob.request);
    if (!job || !job->filed) return std::nullopt;
    DirectoryDeferredRequest r = *job->filed;
    r.packet.clear();
    return r;
}

// A verified connection in the slot that sits in no lobby.
bool peerServed(Game& g, int peer) {
    const obj_ServerController& s = g.ServerController;
    if (!s.DirectoryHostActive || peer < 0 || peer >= kPeerSlotCount) return false;
    const size_t p = size_t(peer);
    return s.PeerSocketAR[p] >= 0 && s.PeerAuthStateAR[p] == 4 && s.PeerLobbyAR[p] < 0;
}

bool recordNamesSeat(const DirectoryDeferredRequest& r) {
    return r.account > 0 && r.high > 0 && r.low > 0 && r.player >= 1 &&
           r.player <= kMaxHumanPlayers;
}

// The probe found the request's seat at the request's round.
bool probeMatches(Game& g, const DirectoryDeferredRequest& r, int turn) {
    const obj_ServerController& s = g.ServerController;
    if (!scr_SaveProbeCampaign(g, r.high, r.low, 3, double(r.account), 0)) return false;
    return s.RoutedPlayerID == r.player && s.RoutedTurn == turn &&
           s.RoutedOpaqueHigh == r.opaqueHigh && s.RoutedOpaqueLow == r.opaqueLow;
}

// After a load: the campaign is the request's, at that round, and the seat is still the
// account's with the request's opaque id.
bool loadedSeatIsRequests(Game& g, const DirectoryDeferredRequest& r, int turn) {
    const obj_ServerController& s = g.ServerController;
    const size_t seat = size_t(r.player - 1);
    return !s.HostParticipates && s.CampaignIDHigh == r.high && s.CampaignIDLow == r.low &&
           g.WorldState.TurnNumber == turn && seat < s.PlayerIdentityKindAR.size() &&
           s.PlayerIdentityKindAR[seat] == 3 &&
           int64_t(s.PlayerIdentityHighAR[seat]) == r.account && s.PlayerIdentityLowAR[seat] == 0 &&
           s.PlayerOpaqueHighAR[seat] == r.opaqueHigh && s.PlayerOpaqueLowAR[seat] == r.opaqueLow;
}

bool exists(Game& g, const std::string& path) {
    return !path.empty() && g.platform.files().exists(path);
}

std::string addendumPath(Game& g, uint32_t high, uint32_t low, int turn) {
    const std::string folder = storedCampaignFolder(g, high, low);
    return folder.empty() ? "" : saveMasterPath(folder, turn, kMasterOrdersAddendum);
}

Resumable<bool> loadProbed(Game& g) {
    obj_ServerController& s = g.ServerController;
    const std::string path = s.RoutedCampaignPath;
    s.NPCBackgroundProcessing = true;
    const bool loaded = co_await scr_SaveLoadMaster(g, path);
    if (!loaded)
        g.platform.log().debug("Directory request: checkpoint did not load: " + s.SaveLastError);
    co_return loaded;
}

void answer(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> fields) {
    (void)networkSendFields(g, socket, type, fields);
}

void finishRequest(Game& g, ServerWorkJob& job, bool accepted) {
    auto* req = std::get_if<ServerWorkDeferredRequest>(&job.request);
    if (!req) return;
    // A sender whose connection changed while the job ran gets nothing, nor does its slot.
    if (req->filed && scr_DirectoryRequestCurrent(g, *req->filed)) {
        const DirectoryDeferredRequest& r = *req->filed;
        const uint32_t ok = accepted ? 1 : 0;
        if (r.type == kMessageOrders) {
            answer(g, r.socket, kMessageSubmissionResult, {ok});
        } else if (r.type == kMessageUndoSubmission) {
            answer(g, r.socket, kMessageUndoResult, {ok});
        } else if (r.type == kMessageReleaseControl) {
            answer(g, r.socket, kMessageReleaseControlResult,
                   {r.high, r.low, uint32_t(std::max(0, r.turn)), ok});
        }
    }
    req->message.reset();
    req->filed.reset();
}

}  // namespace

Resumable<bool> scr_ServerDirectoryAcceptTurn(Game& g, int peer, std::vector<uint8_t> message,
                                              size_t size) {
    obj_ServerController& s = g.ServerController;
    if (g.global.GalaxyStartup.active || !peerServed(g, peer)) co_return false;
    const std::optional<DirectoryDeferredRequest> r = filedRequest(g);
    if (!r || r->peer != peer || !recordNamesSeat(*r) || size > message.size()) co_return false;
    message.resize(size);
    // A sender whose last snapshot is older than the campaign's newest round is refused here.
    if (!probeMatches(g, *r, r->turn)) co_return false;
    const int turn = int(s.RoutedTurn);
    // One submission per seat and round: the first stands.
    if (exists(g, storedSubmissionPath(g, r->high, r->low, turn, r->opaqueHigh, r->opaqueLow)))
        co_return false;
    const bool loaded = co_await loadProbed(g);
    bool accepted = false;
    if (loaded && loadedSeatIsRequests(g, *r, turn)) {
        s.SessionPhase = 1;
        // Only stored: background processing imports it and resolves the round.
        s.InboxImportMode = true;
        accepted = co_await scr_NetworkAcceptTurn(g, r->player, std::move(message));
        s.InboxImportMode = false;
    }
    scr_ServerDirectoryUnload(g);
    co_return accepted;
}

Resumable<bool> scr_ServerDirectoryCancelSubmission(Game& g, int peer, uint32_t high, uint32_t low,
                                                    int turn) {
    obj_ServerController& s = g.ServerController;
    if (g.global.GalaxyStartup.active || !peerServed(g, peer)) co_return false;
    const std::optional<DirectoryDeferredRequest> r = filedRequest(g);
    if (!r || r->peer != peer || !recordNamesSeat(*r) || high != r->high || low != r->low ||
        turn < 1 || turn != r->turn)
        co_return false;
    if (!probeMatches(g, *r, turn)) co_return false;
    const std::string inbox = storedSubmissionPath(g, high, low, turn, r->opaqueHigh, r->opaqueLow);
    const std::string addendum = addendumPath(g, high, low, turn);
    // Once the addendum exists the round's orders are committed to resolution.
    if (addendum.empty() || exists(g, addendum) || !exists(g, inbox)) co_return false;
    const bool loaded = co_await loadProbed(g);
    bool withdrawn = false;
    const size_t seat = size_t(r->player - 1);
    if (loaded && loadedSeatIsRequests(g, *r, turn) && !s.CampaignTerminal &&
        !s.PostHumanContinuationActive && r->player <= s.RosterPlayerCount &&
        seat < s.TurnPlayerAR.size() && s.TurnPlayerAR[seat] && !exists(g, addendum) &&
        exists(g, inbox)) {
        s.SessionPhase = 1;
        // A loaded checkpoint shows every seat unsubmitted: the submission lives in its file.
        s.SubmittedAR[seat] = true;
        withdrawn = co_await scr_NetworkCancelSubmission(g, r->player, high, low, turn);
    }
    scr_ServerDirectoryUnload(g);
    co_return withdrawn;
}

Resumable<bool> scr_ServerDirectoryReleaseControl(Game& g, int peer, uint32_t high, uint32_t low,
                                                  int turn) {
    obj_ServerController& s = g.ServerController;
    if (!s.DirectoryHostActive || !scr_ServerWorkActive(g)) co_return false;
    const std::optional<DirectoryDeferredRequest> r = filedRequest(g);
    if (!r || !scr_DirectoryRequestCurrent(g, *r) || r->peer != peer || !recordNamesSeat(*r) ||
        r->high != high || r->low != low || r->turn != turn || r->lobby >= 0)
        co_return false;
    // Only the newest checkpoint is needed: a repeat of a release that already cleared the
    // seat's identity must still be confirmed.
    (void)scr_SaveProbeCampaign(g, high, low, 3, double(r->account), 0);
    if (s.RoutedCampaignPath.empty()) co_return false;
    const bool loaded = co_await loadProbed(g);
    bool released = false;
    if (loaded) {
        s.SessionPhase = 1;
        const size_t seat = size_t(r->player - 1);
        if (!s.HostParticipates && seat < s.PlayerOpaqueHighAR.size() &&
            s.PlayerOpaqueHighAR[seat] == r->opaqueHigh &&
            s.PlayerOpaqueLowAR[seat] == r->opaqueLow) {
            released = co_await scr_ServerReleaseControl(g, r->player, high, low, turn, 3,
                                                         uint32_t(r->account), 0);
        }
    }
    // The other players of the campaign see the seat go to its NPC.
    if (released) (void)co_await scr_ServerDirectoryPushCampaign(g);
    scr_ServerDirectoryUnload(g);
    co_return released;
}

void registerDirectoryRequests(Game& g) {
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::Request, finishRequest);
}
