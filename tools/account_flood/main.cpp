// quorvane-account-flood: hostile peers against a running local account service or a server
// directory, each beside an honest client, with the figures printed. The attackers send from
// other loopback addresses (127.0.0.2 and up) so the limits per address can tell them from the
// honest client (127.0.0.1).
//   quorvane-account-flood PORT HONEST_USER HONEST_PASSWORD VICTIM_USER [SECONDS]
//   quorvane-account-flood directory SERVICE_PORT DIRECTORY_PORT HONEST_USER HONEST_PASSWORD
//     [SECONDS] [ATTACKS]
//   quorvane-account-flood private DIRECTORY_PORT [SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
int gPort = 0;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The n-th attacking address: 127.0.0.10 and up, so 127.0.0.1 to .9 stay honest.
std::string attacker(int n) {
    return "127.0.0." + std::to_string(10 + n % 240);
}

int connectTo(const char* source, int port) {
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
    a.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectFrom(const char* source) {
    return connectTo(source, gPort);
}

struct Answer {
    int status = 0;  // 0: no answer
    int retryAfter = 0;
    std::string body;
};

// One request on its own connection.
Answer exchange(const char* source, const std::string& method, const std::string& path,
                const std::string& body, const std::string& headers = "") {
    Answer a;
    int fd = connectFrom(source);
    if (fd < 0) return a;
    std::string out = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                      "application/json\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
        ::close(fd);
        return a;
    }
    std::string in;
    char buf[2048];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) in.append(buf, size_t(n));
    ::close(fd);
    if (!in.starts_with("HTTP/1.1 ") || in.size() < 12) return a;
    a.status = std::atoi(in.c_str() + 9);
    if (size_t r = in.find("Retry-After: "); r != std::string::npos)
        a.retryAfter = std::atoi(in.c_str() + r + 13);
    if (size_t b = in.find("\r\n\r\n"); b != std::string::npos) a.body = in.substr(b + 4);
    return a;
}

// One request on its own connection: the status, or 0 when it failed.
int request(const char* source, const std::string& method, const std::string& path,
            const std::string& body) {
    return exchange(source, method, path, body).status;
}

// A string member of a flat JSON answer (enough for the service's own answers).
std::string member(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    size_t end = json.find('"', at);
    return end == std::string::npos ? "" : json.substr(at, end - at);
}

// Sleeps up to `ms` or until `running` goes false.
void nap(std::atomic<bool>& running, int64_t ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (running && Clock::now() < until)
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::milliseconds(50), until - Clock::now()));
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
// Guesses against the victim from 200 addresses, each at the rate the service allows it (it
// waits out every Retry-After), while the owner signs in from its own clean address.
void distributedGuessing(const std::string& victim, const std::string& victimPassword,
                         int seconds) {
    std::printf(
        "wrong passwords for %s from 200 addresses at the allowed rate, %d s; the owner signs "
        "in from 127.0.0.1 20 times\n",
        victim.c_str(), seconds);
    std::atomic<bool> running{true};
    std::atomic<int> checked{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 200; ++i)
        threads.emplace_back([&, i] {
            const std::string from = attacker(i);
            while (running) {
                Answer a =
                    exchange(from.c_str(), "POST", "/login", login(victim, "wrong-password-x"));
                if (a.status == 401) {
                    checked++;
                } else if (a.status == 429) {
                    refused++;
                    nap(running, std::max(1, a.retryAfter) * 1000);
                } else {
                    nap(running, 200);
                }
            }
        });
    Latencies owner;
    for (int i = 0; i < 20; ++i) {
        nap(running, seconds * 1000 / 20);
        auto t = Clock::now();
        int s = request("127.0.0.1", "POST", "/login", login(victim, victimPassword));
        owner.ms.push_back(msSince(t));
        (s == 200 ? owner.ok : owner.failed)++;
    }
    running = false;
    for (auto& th : threads) th.join();
    std::printf("  attack: %d guesses checked (401), %d refused (429) in %d s\n", checked.load(),
                refused.load(), seconds);
    owner.print("owner login");
}

// Players behind one address: others' wrong passwords from it, then a different player's
// correct one from the same address.
void sharedAddress(const std::string& user, const std::string& pass) {
    std::printf("60 wrong passwords from 127.0.0.5 over made-up names, then %s's own\n",
                user.c_str());
    std::map<int, int> counts;
    for (int i = 0; i < 60; ++i)
        counts[request("127.0.0.5", "POST", "/login",
                       login("nobody_" + std::to_string(i), "wrong-password-x"))]++;
    printStatuses("wrong passwords", counts, 1);
    const int s = request("127.0.0.5", "POST", "/login", login(user, pass));
    std::printf("  %s's correct login from the same address: %d\n", user.c_str(), s);
}

