/*
 * Runs one long host job at a time, a slice per frame, so that the host keeps serving its
 * connections meanwhile. A job is a root coroutine plus a stack of the callees it waits for; each
 * step resumes the top frame until the stack is empty, a frame yields or the budget is spent. The
 * job keeps its own copy of the routed values, swapped in before a slice and saved after it. Files
 * and buffers opened through the wrappers are recorded so that an ended or cancelled job leaves
 * none open. Starters are registered by kind, finishers and slice hooks by purpose, and a finisher
 * runs after the job has been cleaned up.
 */
#include "host/server_work.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "host/snapshot_cache.h"

// The position is the kind number and also the index into the registered starters, so the null
// entries must stay to keep the later numbers in place. Too few names would not fail to compile:
// the rest of the array would be null.
const std::array<const char*, ServerWorkKindCount> ServerWorkKindNames = {
    "scr_SaveLoadMaster",
    "scr_SaveMaster",
    "scr_NPCPrepareRound",
    "scr_CaptureRoundIntel",
    "scr_NPCCapturePerception",
    "scr_NPCCrawlPower",
    "scr_NPCCrawlReachability",
    "scr_NPCPhase2Plan",
    "scr_NPCSnapshotAudit",
    "scr_NPCOrdersAudit",
    "scr_NPCReconDistances",
    "scr_NPCReconPlan",
    "scr_NPCReconSupply",
    "scr_NPCRecoveryBundle",
    "scr_NPCRecoveryPlan",
    "scr_NPCSelectAttackBundle",
    "scr_NPCSelectNormalAttack",
    "scr_NPCPurchaseReserveRows",
    "scr_NPCCombatIntelInit",
    "scr_NPCCombatIntelApply",
    "scr_NPCCombatIntelSave",
    "scr_NetworkResolveTurn",
    "scr_NetworkResolvePlayer",
    "scr_ResolveCombatOrders",
    "scr_ResolveFleetCombat",
    "scr_CombatVolley",
    "scr_CombatGroupPlan",
    "scr_ApplyFleetDamage",
    "scr_NetworkPublishRound",
    "scr_NetworkGenerate",
    "scr_UpdatePlayerIntel",
    nullptr,  // 31 is not assigned
    "scr_ProcessOneInboxCampaign",
    "scr_ImportCurrentInbox",
    "scr_NetworkAutoPassExpired",
    "scr_NetworkAcceptTurn",
    "scr_ServerDirectoryAcceptTurn",
    "scr_ServerDirectoryCancelSubmission",
    "scr_ServerReleaseControl",
    "scr_ServerDirectoryReleaseControl",
    "scr_SavePlayerDeliveries",
    "scr_SavePlayerLogs",
    "scr_NetworkSnapshot",
    "scr_ServerDirectoryPushCampaign",
    "scr_SaveProbeCampaign",
    nullptr,  // 45 is not assigned
    "scr_SaveBeginCampaign",
    "scr_ServerLobbyStart",
    "scr_DiscoverStar",
    "scr_ResolveMove",
    "scr_ResolvePurchase",
    "scr_NetworkCancelSubmission",
    "scr_ShuffleTurnOrder",
    "scr_CombatShuffle",
    "scr_ServerLobbyStartFinish",
    "scr_NPCWriteAudit",
};

// ---- Job record ---------------------------------------------------------------------------

ServerWorkJob::~ServerWorkJob() {
    destroyRoot();
}

// One clock reading serves both the deadline and sliceBegins, so the two agree.
void ServerWorkJob::beginSlice(int64_t budget) {
    const int64_t now = clock->timerUs();
    budgetUs = budget;
    until = now + budget;
    yielded = false;
    sliceBegins(now);
}

bool ServerWorkJob::sliceSpent() {
    if (yielded) return true;
    // A file search must finish within one slice. findNext takes no handle, so other code starting
    // a search between slices would disturb this one.
    if (findOpen) return false;
    // No stretch between two clock reads is to take more than a tenth of the budget.
    return stretchSpent(clock->timerUs(), until, budgetUs / 10);
}

