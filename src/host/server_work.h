// The server-work job: one long host operation run in time-budgeted slices over frames,
// its frame stack, tracked files and buffers, the kind table and finish by purpose.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/resumable.h"
#include "platform/byte_buffer.h"
#include "storage/routed_values.h"

class Clock;
struct DirectoryDeferredRequest;
struct Game;

// Slice budgets in microseconds.
inline constexpr int64_t ServerWorkBudgetUs = 8000;
inline constexpr int64_t ServerWorkDedicatedBudgetUs = 12000;
// A directory serves many peers' messages in the frames its jobs run in, so its slice ends
// this long after the host's step began, network step included, leaving room for them.
inline constexpr int64_t ServerWorkDirectoryBudgetUs = 7000;

// The kind table: operations with a resumable form. Numbers live only inside the job.
inline constexpr int ServerWorkKindCount = 56;
extern const std::array<const char*, ServerWorkKindCount> ServerWorkKindNames;

// The release record of a plain host's seat release (message 40).
struct ServerWorkReleaseRecord {
    int peer = -1;
    int socket = -1;
    std::string key;
    uint32_t high = 0, low = 0, turn = 0;
};

// A directory request being served; its message copy is freed when the job ends.
struct ServerWorkDeferredRequest {
    int peer = -1;
    int socket = -1;
    std::string key;
    uint32_t messageType = 0;
    uint32_t high = 0, low = 0, turn = 0;
    std::shared_ptr<ByteBuffer> message;
    // The request as it was filed (its bytes moved to `message`): the job acts for its
    // binding and the finish tests whether its connection is still the one that sent it.
    std::shared_ptr<const DirectoryDeferredRequest> filed;
};

// A plain host's peer whose orders a job is taking in; told of a refusal while its connection
// is still the one that sent them.
struct ServerWorkSubmissionRecord {
    int peer = -1;
    int socket = -1;
    int key = 0;
};

using ServerWorkRequest = std::variant<std::monostate, ServerWorkDeferredRequest,
                                       ServerWorkReleaseRecord, ServerWorkSubmissionRecord>;

// What a job's end does. Each finish belongs to the subsystem that begins such jobs and is
// registered by it; None and Background finish with nothing.
enum class ServerWorkPurpose {
    None,
    Request,
    ReleasePeer,
    ReleaseLocal,
    StartupCommit,
    StartupNpc,
    StartupSave,
    StartupFinish,
    Submission,       // a plain host's peer's orders
    SubmissionLocal,  // the host's own seat's orders
    AutoPass,         // a plain host's seats passed when the round's time ran out
    Background,
};
inline constexpr int ServerWorkPurposeCount = int(ServerWorkPurpose::Background) + 1;

// One activation on the job's stack. Only the root's kind is known; a callee pushed by its
// caller's await is -1.
struct ServerWorkFrame {
    int kind = -1;
    std::coroutine_handle<> handle;
};

struct ServerWorkJob final : WorkSlice {
    bool active = false;
    std::vector<ServerWorkFrame> stack;
    int depth = 0;
    WorkValue result;
    ServerWorkPurpose purpose = ServerWorkPurpose::None;
    ServerWorkRequest request;
    bool findOpen = false;
    int64_t until = 0;
    RoutedValues route;
    std::vector<int> files;
    std::vector<int> buffers;

    ServerWorkJob() = default;
    ServerWorkJob(const ServerWorkJob&) = delete;
    ServerWorkJob& operator=(const ServerWorkJob&) = delete;
    ~ServerWorkJob();

    // The slice the coroutines see: the budget ends at `until` on this Game's timer; a frame
    // that waits for a worker thread ends it early (`yielded`).
    Clock* clock = nullptr;
    int64_t budgetUs = 0;
    bool yielded = false;
    // A slice is running the job's frames right now.
    bool slicing = false;
    // When the host's step of this frame began (-1: not known), for budgets counted from it.
    int64_t frameStartUs = -1;
    // Opens a slice of `budget` microseconds at the timer's current reading.
    void beginSlice(int64_t budget);
    bool sliceSpent() override;
    void pushFrame(std::coroutine_handle<> h) override;
    void popFrame(WorkValue value) override;
    void endSlice() override { yielded = true; }
    int64_t sliceLeftUs() override;

    // The root coroutine; it owns the whole chain of callees.
    ErasedResumable root;
    void destroyRoot();
};

