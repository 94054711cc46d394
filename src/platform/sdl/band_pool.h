// A small pool of persistent helper threads that share one call's work out by group number.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class BandPool {
  public:
    // Starts up to `helpers` threads (fewer when the system refuses more); they sleep between
    // calls, so a call costs a wake-up rather than a thread.
    explicit BandPool(int helpers);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int helpers() const { return static_cast<int>(threads_.size()); }

    // Calls work(i) for every group i in [0, groups), at most helpers() + 1 of them: group 0
    // on the calling thread, the others on the helpers. Returns once all have finished, so
    // work may refer to the caller's locals.
    template <class F>
    void run(int groups, F& work) {
        runGroups(
            groups, [](void* f, int i) { (*static_cast<F*>(f))(i); }, &work);
    }

  private:
    using Work = void (*)(void*, int);
    void runGroups(int groups, Work work, void* context);
    void helperLoop(int group);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    uint64_t generation_ = 0;
    int groups_ = 0, pending_ = 0;
    bool stop_ = false;
    Work work_ = nullptr;
    void* context_ = nullptr;
    std::vector<std::thread> threads_;
};
