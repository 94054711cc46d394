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

// Failed logins, counted so that guessing is bounded without letting a stranger lock an
// owner out. Each account and address pair holds its own allowance. Across addresses an
// account's failures grow a delay, which holds back only the addresses that already failed
// for it: a correct password from an address with no recent failure for the account is
// always checked. One address's failures over every account stay under a wide ceiling.
class LoginGuard {
  public:
    struct Figures {
        double pairBurst = 10, pairPerSecond = 1.0 / 30;
        double addressBurst = 100, addressPerSecond = 0.5;
        // Failures an account takes before its delay starts, and how the delay grows.
        double accountFree = 10;
        double accountDrainPerSecond = 2.0 / 3600;
        int64_t firstDelayMs = 15000, longestDelayMs = 3600000;
        // How long a failure keeps its address from being a clean one for the account.
        int64_t recentMs = 3600000;
        size_t maxPairs = 200000, maxAccounts = 100000;
    };
    // What an attempt holds while its password is checked.
    struct Ticket {
        std::string pair, account, address;
        bool clean = false;
        int64_t heldUntilMs = 0;  // the account's delay before this attempt took its turn
    };
    LoginGuard() : LoginGuard(Figures{}) {}
    explicit LoginGuard(Figures f)
        : f_(f), addresses_(f.addressBurst, f.addressPerSecond, 100000) {}
    // 0 and a ticket when the password may be checked now, else the seconds to wait (>= 1).
    int64_t begin(const std::string& account, const std::string& address, int64_t nowMs,
                  Ticket& ticket);
    // The check's outcome: a failure counts everywhere, a success gives back what it held.
    void end(const Ticket& ticket, bool succeeded, int64_t nowMs);

  private:
    struct Pair {
        double tokens = 0;
        int64_t atMs = 0;
        int64_t failedMs = -1;  // the latest failure, -1 none
        int inFlight = 0;
    };
    struct Account {
        double level = 0;  // recent failures, draining slowly
        int64_t atMs = 0;
        int64_t nextMs = 0;  // addresses that failed before wait for this
        int inFlight = 0;
    };
    void drain(Account& a, int64_t nowMs) const;
    int64_t delayMs(double level) const;
    void prune(int64_t nowMs);
    Figures f_;
    std::mutex mutex_;
    std::unordered_map<std::string, Pair> pairs_;
    std::unordered_map<std::string, Account> accounts_;
    KeyedLimit addresses_;
    int64_t prunedAtMs_ = 0;
};
