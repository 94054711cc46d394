// The runtime's seeded random generator: one algorithm whose whole state is one integer,
// so a checkpoint can save it and a loaded campaign continues the same sequence.
// Never used for secrets.
#pragma once
#include <cstdint>

class RuntimeRandom {
public:
    void setSeed(int64_t seed);
    int64_t seed() const;  // the full state; setSeed(seed()) continues the same sequence
    double random(double n);            // uniform in [0, n)
    int64_t irandom(int64_t n);         // uniform whole number in [0, n], n >= 0
    int64_t irandomRange(int64_t a, int64_t b);  // uniform whole number in [min, max]
    uint64_t next64();

private:
    uint64_t state_ = 0x853c49e6748fea9bULL;
};
