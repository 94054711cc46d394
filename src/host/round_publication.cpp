#include "host/round_publication.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "client/combat_groups.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "host/server_work.h"
#include "host/snapshot_cache.h"
#include "net/network_transport.h"
#include "net/orders_message.h"
#include "platform/cpu_clock.h"
#include "sim/campaign_end.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

// No human owns a star any more: the campaign takes no further NPC planning.
bool noHumanOwnsAStar(const Game& g) {
    return campaignActiveFactions(g).humans == 0;
}

}  // namespace

bool hostingRunningRound(const Game& g) {
    const obj_ServerController& sc = g.ServerController;
    return sc.NetworkMode == 1 && sc.SessionPhase == 1 && g.WorldState.TurnNumber >= 1;
}

const std::vector<uint8_t>& submittedOrdersReview(Game& g, int seat) {
    static const std::vector<uint8_t> kNone;
    const obj_ServerController& sc = g.ServerController;
    if (seat < 0 || seat >= kMaxHumanPlayers) return kNone;
    std::string path = saveInboxPath(g, seat, g.WorldState.TurnNumber);
    if (path.empty()) return kNone;
    FileSystem& fs = g.platform.files();
    SubmissionReviewCache& cache = g.global.SubmissionReviews;
    if (cache.entries.size() <= size_t(seat)) cache.entries.resize(size_t(seat) + 1);
    SubmissionReviewCache::Entry& e = cache.entries[size_t(seat)];
    const int round = g.WorldState.TurnNumber;
    const int rows = size_t(seat) < sc.OrderCountAR.size() ? sc.OrderCountAR[size_t(seat)] : 0;
    if (e.kept && e.path == path && e.buildId == sc.BuildID &&
        e.campaignHigh == sc.CampaignIDHigh && e.campaignLow == sc.CampaignIDLow &&
        e.round == round && e.rows == rows &&
        (e.held.held() ? e.held.stamp() : fs.stamp(path)) == e.stamp)
        return e.review;
    // Anything else is looked for at the path again: a file removed or replaced there, or
    // one whose contents changed, is read anew.
    e = {};
    HeldFile held(fs, path);
    const std::optional<FileStamp> stamp = held.held() ? held.stamp() : fs.stamp(path);
    if (!stamp) return kNone;
    ++cache.reads;
    const std::optional<std::string> stored = fs.readAll(path);
    if (!stored) return kNone;
    // A file changed between the stamp and the read is kept under a stamp it no longer has,
    // so the next use reads it again.
    e.review = submittedOrdersReviewBytes(
        reinterpret_cast<const uint8_t*>(stored->data()), stored->size(), sc.BuildID,
        OrdersMessageScope{sc.CampaignIDHigh, sc.CampaignIDLow, round});
    e.kept = true;
    e.path = std::move(path);
    e.stamp = *stamp;
    e.held = std::move(held);
    e.buildId = sc.BuildID;
    e.campaignHigh = sc.CampaignIDHigh;
    e.campaignLow = sc.CampaignIDLow;
    e.round = round;
    e.rows = rows;
    return e.review;
}

Resumable<bool> scr_SavePlayerDeliveries(Game& g) {
    co_return co_await saveDeliveryFiles(g, seatSnapshot);
}

double autoPassTime(double deadline) {
    if (!std::isfinite(deadline)) return dateTimeFromCivil(CivilDateTime{});
    // The hour is the deadline's own: rounding it to the second first would move 14:59:59.7
    // into 15:00 and pass an hour late. Only the double's own error (well under a
    // microsecond) is absorbed, so 14:00 stored a hair below 14:00 still falls in hour 14.
    const double day = std::floor(deadline);
    const int64_t us = std::llround((deadline - day) * 86400e6);
    CivilDateTime c = civilFromDateTime(day);
    c.hour = int(us / 3600000000LL) + 1;  // 24 carries into the next day
    return dateTimeFromCivil(c);
}

