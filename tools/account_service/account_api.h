// The local account service's HTTP API (the nine request kinds) and, for tests only, its
// fault injection.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "account_service/account_store.h"
#include "account_service/http_front.h"
#include "account_service/rate_limits.h"

struct ServiceOptions {
    int64_t tokenSeconds = 3600;
    int64_t challengeSeconds = 120;
    // Challenges held at once; past it creation answers 503 until expired ones are purged.
    int64_t maxChallenges = 20000;
    // Enables POST /_test/fault and /_test/expire-tokens and GET /_test/counts; never on
    // outside tests.
    bool testFaults = false;
};

// A planned misbehaviour for the next `times` requests to one path.
struct Fault {
    int status = 0;  // 0: answer normally (after the delay)
    std::map<std::string, std::string> headers;
    std::string body;
    int delayMs = 0;
    bool drop = false;  // send the headers, then drop the connection mid-answer
    int times = 1;
};

class AccountApi {
  public:
    AccountApi(AccountStore& store, ServiceOptions options) : store_(store), options_(options) {}
    void install(HttpFront& server);

  private:
    bool takeFault(const std::string& path, Fault& out);
    AccountStore& store_;
    ServiceOptions options_;
    // Failed logins: a guessed account loses its allowance slowly, one address faster.
    KeyedLimit accountFailures_{10, 1.0 / 30, 100000};
    KeyedLimit addressFailures_{30, 0.5, 100000};
    // Challenge creation per address, with room for a directory's burst of 225 joiners.
    KeyedLimit challengeCreation_{300, 20, 100000};
    std::mutex faultMutex_;
    std::map<std::string, Fault> faults_;
};
