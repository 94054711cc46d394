// quorvane-account-flood: hostile peers against a running local account service, each beside
// an honest client, with the figures printed. The attackers send from other loopback
// addresses (127.0.0.2 and up) so the limits per address can tell them from the honest client.
//   quorvane-account-flood PORT HONEST_USER HONEST_PASSWORD VICTIM_USER [SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
int gPort = 0;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int connectFrom(const char* source) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    a.sin_port = htons(uint16_t(gPort));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request on its own connection: the status, or 0 when it failed.
int request(const char* source, const std::string& method, const std::string& path,
            const std::string& body) {
    int fd = connectFrom(source);
    if (fd < 0) return 0;
    std::string out = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                      "application/json\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body;
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
        ::close(fd);
        return 0;
    }
    std::string in;
    char buf[2048];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) in.append(buf, size_t(n));
    ::close(fd);
    return in.starts_with("HTTP/1.1 ") && in.size() >= 12 ? std::atoi(in.c_str() + 9) : 0;
}

std::string login(const std::string& user, const std::string& pass) {
    return R"({"username":")" + user + R"(","password":")" + pass + R"("})";
}

struct Latencies {
    std::vector<double> ms;
    int ok = 0, failed = 0;
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms.empty() ? 0.0 : ms[size_t(q * (ms.size() - 1))]; };
        std::printf("  honest %s: %d ok, %d failed; median %.1f ms, max %.1f ms\n", what, ok,
                    failed, at(0.5), at(1.0));
    }
};

// The honest client: one request every 250 ms while `running`.
Latencies honest(std::atomic<bool>& running, const std::string& method, const std::string& path,
                 const std::string& body, int want) {
    Latencies l;
    while (running) {
        auto t = Clock::now();
        int s = request("127.0.0.1", method, path, body);
        l.ms.push_back(msSince(t));
        (s == want ? l.ok : l.failed)++;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return l;
}

void printStatuses(const char* who, const std::map<int, int>& counts, double seconds) {
    std::printf("  %s:", who);
    int total = 0;
    for (auto [s, n] : counts) {
        std::printf(" %d x%d", s, n);
        total += n;
    }
    std::printf("  (%.0f requests/s)\n", total / seconds);
}

void wrongPasswords(const std::string& user, const std::string& pass, const std::string& victim,
                    int seconds) {
    std::printf("300 threads of wrong-password logins for %s from 127.0.0.2, %d s\n",
                victim.c_str(), seconds);
    std::atomic<bool> running{true};
    {
        // The same honest client alone first, for comparison.
        Latencies alone;
        std::thread t([&] { alone = honest(running, "POST", "/login", login(user, pass), 200); });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        running = false;
        t.join();
        alone.print("login alone");
        running = true;
    }
    std::mutex m;
    std::map<int, int> counts;
    std::vector<std::thread> threads;
    for (int i = 0; i < 300; ++i)
        threads.emplace_back([&] {
            while (running) {
                int s = request("127.0.0.2", "POST", "/login", login(victim, "wrong-password-x"));
                std::lock_guard lock(m);
                counts[s]++;
            }
        });
    Latencies h;
    std::thread t([&] { h = honest(running, "POST", "/login", login(user, pass), 200); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (auto& th : threads) th.join();
    t.join();
    printStatuses("attack", counts, seconds);
    h.print("login");
}

void timing(const std::string& victim) {
    // Each probe from its own address, so the limit per address stays out of the figure.
    std::vector<double> known, unknown;
    for (int i = 0; i < 5; ++i) {
        std::string source = "127.0.1." + std::to_string(10 + i);
        auto t = Clock::now();
        request(source.c_str(), "POST", "/login", login(victim, "not-the-password"));
        known.push_back(msSince(t));
        t = Clock::now();
        request(source.c_str(), "POST", "/login", login("nobody_" + std::to_string(i), "x"));
        unknown.push_back(msSince(t));
    }
    std::sort(known.begin(), known.end());
    std::sort(unknown.begin(), unknown.end());
    std::printf(
        "wrong password for an existing user: median %.1f ms; unknown user: median %.1f ms\n",
        known[2], unknown[2]);
}

void slowHeaders(int seconds) {
    std::printf("400 connections from 127.0.0.3 sending a header line every 2 s, %d s\n", seconds);
    std::atomic<bool> running{true};
    std::atomic<int> opened{0}, cut{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 400; ++i)
        threads.emplace_back([&] {
            while (running) {
                int fd = connectFrom("127.0.0.3");
                if (fd < 0) continue;
                opened++;
                std::string line = "POST /login HTTP/1.1\r\n";
                while (running && ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) > 0) {
                    line = "X-Slow: a\r\n";
                    pollfd p{fd, POLLIN, 0};
                    // An answer or a hang-up from the service ends this connection.
                    if (::poll(&p, 1, 2000) > 0) {
                        cut++;
                        break;
                    }
                }
                ::close(fd);
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Latencies h;
    std::thread t([&] { h = honest(running, "GET", "/health", "", 200); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (auto& th : threads) th.join();
    t.join();
    std::printf("  attack: %d connections opened, %d cut by the service\n", opened.load(),
                cut.load());
    h.print("health check");
}

void challenges(int seconds) {
    std::printf("unauthenticated challenge creation from 127.0.0.4 (32 threads), %d s\n", seconds);
    std::atomic<bool> running{true};
    std::mutex m;
    std::map<int, int> counts;
    std::vector<std::thread> threads;
    for (int i = 0; i < 32; ++i)
        threads.emplace_back([&] {
            while (running) {
                int s = request("127.0.0.4", "POST", "/game-challenges", R"({"game_id":"g"})");
                std::lock_guard lock(m);
                counts[s]++;
            }
        });
    Latencies h;
    std::thread t(
        [&] { h = honest(running, "POST", "/game-challenges", R"({"game_id":"honest"})", 201); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (auto& th : threads) th.join();
    t.join();
    printStatuses("attack", counts, seconds);
    h.print("challenge");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: quorvane-account-flood PORT HONEST_USER HONEST_PASSWORD VICTIM_USER"
                     " [SECONDS]\n");
        return 2;
    }
    gPort = std::atoi(argv[1]);
    int seconds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 15;
    timing(argv[4]);
    wrongPasswords(argv[2], argv[3], argv[4], seconds);
    slowHeaders(seconds);
    challenges(seconds);
    return 0;
}
