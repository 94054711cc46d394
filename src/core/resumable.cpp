// The frame pool of the resumable coroutines.
#include "core/resumable.h"

#include <array>
#include <new>

namespace resumable_detail {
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
