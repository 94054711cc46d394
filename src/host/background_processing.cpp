/*
 * Moves one stored campaign forward per call, on a directory host or behind an ordinary host's own
 * game. Each candidate folder is first judged by reading its newest checkpoint as text, and only
 * one that seems to have work is loaded into the single shared world. A directory host then
 * publishes, resolves, imports or passes, pushes the result and unloads; an ordinary host imports
 * or publishes, then reloads its own campaign. The work runs as coroutines that can pause between
 * steps, so state needed afterwards is copied before the first load and cleanup sits in a guard
 * object.
 */
#include "host/background_processing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "directory/deadline_table.h"
#include "directory/lobby_commands.h"
#include "game.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/turn_resolution.h"
#include "npc/npc_round_driver.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/save_codec.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

constexpr int kServiceAccountKind = 3;

// What a candidate's newest beginning checkpoint and its files say about pending work.
struct Candidate {
    uint32_t high = 0, low = 0;
    std::string folder;  // CampaignRoot the loader will pick for this id under SaveRoot
    int64_t turn = -1;
    std::string path;
    bool needsDelivery = false, hasHuman = false, ready = false, directory = false;
    // postHumanRead separates a record that says no continuation from a checkpoint with no such
    // record; waitingForPlayers holds a campaign back only in the first case.
    bool continuationSaved = false, postHumanRead = false, idle = false;
    // The checkpoint's own id: a file copied into another campaign's folder must not be
    // worked on under that folder's name.
    bool idMatches = false;
};

bool directoryCampaign(bool hostRecord, bool hostSeated, bool serviceSeat, bool releasedService,
                       bool otherSeat) {
    // One seat of another positive kind is enough to rule a campaign out. Seats of kinds 3 and 0
    // under an unseated host give true; adding a seat of kind 1 gives false.
    return hostRecord && !hostSeated && (serviceSeat || releasedService) && !otherSeat;
}

// Steps 2 and 3 of a candidate: the newest round, its ready marker, and the checkpoint's
// records read to the end (headless: up to the point where the campaign is known idle).
Resumable<bool> examineCandidate(Game& g, Candidate& c, bool headless) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    c.turn = saveNewestCheckpoint(fs, pathJoin(c.folder, "Host"), c.path);
    if (c.turn < 1) co_return false;
    const std::string round = std::to_string(c.turn);
    // A missing ready marker means the round still has to be published, whatever delivery files
    // may already lie there.
    c.needsDelivery = !fs.exists(pathJoin(c.folder, "Host/Delivery/Turn" + round + ".ready"));
    const std::string inbox = pathJoin(c.folder, "Host/Inbox/Turn" + round);

    const int file = scr_ServerWorkFileOpenRead(g, c.path);
    if (file < 0) co_return false;
    bool hostRecord = false, hostSeated = false, serviceSeat = false, releasedService = false;
    bool otherSeat = false, missingSubmission = false;
    std::string line;
    while (fs.textReadLine(file, line)) {
        co_await scr_ServerWorkBudget(g);
        const std::string tag = scr_SaveToken(line, 0);
        if (tag == "CAMPAIGN") {
            // Saved numbers are read as doubles, which hold any 32-bit id exactly, so comparing
            // with == is sound here.
            c.idMatches = scr_SaveNumber(line, 1) == double(c.high) &&
                          scr_SaveNumber(line, 2) == double(c.low);
        } else if (tag == "HOST") {
            hostRecord = true;
            hostSeated = scr_SaveNumber(line, 1) != 0;
        } else if (tag == "POSTHUMAN") {
            c.postHumanRead = true;
            c.continuationSaved = scr_SaveNumber(line, 1) != 0 || scr_SaveNumber(line, 4) != 0;
            if (headless && c.continuationSaved && !s.PostHumanContinuationEnabled &&
                !c.needsDelivery) {
                // Breaking off leaves later records unread, so ready and directory may rest on
                // part of the file. The caller skips the candidate in either case.
                c.idle = true;
                break;
            }
        } else if (tag == "CONTROLRELEASE") {
            if (scr_SaveNumber(line, 3) == kServiceAccountKind) releasedService = true;
        } else if (tag == "PLAYER") {
            const double kind = scr_SaveNumber(line, 10);
            if (kind == kServiceAccountKind) {
                serviceSeat = true;
            } else if (kind > 0) {
                otherSeat = true;
            }
            // Seats with 0 in field 6, or without a positive kind, are not waited for. Kind 3
            // seats do count towards hasHuman.
            if (scr_SaveNumber(line, 6) == 0 || kind <= 0) continue;
            c.hasHuman = true;
            const double oh = scr_SaveNumber(line, 8), ol = scr_SaveNumber(line, 9);
            // The range is tested before the casts below, as converting an out-of-range double to
            // uint32_t is undefined. A seat whose ids don't fit counts as a missing submission.
            const bool named = oh >= 0 && ol >= 0 && oh <= 4294967295.0 && ol <= 4294967295.0;
            if (!named ||
                !fs.exists(inbox + "/" + seatFileStem(uint32_t(oh), uint32_t(ol)) + ".hxo")) {
                missingSubmission = true;
            }
        }
    }
    (void)scr_ServerWorkFileClose(g, file);
    // This is also true when no human seat was found at all, which is why callers test ready
    // together with hasHuman.
    c.ready = !missingSubmission;
    c.directory =
        directoryCampaign(hostRecord, hostSeated, serviceSeat, releasedService, otherSeat);
    co_return true;
}

