// A plain host's orders taken in as server-work jobs, and the orders that arrive while the world
// is busy, queued in arrival order until it is idle again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Game;

// One queued orders message with the connection that sent it (socket -1: the host's own seat).
struct QueuedSubmission {
    std::vector<uint8_t> bytes;
    int peer = -1;
    int socket = -1;
    int key = 0;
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
// Begins the oldest queued submission while the world is idle; true when one began.
bool hostQueuedSubmissionStep(Game& g);
// Drops the queued orders of one peer, or of every peer for -1.
void hostQueuedSubmissionsClear(Game& g, int peer);
void registerSubmissionWork(Game& g);
