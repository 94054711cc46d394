/*
 * Runs a small HTTP/1.1 server on the loopback address: one polling thread reads requests and a
 * pool of workers answers them. run() accepts a connection as a Conn, readSome() and parse() fill
 * it, and hand() queues the whole request as a Job; work() takes it, serve() routes it, answer()
 * writes the result and release() gives the slot back. The two sides share the queues, the
 * connection counts and the privileged addresses under mutex_, while the Conn list belongs to the
 * reading thread alone. Routes and hooks must be set and bindLoopback() called before run(),
 * because workers read the routes without a lock. A connection carries one request and is then
 * closed.
 */
#include "account_service/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
constexpr int kAcceptsPerTurn = 64;

// Deadlines use the steady clock, so setting the system time neither cuts a request short nor
// extends it.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A status outside the table still gives a well-formed status line: 418 goes out as "HTTP/1.1 418
// Status".
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// A short answer on a socket nobody will wait for: best effort, never blocking.
void answerAndClose(int fd, int status, const char* extraHeaders = "") {
    // `extraHeaders` must bring its own line end, as "Retry-After: 1\r\n" does, since only the
    // blank line is added after it. MSG_NOSIGNAL turns a vanished peer into an error return;
    // without it SIGPIPE would end the process.
    std::string s = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    (void)!::send(fd, s.data(), s.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

// Accepts visible ASCII only. Bytes from 0x80 up fail whether char is signed (they are negative,
// so below the blank) or unsigned (they are above 127).
bool validToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c <= ' ' || c >= 127) return false;
    return true;
}

// The casts matter: std::tolower is undefined for a negative char other than EOF.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// " \t5 " becomes "5", and a value of blanks alone becomes empty. The result points into the
// caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

// After a normal run() the workers are already joined and this only closes descriptors. When run()
// ended early, the workers still wait, so they are woken and joined here before the mutex and
// queues they use go away.
HttpFront::~HttpFront() {
    stop();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : workers_)
        if (t.joinable()) t.join();
    if (listener_ >= 0) ::close(listener_);
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