// Headless scan: a campaign still inside its players' time is left on disk.
bool waitingForPlayers(Game& g, const Candidate& c) {
    const obj_ServerController& s = g.ServerController;
    // Any of these means there is something to do, or too little known to wait, so the deadline
    // isn't consulted.
    if (!c.hasHuman || c.ready || c.needsDelivery || !c.postHumanRead || c.continuationSaved)
        return false;
    // Without a row for this very turn the campaign is not held back. If the table says turn 6 and
    // the checkpoint is at 7, it gets loaded, and headlessWork then writes the current row.
    const int row = directoryDeadlineFind(g, c.high, c.low);
    if (row < 0 || s.DirectoryDeadlineTurnAR[size_t(row)] != c.turn) return false;
    return s.DirectoryDeadlinePassAR[size_t(row)] > g.platform.clock().dateTimeNow();
}

void reportFailure(Game& g, const std::string& what, const std::string& folder) {
    const std::string& reason = g.ServerController.SaveLastError;
    g.platform.log().debug("Background processing: " + what + " " + folder +
                           (reason.empty() ? std::string() : ": " + reason));
}

// A human turn player's stored submission was refused, so the seat must not be passed.
bool storedSubmissionRefused(Game& g) {
    const obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    const int roster = std::min(s.RosterPlayerCount, kMaxHumanPlayers);
    for (int seat = 0; seat < roster; ++seat) {
        const size_t i = size_t(seat);
        // This has meaning only after an import attempt: a seat still unsubmitted although its
        // file exists was turned down. Asked earlier, it would also report orders nobody had tried
        // to import yet.
        if (!s.TurnPlayerAR[i] || s.SubmittedAR[i] || s.PlayerIdentityKindAR[i] <= 0) continue;
        const std::string path = saveInboxPath(g, seat, g.WorldState.TurnNumber);
        if (!path.empty() && fs.exists(path)) return true;
    }
    return false;
}

bool readyMarkerPresent(Game& g) {
    const obj_ServerController& s = g.ServerController;
    return g.platform.files().exists(pathJoin(
        s.CampaignRoot, "Host/Delivery/Turn" + std::to_string(g.WorldState.TurnNumber) + ".ready"));
}

// The directory's work on a loaded campaign; false when a step failed, so the caller drops
// the campaign without counting it processed.
Resumable<bool> headlessWork(Game& g, const Candidate& c, bool& processed) {
    obj_ServerController& s = g.ServerController;
    // A campaign that is finished or in its continuation has no player deadline, so its row is
    // written with turn 0 and time 0.
    const bool over = s.CampaignTerminal || s.PostHumanContinuationActive;
    (void)scr_ServerDeadlineUpsert(g, c.high, c.low, over ? 0 : g.WorldState.TurnNumber,
                                   over ? 0 : s.TurnDeadlineDateTime);
    if (c.needsDelivery) {
        const bool published = co_await scr_NetworkPublishRound(g, false);
        if (published) processed = true;
        // The marker on disk decides, not the returned flag. If publishing reports false but the
        // marker is there, work goes on.
        if (!readyMarkerPresent(g)) {
            reportFailure(g, "could not publish the round of", c.folder);
            co_return false;
        }
    }
    if (s.CampaignTerminal) co_return true;
    // No inbox is read in this state: the round is resolved directly, after a publish if the NPC
    // plans aren't ready. With continuation disabled the campaign counts as sound but unprocessed.
    if (s.PostHumanContinuationActive) {
        if (!s.PostHumanContinuationEnabled) co_return true;
        if (!scr_NPCPlansReady(g)) (void)co_await scr_NetworkPublishRound(g, false);
        const bool resolved = co_await scr_NetworkResolveTurn(g);
        if (resolved) processed = true;
        co_return true;
    }
    // One visit does one step: a successful import ends the work here, and expired seats are
    // looked at only on a visit that imported nothing.
    const bool imported = co_await scr_ImportCurrentInbox(g, true);
    if (imported) {
        processed = true;
        co_return true;
    }
    if (storedSubmissionRefused(g)) {
        reportFailure(g, "could not import the stored orders of", c.folder);
        co_return false;
    }
    const bool passed = co_await scr_NetworkAutoPassExpired(g);
    if (passed) processed = true;
    // True means no step failed, not that something changed; processed carries that.
    co_return true;
}

