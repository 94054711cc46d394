#include "account_service/rate_limits.h"

#include <algorithm>
#include <cmath>

void KeyedLimit::refill(Bucket& b, int64_t nowMs) const {
    if (nowMs > b.atMs)
        b.tokens = std::min(burst_, b.tokens + (nowMs - b.atMs) * perSecond_ / 1000);
    b.atMs = std::max(b.atMs, nowMs);
}

void KeyedLimit::prune(int64_t nowMs) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        refill(it->second, nowMs);
        it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    prunedAtMs_ = nowMs;
}

int64_t KeyedLimit::take(const std::string& key, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        // A full table is swept at most once a second; while it stays full, newcomers wait.
        if (buckets_.size() >= maxKeys_ && nowMs - prunedAtMs_ >= 1000) prune(nowMs);
        if (buckets_.size() >= maxKeys_) return 1;
        it = buckets_.emplace(key, Bucket{burst_, nowMs}).first;
    }
    Bucket& b = it->second;
    refill(b, nowMs);
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    return std::max<int64_t>(1, int64_t(std::ceil((1 - b.tokens) / perSecond_)));
}

void KeyedLimit::refund(const std::string& key, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) return;
    refill(it->second, nowMs);
    it->second.tokens = std::min(burst_, it->second.tokens + 1);
}

size_t KeyedLimit::keys() {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}