int HttpFront::bindLoopback(int port) {
    // Both ends are non-blocking: stop() cannot hang on a full pipe, and draining it in run() ends
    // when it is empty. On a failure further down, what was opened stays in the members for the
    // destructor to close.
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return -1;
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname() overwrites `a` with the bound address, which is how a request for port 0
    // learns the port the system picked.
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

// Only an atomic store and a write(), as it may run inside a signal handler, where taking mutex_
// or notifying ready_ is not allowed. The flag is set before the byte is written, so the loop that
// the byte wakes sees it. Waking the workers is left to run() and the destructor.
void HttpFront::stop() {
    stopping_.store(true);
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

// Undoes the counting done at accept, so it must run exactly once for a counted connection. Pass
// -1 when the descriptor is closed already; closing it again could hit a new connection that was
// given the same number.
void HttpFront::release(int fd, const std::string& address) {
    if (fd >= 0) ::close(fd);
    std::lock_guard lock(mutex_);
    --open_;
    auto it = perAddress_.find(address);
    // An address leaves the map with its last connection, so the map grows with open connections
    // and not with every address seen.
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

bool HttpFront::privileged(const std::string& address, int64_t nowMs) {
    auto it = privilegedUntil_.find(address);
    if (it == privilegedUntil_.end()) return false;
    if (nowMs < it->second) return true;
    // Expired entries are dropped when they are looked up, which also frees room under the
    // 256-address bound in readSome().
    privilegedUntil_.erase(it);
    return false;
}

// Only connections still in `conns` can be evicted; those handed to a worker have left the list.
// The answer closes the socket, so release() gets -1 and just adjusts the counts.
bool HttpFront::evictOldestReading(std::vector<Conn>& conns, int64_t nowMs) {
    // `conns` is in the order of acceptance.
    for (size_t i = 0; i < conns.size(); ++i) {
        {
            std::lock_guard lock(mutex_);
            if (privileged(conns[i].address, nowMs)) continue;
        }
        answerAndClose(conns[i].fd, 503, "Retry-After: 1\r\n");
        release(-1, conns[i].address);
        conns.erase(conns.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

bool HttpFront::run() {
    if (listener_ < 0) return false;
    for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
    std::vector<Conn> conns;
    std::vector<pollfd> fds;
    while (!stopping_.load()) {
        // Slots 0 and 1 are the wake pipe and the listener, so connection i sits in slot i + 2.
        // The list is rebuilt each turn because `conns` changes.
        fds.assign({{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}});
        int64_t now = nowMs();
        // Poll sleeps until the nearest deadline, at most a second. With a deadline 300 ms away
        // the timeout is 300; one that passed 20 ms ago gives -20, raised to 0, since a negative
        // timeout would wait without end.
        int64_t next = now + 1000;
        for (const Conn& c : conns) {
            fds.push_back({c.fd, POLLIN, 0});
            next = std::min(next, c.deadlineMs);
        }
        int n = ::poll(fds.data(), fds.size(), int(std::max<int64_t>(0, next - now)));
        // An interrupted poll leaves every revents at 0, so such a turn only checks deadlines.
        if (n < 0 && errno != EINTR) return false;
        if (stopping_.load()) break;
        now = nowMs();
        std::vector<Conn> kept;
        kept.reserve(conns.size());
        for (size_t i = 0; i < conns.size(); ++i) {
            Conn& c = conns[i];
            short ev = fds[i + 2].revents;
            // Input is read before the deadline is checked, so a request completed in this turn is
            // still served. A true result means the descriptor now belongs to a worker or is
            // closed, and the Conn is dropped without touching it.
            if (ev != 0 && readSome(c)) continue;
            if (now >= c.deadlineMs) {
                // The whole request has not arrived in time: a slow sender loses its slot.
                answerAndClose(c.fd, 408);
                c.fd = -1;
                release(-1, c.address);
                continue;
            }
            kept.push_back(std::move(c));
        }
        conns.swap(kept);
        if (fds[1].revents != 0) {
            // A bounded number a turn: connections arriving faster than they can be taken
            // must not keep the loop from reading the ones it has.
            for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
                sockaddr_in peer{};
                socklen_t len = sizeof peer;
                int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &len,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
                // The listener is non-blocking, so an empty backlog ends the loop here. What is
                // left after a full turn stays in the backlog and poll reports it again.
                if (fd < 0) break;
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
                Conn c;
                c.fd = fd;
                c.address = text;
                c.port = ntohs(peer.sin_port);
                c.deadlineMs = now + limits_.requestMs;
                bool full = false, refused = false;
                {
                    // The lock covers only the checks, because evictOldestReading() takes the same
                    // non-recursive mutex. The counts cannot rise in between: this thread alone
                    // adds to them.
                    std::lock_guard lock(mutex_);
                    auto mine = perAddress_.find(c.address);
                    // With a limit of 16, an address holding 16 connections is refused its 17th.
                    // Being over its own limit also means it evicts nobody.
                    refused = mine != perAddress_.end() &&
                              mine->second >= (privileged(c.address, now)
                                                   ? limits_.privilegedPerAddress
                                                   : limits_.connectionsPerAddress);
                    full = open_ >= limits_.connections;
                }
                // A flood that holds every connection open cannot keep a whole request out.
                if (!refused && full) refused = !evictOldestReading(conns, now);
                if (refused) {
                    // A refused connection was never counted, so it is closed without release().
                    answerAndClose(fd, 503, "Retry-After: 1\r\n");
                    continue;
                }
                {
                    std::lock_guard lock(mutex_);
                    ++perAddress_[c.address];
                    ++open_;
                }
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // Appending keeps `conns` in order of acceptance, which eviction relies on to find
                // the oldest.
                conns.push_back(std::move(c));
            }
        }
        if (fds[0].revents != 0) {
            char buf[16];
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
    }
    // Requests still incomplete at the stop are closed without an answer; whole ones already
    // queued are still served by the workers before they exit.
    for (Conn& c : conns) release(c.fd, c.address);
    {
        std::lock_guard lock(mutex_);
        // stop() set the flag without the lock. Setting it again under mutex_ keeps a worker from
        // testing the condition just before and then sleeping through the notify.
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : workers_) t.join();
    workers_.clear();
    return true;
}

bool HttpFront::readSome(Conn& c) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        // Zero means the peer closed its side before the request was whole.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            release(c.fd, c.address);
            return true;
        }
        // Nothing more to read for now: the partial request stays in `c` until poll reports new
        // bytes or its deadline passes.
        if (n < 0) return false;
        c.in.append(buf, size_t(n));
        Job job;
        job.fd = c.fd;
        job.address = c.address;
        if (parse(c, job)) {
            if (priority_ && priority_(job.req)) {
                job.first = true;
                // The guard ends with this block, before hand() locks the same mutex. At 256
                // remembered addresses a new one is not added, though its request still goes
                // first, while known ones keep being renewed.
                std::lock_guard lock(mutex_);
                if (privilegedUntil_.size() < 256 || privilegedUntil_.count(c.address))
                    privilegedUntil_[c.address] = nowMs() + limits_.privilegedMs;
            }
            hand(std::move(job));
            return true;
        }
        // A status of 0 after a failed parse means more bytes are needed, so the loop reads on.
        if (job.status != 0) {
            answerAndClose(c.fd, job.status);
            release(-1, c.address);
            return true;
        }
    }
}

// True once the request is whole (moved into `job`); a refusal sets job.status.
bool HttpFront::parse(Conn& c, Job& job) {
    if (c.headerEnd == 0) {
        // The search covers the whole buffer each time, so a blank line split across two reads is
        // found.
        size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (c.in.size() > limits_.maxHeader) job.status = 431;
            return false;
        }
        // The blank line may arrive in the same read that crosses the limit, so the size is
        // checked here as well.
        if (end > limits_.maxHeader) {
            job.status = 431;
            return false;
        }
        // With the blank line at offset 100 the body starts at 104; a Content-Length of 20 then
        // makes the request whole at 124 bytes.
        c.headerEnd = end + 4;
        std::string_view head(c.in.data(), end);
        size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        // In "GET /a?x=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters
        // from 4 and the path is "/a". A line with a single blank has a == b and is refused;
        // further blanks end up inside the target, which validToken() rejects.
        size_t a = line.find(' '), b = line.rfind(' ');
        if (a == std::string_view::npos || b <= a) {
            job.status = 400;
            return false;
        }
        std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1),
                         version = line.substr(b + 1);
        if (!validToken(method) || !validToken(target) || !version.starts_with("HTTP/1.")) {
            job.status = 400;
            return false;
        }
        // Copies are needed: the views point into c.in, which moves when more body bytes are
        // appended.
        c.req.method = std::string(method);
        c.req.target = std::string(target);
        c.req.path = std::string(target.substr(0, target.find('?')));
        c.req.version = std::string(version);
        std::string_view rest =
            lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
        bool sized = false;
        while (!rest.empty()) {
            size_t e = rest.find("\r\n");
            std::string_view h = rest.substr(0, e);
            rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
            size_t colon = h.find(':');
            // A blank before the colon fails here too, and so does a continuation line that starts
            // with a blank.
            if (colon == std::string_view::npos || !validToken(h.substr(0, colon))) {
                job.status = 400;
                return false;
            }
            std::string name(h.substr(0, colon));
            std::string value(trim(h.substr(colon + 1)));
            if (sameWord(name, "Transfer-Encoding")) {
                job.status = 411;  // bodies come with their length
                return false;
            }
            if (sameWord(name, "Content-Length")) {
                char* endp = nullptr;
                unsigned long long v = std::strtoull(value.c_str(), &endp, 10);
                // Repeated lengths must agree: 5 and 5 pass, 5 and 6 give 400. A number too big
                // for strtoull comes back as the largest value and falls to the size limit below.
                if (value.empty() || *endp != '\0' || (sized && v != c.bodyLength)) {
                    job.status = 400;
                    return false;
                }
                if (v > limits_.maxBody) {
                    job.status = 413;
                    return false;
                }
                c.bodyLength = size_t(v);
                sized = true;
            }
            c.req.headers.emplace(std::move(name), std::move(value));
        }
    }
    if (c.in.size() < c.headerEnd + c.bodyLength) return false;
    // Bytes beyond the announced length are ignored, as the connection closes after one answer.
    c.req.body = c.in.substr(c.headerEnd, c.bodyLength);
    c.req.remote_addr = c.address;
    c.req.remote_port = c.port;
    job.req = std::move(c.req);
    return true;
}

void HttpFront::hand(Job job) {
    {
        std::lock_guard lock(mutex_);
        (job.first ? firstJobs_ : jobs_).push_back(std::move(job));
    }
    // One job needs one worker, and notifying after the lock is released lets it take the mutex at
    // once.
    ready_.notify_one();
}

void HttpFront::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(
                lock, [this] { return stopping_.load() || !jobs_.empty() || !firstJobs_.empty(); });
            std::deque<Job>& from = firstJobs_.empty() ? jobs_ : firstJobs_;
            // Both queues are empty here, so the wake came from stopping. While jobs remain a
            // stopping worker keeps taking them.
            if (from.empty()) return;
            job = std::move(from.front());
            from.pop_front();
        }
        serve(job);
        // The slot stays counted until the answer is written, so connections in the hands of
        // workers count against both limits.
        release(job.fd, job.address);
    }
}