// Starts the resumable form of one kind from a frame's arguments (missing ones take the
// plain operation's defaults).
using ServerWorkStarter = std::function<ErasedResumable(Game&, const WorkArgs&)>;
// Completes a job by its purpose; `accepted` is whether the job's result is exactly true.
using ServerWorkFinisher = std::function<void(Game&, ServerWorkJob&, bool accepted)>;
// Runs after every slice of a job of its purpose, for progress that must move each frame.
using ServerWorkSliceHook = std::function<void(Game&, ServerWorkJob&)>;

// What the subsystems register: one starter per kind, and per purpose its finish and the
// hook after each slice.
struct ServerWorkRegistry {
    std::array<ServerWorkStarter, ServerWorkKindCount> starters;
    std::array<ServerWorkFinisher, ServerWorkPurposeCount> finishers;
    std::array<ServerWorkSliceHook, ServerWorkPurposeCount> afterSlice;
};

// A slice that runs this much past its budget writes one debug line.
inline constexpr int64_t ServerWorkOverrunLogUs = 2000;

// Registers the starter of a kind-table operation; false for a name outside the table.
bool scr_ServerWorkRegister(Game& g, std::string_view name, ServerWorkStarter fn);
// Adapts `fn(g, args) -> Resumable<T>` into a starter:
//   scr_ServerWorkRegister(g, "scr_SaveMaster", serverWorkStarter([](Game& g, const WorkArgs& a) {
//       return scr_SaveMaster(g, scr_ServerWorkArgText(a, 0, "")); }));
template <class F>
ServerWorkStarter serverWorkStarter(F fn) {
    return [fn](Game& g, const WorkArgs& a) { return fn(g, a).erase(); };
}
// Registers every subsystem's starters and finishers on a new Game.
void scr_ServerWorkRegisterAll(Game& g);
void scr_ServerWorkRegisterFinish(Game& g, ServerWorkPurpose purpose, ServerWorkFinisher fn);
void scr_ServerWorkRegisterSliceHook(Game& g, ServerWorkPurpose purpose, ServerWorkSliceHook fn);

// Argument access for starters: position i, or the default when beyond argc.
double scr_ServerWorkArgNumber(const WorkArgs& a, size_t i, double fallback);
bool scr_ServerWorkArgBool(const WorkArgs& a, size_t i, bool fallback);
std::string scr_ServerWorkArgText(const WorkArgs& a, size_t i, const std::string& fallback);

int scr_ServerWorkKind(std::string_view name);
bool scr_ServerWorkActive(Game& g);
bool scr_ServerWorldBusy(Game& g);
bool scr_ServerWorkBegin(Game& g, std::string_view name, WorkArgs args = {},
                         ServerWorkPurpose purpose = ServerWorkPurpose::None,
                         ServerWorkRequest request = {});
// Begins a job whose root is an operation outside the kind table (the start-up's own commit),
// with the refusals and record of scr_ServerWorkBegin; `start` runs only when the job begins.
bool serverWorkBeginWith(Game& g, const ServerWorkStarter& start,
                         ServerWorkPurpose purpose = ServerWorkPurpose::None,
                         ServerWorkRequest request = {});
void scr_ServerWorkPush(ServerWorkJob& job, int kind, std::coroutine_handle<> handle);
void scr_ServerWorkReturn(ServerWorkJob& job, WorkValue value);
void scr_ServerWorkStep(Game& g);
// The slice budget of this host: a directory's, a dedicated host's or a player's host's.
int64_t serverWorkSliceBudgetUs(const Game& g);
// Marks the start of the host's step, from which a directory's slice budget counts.
void serverWorkFrameBegins(Game& g);
void scr_ServerWorkDispatch(Game& g, ServerWorkJob& job, ServerWorkFrame& frame);
void scr_ServerWorkRoute(Game& g, ServerWorkJob& job, bool restore);
void scr_ServerWorkCleanup(Game& g, ServerWorkJob& job);
void scr_ServerWorkFinish(Game& g, ServerWorkJob& job);
void scr_ServerWorkCancel(Game& g);

// File search: sets findOpen, so the slice never pauses while the search is open.
std::string scr_ServerWorkFindFirst(Game& g, const std::string& pattern, bool directories = false);
std::string scr_ServerWorkFindNext(Game& g);
void scr_ServerWorkFindClose(Game& g);

// Tracking wrappers: what a job opens through these is released when it ends or is cancelled.
int scr_ServerWorkFileOpenRead(Game& g, const std::string& path);
int scr_ServerWorkFileOpenWrite(Game& g, const std::string& path);
bool scr_ServerWorkFileClose(Game& g, int handle);
int scr_ServerWorkBufferCreate(Game& g);
int scr_ServerWorkBufferLoad(Game& g, const std::string& path);
bool scr_ServerWorkBufferDelete(Game& g, int handle);
