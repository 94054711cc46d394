// The local account service's HTTP/1.1 front: one thread reads every connection's request
// with poll, and only a whole request reaches the worker pool. A peer that trickles its
// headers costs a descriptor and a small buffer until its deadline, never a worker, and one
// address can hold only so many connections.
#pragma once
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FrontLimits {
    int workers = 256;
    int connections = 4096;  // open at once, all addresses
    // So that filling every connection takes as many addresses as a directory has players.
    int connectionsPerAddress = 16;
    // An address that sent a request the priority hook took (a directory, verifying up to
    // 225 joining players at once), for `privilegedMs` after its latest such request.
    int privilegedPerAddress = 1024;
    int64_t privilegedMs = 600000;
    int requestMs = 5000;  // from accept to the last byte of the request
    int writeMs = 5000;
    size_t maxHeader = 16 * 1024;
    size_t maxBody = 64 * 1024;
};

class HttpFront {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // What a hook before routing did with a request.
    enum class Outcome { Unhandled, Handled, Drop };
    using PreRouting = std::function<Outcome(const httplib::Request&, httplib::Response&)>;

    explicit HttpFront(FrontLimits limits = {}) : limits_(limits) {}
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    void Get(const std::string& path, Handler h) { routes_[{"GET", path}] = std::move(h); }
    void Post(const std::string& path, Handler h) { routes_[{"POST", path}] = std::move(h); }
    void Put(const std::string& path, Handler h) { routes_[{"PUT", path}] = std::move(h); }
    void setPreRouting(PreRouting h) { preRouting_ = std::move(h); }
    // Requests this takes are served before all others (it runs on the reading thread, so it
    // must be quick).
    void setPriority(std::function<bool(const httplib::Request&)> h) { priority_ = std::move(h); }

    // Binds and listens on 127.0.0.1 (port 0: any free one); the port, or -1.
    int bindLoopback(int port);
    // Serves until stop(); false when the front could not start.
    bool run();
    // Safe from a signal handler.
    void stop();

  private:
    struct Conn {
        int fd = -1;
        std::string address;
        int port = 0;
        int64_t deadlineMs = 0;
        std::string in;
        size_t headerEnd = 0;  // 0 until the blank line is seen
        size_t bodyLength = 0;
        httplib::Request req;  // filled once its headers are in
    };
    struct Job {
        int fd = -1;
        std::string address;
        httplib::Request req;
        int status = 0;  // set: answer this status without routing
        bool first = false;
    };

    void acceptAll();
    // True when the connection is finished with (handed to a worker or closed).
    bool readSome(Conn& c);
    bool parse(Conn& c, Job& job);
    void hand(Job job);
    void work();
    void serve(Job& job);
    void answer(int fd, const httplib::Response& res, bool drop);
    void release(int fd, const std::string& address);
    // Under mutex_: whether the address sent a priority request lately.
    bool privileged(const std::string& address, int64_t nowMs);
    // When every connection is held, the oldest one still sending its request (from an
    // address without priority) makes room for a newcomer; false when there is none.
    bool evictOldestReading(std::vector<Conn>& conns, int64_t nowMs);

    FrontLimits limits_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    PreRouting preRouting_;
    std::function<bool(const httplib::Request&)> priority_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};

    std::mutex mutex_;  // guards what follows
    std::condition_variable ready_;
    std::deque<Job> jobs_, firstJobs_;
    std::map<std::string, int> perAddress_;
    std::map<std::string, int64_t> privilegedUntil_;
    int open_ = 0;
    std::vector<std::thread> workers_;
};