Resumable<bool> scr_NetworkPublishRound(Game& g, bool sendSnapshots) {
    obj_ServerController& sc = g.ServerController;
    if (!hostingRunningRound(g)) co_return false;
    const int round = g.WorldState.TurnNumber;

    // The round now published is what the snapshots are to show.
    snapshotInputsChanged(g);
    sc.TurnTimeLimitDays = std::clamp(sc.TurnTimeLimitDays, 1, 7);
    // A campaign reloaded in the middle of its round keeps the deadline it had.
    if (sc.TurnDeadlineTurn != round || sc.TurnDeadlineDateTime <= 0) {
        sc.TurnDeadlineTurn = round;
        sc.TurnDeadlineDateTime = g.platform.clock().dateTimeNow() + sc.TurnTimeLimitDays;
    }

    // The round is stored before any of it leaves: a host stopped while the NPC seats plan
    // (a long stretch on a large galaxy) reopens the round its players were shown, and plans
    // it again. A player's galaxy start-up stores its first round here too, before its
    // guests see it, and again with the plans in a phase of its own, which reports a failed
    // store. A directory's start sends nothing until that phase has stored it, and takes away
    // what a failed start wrote.
    GalaxyStartupState& startup = g.global.GalaxyStartup;
    const bool committing = startup.active && startup.committing;
    const bool directoryCommit = committing && startup.directory;
    // What this publication could not store is stored again later; a new publication starts
    // afresh. Only the last checkpoint store of the round counts: it holds the round whole.
    publicationOwe(g, 0);
    bool checkpointStored = directoryCommit;
    if (!directoryCommit) checkpointStored = co_await scr_SaveMaster(g, kMasterBeginningState);

    // A delivery file that cannot be written does not stop publication.
    const bool delivered = co_await scr_SavePlayerDeliveries(g);
    if (sendSnapshots) co_await scr_NetworkBroadcast(g);
    const auto owe = [&] {
        publicationOwe(g, (checkpointStored ? 0 : kOwedCheckpoint) |
                              (delivered || !sc.SaveReady ? 0 : kOwedDeliveries));
    };

    if (npcPlanningOver(g)) {
        if (directoryCommit) checkpointStored = co_await scr_SaveMaster(g, kMasterBeginningState);
        owe();
        co_return true;
    }

    if (committing) {
        // The start-up plans the NPC seats and saves the checkpoint in jobs of its own. Its
        // record has no field for the NPC seat total yet, so none is stored.
        startup.phase = "npc";
        owe();
        co_return true;
    }

    const int64_t planningFrom = threadCpuUs();
    (void)co_await scr_NPCPrepareRound(g);
    sc.NPCRoundPlanningCpuUs = threadCpuUs() - planningFrom;
    // With no NPC seat nothing was planned, and the round stored and sent above stands.
    // Otherwise planning may have captured intel, which is not the snapshots' to guess, and
    // the round is stored again with its plans.
    bool npcSeats = false;
    for (int p = 0; p < g.WorldState.PlayerCount; ++p)
        npcSeats = npcSeats || sc.PlayerIdentityKindAR[size_t(p)] <= 0;
    if (npcSeats) {
        snapshotInputsChanged(g);
        checkpointStored = co_await scr_SaveMaster(g, kMasterBeginningState);
    }
    owe();
    npcReportAuditError(g);
    co_return scr_NPCPlansReady(g);
}

void publicationOwe(Game& g, int owed) {
    obj_ServerController& sc = g.ServerController;
    // Without storage there is nothing to store again; a campaign on a directory is unloaded
    // when its job ends, and its stores are made again by its background processing.
    if (!sc.SaveReady || sc.CampaignIDHigh == 0 || sc.DirectoryHostActive) owed = 0;
    sc.PublicationOwed = owed;
    sc.PublicationOwedHigh = owed ? sc.CampaignIDHigh : 0;
    sc.PublicationOwedLow = owed ? sc.CampaignIDLow : 0;
    sc.PublicationOwedTurn = owed ? g.WorldState.TurnNumber : 0;
    // The first retry comes at the next idle frame, the later ones every kPublicationRetryMS.
    sc.PublicationRetryMS = -1;
}

bool publicationStoreOwed(const Game& g) {
    const obj_ServerController& sc = g.ServerController;
    return sc.PublicationOwed != 0 && sc.NetworkMode == 1 && sc.SessionPhase == 1 &&
           sc.CampaignIDHigh != 0 && sc.PublicationOwedHigh == sc.CampaignIDHigh &&
           sc.PublicationOwedLow == sc.CampaignIDLow &&
           sc.PublicationOwedTurn == g.WorldState.TurnNumber;
}

Resumable<bool> publicationStoreRetry(Game& g) {
    obj_ServerController& sc = g.ServerController;
    if (!publicationStoreOwed(g)) co_return false;
    int owed = sc.PublicationOwed;
    if (owed & kOwedCheckpoint) {
        const bool stored = co_await scr_SaveMaster(g, kMasterBeginningState);
        if (stored) owed &= ~kOwedCheckpoint;
    }
    if (owed & kOwedDeliveries) {
        const bool stored = co_await scr_SavePlayerDeliveries(g);
        if (stored) owed &= ~kOwedDeliveries;
    }
    sc.PublicationOwed = owed;
    if (owed == 0) {
        g.platform.log().debug("Round " + std::to_string(sc.PublicationOwedTurn) +
                               " stored whole on a later try.");
        publicationOwe(g, 0);
    }
    co_return owed == 0;
}

