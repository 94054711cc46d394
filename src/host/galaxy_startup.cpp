/*
 * Takes a new game from a random seed to a saved first round without blocking a frame.
 * scr_GalaxyStartupBegin fills the shared GalaxyStartup state, and repeated calls of
 * scr_GalaxyStartupStep carry it through the phases "generation", "commit", "npc" and "save".
 * Generation runs in short time slices; the later phases start server jobs, and the step stays
 * idle until their finishers have acted. registerGalaxyStartupWork has to connect those finishers
 * beforehand. A directory's start-up and a player's own host share this path but differ in how
 * they commit and how they treat failures.
 */
#include "host/galaxy_startup.h"

#include <algorithm>
#include <memory>

#include "game.h"
#include "host/directory_deferred.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

// Clearing `active` stops further steps and turns late job finishers into no-ops. The remaining
// fields keep their values, and whileStartupRuns still reads `directory` afterwards.
void endStartup(GalaxyStartupState& st) {
    st.active = false;
    st.committing = false;
    // The attempt and topology are large at 10 x 10; nothing reads them once ended.
    st.candidate.reset();
    st.topology.reset();
}

int npcSeatCount(const Game& g) {
    const int count = std::min(g.WorldState.PlayerCount, kMaxHumanPlayers);
    int npcs = 0;
    for (int p = 0; p < count; ++p)
        if (g.ServerController.PlayerIdentityKindAR[size_t(p)] <= 0) ++npcs;
    return npcs;
}

// Counts an NPC seat only if its plan is for the current turn, so a plan from an earlier turn does
// not raise the progress.
int npcSeatsPlanned(const Game& g) {
    const obj_ServerController& sc = g.ServerController;
    const int count = std::min(g.WorldState.PlayerCount, kMaxHumanPlayers);
    int planned = 0;
    for (int p = 0; p < count; ++p)
        if (sc.PlayerIdentityKindAR[size_t(p)] <= 0 &&
            sc.NPCPlanTurnAR[size_t(p)] == g.WorldState.TurnNumber)
            ++planned;
    return planned;
}

// Runs attempt units until the time slice is used up, the stage changes or the attempt is done.
// The clock is read between units, so a frame can overrun by the length of one unit.
void stepGeneration(Game& g, GalaxyStartupState& st) {
    Clock& clock = g.platform.clock();
    GalaxyAttempt& attempt = *st.candidate;
    const int64_t start = clock.timerUs();
    const GalaxyStage stage = attempt.stage;
    // One stage at most per frame, so the screen's label and bar move every frame.
    while (!attempt.done && clock.timerUs() - start < kGalaxyStartupSliceUs &&
           attempt.stage == stage) {
        scr_GalaxyAttemptStep(attempt);
    }
    if (!attempt.done) return;

    if (!attempt.valid) {
        const bool dumped = galaxyRecordFailure(g, attempt, st.seed, st.variant, st.attempt);
        // Attempts are numbered from 1, so kGalaxyStartupAttempts is the total, first try
        // included. A failure that could not be dumped is not retried.
        if (dumped && st.attempt < kGalaxyStartupAttempts) {
            GalaxySelection selection{st.selector, st.variant, st.pairs};
            st.attemptSeed = galaxyNextAttemptSeed(selection);
            // The selector is stored back so that a further retry continues from it. Size, variant
            // and wall pairs stay the same; only the attempt seed changes.
            st.selector = selection.selector;
            ++st.attempt;
            // Replacing the candidate can destroy the object `attempt` refers to, so nothing may
            // use that reference after this.
            st.candidate = std::make_shared<GalaxyAttempt>(
                scr_GalaxyAttemptBegin(st.size, st.attemptSeed, st.pairs));
            return;
        }
        g.ClientController.OrderStatus =
            scr_TextFormat(g, "Galaxy generation failed. See host diagnostics: {0}",
                           g.ServerController.GalaxyGenerationError);
        endStartup(st);
        return;
    }

    // The metadata is written before scr_GalaxyFree is called on the attempt it is taken from.
    attempt.metadata = galaxyMetadataText(attempt, st.seed, st.variant, st.attempt);
    scr_GalaxyFree(attempt);
    // The move leaves `candidate` null; from here on the finished galaxy is held by `topology`.
    st.topology = std::move(st.candidate);
    st.phase = "commit";
}

