// quorvane-account-service: the account service's API on a loopback port, backed by SQLite.
//   quorvane-account-service serve --db FILE [--port N] [--token-seconds N] [--challenge-seconds N]
//   [--test-faults] quorvane-account-service create-account --db FILE --username NAME   (password
//   on stdin)
// "serve" prints "ready port=N" once it accepts requests (port 0 picks a free one).
#include <httplib.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "account_service/account_api.h"
#include "account_service/account_store.h"

namespace {
httplib::Server* gServer = nullptr;

void stopServer(int) {
    if (gServer) gServer->stop();
}

bool usernameValid(const std::string& u) {
    if (u.size() < 3 || u.size() > 32) return false;
    for (char c : u)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '_'))
            return false;
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: quorvane-account-service serve --db FILE [--port N] [--token-seconds N]"
                 " [--challenge-seconds N] [--iterations N] [--test-faults]\n"
                 "       quorvane-account-service create-account --db FILE --username NAME"
                 " [--iterations N]  (password read from stdin)\n");
    return 2;
}

// A whole decimal number in [lo, hi], or false.
bool number(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    std::string db, username;
    long port = 0, tokenSeconds = 3600, iterations = 210000, challengeSeconds = 120;
    bool testFaults = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--db" && hasValue)
            db = argv[++i];
        else if (a == "--username" && hasValue)
            username = argv[++i];
        else if (a == "--port" && hasValue) {
            if (!number(argv[++i], 0, 65535, port)) return usage();
        } else if (a == "--token-seconds" && hasValue) {
            if (!number(argv[++i], 1, 315360000, tokenSeconds)) return usage();
        } else if (a == "--challenge-seconds" && hasValue) {
            if (!number(argv[++i], 0, 86400, challengeSeconds)) return usage();
        } else if (a == "--iterations" && hasValue) {
            if (!number(argv[++i], 1000, 10000000, iterations)) return usage();
        } else if (a == "--test-faults")
            testFaults = true;
        else
            return usage();
    }
    if (db.empty()) return usage();

    AccountStore store;
    std::string error;
    if (!store.open(db, error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", db.c_str(), error.c_str());
        return 1;
    }

    if (command == "create-account") {
        if (!usernameValid(username)) {
            std::fprintf(stderr, "username: 3 to 32 letters, digits or underscores\n");
            return 2;
        }
        std::string password;
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (password.size() < 12 || password.size() > 512) {
            std::fprintf(stderr, "password: at least 12 characters\n");
            return 2;
        }
        if (!store.createAccount(username, password, int(iterations), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("created %s\n", username.c_str());
        return 0;
    }
    if (command != "serve") return usage();

    httplib::Server server;
    ServiceOptions options;
    options.tokenSeconds = tokenSeconds;
    options.challengeSeconds = challengeSeconds;
    options.testFaults = testFaults;
    AccountApi api(store, options);
    api.install(server);
    // A directory host verifies up to 225 joining players at once, each over its own
    // connection: enough workers for all of them, and idle connections let go quickly.
    server.new_task_queue = [] { return new httplib::ThreadPool(256); };
    server.set_keep_alive_timeout(1);
    // The library listens with a backlog of 5. A burst beyond it loses handshakes: the client
    // counts itself connected and sends, the kernel drops the connection, and the request
    // waits out the client's whole time-out unanswered. The listening socket is kept here so
    // its backlog can be raised once it is bound.
    int listener = -1;
    server.set_socket_options([&listener](socket_t sock) {
        httplib::default_socket_options(sock);
        listener = sock;
    });
    // Loopback only: this service is for tests and self-hosted directories on one machine.
    int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                          : (server.bind_to_port("127.0.0.1", int(port)) ? int(port) : -1);
    // Listening again on a listening socket only sets its backlog (capped by the system).
    if (bound <= 0 || listener < 0 || ::listen(listener, SOMAXCONN) != 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    gServer = &server;
    std::signal(SIGTERM, stopServer);
    std::signal(SIGINT, stopServer);
    std::printf("ready port=%d\n", bound);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
