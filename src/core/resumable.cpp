// The frame pool of the resumable coroutines and their debug checks.
#include "core/resumable.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/clock.h"

namespace {

void abortOnFault(ResumableFault fault) {
    std::fprintf(stderr, "Resumable misuse: %s\n", resumableFaultName(fault));
    std::abort();
}

ResumableFaultHandler faultHandler = abortOnFault;
// Kept per thread, so a plain run on a worker thread is not taken for one inside the frame
// thread's slice.
thread_local bool sliceRunningHere = false;

}  // namespace

ResumableFaultHandler setResumableFaultHandler(ResumableFaultHandler handler) {
    ResumableFaultHandler previous = faultHandler;
    // A null handler brings the default back, so there is always one to call.
    faultHandler = handler ? handler : abortOnFault;
    return previous;
}

const char* resumableFaultName(ResumableFault fault) {
    switch (fault) {
        case ResumableFault::RunInsideSlice:
            return "plain run inside a job's slice";
        case ResumableFault::DroppedUnrun:
            return "coroutine destroyed without having run";
        case ResumableFault::RunUnfinished:
            return "plain run returned unfinished";
    }
    return "unknown";
}

// Remembers the flag it found, so that the end of a nested scope does not clear that of the outer
// one.
WorkSliceScope::WorkSliceScope() noexcept : outer_(sliceRunningHere) {
    sliceRunningHere = true;
}

WorkSliceScope::~WorkSliceScope() {
    sliceRunningHere = outer_;
}

namespace resumable_detail {

bool sliceRunning() noexcept {
    return sliceRunningHere;
}

void reportFault(ResumableFault fault) noexcept {
    faultHandler(fault);
}

namespace {

// Free lists by 64-byte size class; larger frames use the heap directly. Frames are
// freed on the thread that made them (the one frame thread), so no locking is needed.
constexpr std::size_t kClassSize = 64;
// Classes 1 to 63 are pooled, which covers frames up to 4032 bytes; index 0 stays empty.
constexpr std::size_t kClassCount = 64;

// The link is stored in the freed block itself, so the lists need no memory of their own.
struct FreeNode {
    FreeNode* next;
};

struct FramePool {
    std::array<FreeNode*, kClassCount> heads{};
    ~FramePool() {
        for (FreeNode*& head : heads) {
            while (head) {
                FreeNode* n = head->next;
                ::operator delete(head);
                head = n;
            }
        }
    }
};

FramePool& pool() {
    thread_local FramePool p;
    return p;
}

}  // namespace

void* allocateFrame(std::size_t size) {
    // Rounds up to whole classes: 100 bytes give class 2, a block of 128.
    std::size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls == 0 || cls >= kClassCount) return ::operator new(size);
    FreeNode*& head = pool().heads[cls];
    if (head) {
        FreeNode* n = head;
        head = n->next;
        return n;
    }
    // The full class size is allocated, not the requested one, so that any later frame of the
    // class fits the block.
    return ::operator new(cls* kClassSize);
}

void freeFrame(void* p, std::size_t size) noexcept {
    if (!p) return;
    // The size must be the one given to allocateFrame, or the block lands in the wrong list.
    std::size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls == 0 || cls >= kClassCount) {
        ::operator delete(p);
        return;
    }
    FreeNode* n = static_cast<FreeNode*>(p);
    n->next = pool().heads[cls];
    pool().heads[cls] = n;
}

}  // namespace resumable_detail

void SliceRunner::start(ErasedResumable root) {
    reset();
    root_ = root;
    if (!root_.handle) return;
    // Callees copy this context when they are awaited, so the whole chain reports to this runner.
    root_.promise->ctx = {this};
    stack_.push_back(root_.handle);
}

bool SliceRunner::step(Clock& clock, int64_t budgetUs) {
    if (!running()) return true;
    clock_ = &clock;
    budgetUs_ = budgetUs;
    const int64_t now = clock.timerUs();
    until_ = now + budgetUs;
    yielded_ = false;
    sliceBegins(now);
    {
        // A finished frame pops itself, which leaves its caller on top for the next resume. The
        // scope ends before the reset below.
        WorkSliceScope slice;
        while (!stack_.empty() && !yielded_ && !budgetSpent()) stack_.back().resume();
    }
    if (!stack_.empty()) return false;
    reset();
    return true;
}

void SliceRunner::reset() {
    // Destroying the root destroys every callee it still holds.
    if (root_.handle) root_.handle.destroy();
    root_ = {};
    // These handles own nothing and dangle once the root is destroyed.
    stack_.clear();
}

bool SliceRunner::sliceSpent() {
    if (yielded_) return true;
    // A stretch between clock reads may take a tenth of the budget: 800 of 8000 microseconds.
    return stretchSpent(clock_->timerUs(), until_, budgetUs_ / 10);
}

int64_t SliceRunner::sliceLeftUs() {
    if (yielded_) return 0;
    const int64_t left = until_ - clock_->timerUs();
    return left > 0 ? left : 0;
}
