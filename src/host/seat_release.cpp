/*
 * Hands a human seat over as a resumable host job that takes effect through a checkpoint write.
 * seatReleaseBegin packs the numbers and starts the job by name. scr_ServerReleaseControl then
 * checks the request, remembers what it will change, clears the seat and writes the beginning
 * state. If that write fails, the remembered values go back and the job ends false; otherwise
 * later steps prepare the round without the old player. The job's outcome reaches the asker
 * through the finisher registered for its purpose, either a peer's socket or the host's own
 * client.
 */
#include "host/seat_release.h"

#include <algorithm>
#include <variant>

#include "client/control_release.h"
#include "game.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "net/field_message.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "npc/npc_round_driver.h"
#include "sim/campaign_end.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

// What a failed first checkpoint write puts back.
struct ReleaseRollback {
    int HumanPlayerCount = 0;
    int HostPlayerSlot = 0;
    bool HostParticipates = false;
    int LocalPlayerID = 0;
    bool PostHumanContinuationActive = false;
    int PostHumanStartTurn = 0;
    int PostHumanRoundsResolved = 0;
    double PostHumanNextResolveMS = 0;
    bool CampaignTerminal = false;
    int CampaignTerminalReason = 0;
    int CampaignWinnerPlayerID = 0;
    int clientLocalPlayerID = 0;
    bool clientEliminationReturnPending = false;
    bool clientSubmissionPending = false;
    bool connected = false, ready = false, submitted = false, gmIntel = false;
    int orderCount = 0, npcPlanTurn = 0;
    int socket = -1;
};

// The list is positional and has to follow the field order of ReleaseRollback exactly. Two
// neighbouring ints swapped here would still compile, and a failed write would then restore them
// into each other's fields.
ReleaseRollback remember(const Game& g, size_t seat) {
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    return {s.HumanPlayerCount,
            s.HostPlayerSlot,
            s.HostParticipates,
            s.LocalPlayerID,
            s.PostHumanContinuationActive,
            s.PostHumanStartTurn,
            s.PostHumanRoundsResolved,
            s.PostHumanNextResolveMS,
            s.CampaignTerminal,
            s.CampaignTerminalReason,
            s.CampaignWinnerPlayerID,
            c.LocalPlayerID,
            c.EliminationReturnPending,
            c.SubmissionPending,
            s.ConnectedAR[seat],
            s.LobbyReadyAR[seat],
            s.SubmittedAR[seat],
            s.PlayerGMIntelAR[seat],
            s.OrderCountAR[seat],
            s.NPCPlanTurnAR[seat],
            s.PeerSocketAR[seat]};
}

// Undoes the release in memory. The identity comes from the arguments rather than the remembered
// record, because the release goes ahead only when they equal what the seat holds.
void rollBack(Game& g, size_t seat, const ReleaseRollback& r, int kind, uint32_t high,
              uint32_t low) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    s.HumanPlayerCount = r.HumanPlayerCount;
    s.HostPlayerSlot = r.HostPlayerSlot;
    s.HostParticipates = r.HostParticipates;
    s.LocalPlayerID = r.LocalPlayerID;
    s.PostHumanContinuationActive = r.PostHumanContinuationActive;
    s.PostHumanStartTurn = r.PostHumanStartTurn;
    s.PostHumanRoundsResolved = r.PostHumanRoundsResolved;
    s.PostHumanNextResolveMS = r.PostHumanNextResolveMS;
    s.CampaignTerminal = r.CampaignTerminal;
    s.CampaignTerminalReason = r.CampaignTerminalReason;
    s.CampaignWinnerPlayerID = r.CampaignWinnerPlayerID;
    c.LocalPlayerID = r.clientLocalPlayerID;
    c.EliminationReturnPending = r.clientEliminationReturnPending;
    c.SubmissionPending = r.clientSubmissionPending;
    s.PlayerControlReleaseAR[seat].clear();
    s.PlayerIdentityKindAR[seat] = kind;
    s.PlayerIdentityHighAR[seat] = high;
    s.PlayerIdentityLowAR[seat] = low;
    // Needs no remembered value, since the release refuses a seat whose entry here is false.
    s.TurnPlayerAR[seat] = true;
    s.ConnectedAR[seat] = r.connected;
    s.LobbyReadyAR[seat] = r.ready;
    s.SubmittedAR[seat] = r.submitted;
    s.PlayerGMIntelAR[seat] = r.gmIntel;
    s.OrderCountAR[seat] = r.orderCount;
    s.NPCPlanTurnAR[seat] = r.npcPlanTurn;
    // The post-human hand-over lets the host's own seat's socket go; it comes back too. Any
    // other slot is a peer's own (on a directory not even the seat's), and may have changed
    // while the checkpoint was written.
    if (int(seat) == r.HostPlayerSlot) s.PeerSocketAR[seat] = r.socket;
}

