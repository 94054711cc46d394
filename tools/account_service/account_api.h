// The local account service's HTTP API (the nine request kinds) and, for tests only, its
// fault injection.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "account_service/account_store.h"

namespace httplib {
class Server;
}

struct ServiceOptions {
    int64_t tokenSeconds = 3600;
    int64_t challengeSeconds = 120;
    // Enables POST /_test/fault and /_test/expire-tokens; never on outside tests.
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
    void install(httplib::Server& server);

  private:
    bool takeFault(const std::string& path, Fault& out);
    AccountStore& store_;
    ServiceOptions options_;
    std::mutex faultMutex_;
    std::map<std::string, Fault> faults_;
};
