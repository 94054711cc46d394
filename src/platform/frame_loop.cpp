/*
 * Calls a game's frame callbacks at a steady rate until one of them asks to quit or a stop signal
 * arrives. The signal handler only records the signal in a process-wide flag, and the loop tests
 * that flag between frames.
 */
#include "platform/frame_loop.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/platform.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) {
    stopSignal = sig;
}

// Installs the stop handlers for the lifetime of one loop and restores the old ones.
class StopSignals {
  public:
    StopSignals() {
        // The flag outlives a loop, so a signal left from an earlier run would otherwise end this
        // one before its first frame.
        stopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &sa, &oldInt_);
        ::sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    bool stopped() const { return stopSignal != 0; }

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

int runHeadlessFrameLoop(Platform& platform, FrameCallbacks& cb, int framesPerSecond) {
    using clock = std::chrono::steady_clock;
    if (framesPerSecond <= 0) framesPerSecond = 60;
    // Integer division drops the fraction: 60 frames per second gives 16,666,666 ns.
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / framesPerSecond);
    StopSignals signals;
    auto next = clock::now();
    while (!signals.stopped()) {
        call(cb.beginStep);
        call(cb.step);
        if (platform.canDraw()) call(cb.draw);
        call(cb.asyncEvents);
        if (cb.quitRequested && cb.quitRequested()) break;
        // Stepping from the previous deadline, not from the current time, keeps a late wake-up
        // from adding to the following frames.
        next += period;
        const auto now = clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
    return 0;
}
