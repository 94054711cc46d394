/*
 * Meters attempts with allowances that no timer refills: elapsed time is credited when a key is
 * next touched, from the clock value the caller passes in. A login attempt must pass its account
 * and address pair, then the account, then the address, and the pair is charged only once all
 * three agree. Each begin() that returns 0 must be matched by one end() with its ticket, or the
 * entries it marked are kept for good. The login lock is taken before the address table's own.
 */
#include "account_service/rate_limits.h"

#include <algorithm>
#include <cmath>

// An older nowMs, as when two threads race for the lock, credits nothing and leaves atMs alone. At
// 0.5 per second, 3000 ms adds 1.5, up to burst_.
void KeyedLimit::refill(Bucket& b, int64_t nowMs) const {
    if (nowMs > b.atMs)
        b.tokens = std::min(burst_, b.tokens + (nowMs - b.atMs) * perSecond_ / 1000);
    b.atMs = std::max(b.atMs, nowMs);
}

// A full bucket can go because take() would start that key with the same full burst. The caller
// must hold mutex_.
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
    // Rounded up so that a retry is not too early: with 0.25 left at 0.5 per second, 0.75 / 0.5 =
    // 1.5 becomes 2 seconds.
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

void LoginGuard::drain(Account& a, int64_t nowMs) const {
    if (nowMs > a.atMs)
        a.level = std::max(0.0, a.level - (nowMs - a.atMs) * f_.accountDrainPerSecond / 1000);
    a.atMs = std::max(a.atMs, nowMs);
}

// With the default figures a level of 10 gives 15 s, 12 gives 30 s, and 26 would give 3840 s but
// is cut to 3600 s. The loop stops at the longest delay, so d does not double on towards overflow.
int64_t LoginGuard::delayMs(double level) const {
    if (level < f_.accountFree) return 0;
    // Doubles every second failure past the free ones.
    const int steps = int(std::min(40.0, std::floor((level - f_.accountFree) / 2)));
    int64_t d = f_.firstDelayMs;
    for (int i = 0; i < steps && d < f_.longestDelayMs; ++i) d *= 2;
    return std::min(d, f_.longestDelayMs);
}

void LoginGuard::prune(int64_t nowMs) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        p.tokens = std::min(f_.pairBurst, p.tokens + (nowMs - p.atMs) * f_.pairPerSecond / 1000);
        p.atMs = nowMs;
        // An attempt under way keeps its entry, because end() still has to lower inFlight on it.
        const bool forgotten = p.inFlight == 0 && p.tokens >= f_.pairBurst &&
                               (p.failedMs < 0 || nowMs - p.failedMs >= f_.recentMs);
        it = forgotten ? pairs_.erase(it) : std::next(it);
    }
    for (auto it = accounts_.begin(); it != accounts_.end();) {
        drain(it->second, nowMs);
        const bool forgotten =
            it->second.inFlight == 0 && it->second.level <= 0 && nowMs >= it->second.nextMs;
        it = forgotten ? accounts_.erase(it) : std::next(it);
    }
    prunedAtMs_ = nowMs;
}

int64_t LoginGuard::begin(const std::string& account, const std::string& address, int64_t nowMs,
                          Ticket& ticket) {
    std::lock_guard lock(mutex_);
    const std::string pairKey = account + '\n' + address;
    auto pit = pairs_.find(pairKey);
    auto ait = accounts_.find(account);
    if ((pit == pairs_.end() && pairs_.size() >= f_.maxPairs) ||
        (ait == accounts_.end() && accounts_.size() >= f_.maxAccounts)) {
        if (nowMs - prunedAtMs_ >= 1000) prune(nowMs);
        // Pruning may have erased either entry, which would leave the earlier iterators dangling.
        pit = pairs_.find(pairKey);
        ait = accounts_.find(account);
    }
    // A pair the full table cannot remember is not taken for a clean one: its failures would
    // go uncounted.
    const bool trackable = pit != pairs_.end() || pairs_.size() < f_.maxPairs;
    // A second attempt while one is under way is not clean, so parallel guesses from one address
    // cannot all skip the account's delay.
    const bool clean =
        trackable && (pit == pairs_.end() ||
                      (pit->second.inFlight == 0 &&
                       (pit->second.failedMs < 0 || nowMs - pit->second.failedMs >= f_.recentMs)));
    if (pit != pairs_.end()) {
        Pair& p = pit->second;
        if (nowMs > p.atMs)
            p.tokens =
                std::min(f_.pairBurst, p.tokens + (nowMs - p.atMs) * f_.pairPerSecond / 1000);
        p.atMs = std::max(p.atMs, nowMs);
        // Only tests the allowance; it is spent further down, once the address has agreed too.
        if (p.tokens < 1)
            return std::max<int64_t>(1, int64_t(std::ceil((1 - p.tokens) / f_.pairPerSecond)));
    }
    if (ait == accounts_.end()) {
        // With the account table full, a clean pair still goes on, but without an account entry.
        if (accounts_.size() >= f_.maxAccounts && !clean) return 1;
        if (accounts_.size() < f_.maxAccounts)
            ait = accounts_.emplace(account, Account{0, nowMs, 0, 0}).first;
    }
    int64_t heldUntil = 0;
    if (ait != accounts_.end()) {
        Account& a = ait->second;
        drain(a, nowMs);
        heldUntil = a.nextMs;
        // Counting the checks under way too, so that concurrent guesses cannot overrun it.
        const double level = a.level + a.inFlight;
        if (!clean && level >= f_.accountFree) {
            if (nowMs < a.nextMs) return std::max<int64_t>(1, (a.nextMs - nowMs + 999) / 1000);
            // Books the next turn before the password is checked, so that others held by the delay
            // queue behind this attempt. A level of 11 books delayMs(12), 30 s by default.
            a.nextMs = nowMs + delayMs(level + 1);
        }
    }
    if (int64_t wait = addresses_.take(address, nowMs); wait != 0) {
        // The attempt does not go ahead, so the turn it booked is handed back.
        if (ait != accounts_.end()) ait->second.nextMs = heldUntil;
        return wait;
    }
    if (pit == pairs_.end() && trackable)
        pit = pairs_.emplace(pairKey, Pair{f_.pairBurst, nowMs, -1, 0}).first;
    if (pit != pairs_.end()) {
        pit->second.tokens -= 1;
        ++pit->second.inFlight;
    }
    if (ait != accounts_.end()) ++ait->second.inFlight;
    ticket = Ticket{pit != pairs_.end() ? pairKey : std::string(),
                    ait != accounts_.end() ? account : std::string(), address, clean, heldUntil};
    return 0;
}

void LoginGuard::end(const Ticket& ticket, bool succeeded, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (auto pit = pairs_.find(ticket.pair); !ticket.pair.empty() && pit != pairs_.end()) {
        --pit->second.inFlight;
        // A right password clears what the address had against the account.
        if (succeeded && pit->second.inFlight == 0)
            pairs_.erase(pit);
        else if (!succeeded)
            pit->second.failedMs = nowMs;
    }
    if (auto ait = accounts_.find(ticket.account);
        !ticket.account.empty() && ait != accounts_.end()) {
        Account& a = ait->second;
        --a.inFlight;
        // Drained first, so that time already past does not reduce the failure added next.
        drain(a, nowMs);
        if (!succeeded)
            a.level += 1;
        else if (!ticket.clean)
            a.nextMs = std::min(a.nextMs, ticket.heldUntilMs);
    }
    if (succeeded) addresses_.refund(ticket.address, nowMs);
}
