// The account service's failed-login counting on a manual clock: an hour of guessing against
// one account from many addresses, and the owner's logins beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account_service/rate_limits.h"

namespace {

// One login attempt: whether its password was checked (the answer's 401 or 200).
bool attempt(LoginGuard& guard, const std::string& address, bool right, int64_t nowMs,
             int64_t* wait = nullptr) {
    LoginGuard::Ticket t;
    const int64_t w = guard.begin("victim", address, nowMs, t);
    if (wait) *wait = w;
    if (w != 0) return false;
    guard.end(t, right, nowMs);
    return true;
}

// Attackers that each try again as soon as they are allowed: the guesses checked within an
// hour stay at the figure the README gives, while every login of the owner from its own
// address is checked and succeeds.
TEST(LoginGuard, AnHourOfGuessingFromManyAddressesNeverLocksTheOwnerOut) {
    struct Case {
        int addresses;
        int atMost;  // guesses checked in the hour
    };
    // 25 from addresses that failed before, and one from each address new to the account.
    for (const Case c : {Case{1, 25}, Case{20, 25 + 20}, Case{200, 25 + 200}}) {
        SCOPED_TRACE(c.addresses);
        LoginGuard guard;
        std::vector<int64_t> next(size_t(c.addresses), 0);
        int checked = 0, owner = 0;
        for (int64_t now = 0; now < 3600000; now += 250) {
            for (size_t a = 0; a < next.size(); ++a) {
                if (now < next[a]) continue;
                int64_t wait = 0;
                if (attempt(guard, "10.0." + std::to_string(a), false, now, &wait))
                    ++checked;
                else
                    next[a] = now + wait * 1000;
            }
            if (now % 180000 == 0) owner += attempt(guard, "127.0.0.1", true, now);
        }
        EXPECT_LE(checked, c.atMost);
        EXPECT_GE(checked, c.addresses);
        EXPECT_EQ(owner, 20);
    }
}

}  // namespace
