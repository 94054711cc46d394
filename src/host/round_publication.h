// Round publication (deadline, deliveries, snapshots, NPC planning, beginning checkpoint) and
// the broadcast of each connected seat's snapshot.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/resumable.h"
#include "npc/npc_round_driver.h"

struct Game;

// Hosting a running game in round 1 or later: when a round is published and passed.
bool hostingRunningRound(const Game& g);

// The campaign takes no further NPC planning: it has ended, or no human owns a star any more.
bool npcPlanningOver(const Game& g);

// An NPC audit that could not be written goes to the debug log and the host's status line; the
// round goes on without it.
void npcReportAuditError(Game& g);

// Opens the current round for orders. False when nothing was published (not hosting a
// running game, or round 0); true when the campaign has ended, no human owns a star any
// more, or a galaxy start-up is committing; otherwise whether every NPC seat holds its plan.
Resumable<bool> scr_NetworkPublishRound(Game& g, bool sendSnapshots);

// Stores a publication could not make, owed until made or until the round is published anew.
inline constexpr int kOwedCheckpoint = 1;  // the round's beginning checkpoint
inline constexpr int kOwedDeliveries = 2;  // its seats' deliveries and ready marker
inline constexpr int64_t kPublicationRetryMS = 2000;
// Records what the current round's publication owes (0: nothing).
void publicationOwe(Game& g, int owed);
// The loaded campaign's current round owes a store.
bool publicationStoreOwed(const Game& g);
// Makes the owed stores; true when nothing is owed any more.
Resumable<bool> publicationStoreRetry(Game& g);
// A plain host's frame: begins the retry as a job when one is owed and due (at once after the
// failure, then every kPublicationRetryMS). True when it began.
bool publicationStoreRetryBegin(Game& g);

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
// A plain host's frame of the periodic broadcast: begins a pass (`begin`, at a heartbeat) or
// carries on the one under way, one slice a frame. While a job runs the pass is dropped.
void networkPeriodicBroadcast(Game& g, bool begin);

// Stores every human seat's delivery of the current round (see saveDeliveryFiles), each
// seat's snapshot written as soon as it is made.
Resumable<bool> scr_SavePlayerDeliveries(Game& g);

// The review message (type 36) of a seat's stored submission of the current round: the
// inbox file read and checked whole against the campaign and round, and kept until that file
// or the campaign, round or build changes (global.SubmissionReviews). Empty when the file is
// missing or fails a check. The reference stands until the next call.
const std::vector<uint8_t>& submittedOrdersReview(Game& g, int seat);

// The pass time of a deadline (calendar days): its hour's start plus one hour.
double autoPassTime(double deadline);