// The host's "Start": the campaign from the topology, the game running, its storage, and
// the first round published, which hands the start-up its NPC phase. It runs as the commit
// job: laying out and publishing a round of 50 seats takes many frames' worth of work.
// (g++ 12 mis-builds a co_await written inside an if condition, so results go to locals.)
Resumable<bool> commitStart(Game& g) {
    const bool generated = co_await scr_NetworkGenerate(g);
    if (!generated) co_return false;
    // Set only once the campaign exists, so a failed generation leaves the session phase as it
    // was.
    g.ServerController.SessionPhase = 1;
    // Storage that cannot be opened does not stop the game; the save phase reports it.
    const bool stored = co_await scr_SaveBeginCampaign(g, 0, 0);
    // Player logs are written only when storage opened, and their result does not affect the
    // commit.
    if (stored) (void)co_await scr_SavePlayerLogs(g);
    const bool published = co_await scr_NetworkPublishRound(g, true);
    co_return published;
}

// Both kinds of start use the same job purpose, so finishCommit handles either one. If the job
// cannot begin, no finisher will run and the start-up has to end here.
void stepCommit(Game& g, GalaxyStartupState& st) {
    st.committing = true;
    const bool begun =
        st.directory
            ? scr_ServerWorkBegin(g, "scr_ServerLobbyStart", {-2.0, double(st.lobby)},
                                  ServerWorkPurpose::StartupCommit)
            : serverWorkBeginWith(
                  g, serverWorkStarter([](Game& gg, const WorkArgs&) { return commitStart(gg); }),
                  ServerWorkPurpose::StartupCommit);
    if (!begun) endStartup(st);
}

// A commit that reached publication is in phase "npc"; one that stopped before ends the
// start-up.
void finishCommit(Game& g, ServerWorkJob&, bool) {
    GalaxyStartupState& st = g.global.GalaxyStartup;
    st.committing = false;
    // The job's own result is ignored. Publication moves the phase on while the job runs, so a
    // phase still at "commit" shows that it was not reached.
    if (st.phase == "commit") {
        endStartup(st);
        return;
    }
    // The counts only a player's host shows on its progress screen.
    if (!st.directory) {
        // The total is taken once here, while the slice hook keeps the done count current during
        // planning.
        st.npcTotal = npcSeatCount(g);
        st.npcDone = npcSeatsPlanned(g);
    }
}

void stepNpc(Game& g, GalaxyStartupState& st) {
    // Nothing to plan: the phase is over without a job.
    if (npcSeatCount(g) == 0) {
        st.npcCaptured = true;
        st.phase = "save";
        return;
    }
    // A planning job that cannot begin is recorded as failed and the phase still moves to "save",
    // where stepSave decides what the failure means.
    if (!scr_ServerWorkBegin(g, "scr_NPCPrepareRound", {225.0, st.npcCaptured},
                             ServerWorkPurpose::StartupNpc)) {
        st.npcCaptured = true;
        st.npcFailed = true;
        st.phase = "save";
    }
}

void finishNpc(Game& g, ServerWorkJob&, bool accepted) {
    GalaxyStartupState& st = g.global.GalaxyStartup;
    st.npcCaptured = true;
    // A rejected job does not end the start-up: a directory stops in the next phase, while a
    // player's host saves anyway and reports it.
    if (!accepted) st.npcFailed = true;
    st.phase = "save";
    st.npcDone = npcSeatsPlanned(g);
}

