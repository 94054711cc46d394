// The local account service's HTTP API (the nine request kinds) and, for tests only, its
// fault injection.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "account_service/account_store.h"
#include "account_service/http_front.h"
#include "account_service/rate_limits.h"

struct ServiceOptions {
    int64_t tokenSeconds = 3600;
    int64_t challengeSeconds = 120;
    // Challenges held at once for strangers, and apart from them for directories, so that
    // strangers cannot take a directory's room; past it creation answers 503 until expired
    // ones are purged.
    int64_t maxChallenges = 20000;
    int64_t maxDirectoryChallenges = 20000;
    // The SHA-256 of each directory's key (the header X-Directory-Key): a directory's
    // requests are its players', limited by the directory per remote address, so the
    // service does not limit them as one stranger's.
    std::set<std::string> directoryKeyHashes;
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
    // 1: a directory's key; 0: no key; -1: a key no directory holds.
    int directoryOf(const httplib::Request& req) const;
    AccountStore& store_;
    ServiceOptions options_;
    LoginGuard logins_;
    // Challenge creation per address, with room for a directory's burst of 225 joiners.
    KeyedLimit challengeCreation_{300, 20, 100000};
    std::mutex faultMutex_;
    std::map<std::string, Fault> faults_;
};