// The job runs over several frames, so the peer slot may belong to another connection by now.
// Socket, key and campaign are compared with what the request recorded, and on a mismatch no
// answer is sent. The key is kept as text in the request, hence the conversion.
void answerPeer(Game& g, ServerWorkJob& job, bool accepted) {
    const auto* r = std::get_if<ServerWorkReleaseRecord>(&job.request);
    if (!r || r->peer < 0 || r->peer >= kPeerSlotCount) return;
    obj_ServerController& s = g.ServerController;
    const size_t p = size_t(r->peer);
    // Only the connection that asked hears the answer.
    if (s.PeerSocketAR[p] != r->socket || std::to_string(s.PeerAuthKeyAR[p]) != r->key ||
        s.PeerCampaignHighAR[p] != r->high || s.PeerCampaignLowAR[p] != r->low)
        return;
    (void)networkSendFields(g, r->socket, kMessageReleaseControlResult,
                            {r->high, r->low, r->turn, accepted ? 1u : 0u});
}

}  // namespace

// Turn 12, kind 3, high 70 and low 5 give "12|3|70|5". The separators keep 1 and 23 apart from 12
// and 3, so equal text means an equal request.
std::string seatReleaseRecord(int turn, int kind, uint32_t identityHigh, uint32_t identityLow) {
    return std::to_string(turn) + "|" + std::to_string(kind) + "|" + std::to_string(identityHigh) +
           "|" + std::to_string(identityLow);
}

