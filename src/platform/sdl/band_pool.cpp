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
            open_ = true;
            ++generation_;
        }
        wake_.notify_all();
    }
    work(context, 0);
    if (groups == 1) return;
    // Helpers that have not started by now stay out: what they would have done is done.
    std::unique_lock lock(mutex_);
    open_ = false;
    done_.wait(lock, [this] { return running_ == 0; });
}

void BandPool::helperLoop(int group) {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        // A call with fewer groups than helpers leaves this one asleep; it may even miss
        // calls entirely, which is harmless since the others share out the work.
        if (group >= groups_ || !open_) continue;
        const Work work = work_;
        void* const context = context_;
        ++running_;
        lock.unlock();
        work(context, group);
        lock.lock();
        if (--running_ == 0 && !open_) done_.notify_one();
    }
}
