// Resumable<T>: the coroutine type of every long host operation. One body serves both the
// plain form (run to the end in one call) and the sliced form inside a time-sliced runner
// (the host's server-work job), reached only through the small WorkSlice interface.
#pragma once
#include <algorithm>
#include <atomic>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A value that crosses the job boundary: an argument of a frame or the job's `result`.
using WorkValue = std::variant<std::monostate, bool, double, std::string>;
using WorkArgs = std::vector<WorkValue>;

// Misuses the debug checks (debug and sanitizer builds) report: each lets work escape a job's
// budget or silently not happen.
enum class ResumableFault {
    RunInsideSlice,  // the plain form called while a slice runs a chain: it ignores the budget
    DroppedUnrun,    // a coroutine destroyed without being run, awaited or handed to a job
    RunUnfinished,   // the plain form came back before its coroutine finished
};
using ResumableFaultHandler = void (*)(ResumableFault);
// Replaces the handler of the debug checks and returns the previous one; the default one
// prints the fault and aborts.
ResumableFaultHandler setResumableFaultHandler(ResumableFaultHandler handler);
const char* resumableFaultName(ResumableFault fault);

// Held by a sliced runner while it resumes its frames on this thread, so that a plain run
// reached from inside the slice is caught.
class WorkSliceScope {
  public:
    WorkSliceScope() noexcept;
    ~WorkSliceScope();
    WorkSliceScope(const WorkSliceScope&) = delete;
    WorkSliceScope& operator=(const WorkSliceScope&) = delete;

  private:
    bool outer_;
};

namespace resumable_detail {

// On in debug and sanitizer builds (these may keep NDEBUG).
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kChecks = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kChecks = true;
#else
inline constexpr bool kChecks = false;
#endif
#else
inline constexpr bool kChecks = false;
#endif

bool sliceRunning() noexcept;
void reportFault(ResumableFault fault) noexcept;

// Coroutine frames are allocated and freed constantly (every combat volley is one), so they
// come from per-size free lists instead of the general heap.
void* allocateFrame(std::size_t size);
void freeFrame(void* p, std::size_t size) noexcept;

}  // namespace resumable_detail

// What a step that takes real time in one piece (a file written whole, a snapshot applied to
// the mirror) took the last time it ran in a slice. Only a hint where a slice ends, so any
// Game may share it.
class StepCost {
  public:
    int64_t us() const { return us_.load(std::memory_order_relaxed); }
    void learn(int64_t us) { us_.store(us, std::memory_order_relaxed); }

  private:
    std::atomic<int64_t> us_{0};
};

// What a sliced runner offers the coroutines it runs: the budget test, and a frame stack
// onto which a callee is pushed and from which a finished frame pops with its value.
class WorkSlice {
  public:
    // The budget test before a loop iteration. Reading a clock costs more than most iterations,
    // so only every few tests read it (sliceSpent); how many is learnt from the stretches
    // between the reads (see stretchSpent).
    // Once a read has found the slice spent, every later test of the slice says so too. A
    // test `eachTime` reads the clock whatever the stride, for loops whose every iteration
    // takes real time (a file, a whole snapshot): a run of those after cheap ones must not
    // wait for the stride to shrink.
    bool budgetSpent(bool eachTime = false) {
        if (spent_) return true;
        if (--testsBeforeRead_ > 0 && !eachTime) return false;
        testsBeforeRead_ = 1;
        spent_ = sliceSpent();
        return spent_;
    }
    // Before a step of known cost: whether it fits in what is left of the slice. When it does
    // not, the slice ends here (a step costlier than the most a slice waits for runs at the
    // start of the next one); when it does, the step's stretch is learnt at the next read.
    bool roomFor(StepCost& cost) {
        if (budgetSpent(true)) return false;
        // A step takes a quarter more now and then (the cache, the disk, a busy machine).
        const int64_t need = std::min(cost.us() + cost.us() / 4, kMostRoomUs);
        if (need > 0 && sliceLeftUs() < need) {
            spent_ = true;
            return false;
        }
        timing_ = &cost;
        return true;
    }
    // Reads the clock: whether the slice must stop now.
    virtual bool sliceSpent() = 0;
    virtual void pushFrame(std::coroutine_handle<> h) = 0;
    virtual void popFrame(WorkValue value) = 0;
    // A frame that waits for work outside the chain (a flush on a worker thread) gives the
    // rest of the slice back; a runner that cannot end its slice early ignores it.
    virtual void endSlice() {}
    // Microseconds until the slice's budget is spent (0 when it is, or when unknown).
    virtual int64_t sliceLeftUs() { return 0; }

