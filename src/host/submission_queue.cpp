#include "host/submission_queue.h"

#include <string>

#include "game.h"
#include "host/order_acceptance.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "net/field_message.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "text/text.h"

namespace {

constexpr const char* kAcceptJob = "scr_NetworkAcceptTurn";

void refuseToPeer(Game& g, int socket) {
    if (socket < 0) return;
    (void)scr_NetworkSend(g, socket, scr_NetworkPacket(g, kMessageSubmissionRejected));
}

void answerWithdrawal(Game& g, int socket, bool withdrawn) {
    (void)networkSendFields(g, socket, kMessageUndoResult, {withdrawn ? 1u : 0u});
}

void refuseLocally(Game& g) {
    g.ClientController.SubmissionPending = false;
    g.ClientController.OrderStatus = scr_Text(g, "Submission rejected; check current turn.");
}

// The peer's slot still holds the connection that sent the orders.
bool stillSender(const obj_ServerController& s, int peer, int socket, int key) {
    if (peer < 0 || peer >= kPeerSlotCount) return false;
    return s.PeerSocketAR[size_t(peer)] == socket && socket >= 0 &&
           s.PeerAuthKeyAR[size_t(peer)] == key;
}

// The whole acceptance, and the round it may complete, as one job; false when it could not
// begin (the world is busy).
bool beginAcceptance(Game& g, const QueuedSubmission& q) {
    const WorkArgs args{double(q.peer + 1),
                        std::string(reinterpret_cast<const char*>(q.bytes.data()), q.bytes.size())};
    if (q.socket < 0)
        return scr_ServerWorkBegin(g, kAcceptJob, args, ServerWorkPurpose::SubmissionLocal);
    return scr_ServerWorkBegin(g, kAcceptJob, args, ServerWorkPurpose::Submission,
                               ServerWorkSubmissionRecord{q.peer, q.socket, q.key});
}

// Waiting submissions are taken in oldest first, as if each had come while the world was idle,
// so every one of them gets its answer; a seat past this many is refused at once.
constexpr int kQueuedPerSeat = 8;

bool enqueue(Game& g, QueuedSubmission q) {
    int held = 0;
    for (const QueuedSubmission& waiting : g.global.QueuedSubmissions)
        if (waiting.peer == q.peer) ++held;
    if (held >= kQueuedPerSeat) return false;
    g.global.QueuedSubmissions.push_back(std::move(q));
    return true;
}

// The host player's withdrawal answered as a peer's UndoResult answers it. A snapshot of the
// next round may have closed the request while it waited; a submission begun since is left be.
void answerLocalWithdrawal(Game& g, bool withdrawn) {
    obj_ClientController& c = g.ClientController;
    if (c.UndoSubmissionPending)
        c.SubmissionPending = c.UndoSubmissionPending = false;
    else if (c.SubmissionPending)
        return;
    if (withdrawn) {
        c.SubmittedTurn = false;
        c.OrderStatus = scr_Text(g, "Submission withdrawn. Orders are editable again.");
    } else {
        c.OrderStatus = scr_Text(g, "Could not undo: round processing has already begun.");
    }
}

// The host player's own withdrawal has no socket: it is answered on the host's screen.
void answer(Game& g, const QueuedSubmission& q, bool withdrawn) {
    if (q.socket < 0)
        answerLocalWithdrawal(g, withdrawn);
    else
        answerWithdrawal(g, q.socket, withdrawn);
}

// The withdrawal as an idle host carries it out: at once, answered, and shown to every seat.
void withdraw(Game& g, const QueuedSubmission& q) {
    const bool withdrawn =
        scr_NetworkCancelSubmission(g, q.peer + 1, q.campaignHigh, q.campaignLow, q.round).run();
    if (withdrawn) scr_NetworkBroadcast(g).run();
    answer(g, q, withdrawn);
}

void queueWithdrawal(Game& g, QueuedSubmission q) {
    q.withdrawal = true;
    if (!scr_ServerWorldBusy(g))
        withdraw(g, q);
    else if (!enqueue(g, q))
        answer(g, q, false);
}

void submit(Game& g, QueuedSubmission q, bool local) {
    if (!scr_ServerWorldBusy(g)) {
        if (beginAcceptance(g, q)) return;
    } else if (enqueue(g, q)) {
        return;
    }
    if (local)
        refuseLocally(g);
    else
        refuseToPeer(g, q.socket);
}

}  // namespace

