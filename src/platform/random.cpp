#include "platform/random.h"

#include <sys/random.h>

#include <chrono>
#include <utility>

namespace {

constexpr uint64_t kMask = uint64_t(RuntimeRandom::kStateMask);
// The golden-ratio step of SplitMix64, cut to the counter's width; odd, so every one of
// the 2^53 states is visited once per period.
constexpr uint64_t kStep = 0x9e3779b97f4a7c15ULL & kMask;

uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Uniform in [0, span] without modulo bias; span = UINT64_MAX covers every value.
uint64_t below(RuntimeRandom& r, uint64_t span) {
    if (span == UINT64_MAX) return r.next64();
    const uint64_t range = span + 1;
    // Reject the top partial bucket so every residue is equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
    uint64_t x;
    do {
        x = r.next64();
    } while (x > limit);
    return x % range;
}

}  // namespace

static_assert((kStep & 1) == 1);

void RuntimeRandom::setSeed(int64_t seed) {
    state_ = uint64_t(seed) & kMask;
}

int64_t RuntimeRandom::seed() const {
    return int64_t(state_);
}

void RuntimeRandom::fixEntropy(int64_t seed) {
    entropyFixed_ = true;
    entropy_ = uint64_t(seed);
}

int64_t RuntimeRandom::randomize() {
    uint64_t s = 0;
    if (entropyFixed_) {
        entropy_ += kStep;
        setSeed(int64_t(mix(entropy_) & kMask));
        return seed();
    }
    // Without system entropy (never on a normal machine) the clock still gives a fresh seed;
    // nothing here is a secret, so that is good enough.
    if (::getrandom(&s, sizeof s, GRND_NONBLOCK) != ssize_t(sizeof s)) {
        s = mix(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    }
    setSeed(int64_t(s & kMask));
    return seed();
}

uint64_t RuntimeRandom::next64() {
    state_ = (state_ + kStep) & kMask;
    return mix(state_);
}

double RuntimeRandom::random(double n) {
    // 53 random bits: uniform in [0, 1) with every double step equally likely.
    const double unit = double(next64() >> 11) * 0x1.0p-53;
    return unit * n;
}

int64_t RuntimeRandom::irandom(int64_t n) {
    return irandomRange(0, n);
}

int64_t RuntimeRandom::irandomRange(int64_t a, int64_t b) {
    if (a > b) std::swap(a, b);
    const uint64_t span = uint64_t(b) - uint64_t(a);
    return int64_t(uint64_t(a) + below(*this, span));
}