// Agrees with sliceSpent: nothing is left after a yield, and there is time left while a search is
// open.
int64_t ServerWorkJob::sliceLeftUs() {
    if (yielded) return 0;
    // The slice does not stop while a search is open, however little is left.
    if (findOpen) return ServerWorkDedicatedBudgetUs;
    const int64_t left = until - clock->timerUs();
    return left > 0 ? left : 0;
}

// Callees are pushed as kind -1, so only a job's root frame can have a name.
void ServerWorkJob::pushFrame(std::coroutine_handle<> h) {
    scr_ServerWorkPush(*this, -1, h);
}

void ServerWorkJob::popFrame(WorkValue value) {
    scr_ServerWorkReturn(*this, std::move(value));
}

// The stack's handles do not own their coroutines; destruction goes through the root alone.
// Resetting root afterwards lets both cleanup and the destructor call this without destroying the
// handle twice.
void ServerWorkJob::destroyRoot() {
    // Destroying the root destroys every callee it still holds.
    if (root.handle) root.handle.destroy();
    root = {};
}

// ---- Kind table and registry ---------------------------------------------------------------

int scr_ServerWorkKind(std::string_view name) {
    // The null test skips unassigned numbers, which cannot be compared with a name.
    for (int k = 0; k < ServerWorkKindCount; ++k) {
        if (ServerWorkKindNames[size_t(k)] && name == ServerWorkKindNames[size_t(k)]) return k;
    }
    return -1;
}

bool scr_ServerWorkRegister(Game& g, std::string_view name, ServerWorkStarter fn) {
    int kind = scr_ServerWorkKind(name);
    if (kind < 0) return false;
    // Registering a name again replaces its earlier starter.
    g.global.ServerWorkStarters.starters[size_t(kind)] = std::move(fn);
    return true;
}

void scr_ServerWorkRegisterFinish(Game& g, ServerWorkPurpose purpose, ServerWorkFinisher fn) {
    g.global.ServerWorkStarters.finishers[size_t(purpose)] = std::move(fn);
}

void scr_ServerWorkRegisterSliceHook(Game& g, ServerWorkPurpose purpose, ServerWorkSliceHook fn) {
    g.global.ServerWorkStarters.afterSlice[size_t(purpose)] = std::move(fn);
}

// A bool reads as 1 or 0; text or a missing argument gives the fallback.
double scr_ServerWorkArgNumber(const WorkArgs& a, size_t i, double fallback) {
    if (i >= a.size()) return fallback;
    if (auto* d = std::get_if<double>(&a[i])) return *d;
    if (auto* b = std::get_if<bool>(&a[i])) return *b ? 1.0 : 0.0;
    return fallback;
}

bool scr_ServerWorkArgBool(const WorkArgs& a, size_t i, bool fallback) {
    if (i >= a.size()) return fallback;
    if (auto* b = std::get_if<bool>(&a[i])) return *b;
    // Numbers count as true from 0.5 up, so 0.4 is false and 1 is true. NaN fails the comparison
    // and is false.
    if (auto* d = std::get_if<double>(&a[i])) return *d >= 0.5;
    return fallback;
}

// Numbers and bools are not converted to text; they give the fallback.
std::string scr_ServerWorkArgText(const WorkArgs& a, size_t i, const std::string& fallback) {
    if (i >= a.size()) return fallback;
    if (auto* s = std::get_if<std::string>(&a[i])) return *s;
    return fallback;
}

// ---- Job life cycle ------------------------------------------------------------------------

bool scr_ServerWorkActive(Game& g) {
    return g.global.ServerWorkJob.active;
}

bool scr_ServerWorldBusy(Game& g) {
    return g.global.GalaxyStartup.active || scr_ServerWorkActive(g);
}

