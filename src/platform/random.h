// The runtime's seeded random generator: one algorithm whose whole state is one integer,
// so a checkpoint can save it and a loaded campaign continues the same sequence.
// Never used for secrets: it is predictable by design (keys and nonces use the CSPRNG).
#pragma once
#include <cstdint>

// A Weyl counter of 53 bits stepped by an odd constant, each output the SplitMix64 mix of
// the counter. 53 bits keep the state exact through any number format a checkpoint, an ini
// file or JSON may use (a double holds it exactly); the period is 2^53 draws.
class RuntimeRandom {
  public:
    static constexpr int64_t kStateMask = (int64_t(1) << 53) - 1;

    // Any integer is accepted; the state becomes its low 53 bits.
    void setSeed(int64_t seed);
    // The full state, 0 to 2^53 - 1; setSeed(seed()) continues the same sequence.
    int64_t seed() const;
    // Seeds from the system's entropy and returns the new seed (a galaxy's seed).
    int64_t randomize();
    // From now on randomize() draws its seeds from a sequence that starts at `seed` instead
    // of the system's entropy, so a test's galaxy is the same on every run.
    void fixEntropy(int64_t seed);
    double random(double n);                     // uniform in [0, n) (n < 0: in (n, 0])
    int64_t irandom(int64_t n);                  // uniform whole number in [0, n] (n < 0: [n, 0])
    int64_t irandomRange(int64_t a, int64_t b);  // uniform whole number in [min(a,b), max(a,b)]
    uint64_t next64();

  private:
    uint64_t state_ = 0x0c49e6748fea9bULL;
    bool entropyFixed_ = false;
    uint64_t entropy_ = 0;
};
