// End to end: the local account service against hostile peers. Each attacker sends from its own
// loopback address (127.0.0.x) so that the limits per address can tell it from the others.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/test_platform.h"
#include "service_process.h"

namespace {

const std::string kPassword = "correct horse battery";

int connectFrom(int port, const char* source) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    a.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readAnswer(int fd) {
    std::string in;
    char buf[2048];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) in.append(buf, size_t(n));
    ::close(fd);
    return in;
}

int statusOf(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::stoi(answer.substr(9, 3))
                                                                  : 0;
}

class AccountServiceLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        db = files.root() + "/accounts.db";
        for (const char* name : {"Alice_1", "Bob_22"})
            ASSERT_EQ(ServiceProcess::run({QV_ACCOUNT_SERVICE, "create-account", "--db", db,
                                           "--username", name, "--iterations", "1000"},
                                          kPassword + "\n"),
                      0);
        ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db, {"--iterations", "1000"}));
    }
    // One POST from `source`; the whole answer.
    std::string post(const char* source, const std::string& path, const std::string& body) {
        int fd = connectFrom(service.port(), source);
        if (fd < 0) return "";
        std::string out = "POST " + path +
                          " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body;
        if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
            ::close(fd);
            return "";
        }
        return readAnswer(fd);
    }
    std::string get(const char* source, const std::string& path) {
        int fd = connectFrom(service.port(), source);
        if (fd < 0) return "";
        const std::string out = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
            ::close(fd);
            return "";
        }
        return readAnswer(fd);
    }
    int login(const char* source, const std::string& user, const std::string& pass) {
        return statusOf(
            post(source, "/login", R"({"username":")" + user + R"(","password":")" + pass + "\"}"));
    }
    TestPlatform files;
    std::string db;
    ServiceProcess service;
};

// Failures count per account and address: a stranger's guesses never lock the owner out of an
// address that has not failed, while the account's failures hold back every address that
// already failed for it; one address's failures over every name stay under a wide ceiling.
TEST_F(AccountServiceLimits, FailedLoginsAreLimitedWithoutLockingTheOwnerOut) {
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(login("127.0.0.2", i % 2 ? "Alice_1" : "ALICE_1", "wrong"), 401) << i;
    const std::string refused =
        post("127.0.0.2", "/login", R"({"username":"Alice_1","password":"correct horse battery"})");
    EXPECT_EQ(statusOf(refused), 429) << "the guessing address has used its allowance";
    EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
    EXPECT_EQ(login("127.0.0.4", "Alice_1", kPassword), 200) << "the owner is not locked out";

    // Past its free failures the account delays each address that already failed for it.
    ASSERT_EQ(login("127.0.0.3", "Alice_1", "wrong"), 401) << "a first guess is checked";
    ASSERT_EQ(login("127.0.0.3", "Alice_1", "wrong"), 401) << "the delay's first turn";
    const std::string delayed =
        post("127.0.0.3", "/login", R"({"username":"Alice_1","password":"correct horse battery"})");
    EXPECT_EQ(statusOf(delayed), 429);
    const size_t wait = delayed.find("Retry-After: ");
    ASSERT_NE(wait, std::string::npos);
    EXPECT_GE(std::stoi(delayed.substr(wait + 13)), 14) << "the account's delay, not the pair's";
    EXPECT_EQ(login("127.0.0.6", "Alice_1", "wrong"), 401) << "a clean address is checked";
    EXPECT_EQ(login("127.0.0.6", "Alice_1", kPassword), 429) << "and is then held back too";
    EXPECT_EQ(login("127.0.0.4", "Alice_1", kPassword), 200) << "the owner's address still is not";

    // Players behind one address: others' failures there do not refuse a player's own login.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(login("127.0.0.5", "nobody_" + std::to_string(i), "wrong"), 401) << i;
    EXPECT_EQ(login("127.0.0.5", "Bob_22", kPassword), 200);
    // The ceiling of one address over every name.
    int checked = 0;
    while (checked < 200 && login("127.0.0.7", "nobody_" + std::to_string(checked), "wrong") == 401)
        ++checked;
    // 100 at once; the allowance comes back one every 2 s while the loop runs.
    EXPECT_GE(checked, 100);
    EXPECT_LT(checked, 110);
    EXPECT_EQ(login("127.0.0.8", "Bob_22", kPassword), 200);
}