void HttpFront::serve(Job& job) {
    httplib::Response res;
    if (preRouting_) {
        Outcome o = preRouting_(job.req, res);
        if (o == Outcome::Drop) return answer(job.fd, res, true);
        if (o == Outcome::Handled) return answer(job.fd, res, false);
    }
    // Lookup is by exact method and path, so a known path asked with another method also gets 404.
    auto it = routes_.find({job.req.method, job.req.path});
    if (it == routes_.end()) {
        res.status = 404;
    } else {
        try {
            it->second(job.req, res);
        } catch (...) {
            // A fresh response drops whatever headers or body the handler had set before it threw.
            res = httplib::Response();
            res.status = 500;
        }
    }
    answer(job.fd, res, false);
}

// The answer, written within the write deadline; `drop` sends the head of an answer and hangs
// up before its body, for fault tests.
void HttpFront::answer(int fd, const httplib::Response& res, bool drop) {
    int status = res.status <= 0 ? 500 : res.status;
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    size_t length = drop ? 64 : res.body.size();
    if (status != 204) out += "Content-Length: " + std::to_string(length) + "\r\n";
    for (const auto& [k, v] : res.headers) {
        // A handler never writes outside input into a header name; a value is kept to one line.
        if (v.find_first_of("\r\n") != std::string::npos) continue;
        out += k + ": " + v + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    if (!drop && status != 204) out += res.body;
    int64_t deadline = nowMs() + limits_.writeMs;
    size_t sent = 0;
    // The socket is non-blocking, so a send may take only part of `out`. When it takes nothing,
    // poll waits for room for what is left of writeMs. Returning early leaves the descriptor open
    // for release() in work() to close.
    while (sent < out.size()) {
        ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
        int64_t left = deadline - nowMs();
        if (left <= 0) return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    if (!drop) ::shutdown(fd, SHUT_WR);
}