namespace {

// Shared by named and unnamed jobs. It returns false while another job is active, when the starter
// is empty, or when the starter returns no coroutine.
bool beginJob(Game& g, int kind, const ServerWorkStarter& start, const WorkArgs& args,
              ServerWorkPurpose purpose, ServerWorkRequest request) {
    ServerWorkJob& job = g.global.ServerWorkJob;
    if (job.active || !start) return false;

    // The record of the previous job is replaced whole.
    scr_ServerWorkCleanup(g, job);
    // Set before the starter runs, because the tracking wrappers record handles only while a job
    // is active.
    job.active = true;
    job.result = WorkValue();
    job.purpose = purpose;
    job.request = std::move(request);
    job.findOpen = false;
    job.until = 0;
    job.files.clear();
    job.buffers.clear();

    job.root = start(g, args);
    if (!job.root.handle) {
        job.active = false;
        return false;
    }
    job.clock = &g.platform.clock();
    // The root's promise points at the job record in g.global, which stays in place while the
    // coroutine pauses and resumes.
    job.root.promise->ctx = {&job};
    scr_ServerWorkPush(job, kind, job.root.handle);
    // Saves the live routed values as the job's own. Without this the first slice would load those
    // left by the previous job.
    scr_ServerWorkRoute(g, job, false);
    return true;
}

}  // namespace

bool scr_ServerWorkBegin(Game& g, std::string_view name, WorkArgs args, ServerWorkPurpose purpose,
                         ServerWorkRequest request) {
    if (g.global.ServerWorkJob.active) return false;
    const int kind = scr_ServerWorkKind(name);
    if (kind < 0) return false;
    // A known name with no registered starter yields an empty function here, which beginJob
    // refuses.
    return beginJob(g, kind, g.global.ServerWorkStarters.starters[size_t(kind)], args, purpose,
                    std::move(request));
}

// The job has no kind number, so its overruns are logged without a name and its end always
// discards the kept snapshots.
bool serverWorkBeginWith(Game& g, const ServerWorkStarter& start, ServerWorkPurpose purpose,
                         ServerWorkRequest request) {
    return beginJob(g, -1, start, {}, purpose, std::move(request));
}

void scr_ServerWorkPush(ServerWorkJob& job, int kind, std::coroutine_handle<> handle) {
    job.stack.push_back({kind, handle});
    job.depth = int(job.stack.size());
}

// Each return overwrites the result. The root returns last, so its value is the one the finish
// reads.
void scr_ServerWorkReturn(ServerWorkJob& job, WorkValue value) {
    if (job.stack.empty()) return;
    job.result = std::move(value);
    job.stack.pop_back();
    job.depth = int(job.stack.size());
}

// The resumed coroutine may push or pop frames, which can move or remove the stack element behind
// frame. Nothing may use that reference once resume has returned.
void scr_ServerWorkDispatch(Game&, ServerWorkJob&, ServerWorkFrame& frame) {
    // The frame's coroutine runs until it returns, pushes a callee whose slice is spent, or
    // pauses at a budget test; callees it pushes run within this resume.
    frame.handle.resume();
}

namespace {

// Jobs of these kinds write nothing a snapshot reads beyond what the kept snapshots compare
// or what their own steps announce (an acceptance that completes the round publishes it).
// After any other job, or a job cut short, the kept snapshots no longer count.
bool keepsSnapshots(int kind) {
    static constexpr std::string_view kKinds[] = {
        "scr_NetworkAcceptTurn", "scr_NetworkCancelSubmission", "scr_NetworkAutoPassExpired",
        "scr_SaveMaster",        "scr_SavePlayerDeliveries",    "scr_SavePlayerLogs",
        "scr_NetworkSnapshot",   "scr_NetworkPublishRound",
    };
    // An unnamed job counts as one that may have changed anything.
    if (kind < 0 || !ServerWorkKindNames[size_t(kind)]) return false;
    for (std::string_view name : kKinds)
        if (name == ServerWorkKindNames[size_t(kind)]) return true;
    return false;
}

void logOverrun(Game& g, int64_t overUs, int kind) {
    std::string line = "ServerWork slice overran its budget by " + std::to_string(overUs) + " us";
    if (kind >= 0 && ServerWorkKindNames[size_t(kind)]) {
        line += " in ";
        line += ServerWorkKindNames[size_t(kind)];
    }
    g.platform.log().debug(line);
}

// A directory's slice ends its budget after the step's start, so what the network step took
// this frame comes out of it; a slice still gets a fifth of the budget to move the job on.
void beginFrameSlice(Game& g, ServerWorkJob& job) {
    // With a budget of 10000 us and a network step of 3000, the slice ends 10000 after the frame's
    // start and has 7000 left. Had the network taken 9000, the later bound of now plus 2000 wins.
    const int64_t budget = serverWorkSliceBudgetUs(g);
    const int64_t start = job.frameStartUs;
    // Used up at once, so a step without a fresh frame start gets the whole budget instead of
    // measuring from an old frame.
    job.frameStartUs = -1;
    job.beginSlice(budget);
    if (!g.ServerController.DirectoryHostActive || start < 0) return;
    // Recovers the time beginSlice read, without asking the clock again.
    const int64_t now = job.until - budget;
    job.until = std::max(std::min(start, now) + budget, now + budget / 5);
}

}  // namespace