// Leaves the call's marks behind however it ends, a cancelled job included: a directory
// keeps nothing loaded.
struct BackgroundGuard {
    Game& g;
    bool headless;
    BackgroundGuard(Game& game, bool h) : g(game), headless(h) {
        g.ServerController.NPCBackgroundProcessing = true;
    }
    ~BackgroundGuard() {
        // Unloading comes first, so it still runs with the background flag set.
        if (headless) scr_ServerDirectoryUnload(g);
        g.ServerController.NPCBackgroundProcessing = false;
    }
    BackgroundGuard(const BackgroundGuard&) = delete;
    BackgroundGuard& operator=(const BackgroundGuard&) = delete;
};

bool anyPeerSocket(const obj_ServerController& s) {
    for (int p = 0; p < kPeerSlotCount; ++p)
        if (s.PeerSocketAR[size_t(p)] >= 0) return true;
    return false;
}

// The campaign folder names under SaveRoot, in listing order, at most `most`.
std::vector<std::string> listCampaignFolders(Game& g, int most) {
    std::vector<std::string> names;
    const std::string pattern = pathJoin(g.ServerController.SaveRoot, "Campaign_*");
    for (std::string n = scr_ServerWorkFindFirst(g, pattern, true);
         !n.empty() && int(names.size()) < most; n = scr_ServerWorkFindNext(g)) {
        if (n != "." && n != "..") names.push_back(n);
    }
    // The search is closed here even when the loop stopped at the limit with entries left.
    scr_ServerWorkFindClose(g);
    return names;
}

}  // namespace

