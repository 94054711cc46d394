// Round publication (deadline, deliveries, snapshots, NPC planning, beginning checkpoint) and
// the broadcast of each connected seat's snapshot.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/resumable.h"

struct Game;

// Steps of a round whose subsystems are not in this build yet: the NPC round driver and the
// client's taking of its stored orders for review. An unset hook skips
// its step; nothing is reported as done that did not happen.
struct RoundHooks {
    // scr_NPCPrepareRound with its defaults; true when every NPC seat holds its plan.
    std::function<Resumable<bool>(Game&)> npcPrepareRound;
    // scr_ClientApplySubmittedOrders: the host's own seat takes its review in place.
    std::function<bool(Game&, const std::vector<uint8_t>&)> applySubmittedOrders;
};

// Hosting a running game in round 1 or later: when a round is published and passed.
bool hostingRunningRound(const Game& g);

// Every NPC seat among the first PlayerCount seats holds its plan for the current round
// (true when there is none). Reads the seat records only.
bool scr_NPCPlansReady(const Game& g);

// Opens the current round for orders. False when nothing was published (not hosting a
// running game, or round 0); true when the campaign has ended, no human owns a star any
// more, or a galaxy start-up is committing; otherwise whether every NPC seat holds its plan.
Resumable<bool> scr_NetworkPublishRound(Game& g, bool sendSnapshots);

// Sends each connected seat its own view, and a submitted seat its stored orders for review;
// the host's own seat (or its screen, when it plays none) applies its view in place.
// Does nothing on a server directory. A `periodic` re-send passes over a peer whose send queue
// is not empty, so a slow peer is not buried under copies.
Resumable<void> scr_NetworkBroadcast(Game& g, bool periodic = false);

// The periodic broadcast (a plain host's, every ConnectionHeartbeatMS) spread over frames:
// each call runs the pass under way, or begins one, for at most `budgetUs` of the platform's
// timer, and is true once that pass has reached every seat. Seats whose snapshots are kept
// cost a send each; the rest are built in slices.
bool networkBroadcastStep(Game& g, int64_t budgetUs);
// Drops a periodic pass under way (networking closes).
void networkBroadcastCancel(Game& g);

// Stores every human seat's delivery of the current round (see saveDeliveryFiles), each
// seat's snapshot written as soon as it is made.
Resumable<bool> scr_SavePlayerDeliveries(Game& g);

// The review message (type 36) of a seat's stored submission of the current round: the
// inbox file re-read and checked whole against the campaign and round. Empty when the file
// is missing or fails a check.
std::vector<uint8_t> submittedOrdersReview(Game& g, int seat);

// The pass time of a deadline (calendar days): its hour's start plus one hour.
double autoPassTime(double deadline);