int64_t serverWorkSliceBudgetUs(const Game& g) {
    // The directory test comes first, so a directory host gets its own budget even when rendering
    // is disabled as well.
    const obj_ServerController& s = g.ServerController;
    if (s.DirectoryHostActive) return ServerWorkDirectoryBudgetUs;
    return s.DedicatedRenderDisabled ? ServerWorkDedicatedBudgetUs : ServerWorkBudgetUs;
}

// Belongs before the frame's network step; called after it, the time spent there would not be
// taken from the slice.
void serverWorkFrameBegins(Game& g) {
    g.global.ServerWorkJob.frameStartUs = g.platform.clock().timerUs();
}

void scr_ServerWorkStep(Game& g) {
    ServerWorkJob& job = g.global.ServerWorkJob;
    if (!job.active) return;
    Clock& clock = g.platform.clock();
    job.clock = &clock;
    beginFrameSlice(g, job);
    // Only the root's kind is known; callees push unnamed frames.
    const int kind = job.stack.empty() ? -1 : job.stack.front().kind;
    // Overwrites the live routed values, so changes made to them between slices do not reach the
    // job.
    scr_ServerWorkRoute(g, job, true);
    {
        WorkSliceScope slice;
        job.slicing = true;
        // Between frames the loop tests the budget like any loop: a callee that returns and
        // its caller that goes on are one more iteration.
        while (!job.stack.empty() && !job.yielded && (job.findOpen || !job.budgetSpent())) {
            scr_ServerWorkDispatch(g, job, job.stack.back());
        }
        job.slicing = false;
    }
    // Measured before the slice hook runs, so the hook's own time is not reported as an overrun.
    const int64_t over = clock.timerUs() - job.until;
    if (over > ServerWorkOverrunLogUs) logOverrun(g, over, kind);
    scr_ServerWorkRoute(g, job, false);
    // Runs after the last slice too, while the job is still marked active and its resources are
    // not yet cleaned up.
    if (const ServerWorkSliceHook& hook =
            g.global.ServerWorkStarters.afterSlice[size_t(job.purpose)])
        hook(g, job);
    // Cleanup drops the coroutine and its handles but keeps the result and the request, which the
    // finisher still needs. Snapshots are marked stale before the finisher runs.
    if (job.stack.empty()) {
        job.active = false;
        scr_ServerWorkCleanup(g, job);
        if (!keepsSnapshots(kind)) snapshotInputsChanged(g);
        scr_ServerWorkFinish(g, job);
    }
}

void scr_ServerWorkRoute(Game& g, ServerWorkJob& job, bool restore) {
    // Binding to the base type limits both copies to the routed values; the rest of the controller
    // is untouched.
    RoutedValues& live = g.ServerController;
    if (restore)
        live = job.route;
    else
        job.route = live;
}

// Also run before a new job begins, so it must cope with an empty record. Entries of -1 were
// already closed by the job itself and are skipped.
void scr_ServerWorkCleanup(Game& g, ServerWorkJob& job) {
    FileSystem& fs = g.platform.files();
    for (int h : job.files) {
        if (h != -1) fs.textClose(h);
    }
    for (int h : job.buffers) {
        if (h != -1 && g.global.Buffers.exists(h)) g.global.Buffers.remove(h);
    }
    job.files.clear();
    job.buffers.clear();
    job.stack.clear();
    job.depth = 0;
    job.destroyRoot();
}