// Between its checks and the first co_await the seat is changed without a pause, so code running
// between slices sees either the human seat or the fully cleared one.
Resumable<bool> scr_ServerReleaseControl(Game& g, int playerId, uint32_t high, uint32_t low,
                                         int turn, int kind, uint32_t identityHigh,
                                         uint32_t identityLow) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    // A campaign id whose high half is 0 is refused even if the caller also passes 0. Player ids
    // start at 1 and seats at 0, so the range check has to come before the subtraction below.
    if (s.NetworkMode != 1 || s.SessionPhase != 1 || s.CurrentResolvingPlayerID != 0 ||
        s.CampaignIDHigh == 0 || s.CampaignIDHigh != high || s.CampaignIDLow != low ||
        playerId < 1 || playerId > s.RosterPlayerCount || playerId > kMaxHumanPlayers)
        co_return false;
    const size_t seat = size_t(playerId - 1);
    const std::string record = seatReleaseRecord(turn, kind, identityHigh, identityLow);
    // A repeat of a release that already took effect succeeds without another write. This comes
    // before the turn and terminal checks, so a late repeat is still answered true after the turn
    // has moved on. If the seat has an identity again, the full checks decide.
    if (s.PlayerControlReleaseAR[seat] == record && s.PlayerIdentityKindAR[seat] == 0)
        co_return true;
    // The seat must still hold exactly the identity named, so a request made for an earlier holder
    // cannot release a later one. Once the turn's orders addendum exists on disk, the seat can no
    // longer be released in that turn.
    if (s.CampaignTerminal || turn != g.WorldState.TurnNumber || kind <= 0 ||
        s.PlayerIdentityKindAR[seat] != kind || s.PlayerIdentityHighAR[seat] != identityHigh ||
        s.PlayerIdentityLowAR[seat] != identityLow || !s.TurnPlayerAR[seat] ||
        g.platform.files().exists(saveMasterPath(s.CampaignRoot, turn, kMasterOrdersAddendum)))
        co_return false;

    // Must be taken before the first assignment below, or a rollback would restore released
    // values.
    const ReleaseRollback before = remember(g, seat);
    s.PlayerControlReleaseAR[seat] = record;
    s.PlayerIdentityKindAR[seat] = 0;
    s.PlayerIdentityHighAR[seat] = 0;
    s.PlayerIdentityLowAR[seat] = 0;
    s.TurnPlayerAR[seat] = false;
    s.SubmittedAR[seat] = false;
    s.ConnectedAR[seat] = false;
    s.LobbyReadyAR[seat] = false;
    s.OrderCountAR[seat] = 0;
    s.NPCPlanTurnAR[seat] = 0;
    s.PlayerGMIntelAR[seat] = false;
    s.HumanPlayerCount = std::max(0, s.HumanPlayerCount - 1);
    // HostPlayerSlot counts from 0 like seat, with -1 for no seat, while the local player ids
    // count from 1 and use 0 for none.
    if (int(seat) == s.HostPlayerSlot) {
        s.HostPlayerSlot = -1;
        s.HostParticipates = false;
        s.LocalPlayerID = 0;
        c.LocalPlayerID = 0;
    }
    (void)scr_UpdatePostHumanContinuation(g);

    // This write decides the outcome. Before it everything can be taken back; after it the release
    // stands, and the results of the later saves and preparations are ignored.
    const bool saved = co_await scr_SaveMaster(g, kMasterBeginningState);
    if (!saved) {
        rollBack(g, seat, before, kind, identityHigh, identityLow);
        co_return false;
    }
    // Orders sent before the release are not played.
    const std::string inbox = saveInboxPath(g, int(seat), turn);
    // Done only after the checkpoint succeeded, so a rolled-back release leaves the player's
    // submitted orders in place.
    if (!inbox.empty() && g.platform.files().exists(inbox)) {
        (void)g.platform.files().removeFile(inbox);
        g.global.SubmissionReviews.forget(int(seat));
    }

    // With the continuation active but not enabled, the job ends here with the release kept and no
    // round prepared.
    if (s.PostHumanContinuationActive && !s.PostHumanContinuationEnabled) co_return true;
    // The checkpoint above was written before this preparation, so the deliveries and the
    // beginning state are written again after it.
    if (!s.CampaignTerminal) (void)co_await scr_NPCPrepareRound(g);
    (void)co_await scr_SavePlayerDeliveries(g);
    (void)co_await scr_SaveMaster(g, kMasterBeginningState);
    // Comes last, when the released seat's order file has already been removed and cannot be
    // imported.
    if (!s.CampaignTerminal) (void)co_await scr_ImportCurrentInbox(g, true);
    co_return true;
}

bool seatReleaseBegin(Game& g, int playerId, uint32_t high, uint32_t low, int64_t turn, int kind,
                      uint32_t identityHigh, uint32_t identityLow, ServerWorkPurpose purpose,
                      ServerWorkRequest request) {
    // The order has to match the parameters of scr_ServerReleaseControl after g. A double holds
    // each 32-bit id half exactly, and a turn up to 2^53.
    const WorkArgs args{double(playerId), double(high),         double(low),        double(turn),
                        double(kind),     double(identityHigh), double(identityLow)};
    return scr_ServerWorkBegin(g, "scr_ServerReleaseControl", args, purpose, std::move(request));
}

bool seatReleaseBeginLocal(Game& g, int playerId, uint32_t high, uint32_t low, int turn, int kind,
                           uint32_t identityHigh, uint32_t identityLow) {
    // Passes no request, as the finisher for this purpose needs only the outcome.
    return seatReleaseBegin(g, playerId, high, low, turn, kind, identityHigh, identityLow,
                            ServerWorkPurpose::ReleaseLocal);
}

// Has to run before a release job ends; with no finisher registered for its purpose, the job would
// finish without telling the asker.
void registerSeatReleaseFinish(Game& g) {
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::ReleasePeer, answerPeer);
    // The host's own seat: the client's withdrawal learns the outcome.
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::ReleaseLocal,
                                 [](Game& gg, ServerWorkJob&, bool accepted) {
                                     scr_ClientReleaseControlFinish(gg, accepted);
                                 });
}