TEST_F(AccountServiceLimits, ChallengeCreationIsLimitedPerAddress) {
    using Clock = std::chrono::steady_clock;
    const std::string body = R"({"game_id":"g"})";
    const auto start = Clock::now();
    int created = 0;
    std::string refused;
    while (created < 5000) {
        std::string answer = post("127.0.0.2", "/game-challenges", body);
        if (statusOf(answer) != 201) {
            refused = answer;
            break;
        }
        ++created;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A burst of 300, then 20 a second.
    EXPECT_GE(created, 300);
    EXPECT_LE(created, 300 + int(20 * (seconds + 1)));
    EXPECT_EQ(statusOf(refused), 429);
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
    EXPECT_EQ(statusOf(post("127.0.0.3", "/game-challenges", body)), 201);
}

// Expired challenges and tokens are deleted by the service itself, with no request touching
// them: the rows go, and a challenge table that was full takes new ones again.
TEST_F(AccountServiceLimits, ExpiredChallengesAndTokensArePurged) {
    service.stop();
    ASSERT_TRUE(
        service.start(QV_ACCOUNT_SERVICE, db,
                      {"--iterations", "1000", "--token-seconds", "5", "--challenge-seconds", "5",
                       "--max-challenges", "3", "--purge-seconds", "1", "--test-faults"}));
    auto counts = [this] {
        const std::string answer = get("127.0.0.1", "/_test/counts");
        const size_t body = answer.find("\r\n\r\n");
        return statusOf(answer) == 200 && body != std::string::npos ? answer.substr(body + 4)
                                                                    : std::string();
    };
    const std::string body = R"({"game_id":"g"})";
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(statusOf(post("127.0.0.2", "/game-challenges", body)), 201) << i;
    EXPECT_EQ(statusOf(post("127.0.0.3", "/game-challenges", body)), 503) << "the table is full";
    ASSERT_EQ(login("127.0.0.2", "Alice_1", kPassword), 200);
    EXPECT_EQ(counts(), R"({"challenges":3,"tokens":1})");

    const std::string none = R"({"challenges":0,"tokens":0})";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string seen = counts();
    while (seen != none && std::chrono::steady_clock::now() < deadline) {
        ::poll(nullptr, 0, 100);
        seen = counts();
    }
    EXPECT_EQ(seen, none);
    EXPECT_EQ(statusOf(post("127.0.0.3", "/game-challenges", body)), 201);
}

// A request trickled a line at a time loses its connection at the deadline; meanwhile, and
// from the same address, whole requests are answered.
TEST_F(AccountServiceLimits, ARequestMustArriveWholeInTime) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int slow = connectFrom(service.port(), "127.0.0.2");
    ASSERT_GE(slow, 0);
    std::string line = "POST /login HTTP/1.1\r\n";
    bool cut = false;
    while (!cut && Clock::now() - start < std::chrono::seconds(8)) {
        if (::send(slow, line.data(), line.size(), MSG_NOSIGNAL) <= 0) break;
        line = "X-Slow: a\r\n";
        EXPECT_EQ(statusOf(post("127.0.0.2", "/game-challenges", R"({"game_id":"g"})")), 201);
        pollfd p{slow, POLLIN, 0};
        cut = ::poll(&p, 1, 1000) > 0;
    }
    const auto held = Clock::now() - start;
    ASSERT_TRUE(cut);
    EXPECT_EQ(statusOf(readAnswer(slow)), 408);
    EXPECT_GE(held, std::chrono::milliseconds(4500));
}