// A lobby seat is connected exactly while its member's verified connection is still here.
void markDirectorySeats(Game& g, int lobby) {
    obj_ServerController& sc = g.ServerController;
    if (lobby < 0 || lobby >= kServerLobbyCapacity) return;
    const size_t l = size_t(lobby);
    const int roster = std::min(sc.ServerLobbyRosterCountAR[l], kMaxHumanPlayers);
    for (int q = 0; q < roster; ++q) {
        const int peer = sc.ServerLobbyPeerAR[l][size_t(q)];
        // The range tests come first because `peer` indexes the arrays after them. The account
        // comparison matters when a peer slot has since passed to someone else: the slot is in
        // use, but the seat's member is not there.
        const bool present =
            peer >= 0 && peer < kMaxHumanPlayers && sc.PeerSocketAR[size_t(peer)] >= 0 &&
            sc.PeerLobbyAR[size_t(peer)] == lobby &&
            sc.PeerAuthAccountIDAR[size_t(peer)] == sc.ServerLobbyAccountAR[l][size_t(q)];
        // Written for present and absent members alike, so an old flag is cleared too. Seats
        // beyond the roster are not touched.
        sc.ConnectedAR[size_t(q)] = present;
    }
}

void stepSave(Game& g, GalaxyStartupState& st) {
    if (st.directory) markDirectorySeats(g, st.lobby);
    // A directory goes no further without complete NPC plans, while a player's host goes on to
    // save. This ending happens in a step and not in a job's finish, so directoryStartupAbandon is
    // not called.
    if (st.directory && (st.npcFailed || !scr_NPCPlansReady(g))) {
        g.platform.log().debug(
            "Directory startup incomplete; preserved lobby and partial campaign for recovery.");
        endStartup(st);
        return;
    }
    // Once the job has begun, finishSave takes over. The code below handles only a job that could
    // not start.
    if (scr_ServerWorkBegin(g, "scr_SaveMaster", {std::string(kMasterBeginningState)},
                            ServerWorkPurpose::StartupSave))
        return;
    if (st.directory) {
        g.platform.log().debug(
            "Directory startup checkpoint failed; preserved lobby for recovery.");
    } else {
        g.ClientController.OrderStatus =
            scr_TextFormat(g, "Game started, but save storage is unavailable: {0}",
                           g.ServerController.SaveLastError);
    }
    endStartup(st);
}

void finishSave(Game& g, ServerWorkJob&, bool accepted) {
    GalaxyStartupState& st = g.global.GalaxyStartup;
    obj_ServerController& sc = g.ServerController;
    if (st.directory) {
        // The finishing job starts only after an accepted checkpoint, and the start-up stays
        // active until that job ends. A rejected checkpoint and a finishing job that cannot begin
        // both fall through to the same ending.
        if (accepted && scr_ServerWorkBegin(g, "scr_ServerLobbyStartFinish", {double(st.lobby)},
                                            ServerWorkPurpose::StartupFinish))
            return;
        g.platform.log().debug(
            "Directory startup checkpoint failed; preserved lobby for recovery.");
        endStartup(st);
        return;
    }
    std::string& status = g.ClientController.OrderStatus;
    // A failed store of the first round is made again, as a publication's is.
    const int owed = sc.PublicationOwed & ~kOwedCheckpoint;
    // Only the checkpoint bit changes: it is cleared after a successful store and set after a
    // failed one. Other owed work is passed on as it was.
    publicationOwe(g, accepted ? owed : owed | kOwedCheckpoint);
    if (!accepted) {
        status = scr_TextFormat(g, "Game started, but save storage is unavailable: {0}",
                                sc.SaveLastError);
    } else if (st.npcFailed) {
        status = std::string(scr_Text(g, "NPC planning did not finish. See the host audit files."));
    }
    // Tested last, so an audit error replaces either message above.
    if (!sc.NPCAuditLastError.empty())
        status = scr_TextFormat(g, "NPC audit could not be saved: {0}", sc.NPCAuditLastError);
    endStartup(st);
}