    // The most budget tests between two clock reads.
    static constexpr int kMaxReadStride = 16;
    // The most a slice keeps back for a known-long step: half the smaller budget.
    static constexpr int64_t kMostRoomUs = 4000;

  protected:
    ~WorkSlice() = default;
    // A slice begins at `nowUs`; the read stride learnt so far carries over.
    void sliceBegins(int64_t nowUs) {
        lastReadUs_ = nowUs;
        testsBeforeRead_ = 1;
        spent_ = false;
        longestStretchUs_ = 0;
        timing_ = nullptr;
    }
    // After a clock read at `nowUs` in a slice that ends at `untilUs`: whether to stop. The
    // stride doubles while the stretch since the last read stays under a sixteenth of
    // `maxStretchUs` and halves once it passes a quarter, so a stretch stays well inside it.
    // The slice stops early rather than late: once less is left than its longest stretch, or
    // than the allowed stretch while its stretches have all been short, so that a stretch
    // within what is allowed never carries a slice past its end.
    bool stretchSpent(int64_t nowUs, int64_t untilUs, int64_t maxStretchUs) {
        const int64_t stretch = nowUs - lastReadUs_;
        lastReadUs_ = nowUs;
        if (timing_) {
            timing_->learn(stretch);
            timing_ = nullptr;
        }
        if (stretch > longestStretchUs_) longestStretchUs_ = stretch;
        if (stretch * 16 < maxStretchUs) {
            readStride_ = readStride_ * 2 > kMaxReadStride ? kMaxReadStride : readStride_ * 2;
        } else if (stretch * 4 > maxStretchUs) {
            readStride_ = readStride_ > 1 ? readStride_ / 2 : 1;
        }
        testsBeforeRead_ = readStride_;
        const int64_t margin = std::max(longestStretchUs_, maxStretchUs);
        return nowUs + margin >= untilUs;
    }
    int readStride() const { return readStride_; }

  private:
    bool spent_ = false;
    int testsBeforeRead_ = 1;
    int readStride_ = 1;
    int64_t lastReadUs_ = 0;
    int64_t longestStretchUs_ = 0;
    StepCost* timing_ = nullptr;  // the step whose stretch the next read measures
};

namespace resumable_detail {

// Where a chain of coroutines runs: plainly (slice == nullptr, never pauses) or as frames of
// a sliced runner.
struct ChainContext {
    WorkSlice* slice = nullptr;
};

template <class T>
WorkValue toWorkValue(const T& v) {
    if constexpr (std::is_same_v<T, WorkValue>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        return WorkValue(v);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return WorkValue(static_cast<double>(v));
    } else if constexpr (std::is_convertible_v<T, std::string>) {
        return WorkValue(std::string(v));
    } else if constexpr (requires {
                             { v.workValue() } -> std::convertible_to<WorkValue>;
                         }) {
        // A result record names the value a job reports for it.
        return v.workValue();
    } else {
        return WorkValue();
    }
}

// Set once the coroutine is run, awaited or handed to a job. Only the debug checks keep it,
// so that other builds' frames stay as small as they were.
struct EnteredMark {
    bool entered = false;
};
struct NoEnteredMark {};

struct PromiseBase : std::conditional_t<kChecks, EnteredMark, NoEnteredMark> {
    ChainContext ctx;

