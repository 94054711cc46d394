// A plain host's round work as server-work jobs (orders taken in, seats passed at the deadline),
// and the orders and withdrawals that arrive while the world is busy, queued in arrival order
// until it is idle again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Game;

// One queued orders message or withdrawal with the connection that sent it (socket -1: the
// host's own seat's).
struct QueuedSubmission {
    std::vector<uint8_t> bytes;
    int peer = -1;
    int socket = -1;
    int key = 0;
    // A withdrawal: the campaign and round it names, and no bytes.
    bool withdrawal = false;
    uint32_t campaignHigh = 0, campaignLow = 0;
    int round = 0;
};

// Held in the globals, oldest first.
struct SubmissionQueueGlobals {
    std::vector<QueuedSubmission> QueuedSubmissions;
};

// A peer's orders on a plain host: a job while the world is idle, else queued. A refusal is
// answered with SubmissionRejected, when the job ends or at once when nothing could be queued.
void hostSubmissionArrived(Game& g, int peer, int socket, const uint8_t* bytes, size_t size);
// The host's own seat's orders (seat = HostPlayerSlot): the same, the refusal shown as the
// client's status instead.
void hostLocalSubmission(Game& g, std::vector<uint8_t> bytes);
// A peer's withdrawal of its submission: carried out at once while the world is idle, else
// queued behind the orders before it; answered (UndoResult) as an idle host would.
void hostWithdrawalArrived(Game& g, int peer, int socket, uint32_t campaignHigh,
                           uint32_t campaignLow, int round);
// The host's own seat's withdrawal (seat = HostPlayerSlot): the same, answered on the client's
// status line and flags instead of with UndoResult.
void hostLocalWithdrawal(Game& g, uint32_t campaignHigh, uint32_t campaignLow, int round);
// Begins the pass of the seats whose time ran out as a job, when there is anything to do; true
// when one began.
bool hostAutoPassBegin(Game& g);
// Takes the queue in, oldest first, while the world is idle; true when a job began.
bool hostQueuedSubmissionStep(Game& g);
// Drops the queued orders of one peer, or of every peer for -1.
void hostQueuedSubmissionsClear(Game& g, int peer);
void registerSubmissionWork(Game& g);