// The start-up's jobs act only while the start-up still runs.
// A directory's start-up that ends in a job's finish clears the campaign state it left.
ServerWorkFinisher whileStartupRuns(void (*finish)(Game&, ServerWorkJob&, bool)) {
    // Wraps a finisher with two checks on `active`. The one before it drops jobs that outlived
    // their start-up; the one after it detects that this finisher has just ended it.
    return [finish](Game& g, ServerWorkJob& job, bool accepted) {
        GalaxyStartupState& st = g.global.GalaxyStartup;
        if (!st.active) return;
        finish(g, job, accepted);
        if (!st.active && st.directory) directoryStartupAbandon(g);
    };
}

std::string stageLabel(GalaxyStage stage) {
    switch (stage) {
        case GalaxyStage::Placement:
            return "Placing Stars";
        case GalaxyStage::Adjacency:
            return "Connecting adjacent Stars";
        case GalaxyStage::Spacing:
            return "Checking sector spacing";
        case GalaxyStage::Pass2:
            return "Adding Star connections";
        case GalaxyStage::Pass3:
            return "Connecting outer sector Stars";
        case GalaxyStage::Pass4:
            return "Connecting inner sector Stars";
        case GalaxyStage::Repair:
            return "Checking galaxy connectivity";
        default:
            return "Preparing galaxy";
    }
}

}  // namespace

bool scr_GalaxyStartupActive(const Game& g) {
    return g.global.GalaxyStartup.active;
}

// Returns true if a start-up is now running, including one that was already active, in which case
// the arguments are ignored. "Directory" is accepted only on a directory host and "Start" only on
// a host that is neither that nor render-disabled; a refused command sets no message.
bool scr_GalaxyStartupBegin(Game& g, const std::string& command, int lobby) {
    GalaxyStartupState& st = g.global.GalaxyStartup;
    if (st.active) return true;
    obj_ServerController& sc = g.ServerController;
    const bool directory = command == "Directory";
    if ((sc.DedicatedRenderDisabled || sc.DirectoryHostActive) && !directory) return false;
    if (directory && !sc.DirectoryHostActive) return false;
    if (!directory && command != "Start") return false;

    const int n = sc.GameSectorWidth;
    // The galaxy must be square, since the generator takes a single side length.
    if (n < 3 || n > 10 || sc.GameSectorHeight != n) {
        g.ClientController.OrderStatus =
            std::string(scr_Text(g, "Galaxy size must be between 3x3 and 10x10."));
        return false;
    }

    const int64_t seed = g.platform.random.randomize();
    GalaxySelection selection = galaxySelect(n, seed);

    // Built apart and moved in whole, so counters and failure flags from an earlier start-up
    // cannot survive into this one.
    GalaxyStartupState fresh;
    fresh.active = true;
    fresh.seed = seed;
    fresh.selector = selection.selector;
    fresh.variant = selection.variant;
    fresh.pairs = std::move(selection.pairs);
    fresh.size = n;
    fresh.attempt = 1;
    // The first attempt uses the start-up's own seed. Retries replace only `attemptSeed`, so
    // `seed` still identifies the whole start-up in metadata and failure records.
    fresh.attemptSeed = seed;
    fresh.phase = "generation";
    fresh.waitFrames = kGalaxyStartupWaitFrames;
    fresh.started = g.platform.clock().timerUs();
    fresh.directory = directory;
    fresh.lobby = directory ? lobby : -1;
    fresh.candidate = std::make_shared<GalaxyAttempt>(scr_GalaxyAttemptBegin(n, seed, fresh.pairs));
    st = std::move(fresh);
    sc.GalaxyGenerationError.clear();
    return true;
}