    static void* operator new(std::size_t size) { return allocateFrame(size); }
    static void operator delete(void* p, std::size_t size) noexcept { freeFrame(p, size); }

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

// A finished coroutine always returns control to whoever resumed it: in a job that is the
// slice loop, which then resumes the caller (now the top frame) if time remains. No frame
// resumes another directly, so the stack stays flat however many calls a slice makes (unoptimised
// builds do not turn symmetric transfer into tail calls).
template <class Promise>
struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(std::coroutine_handle<Promise> h) noexcept {
        Promise& p = h.promise();
        if (p.ctx.slice) p.ctx.slice->popFrame(p.workValue());
    }
    void await_resume() noexcept {}
};

// The budget test before a loop iteration: pauses only inside a job whose slice is spent.
struct BudgetAwaiter {
    const ChainContext* ctx;
    bool eachTime = false;
    bool await_ready() const noexcept { return !ctx->slice || !ctx->slice->budgetSpent(eachTime); }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// Gives the rest of the slice back and pauses until the next one; plainly it does nothing.
struct YieldAwaiter {
    const ChainContext* ctx;
    bool await_ready() const noexcept {
        if (!ctx->slice) return true;
        ctx->slice->endSlice();
        return false;
    }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// Before a step of known cost: pauses until the next slice when it would not fit in this one.
struct RoomAwaiter {
    const ChainContext* ctx;
    StepCost* cost;
    bool await_ready() const noexcept { return !ctx->slice || ctx->slice->roomFor(*cost); }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// What is left of the slice in microseconds, without pausing; -1 plainly.
struct SliceLeftAwaiter {
    const ChainContext* ctx;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    int64_t await_resume() const noexcept { return ctx->slice ? ctx->slice->sliceLeftUs() : -1; }
};

}  // namespace resumable_detail

// Awaited by long loops before each iteration: `co_await scr_ServerWorkBudget(g);`
struct ServerWorkBudgetCheck {
    bool eachTime = false;
};
template <class Context>
ServerWorkBudgetCheck scr_ServerWorkBudget(Context&) {
    return {};
}
// The same before an iteration that takes real time of its own (a file written or read, a
// whole snapshot built or sent): the clock is read at every one.
template <class Context>
ServerWorkBudgetCheck serverWorkBudgetEach(Context&) {
    return {true};
}

// `co_await serverWorkRoomFor(g, cost);` before a step that runs long in one piece, with a
// `StepCost` kept for that step: the budget test of an iteration that takes real time, which
// also ends the slice early when the step took more the last time than is left now.
struct ServerWorkRoomCheck {
    StepCost* cost;
};
template <class Context>
ServerWorkRoomCheck serverWorkRoomFor(Context&, StepCost& cost) {
    return {&cost};
}

// Awaited by a frame that waits for work outside the chain and has nothing else to do: the
// rest of the slice goes back to the frame loop (see serverWorkTimeLeft).
struct ServerWorkYieldCheck {};
template <class Context>
ServerWorkYieldCheck serverWorkYield(Context&) {
    return {};
}

// `const int64_t left = co_await serverWorkTimeLeft(g);`: what is left of the job's slice in
// microseconds, -1 when the chain runs plainly. A frame waiting on a worker thread may block
// that long before it gives the slice back.
struct ServerWorkTimeLeftCheck {};
template <class Context>
ServerWorkTimeLeftCheck serverWorkTimeLeft(Context&) {
    return {};
}

template <class T = void>
class [[nodiscard]] Resumable;

// A coroutine of any result type, owned by whoever holds it (the job's root frame).
struct ErasedResumable {
    std::coroutine_handle<> handle;
    resumable_detail::PromiseBase* promise = nullptr;
};

namespace resumable_detail {

template <class T>
struct ValueHolder {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
    WorkValue workValue() const { return value ? toWorkValue(*value) : WorkValue(); }
};

template <>
struct ValueHolder<void> {
    void return_void() {}
    WorkValue workValue() const { return WorkValue(); }
};

template <class T>
struct Promise : PromiseBase, ValueHolder<T> {
    Resumable<T> get_return_object();
    FinalAwaiter<Promise> final_suspend() noexcept { return {}; }