void hostSubmissionArrived(Game& g, int peer, int socket, const uint8_t* bytes, size_t size) {
    const obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount || !bytes) {
        refuseToPeer(g, socket);
        return;
    }
    QueuedSubmission q;
    q.bytes.assign(bytes, bytes + size);
    q.peer = peer;
    q.socket = socket;
    q.key = s.PeerAuthKeyAR[size_t(peer)];
    submit(g, std::move(q), false);
}

void hostWithdrawalArrived(Game& g, int peer, int socket, uint32_t campaignHigh,
                           uint32_t campaignLow, int round) {
    if (peer < 0 || peer >= kPeerSlotCount) {
        answerWithdrawal(g, socket, false);
        return;
    }
    QueuedSubmission q;
    q.peer = peer;
    q.socket = socket;
    q.key = g.ServerController.PeerAuthKeyAR[size_t(peer)];
    q.campaignHigh = campaignHigh;
    q.campaignLow = campaignLow;
    q.round = round;
    queueWithdrawal(g, std::move(q));
}

void hostLocalWithdrawal(Game& g, uint32_t campaignHigh, uint32_t campaignLow, int round) {
    const obj_ServerController& s = g.ServerController;
    if (s.HostPlayerSlot < 0 || s.HostPlayerSlot >= kPeerSlotCount) {
        answerLocalWithdrawal(g, false);
        return;
    }
    QueuedSubmission q;
    q.peer = s.HostPlayerSlot;
    q.campaignHigh = campaignHigh;
    q.campaignLow = campaignLow;
    q.round = round;
    queueWithdrawal(g, std::move(q));
}

void hostLocalSubmission(Game& g, std::vector<uint8_t> bytes) {
    const obj_ServerController& s = g.ServerController;
    if (s.HostPlayerSlot < 0 || s.HostPlayerSlot >= kPeerSlotCount) {
        refuseLocally(g);
        return;
    }
    QueuedSubmission q;
    q.bytes = std::move(bytes);
    q.peer = s.HostPlayerSlot;
    submit(g, std::move(q), true);
}

bool hostQueuedSubmissionStep(Game& g) {
    std::vector<QueuedSubmission>& queue = g.global.QueuedSubmissions;
    while (!queue.empty() && !scr_ServerWorldBusy(g)) {
        QueuedSubmission q = std::move(queue.front());
        queue.erase(queue.begin());
        const obj_ServerController& s = g.ServerController;
        const bool local = q.socket < 0;
        // A connection that went away, or a host that gave its seat up, takes nothing in.
        if (local ? s.HostPlayerSlot != q.peer : !stillSender(s, q.peer, q.socket, q.key)) continue;
        if (q.withdrawal) {
            withdraw(g, q);
            continue;
        }
        if (beginAcceptance(g, q)) return true;
        if (local)
            refuseLocally(g);
        else
            refuseToPeer(g, q.socket);
    }
    return false;
}

void hostQueuedSubmissionsClear(Game& g, int peer) {
    std::vector<QueuedSubmission>& queue = g.global.QueuedSubmissions;
    if (peer < 0) {
        queue.clear();
        return;
    }
    std::erase_if(queue,
                  [peer](const QueuedSubmission& q) { return q.peer == peer && q.socket >= 0; });
}

bool hostAutoPassBegin(Game& g) {
    if (scr_ServerWorldBusy(g) || !networkAutoPassDue(g)) return false;
    return scr_ServerWorkBegin(g, "scr_NetworkAutoPassExpired", {}, ServerWorkPurpose::AutoPass);
}

void registerSubmissionWork(Game& g) {
    scr_ServerWorkRegisterFinish(
        g, ServerWorkPurpose::Submission, [](Game& gg, ServerWorkJob& job, bool accepted) {
            if (const auto* r = std::get_if<ServerWorkSubmissionRecord>(&job.request)) {
                if (!accepted && stillSender(gg.ServerController, r->peer, r->socket, r->key))
                    refuseToPeer(gg, r->socket);
            }
            job.request = std::monostate{};
            // The job is over: the next waiting orders go in at once, one a frame.
            (void)hostQueuedSubmissionStep(gg);
        });
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::SubmissionLocal,
                                 [](Game& gg, ServerWorkJob&, bool accepted) {
                                     if (!accepted) refuseLocally(gg);
                                     (void)hostQueuedSubmissionStep(gg);
                                 });
    scr_ServerWorkRegisterFinish(
        g, ServerWorkPurpose::AutoPass,
        [](Game& gg, ServerWorkJob&, bool) { (void)hostQueuedSubmissionStep(gg); });
}