bool publicationStoreRetryBegin(Game& g) {
    obj_ServerController& sc = g.ServerController;
    if (scr_ServerWorldBusy(g) || !publicationStoreOwed(g)) return false;
    const int64_t now = g.platform.clock().runMs();
    if (sc.PublicationRetryMS >= 0 && now - sc.PublicationRetryMS < kPublicationRetryMS)
        return false;
    sc.PublicationRetryMS = now;
    // A checkpoint of a large galaxy takes many frames' worth of work: a job of its own.
    return serverWorkBeginWith(
        g, serverWorkStarter([](Game& gg, const WorkArgs&) { return publicationStoreRetry(gg); }));
}

bool npcPlanningOver(const Game& g) {
    const obj_ServerController& sc = g.ServerController;
    return sc.CampaignTerminal || sc.PostHumanContinuationActive || noHumanOwnsAStar(g);
}

void npcReportAuditError(Game& g) {
    const std::string& error = g.ServerController.NPCAuditLastError;
    if (error.empty()) return;
    g.platform.log().debug(error);
    g.ClientController.OrderStatus = scr_TextFormat(g, "NPC audit could not be saved: {0}", error);
}

Resumable<void> scr_NetworkBroadcast(Game& g, bool periodic) {
    obj_ServerController& sc = g.ServerController;
    // A directory pushes snapshots to the players of each campaign it processes instead.
    if (sc.DirectoryHostActive) co_return;

    if (sc.HostPlayerSlot < 0) {
        const std::shared_ptr<const ByteBuffer> full = co_await seatSnapshot(g, 0);
        (void)scr_NetworkApplySnapshot(g, full->bytes().data(), full->size());
    }

    const bool running = sc.SessionPhase == 1;
    for (int seat = 0; seat < kMaxHumanPlayers; ++seat) {
        co_await serverWorkBudgetEach(g);
        if (!sc.ConnectedAR[size_t(seat)]) continue;
        const bool own = seat == sc.HostPlayerSlot;
        const int socket = sc.PeerSocketAR[size_t(seat)];
        if (periodic && !own && socket >= 0) {
            const NetworkTransportRecord* r = networkTransportFind(g, socket);
            if (r && !r->tx.empty()) continue;
        }
        if (own || socket >= 0) {
            const std::shared_ptr<const ByteBuffer> view = co_await seatSnapshot(g, seat + 1);
            if (own) {
                // A build and an apply are each a stretch of their own. The cache file the
                // apply writes is flushed off the frame thread inside a job.
                co_await serverWorkBudgetEach(g);
                if (g.global.Snapshots.reuseOff) g.ClientController.LastOwnView = {};
                const bool applied = co_await clientApplySnapshotInPieces(g, view);
                if (!applied) {
                    g.ClientController.SubmissionPending = false;
                    g.ClientController.OrderStatus =
                        scr_Text(g, "Host resolved the turn, but the local snapshot was rejected.");
                }
            } else {
                (void)scr_NetworkSend(g, socket, *view);
            }
        }
        if (!running || !sc.SubmittedAR[size_t(seat)]) continue;
        const std::vector<uint8_t>& review = submittedOrdersReview(g, seat);
        if (review.empty()) continue;
        if (own) {
            (void)scr_ClientApplySubmittedOrders(g, review.data(), review.size());
        } else if (socket >= 0) {
            (void)scr_NetworkSend(g, socket, review);
        }
    }
}

bool networkBroadcastStep(Game& g, int64_t budgetUs) {
    SliceRunner& pass = g.global.PeriodicBroadcast;
    if (!pass.running()) pass.start(scr_NetworkBroadcast(g, true).erase());
    return pass.step(g.platform.clock(), budgetUs);
}

void networkBroadcastCancel(Game& g) {
    g.global.PeriodicBroadcast.reset();
}

// A job may be resolving the round or changing seats: a view of the world halfway through it
// is no one's to see, so the pass under way is dropped and what the job ends with is sent next.
void networkPeriodicBroadcast(Game& g, bool begin) {
    if (scr_ServerWorkActive(g)) {
        networkBroadcastCancel(g);
        return;
    }
    if (!begin && !g.global.PeriodicBroadcast.running()) return;
    (void)networkBroadcastStep(g, serverWorkSliceBudgetUs(g));
}
