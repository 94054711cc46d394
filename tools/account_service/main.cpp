// quorvane-account-service: the account service's API on a loopback port, backed by SQLite.
//   quorvane-account-service serve --db FILE [--port N] [--token-seconds N] [--challenge-seconds N]
//   [--max-challenges N] [--max-directory-challenges N] [--connections N]
//   [--connections-per-address N]
//   [--purge-seconds N] [--test-faults]
//   quorvane-account-service create-account --db FILE --username NAME   (password on stdin)
//   quorvane-account-service add-directory --db FILE --name NAME   (its key on stdin)
// "serve" prints "ready port=N" once it accepts requests (port 0 picks a free one).
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "account_service/account_api.h"
#include "account_service/account_store.h"

namespace {
// Set only while run() is serving; a signal handler takes no argument of ours, so it reaches the
// server through this.
HttpFront* gServer = nullptr;

void stopServer(int) {
    if (gServer) gServer->stop();
}

// Used for account names and directory names alike. "a_1" passes; "ab" is too short and "a-b" has
// a character outside the set.
bool usernameValid(const std::string& u) {
    if (u.size() < 3 || u.size() > 32) return false;
    for (char c : u)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '_'))
            return false;
    return true;
}

// Returns 2, the exit code for bad arguments or input, while failures at run time exit with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: quorvane-account-service serve --db FILE [--port N] [--token-seconds N]"
                 " [--challenge-seconds N] [--max-challenges N] [--max-directory-challenges N]"
                 " [--connections N] [--connections-per-address N] [--purge-seconds N]"
                 " [--iterations N]"
                 " [--test-faults]\n"
                 "       quorvane-account-service create-account --db FILE --username NAME"
                 " [--iterations N]  (password read from stdin)\n"
                 "       quorvane-account-service add-directory --db FILE --name NAME"
                 "  (the directory's key, 32 to 256 characters, read from stdin)\n");
    return 2;
}

