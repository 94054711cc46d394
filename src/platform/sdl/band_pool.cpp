#include "platform/sdl/band_pool.h"

#include <algorithm>
#include <system_error>

BandPool::BandPool(int helpers) {
    threads_.reserve(static_cast<size_t>(std::max(0, helpers)));
    for (int i = 0; i < helpers; ++i) {
        // A system out of threads leaves the pool smaller; the drawing is the same.
        try {
            threads_.emplace_back([this, group = i + 1] { helperLoop(group); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

BandPool::~BandPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandPool::runGroups(int groups, Work work, void* context) {
    groups = std::clamp(groups, 1, helpers() + 1);
    if (groups > 1) {
        {
            std::lock_guard lock(mutex_);
            work_ = work;
            context_ = context;
            groups_ = groups;
            pending_ = groups - 1;
            ++generation_;
        }
        wake_.notify_all();
    }
    work(context, 0);
    if (groups == 1) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}

void BandPool::helperLoop(int group) {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        // A call with fewer groups than helpers leaves this one asleep; it may even miss
        // such a call entirely, which is harmless since it had no part in it.
        if (group >= groups_) continue;
        const Work work = work_;
        void* const context = context_;
        lock.unlock();
        work(context, group);
        lock.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}