// Slow-header connections from 40 addresses, reopened as the service closes them, up to
// `count` held at once, beside an honest client's requests.
void connectionCap(int count, int seconds) {
    std::printf("%d slow-header connections from 40 addresses, reopened as closed, %d s\n", count,
                seconds);
    std::atomic<bool> running{true};
    std::atomic<int> opened{0}, held{0}, peak{0};
    std::thread flood([&] {
        struct Slow {
            int fd = -1;
            Clock::time_point next;
        };
        std::vector<Slow> conns;
        conns.resize(size_t(count));
        std::vector<pollfd> fds;
        size_t k = 0;
        while (running) {
            auto now = Clock::now();
            int live = 0;
            for (Slow& c : conns) {
                if (c.fd < 0) {
                    c.fd = connectFrom(attacker(200 + int(k++ % 40)).c_str());
                    if (c.fd < 0) continue;
                    opened++;
                    const char* line = "POST /login HTTP/1.1\r\n";
                    (void)::send(c.fd, line, std::strlen(line), MSG_NOSIGNAL);
                    c.next = now + std::chrono::seconds(2);
                }
                ++live;
                if (now >= c.next) {
                    const char* line = "X-Slow: a\r\n";
                    (void)::send(c.fd, line, std::strlen(line), MSG_NOSIGNAL);
                    c.next = now + std::chrono::seconds(2);
                }
            }
            held = live;
            peak = std::max(peak.load(), live);
            fds.clear();
            for (Slow& c : conns)
                if (c.fd >= 0) fds.push_back({c.fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 100);
            size_t j = 0;
            for (Slow& c : conns) {
                if (c.fd < 0) continue;
                // An answer or a hang-up from the service: this one is reopened.
                if (fds[j++].revents != 0) {
                    ::close(c.fd);
                    c.fd = -1;
                }
            }
        }
        for (Slow& c : conns)
            if (c.fd >= 0) ::close(c.fd);
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Latencies h;
    std::thread t([&] { h = honest(running, "GET", "/health", "", 200); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    flood.join();
    t.join();
    std::printf("  attack: %d connections opened, at most %d open at once\n", opened.load(),
                peak.load());
    h.print("health check");
    std::printf("  honest requests answered: %.0f%%\n",
                h.ok + h.failed ? 100.0 * h.ok / (h.ok + h.failed) : 0.0);
}

// The game's framing: a 12-byte socket frame, then the message with its 12-byte header.
constexpr uint32_t kFrameMagic = 0x51564652, kMessageMagic = 0x48584352;
uint32_t gBuild = 2000004;

void putU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
uint32_t getU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    return v;
}

bool sendMessage(int fd, uint32_t type, const std::string& body) {
    std::string m;
    putU32(m, kFrameMagic);
    putU32(m, 12);
    putU32(m, uint32_t(12 + body.size()));
    putU32(m, kMessageMagic);
    putU32(m, gBuild);
    putU32(m, type);
    m += body;
    return ::send(fd, m.data(), m.size(), MSG_NOSIGNAL) == ssize_t(m.size());
}

// The next whole message before the deadline: its type and body, or false.
struct Reader {
    int fd;
    std::string in;
    bool next(Clock::time_point deadline, uint32_t& type, std::string& body) {
        for (;;) {
            if (in.size() >= 12) {
                const size_t length = getU32(in, 8);
                if (getU32(in, 0) != kFrameMagic || length < 12 || length > (4u << 20))
                    return false;
                if (in.size() >= 12 + length) {
                    gBuild = getU32(in, 16);
                    type = getU32(in, 20);
                    body = in.substr(24, length - 12);
                    in.erase(0, 12 + length);
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) return false;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in.append(buf, size_t(n));
        }
    }
};

std::string gToken;

// An honest newcomer at a directory: the ms until its challenge came (-1 never) and until
// it was verified (-1 never), approving the challenge at once. With `keep`, its connection is
// left open in `*keep`.
struct Newcomer {
    double challengeMs = -1, verifiedMs = -1;
};
Newcomer newcomer(int directoryPort, const char* from, int* keep = nullptr) {
    Newcomer r;
    const auto start = Clock::now();
    int fd = connectTo(from, directoryPort);
    if (fd < 0) return r;
    Reader reader{fd, {}};
    const auto deadline = start + std::chrono::seconds(5);
    uint32_t type = 0;
    std::string body;
    while (reader.next(deadline, type, body)) {
        if (type == 18 && body.size() >= 4 && r.challengeMs < 0) {
            r.challengeMs = msSince(start);
            const std::string id = body.substr(4, getU32(body, 0));
            const std::string bearer = "Authorization: Bearer " + gToken + "\r\n";
            if (exchange(from, "POST", "/game-challenges/approve",
                         R"({"challenge_id":")" + id + R"("})", bearer)
                    .status != 200)
                break;
            std::string approved;
            putU32(approved, uint32_t(id.size()));
            approved += id;
            if (!sendMessage(fd, 19, approved)) break;
        } else if (type == 20 && body.size() >= 4) {
            if (getU32(body, 0) == 1) r.verifiedMs = msSince(start);
            break;
        }
    }
    if (keep && r.verifiedMs >= 0)
        *keep = fd;
    else
        ::close(fd);
    return r;
}

// Newcomers one after another while `running`, `gapMs` apart; prints how many got a
// challenge and how many were verified within 5 s.
struct NewcomerFigures {
    int tries = 0, challenged = 0, verified = 0;
    std::vector<double> ms;
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("  honest newcomers %s: %d tries, %d got a challenge, %d verified within 5 s",
                    what, tries, challenged, verified);
        if (!ms.empty())
            std::printf(" (median %.0f ms, max %.0f ms)", ms[ms.size() / 2], ms.back());
        std::printf("\n");
    }
};
NewcomerFigures newcomers(int directoryPort, int tries, int gapMs, std::atomic<bool>& running) {
    NewcomerFigures f;
    for (int i = 0; i < tries && running; ++i) {
        Newcomer n = newcomer(directoryPort, "127.0.0.1");
        ++f.tries;
        f.challenged += n.challengeMs >= 0;
        if (n.verifiedMs >= 0) {
            ++f.verified;
            f.ms.push_back(n.verifiedMs);
        }
        nap(running, gapMs);
    }
    return f;
}

// Connections from `addresses` addresses, `count` at a time, each reopened as the directory
// closes it; `noise` sends random bytes on each, else they stay silent.
std::thread connectionFlood(int directoryPort, int count, int addresses, bool noise,
                            std::atomic<bool>& running, std::atomic<int>& opened) {
    return std::thread([=, &running, &opened] {
        std::vector<int> conns(size_t(count), -1);
        std::vector<pollfd> fds;
        std::mt19937 rng(7);
        size_t k = 0;
        while (running) {
            for (int& fd : conns) {
                if (fd >= 0) continue;
                fd = connectTo(attacker(int(k++ % size_t(addresses))).c_str(), directoryPort);
                if (fd < 0) continue;
                opened++;
                if (noise) {
                    std::string junk(64, '\0');
                    for (char& c : junk) c = char(rng());
                    (void)::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
                }
            }
            fds.clear();
            for (int fd : conns)
                if (fd >= 0) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), noise ? 5 : 50);
            size_t j = 0;
            for (int& fd : conns) {
                if (fd < 0) continue;
                const short ev = fds[j++].revents;
                if (ev == 0) continue;
                char buf[4096];
                // Whatever the directory says is read and dropped; a hang-up reopens.
                if ((ev & (POLLHUP | POLLERR)) || ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        for (int fd : conns)
            if (fd >= 0) ::close(fd);
    });
}

void directoryRandomBytes(int directoryPort, int seconds) {
    std::printf("random bytes on connections from 200 addresses to the directory, %d s\n", seconds);
    std::atomic<bool> running{true};
    std::atomic<int> opened{0};
    std::thread flood = connectionFlood(directoryPort, 400, 200, true, running, opened);
    std::thread stop([&] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds + 1));
        running = false;
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    NewcomerFigures f = newcomers(directoryPort, 1000, 1000, running);
    stop.join();
    flood.join();
    std::printf("  attack: %d connections opened\n", opened.load());
    f.print("during the flood");
}

void challengeTable(int directoryPort) {
    std::printf("unauthenticated challenge creation from 200 addresses until the table is full\n");
    std::atomic<bool> running{true};
    std::atomic<int> created{0}, full{0};
    std::mutex m;
    std::map<int, int> counts;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int i = 0; i < 200; ++i)
        threads.emplace_back([&, i] {
            const std::string from = attacker(i);
            while (running) {
                Answer a = exchange(from.c_str(), "POST", "/game-challenges", R"({"game_id":"g"})");
                {
                    std::lock_guard lock(m);
                    counts[a.status]++;
                }
                if (a.status == 201) created++;
                if (a.status == 503 && ++full >= 400) running = false;
                if (a.status == 429) nap(running, std::max(1, a.retryAfter) * 1000);
            }
        });
    // Stops once the table answers "full" steadily, or after 60 s.
    while (running && msSince(start) < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = false;
    for (auto& th : threads) th.join();
    printStatuses("attack", counts, msSince(start) / 1000);
    std::printf("  %d created in %.1f s\n", created.load(), msSince(start) / 1000);
    std::atomic<bool> on{true};
    NewcomerFigures f = newcomers(directoryPort, 20, 100, on);
    f.print("after the table attack");
}

// Registered players held open through the flood, heartbeating as a client does.
void slotFlood(int directoryPort, int count, int addresses, int seconds) {
    std::printf(
        "%d silent connections from %d addresses to the directory, reopened as closed, "
        "%d s; 3 players registered before it\n",
        count, addresses, seconds);
    std::vector<int> players;
    for (int i = 0; i < 3; ++i) {
        int fd = -1;
        newcomer(directoryPort, ("127.0.0." + std::to_string(2 + i)).c_str(), &fd);
        if (fd >= 0) players.push_back(fd);
    }
    std::atomic<bool> running{true};
    std::atomic<int> opened{0}, dropped{0};
    std::thread beat([&] {
        while (running) {
            for (int& fd : players) {
                if (fd < 0) continue;
                char buf[4096];
                ssize_t n;
                while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
                }
                if (n == 0 || !sendMessage(fd, 3, "")) {
                    dropped++;
                    ::close(fd);
                    fd = -1;
                }
            }
            nap(running, 1000);
        }
    });
    std::thread flood = connectionFlood(directoryPort, count, addresses, false, running, opened);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    NewcomerFigures f = newcomers(directoryPort, 10, seconds * 1000 / 10, running);
    running = false;
    flood.join();
    beat.join();
    std::printf("  attack: %d connections opened; registered players: %zu, dropped %d\n",
                opened.load(), players.size(), dropped.load());
    f.print("during the flood");
    for (int fd : players)
        if (fd >= 0) ::close(fd);
}

// A private directory: how many newcomers hear from it (its first message) within 5 s.
void privateFlood(int directoryPort, int seconds) {
    std::printf("400 silent connections from 100 addresses to a private directory, %d s\n",
                seconds);
    std::atomic<bool> running{true};
    std::atomic<int> opened{0};
    std::thread flood = connectionFlood(directoryPort, 400, 100, false, running, opened);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int tries = 0, answered = 0;
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1000.0) {
        int fd = connectTo("127.0.0.1", directoryPort);
        ++tries;
        if (fd >= 0) {
            Reader r{fd, {}};
            uint32_t type = 0;
            std::string body;
            answered += r.next(Clock::now() + std::chrono::seconds(5), type, body);
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    running = false;
    flood.join();
    std::printf("  attack: %d connections opened\n  honest newcomers answered: %d of %d\n",
                opened.load(), answered, tries);
}

void raiseDescriptorLimit() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}
}  // namespace

int main(int argc, char** argv) {
    raiseDescriptorLimit();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "directory" && argc >= 6) {
        gPort = std::atoi(argv[2]);
        const int directoryPort = std::atoi(argv[3]);
        const int seconds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 15;
        Answer a = exchange("127.0.0.1", "POST", "/login", login(argv[4], argv[5]));
        gToken = member(a.body, "token");
        if (a.status != 200 || gToken.empty()) {
            std::fprintf(stderr, "the honest player could not sign in (%d)\n", a.status);
            return 1;
        }
        // Which attacks: any of "bytes", "slots" and "table", joined by commas.
        const std::string only = argc > 7 ? argv[7] : "bytes,slots,table";
        if (only.find("bytes") != std::string::npos) directoryRandomBytes(directoryPort, seconds);
        if (only.find("slots") != std::string::npos) slotFlood(directoryPort, 230, 57, 60);
        if (only.find("table") != std::string::npos) challengeTable(directoryPort);
        return 0;
    }
    if (mode == "private" && argc >= 3) {
        privateFlood(std::atoi(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 30);
        return 0;
    }
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: quorvane-account-flood PORT HONEST_USER HONEST_PASSWORD VICTIM_USER"
                     " [SECONDS]\n"
                     "       quorvane-account-flood directory SERVICE_PORT DIRECTORY_PORT"
                     " HONEST_USER HONEST_PASSWORD [SECONDS] [bytes,slots,table]\n"
                     "       quorvane-account-flood private DIRECTORY_PORT [SECONDS]\n");
        return 2;
    }
    gPort = std::atoi(argv[1]);
    int seconds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 15;
    timing(argv[4]);
    wrongPasswords(argv[2], argv[3], argv[4], seconds);
    slowHeaders(seconds);
    challenges(seconds);
    sharedAddress(argv[2], argv[3]);
    // The owner of the guessed account is the honest user here.
    distributedGuessing(argv[2], argv[3], 60);
    connectionCap(4200, 30);
    return 0;
}