// A header that never ends and a body larger than allowed are refused without waiting for
// them whole; what cannot be read is refused too.
TEST_F(AccountServiceLimits, OversizedRequestsAreRefused) {
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        // Just past the bound, so the service has read all of it when it answers.
        {"GET /health HTTP/1.1\r\nX: " + std::string(16370, 'a'), 431},
        {"POST /login HTTP/1.1\r\nContent-Length: 70000\r\n\r\n{", 413},
        {"POST /login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"GARBAGE\r\n\r\n", 400},
        {"GET /nowhere HTTP/1.1\r\n\r\n", 404},
        {"GET /health HTTP/1.1\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        int fd = connectFrom(service.port(), "127.0.0.2");
        ASSERT_GE(fd, 0);
        (void)::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        EXPECT_EQ(statusOf(readAnswer(fd)), c.status) << c.request.substr(0, 40);
    }
}

// A directory's key lifts the per-address creation limit, gives the directory rows strangers
// cannot fill, and a key the service does not hold is refused.
TEST_F(AccountServiceLimits, ADirectorysChallengesAreNotAStrangers) {
    const std::string key = "dir-key-0123456789abcdef0123456789abcdef";
    service.stop();
    ASSERT_EQ(ServiceProcess::run(
                  {QV_ACCOUNT_SERVICE, "add-directory", "--db", db, "--name", "Main_directory"},
                  key + "\n"),
              0);
    EXPECT_EQ(ServiceProcess::run(
                  {QV_ACCOUNT_SERVICE, "add-directory", "--db", db, "--name", "Short_key"},
                  "too-short\n"),
              2);
    ASSERT_TRUE(service.start(
        QV_ACCOUNT_SERVICE, db,
        {"--iterations", "1000", "--max-challenges", "3", "--max-directory-challenges", "5"}));
    const std::string body = R"({"game_id":"g"})";
    auto create = [&](const char* from, const std::string& withKey) {
        int fd = connectFrom(service.port(), from);
        if (fd < 0) return 0;
        std::string out = "POST /game-challenges HTTP/1.1\r\nHost: x\r\n" +
                          (withKey.empty() ? "" : "X-Directory-Key: " + withKey + "\r\n") +
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        return statusOf(readAnswer(fd));
    };
    // Strangers fill their rows; the directory, from the same address, still has its own.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(create("127.0.0.2", ""), 201) << i;
    EXPECT_EQ(create("127.0.0.2", ""), 503);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(create("127.0.0.2", key), 201) << i;
    EXPECT_EQ(create("127.0.0.2", key), 503);
    EXPECT_EQ(create("127.0.0.3", key + "x"), 401);

    // No limit per address for the directory: far past a stranger's burst of 300.
    service.stop();
    ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db, {"--iterations", "1000"}));
    int created = 0;
    while (created < 400 && create("127.0.0.4", key) == 201) ++created;
    EXPECT_EQ(created, 400);
}

// One address holds only so many connections; when every connection is held, the oldest one
// still sending its request makes room for a whole request from anyone.
TEST_F(AccountServiceLimits, SlowConnectionsCannotHoldTheServiceFull) {
    service.stop();
    ASSERT_TRUE(service.start(
        QV_ACCOUNT_SERVICE, db,
        {"--iterations", "1000", "--connections", "8", "--connections-per-address", "4"}));
    auto slow = [&](const char* from) {
        int fd = connectFrom(service.port(), from);
        const std::string line = "POST /login HTTP/1.1\r\n";
        if (fd >= 0) (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        return fd;
    };
    // Whether the service has answered (or hung up on) the connection within 2 s.
    auto answered = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 2000) > 0;
    };
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) held.push_back(slow("127.0.0.2"));
    const int fifth = slow("127.0.0.2");
    ASSERT_TRUE(answered(fifth));
    EXPECT_EQ(statusOf(readAnswer(fifth)), 503) << "past the address's share";
    for (int i = 0; i < 4; ++i) held.push_back(slow("127.0.0.3"));
    // Every connection is held: a whole request still gets in, in the oldest one's place.
    EXPECT_EQ(statusOf(get("127.0.0.4", "/health")), 200);
    ASSERT_TRUE(answered(held[0]));
    EXPECT_EQ(statusOf(readAnswer(held[0])), 503);
    for (size_t i = 1; i < held.size(); ++i) {
        pollfd p{held[i], POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 0), 0) << "the others are still held: " << i;
        ::close(held[i]);
    }
}

}  // namespace