    BudgetAwaiter await_transform(ServerWorkBudgetCheck c) const noexcept {
        return {&ctx, c.eachTime};
    }
    YieldAwaiter await_transform(ServerWorkYieldCheck) const noexcept { return {&ctx}; }
    SliceLeftAwaiter await_transform(ServerWorkTimeLeftCheck) const noexcept { return {&ctx}; }
    RoomAwaiter await_transform(ServerWorkRoomCheck c) const noexcept { return {&ctx, c.cost}; }
    template <class U>
    auto await_transform(Resumable<U>&& child) noexcept;
    template <class U>
    auto await_transform(Resumable<U>& child) noexcept;
};

}  // namespace resumable_detail

template <class T>
class [[nodiscard]] Resumable {
  public:
    using promise_type = resumable_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Resumable() = default;
    explicit Resumable(Handle h) : h_(h) {}
    Resumable(Resumable&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Resumable& operator=(Resumable&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Resumable(const Resumable&) = delete;
    Resumable& operator=(const Resumable&) = delete;
    ~Resumable() { reset(); }

    // The plain form: runs the whole operation now; it never pauses.
    T run() && {
        if constexpr (resumable_detail::kChecks) {
            if (resumable_detail::sliceRunning())
                resumable_detail::reportFault(ResumableFault::RunInsideSlice);
        }
        if constexpr (resumable_detail::kChecks) h_.promise().entered = true;
        h_.promise().ctx = {};
        h_.resume();
        if constexpr (resumable_detail::kChecks) {
            if (!h_.done()) resumable_detail::reportFault(ResumableFault::RunUnfinished);
        }
        if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
    }

    // Hands the coroutine over as a job's root frame.
    ErasedResumable erase() && {
        Handle h = release();
        if constexpr (resumable_detail::kChecks) {
            if (h) h.promise().entered = true;
        }
        return {h, h ? &h.promise() : nullptr};
    }

    bool valid() const { return bool(h_); }
    bool done() const { return h_ && h_.done(); }
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }
    void reset() {
        if (h_) {
            if constexpr (resumable_detail::kChecks) {
                if (!h_.promise().entered)
                    resumable_detail::reportFault(ResumableFault::DroppedUnrun);
            }
            h_.destroy();
        }
        h_ = {};
    }

  private:
    Handle h_;
};

namespace resumable_detail {

template <class T>
Resumable<T> Promise<T>::get_return_object() {
    return Resumable<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

// Awaiting a callee. Plainly, the callee runs to its end right here and the caller never
// suspends. In a job, the callee becomes the top frame and the caller suspends; the slice loop
// runs the callee next if time remains.
template <class U>
bool enterCallee(Resumable<U>& child, const ChainContext& ctx) noexcept {
    auto& cp = child.handle().promise();
    cp.ctx = ctx;
    if constexpr (kChecks) cp.entered = true;
    if (ctx.slice) {
        ctx.slice->pushFrame(child.handle());
        return false;
    }
    child.handle().resume();
    return true;
}

template <class U>
U takeResult(Resumable<U>& child) noexcept {
    if constexpr (!std::is_void_v<U>) return std::move(*child.handle().promise().value);
}

template <class U>
struct CallAwaiter {
    Resumable<U>* child;
    ChainContext ctx;
    bool await_ready() noexcept { return enterCallee(*child, ctx); }
    void await_suspend(std::coroutine_handle<>) noexcept {}
    U await_resume() noexcept { return takeResult(*child); }
};

// Owns a temporary callee inside the caller's frame while it is awaited.
template <class U>
struct OwnedCallAwaiter {
    Resumable<U> child;
    ChainContext ctx;
    bool await_ready() noexcept { return enterCallee(child, ctx); }
    void await_suspend(std::coroutine_handle<>) noexcept {}
    U await_resume() noexcept { return takeResult(child); }
};

template <class T>
template <class U>
auto Promise<T>::await_transform(Resumable<U>&& child) noexcept {
    return OwnedCallAwaiter<U>{std::move(child), ctx};
}

template <class T>
template <class U>
auto Promise<T>::await_transform(Resumable<U>& child) noexcept {
    return CallAwaiter<U>{&child, ctx};
}

}  // namespace resumable_detail

class Clock;

// Runs one chain of coroutines in slices of its own, for work that the frame loop spreads over
// frames outside the server-work job (the periodic broadcast): a frame stack and a budget on
// the given clock, with the budget tests and the clock-read stride of any slice.
class SliceRunner final : public WorkSlice {
  public:
    SliceRunner() = default;
    SliceRunner(const SliceRunner&) = delete;
    SliceRunner& operator=(const SliceRunner&) = delete;
    ~SliceRunner() { reset(); }

    bool running() const { return bool(root_.handle); }
    // Takes the chain over; nothing runs before the first step.
    void start(ErasedResumable root);
    // Resumes the chain until `budgetUs` of the clock are spent or it ends; true once ended
    // (and then the runner is free for the next chain).
    bool step(Clock& clock, int64_t budgetUs);
    // Drops a chain under way.
    void reset();

    bool sliceSpent() override;
    void pushFrame(std::coroutine_handle<> h) override { stack_.push_back(h); }
    void popFrame(WorkValue) override { stack_.pop_back(); }
    void endSlice() override { yielded_ = true; }
    int64_t sliceLeftUs() override;

  private:
    ErasedResumable root_;
    std::vector<std::coroutine_handle<>> stack_;
    Clock* clock_ = nullptr;
    int64_t until_ = 0;
    int64_t budgetUs_ = 0;
    bool yielded_ = false;
};