void scr_GalaxyStartupStep(Game& g) {
    GalaxyStartupState& st = g.global.GalaxyStartup;
    // The phase stays "commit" for much of the commit job. Without the check for active work, each
    // step would try to begin that job again.
    if (!st.active || scr_ServerWorkActive(g)) return;
    // The progress screen is on the display before any generation work is done.
    if (st.waitFrames > 0) {
        --st.waitFrames;
        return;
    }
    if (st.phase == "generation") {
        if (st.candidate)
            stepGeneration(g, st);
        else
            endStartup(st);
    } else if (st.phase == "commit") {
        stepCommit(g, st);
    } else if (st.phase == "npc") {
        stepNpc(g, st);
    } else if (st.phase == "save") {
        stepSave(g, st);
    } else {
        endStartup(st);
    }
}

GalaxyStartupProgress galaxyStartupProgress(const Game& g) {
    GalaxyStartupProgress out;
    const GalaxyStartupState& st = g.global.GalaxyStartup;
    // An inactive start-up and any directory host get the default result, without a label or
    // elapsed time.
    if (!st.active || g.ServerController.DirectoryHostActive) return out;
    out.visible = true;
    std::string label = "Preparing galaxy";
    if (st.phase == "generation" && st.candidate) {
        const GalaxyAttempt& a = *st.candidate;
        label = stageLabel(a.stage);
        out.total = a.count;
        switch (a.stage) {
            case GalaxyStage::Placement:
                // Placement moves its cursor by sectors while the total counts stars, so it is
                // scaled to match.
                out.done = a.cursor * kStarsPerSector;
                break;
            case GalaxyStage::Spacing:
                out.done = a.cursor;
                out.total = int(a.edges.size());
                break;
            case GalaxyStage::Repair:
                // Repair restarts its cursor with every sweep, which would make the bar jump back.
                // The number of connected stars only grows.
                out.done = int(a.master.size());
                break;
            default:
                out.done = a.cursor;
                break;
        }
    } else if (st.phase == "npc" && !st.committing) {
        // The commit enters the NPC phase at its publication but runs on over a few more
        // slices; until it has finished it shows what a commit shows.
        label = "Planning NPC turns";
        out.done = st.npcDone;
        out.total = st.npcTotal;
    } else if (st.phase == "save") {
        label = "Saving galaxy";
    }
    out.label = std::string(scr_Text(g, label));
    // Phases without a count, and a spacing check with no edges, have a total of 0 and must not
    // reach the division.
    if (out.total > 0) {
        out.done = std::clamp(out.done, 0, out.total);
        out.fraction = double(out.done) / double(out.total);
    } else {
        out.done = 0;
        out.total = 0;
    }
    // A clock reading before the start counts as zero, and part seconds are dropped: 2900000
    // microseconds show as 2.
    const int64_t elapsed = g.platform.clock().timerUs() - st.started;
    out.elapsedSeconds = int(std::max<int64_t>(0, elapsed) / 1000000);
    return out;
}

void registerGalaxyStartupWork(Game& g) {
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::StartupCommit,
                                 whileStartupRuns(finishCommit));
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::StartupNpc, whileStartupRuns(finishNpc));
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::StartupSave, whileStartupRuns(finishSave));
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::StartupFinish,
                                 whileStartupRuns([](Game& gg, ServerWorkJob&, bool) {
                                     // The last job of a directory's start-up ends it whatever the
                                     // job's result was.
                                     endStartup(gg.global.GalaxyStartup);
                                 }));
    // The progress screen counts the planned NPC seats after every slice of the planning.
    scr_ServerWorkRegisterSliceHook(g, ServerWorkPurpose::StartupNpc, [](Game& gg, ServerWorkJob&) {
        // The hook is not wrapped by whileStartupRuns, so it has to check `active` itself.
        if (gg.global.GalaxyStartup.active) gg.global.GalaxyStartup.npcDone = npcSeatsPlanned(gg);
    });
}
