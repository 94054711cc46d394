// Allowances kept per account name or per address: each key holds up to `burst` and regains
// one every 1/perSecond seconds. A key that is full again is forgotten, and the table holds at
// most `maxKeys`, so names made up by a flood cannot grow it without end.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class KeyedLimit {
  public:
    KeyedLimit(double burst, double perSecond, size_t maxKeys)
        : burst_(burst), perSecond_(perSecond), maxKeys_(maxKeys) {}
    // Takes one allowance: 0 when taken, else the whole seconds until one is back (>= 1).
    int64_t take(const std::string& key, int64_t nowMs);
    // Gives back an allowance taken for an attempt that turned out not to count.
    void refund(const std::string& key, int64_t nowMs);
    size_t keys();

  private:
    struct Bucket {
        double tokens = 0;
        int64_t atMs = 0;
    };
    void refill(Bucket& b, int64_t nowMs) const;
    void prune(int64_t nowMs);
    double burst_, perSecond_;
    size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    int64_t prunedAtMs_ = 0;
};