void scr_ServerWorkFinish(Game& g, ServerWorkJob& job) {
    // Only a bool true counts as accepted. A job that ended with a number, text or no result
    // reports false.
    const bool accepted = std::holds_alternative<bool>(job.result) && std::get<bool>(job.result);
    const ServerWorkPurpose purpose = job.purpose;
    // The rest of each purpose's finish belongs to the subsystem that begins such jobs.
    if (const ServerWorkFinisher& fn = g.global.ServerWorkStarters.finishers[size_t(purpose)])
        fn(g, job, accepted);
    // For these two purposes the request is dropped once answered; for others it stays in the
    // record until the next job replaces it or the finisher clears it.
    if (purpose == ServerWorkPurpose::Request) {
        job.request = std::monostate{};
        g.ServerController.LastInboxProcess = 0;
    } else if (purpose == ServerWorkPurpose::ReleasePeer) {
        job.request = std::monostate{};
    }
}

// Ends the job without calling its finisher, so the asker hears nothing through that route.
void scr_ServerWorkCancel(Game& g) {
    ServerWorkJob& job = g.global.ServerWorkJob;
    if (!job.active) return;
    job.active = false;
    // An open search is not among the tracked handles, so cleanup would leave it open.
    if (job.findOpen) scr_ServerWorkFindClose(g);
    scr_ServerWorkCleanup(g, job);
    // A job cut short may already have changed part of what snapshots are built from.
    snapshotInputsChanged(g);
    if (auto* req = std::get_if<ServerWorkDeferredRequest>(&job.request)) req->message.reset();
    job.request = std::monostate{};
}

// ---- File search and tracking wrappers -------------------------------------------------------

std::string scr_ServerWorkFindFirst(Game& g, const std::string& pattern, bool directories) {
    // Set even if nothing matches, so the caller has to call scr_ServerWorkFindClose after an
    // empty result too; until then the slice does not end on its budget.
    g.global.ServerWorkJob.findOpen = true;
    return g.platform.files().findFirst(pattern, directories);
}

std::string scr_ServerWorkFindNext(Game& g) {
    return g.platform.files().findNext();
}

void scr_ServerWorkFindClose(Game& g) {
    g.platform.files().findClose();
    g.global.ServerWorkJob.findOpen = false;
}

namespace {

void track(std::vector<int>& list, Game& g, int handle) {
    // Failed opens and handles opened outside a job are not recorded, and their callers must close
    // the latter themselves.
    if (handle >= 0 && g.global.ServerWorkJob.active) list.push_back(handle);
}

void untrack(std::vector<int>& list, int handle) {
    for (int& h : list) {
        // Marked rather than erased. If the entry kept its number, cleanup could close a handle
        // that had since been given to something else.
        if (h == handle) h = -1;
    }
}

}  // namespace

int scr_ServerWorkFileOpenRead(Game& g, const std::string& path) {
    int h = g.platform.files().textOpenRead(path);
    track(g.global.ServerWorkJob.files, g, h);
    return h;
}

int scr_ServerWorkFileOpenWrite(Game& g, const std::string& path) {
    int h = g.platform.files().textOpenWrite(path);
    track(g.global.ServerWorkJob.files, g, h);
    return h;
}

bool scr_ServerWorkFileClose(Game& g, int handle) {
    untrack(g.global.ServerWorkJob.files, handle);
    return g.platform.files().textClose(handle);
}

int scr_ServerWorkBufferCreate(Game& g) {
    int h = g.global.Buffers.create();
    track(g.global.ServerWorkJob.buffers, g, h);
    return h;
}

int scr_ServerWorkBufferLoad(Game& g, const std::string& path) {
    // Read before a buffer is created, so an unreadable file returns -1 and leaves no buffer
    // behind.
    auto bytes = g.platform.files().readAll(path);
    if (!bytes) return -1;
    int h = g.global.Buffers.create();
    ByteBuffer* b = g.global.Buffers.get(h);
    b->bytes().assign(bytes->begin(), bytes->end());
    track(g.global.ServerWorkJob.buffers, g, h);
    return h;
}

// Deleting through here also takes the handle off the job's list, so cleanup will not remove a
// later buffer with the same number.
bool scr_ServerWorkBufferDelete(Game& g, int handle) {
    untrack(g.global.ServerWorkJob.buffers, handle);
    return g.global.Buffers.remove(handle);
}