Resumable<bool> scr_ProcessOneInboxCampaign(Game& g, double high, double low) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1) co_return false;
    const bool headless = s.DirectoryHostActive;
    // Ids passed to an ordinary host are ignored; it scans its folders instead.
    const bool direct = headless && high > 0 && low > 0;
    if (!headless) {
        // The host's own campaign is swapped out meanwhile: never under a peer or a job.
        if (!s.LoadedCampaign || s.SaveLastMasterPath.empty() || anyPeerSocket(s) ||
            scr_ServerWorldBusy(g))
            co_return false;
    }
    // Loading a candidate overwrites these fields, so the way back to the host's own campaign must
    // be copied first.
    const std::string ownPath = s.SaveLastMasterPath;
    const int ownPhase = s.SessionPhase;
    const uint32_t ownHigh = s.CampaignIDHigh, ownLow = s.CampaignIDLow;
    bool processed = false;
    {
        BackgroundGuard guard(g, headless);
        std::vector<std::string> names;
        if (direct) {
            // The limits come first to keep the casts defined; the comparison then rejects
            // fractions, since 12.5 casts to 12 and no longer matches. A rejected pair leaves the
            // list empty and the call returns false.
            if (high <= kCampaignIDMax && low <= kCampaignIDMax && high == uint32_t(high) &&
                low == uint32_t(low))
                names.push_back(saveCampaignFolderName(uint32_t(high), uint32_t(low)));
        } else {
            names = listCampaignFolders(
                g, headless ? s.DirectoryDeadlineCapacity : kBackgroundScanBudget);
        }
        const int count = int(names.size());
        const bool scan = headless && !direct;
        int start = 0, budget = count;
        if (scan) {
            // The cursor outlives the call while folders may come and go, so it can point past the
            // end of the new list.
            if (s.DirectoryCampaignScanCursor >= count || s.DirectoryCampaignScanCursor < 0)
                s.DirectoryCampaignScanCursor = 0;
            start = s.DirectoryCampaignScanCursor;
            budget = std::min(count, kBackgroundScanBudget);
        }
        bool taken = false;
        int examined = 0;
        for (; examined < budget && !processed && !taken; ++examined) {
            co_await scr_ServerWorkBudget(g);
            // Starting at 3 in a list of 5 visits 3, 4, 0, 1, 2. An empty list gives a budget of
            // 0, so the division by count is never reached.
            const int index = (start + examined) % count;
            Candidate c;
            if (!saveCampaignIdOfFolder(names[size_t(index)], c.high, c.low)) continue;
            // The host's own campaign is already in play and must not be handled as a background
            // one.
            if (!headless && c.high == ownHigh && c.low == ownLow) continue;
            c.folder = pathJoin(s.SaveRoot, names[size_t(index)]);
            const bool read = co_await examineCandidate(g, c, headless);
            if (!read) continue;
            if (headless && !c.directory) continue;
            if (c.idle || (scan && waitingForPlayers(g, c))) continue;
            // A directory host goes on even with no orders ready and nothing to deliver, because a
            // passed deadline or a continuation is work too.
            if (!((c.ready && c.hasHuman) || c.needsDelivery || headless)) continue;
            if (!c.idMatches) {
                reportFailure(g, "skipped a checkpoint of another campaign in", c.folder);
                continue;
            }
            const bool loaded = co_await scr_SaveLoadMaster(g, c.path);
            // The loaded ids are compared again, since everything after this acts on the world in
            // memory and not on the candidate.
            if (!loaded || s.CampaignIDHigh != c.high || s.CampaignIDLow != c.low) {
                reportFailure(g, "could not load", c.folder);
                if (headless) scr_ServerDirectoryUnload(g);
                continue;
            }
            s.SessionPhase = 1;
            if (headless) {
                // Set before the work starts, so a directory call ends after one loaded campaign
                // even if nothing came of it.
                taken = true;
                // The cursor moves on before the work, so a campaign that fails or whose job is
                // cancelled isn't the first one tried next time.
                if (scan) s.DirectoryCampaignScanCursor = (index + 1) % count;
                const bool sound = co_await headlessWork(g, c, processed);
                if (!sound) {
                    // Nothing of a campaign that failed half-way is pushed or kept loaded.
                    processed = false;
                    scr_ServerDirectoryUnload(g);
                    // The guard still stands, so the flag is raised again after the unload and
                    // holds for the remaining steps.
                    s.NPCBackgroundProcessing = true;
                }
            } else if (c.ready && c.hasHuman) {
                // Orders come before a missing delivery here: when both are pending, only the
                // import is tried in this call.
                const bool imported = co_await scr_ImportCurrentInbox(g, true);
                if (imported) processed = true;
            } else if (c.needsDelivery) {
                const bool published = co_await scr_NetworkPublishRound(g, false);
                if (published) processed = true;
            }
        }
        if (scan && !taken && count > 0) {
            // A fruitless scan moves on by what it examined. Cursor 8 after 4 of 10 folders gives
            // 12, wrapped to 2. Since examined never exceeds count, one subtraction is enough.
            int next = s.DirectoryCampaignScanCursor + examined;
            if (next >= count) next -= count;
            s.DirectoryCampaignScanCursor = next;
        }
        if (headless) {
            // The push has to happen inside this block, while the campaign is still loaded; the
            // guard unloads it at the closing brace.
            if (processed) (void)co_await scr_ServerDirectoryPushCampaign(g);
        } else if (!s.LoadedCampaign || s.CampaignIDHigh != ownHigh || s.CampaignIDLow != ownLow) {
            // Reached only if a candidate displaced the host's campaign. When every folder was
            // skipped before loading, the world was never touched and no reload is needed.
            const bool restored = co_await scr_SaveLoadMaster(g, ownPath);
            if (restored) {
                // The phase was forced to 1 for the candidate, so the host's own value is put back
                // before its inbox is read.
                s.SessionPhase = ownPhase;
                if (ownPhase == 1) (void)co_await scr_ImportCurrentInbox(g, false);
            } else {
                // No other campaign's state stands in for the host's own.
                reportFailure(g, "could not restore the host's campaign from", ownPath);
                scr_ServerDirectoryUnload(g);
                g.ClientController.OrderStatus =
                    scr_TextFormat(g, "Load failed: {0}", s.SaveLastError);
            }
        }
        // The message claims a restored view, so it is shown only if the host's campaign is really
        // loaded again.
        if (!headless && processed && s.LoadedCampaign) {
            g.ClientController.OrderStatus =
                scr_Text(g, "Background campaign processed; host view restored.");
        }
    }
    co_return processed;
}