// A whole decimal number in [lo, hi], or false.
bool number(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    // "80x" stops at the x and is refused, as is an empty text, where `end` never moves. A number
    // too large for long comes back as LONG_MAX, above every upper bound used here. `out` changes
    // only on success.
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
    // These limits start from the structs' own defaults, so an option left out means the same as a
    // default-built ServiceOptions or FrontLimits.
    long maxChallenges = ServiceOptions{}.maxChallenges, purgeSeconds = 10;
    long maxDirectoryChallenges = ServiceOptions{}.maxDirectoryChallenges;
    long perAddress = FrontLimits{}.connectionsPerAddress;
    long connections = FrontLimits{}.connections;
    bool testFaults = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value matches no branch below and ends in usage().
        bool hasValue = i + 1 < argc;
        if (a == "--db" && hasValue)
            db = argv[++i];
        else if ((a == "--username" || a == "--name") && hasValue)
            username = argv[++i];
        else if (a == "--port" && hasValue) {
            if (!number(argv[++i], 0, 65535, port)) return usage();
        } else if (a == "--token-seconds" && hasValue) {
            if (!number(argv[++i], 1, 315360000, tokenSeconds)) return usage();
        } else if (a == "--challenge-seconds" && hasValue) {
            if (!number(argv[++i], 0, 86400, challengeSeconds)) return usage();
        } else if (a == "--max-challenges" && hasValue) {
            if (!number(argv[++i], 1, 10000000, maxChallenges)) return usage();
        } else if (a == "--max-directory-challenges" && hasValue) {
            if (!number(argv[++i], 1, 10000000, maxDirectoryChallenges)) return usage();
        } else if (a == "--connections-per-address" && hasValue) {
            if (!number(argv[++i], 1, 65536, perAddress)) return usage();
        } else if (a == "--connections" && hasValue) {
            if (!number(argv[++i], 1, 65536, connections)) return usage();
        } else if (a == "--purge-seconds" && hasValue) {
            if (!number(argv[++i], 1, 3600, purgeSeconds)) return usage();
        } else if (a == "--iterations" && hasValue) {
            if (!number(argv[++i], 1000, 10000000, iterations)) return usage();
        } else if (a == "--test-faults")
            testFaults = true;
        else
            return usage();
    }
    if (db.empty()) return usage();

    // Declared ahead of the server, the API and the purge thread, all of which work with it, so it
    // is destroyed after them.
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
        // getline() strips only the newline; input with CRLF line ends would otherwise make the
        // carriage return part of the password.
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (password.size() < 12 || password.size() > 512) {
            std::fprintf(stderr, "password: at least 12 characters\n");
            return 2;
        }
        // The narrowing is harmless, as --iterations accepts at most 10000000.
        if (!store.createAccount(username, password, int(iterations), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("created %s\n", username.c_str());
        return 0;
    }
    if (command == "add-directory") {
        if (!usernameValid(username)) {
            std::fprintf(stderr, "name: 3 to 32 letters, digits or underscores\n");
            return 2;
        }
        std::string key;
        std::getline(std::cin, key);
        // As with the password, a CRLF line end must not become part of the key; here the check
        // below would refuse it as unprintable.
        if (!key.empty() && key.back() == '\r') key.pop_back();
        bool printable = true;
        for (char c : key) printable = printable && c > ' ' && c < 127;
        // A key is a long random text, so its SHA-256 is as safe to keep as a slow hash.
        if (key.size() < 32 || key.size() > 256 || !printable) {
            std::fprintf(stderr, "key: 32 to 256 printable characters without blanks\n");
            return 2;
        }
        if (!store.addDirectory(username, key, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("added directory %s\n", username.c_str());
        return 0;
    }
    if (command != "serve") return usage();

    // Both commands default to 210000 iterations. If accounts were created with another
    // --iterations, give serve the same value, or the check for an unknown name costs something
    // else than a wrong password.
    store.setDecoyIterations(int(iterations));
    ServiceOptions options;
    options.tokenSeconds = tokenSeconds;
    options.challengeSeconds = challengeSeconds;
    options.maxChallenges = maxChallenges;
    options.maxDirectoryChallenges = maxDirectoryChallenges;
    // The set is read once, before serving starts; `options` is not filled again while the service
    // runs.
    options.directoryKeyHashes = store.directoryKeyHashes();
    options.testFaults = testFaults;
    FrontLimits limits;
    limits.connectionsPerAddress = int(perAddress);
    limits.connections = int(connections);
    HttpFront server(limits);
    AccountApi api(store, options);
    // Comes before run(), since the workers it starts look routes up without a lock.
    api.install(server);
    // Loopback only: this service is for tests and self-hosted directories on one machine.
    int bound = server.bindLoopback(int(port));
    // A port of 0 never comes back on success, because bindLoopback() reports the one the system
    // picked. Leaving here is simple as no thread runs yet; once the purger exists, every way out
    // has to join it.
    if (bound <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    // Expired challenges and tokens are of no use to anyone; nothing else would delete them.
    std::mutex purgeMutex;
    std::condition_variable purgeWake;
    bool stopped = false;
    // Purges once at the start and then every purgeSeconds. With 10, it runs at about 0, 10 and 20
    // seconds; a stop at 14 ends the wait at once instead of at 20.
    std::thread purger([&] {
        std::unique_lock lock(purgeMutex);
        do {
            // The lock is let go during the database work, so shutdown can set `stopped` without
            // waiting for it. A stop that comes in meanwhile is not lost: wait_for() tests the
            // flag before it sleeps.
            lock.unlock();
            store.purgeExpired();
            lock.lock();
        } while (
            !purgeWake.wait_for(lock, std::chrono::seconds(purgeSeconds), [&] { return stopped; }));
    });
    // Set before the handlers are installed, so the first signal already finds the server.
    gServer = &server;
    std::signal(SIGTERM, stopServer);
    std::signal(SIGINT, stopServer);
    // The socket is listening by now, so a client that connects on reading this line waits in the
    // backlog until run() accepts it. The flush is needed because stdout is fully buffered when it
    // goes to a pipe.
    std::printf("ready port=%d\n", bound);
    std::fflush(stdout);
    bool ok = server.run();
    // The handlers stay installed, so a late signal must find null here and not a server about to
    // be destroyed.
    gServer = nullptr;
    {
        // Changing the flag under the mutex keeps the purger from testing it just before and then
        // missing the notify.
        std::lock_guard lock(purgeMutex);
        stopped = true;
    }
    purgeWake.notify_all();
    // The thread uses the store, the mutex and the flag by reference, so it must end before they
    // go out of scope; destroying a joinable std::thread would also terminate the process.
    purger.join();
    return ok ? 0 : 1;
}
