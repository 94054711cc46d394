// The frame pool of the resumable coroutines and their debug checks.
#include "core/resumable.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

void abortOnFault(ResumableFault fault) {
    std::fprintf(stderr, "Resumable misuse: %s\n", resumableFaultName(fault));
    std::abort();
}

ResumableFaultHandler faultHandler = abortOnFault;
thread_local bool sliceRunningHere = false;

}  // namespace

ResumableFaultHandler setResumableFaultHandler(ResumableFaultHandler handler) {
    ResumableFaultHandler previous = faultHandler;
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
constexpr std::size_t kClassCount = 64;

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
    std::size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls == 0 || cls >= kClassCount) return ::operator new(size);
    FreeNode*& head = pool().heads[cls];
    if (head) {
        FreeNode* n = head;
        head = n->next;
        return n;
    }
    return ::operator new(cls* kClassSize);
}

void freeFrame(void* p, std::size_t size) noexcept {
    if (!p) return;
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
