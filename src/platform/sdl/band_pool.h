// A small pool of persistent helper threads that join in one call's work.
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

    // Calls work(0) on the calling thread, and work(i) for i in [1, groups) on each of the
    // first groups - 1 helpers that wakes while the call is still open. Returns once every
    // such call has finished, so work may refer to the caller's locals. Work shares itself
    // out (say, through a counter of items): on a busy machine a helper may wake too late to
    // take part, and the threads that did run take its share.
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
    int groups_ = 0, running_ = 0;
    bool open_ = false, stop_ = false;
    Work work_ = nullptr;
    void* context_ = nullptr;
    std::vector<std::thread> threads_;
};
