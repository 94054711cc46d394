// Asynchronous HTTP: requests that return an id at once and completion records polled per frame.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string url;
    std::string method;  // "GET", "POST" or "PUT"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// What a finished (or failed) request leaves. Header names keep the spelling the answer used.
struct HttpCompletion {
    int id = -1;
    // 1 a progress report, 0 finished, negative failed (no usable answer).
    int transferStatus = 0;
    bool hasHttpStatus = false;
    int httpStatus = 0;
    bool hasHeaders = false;
    std::map<std::string, std::string> headers;
    std::string body;
};

class Http {
  public:
    virtual ~Http() = default;
    // Starts a request; its id (0 or more, never reused by this client), or -1 when it
    // cannot start. Never blocks.
    virtual int request(const HttpRequest& r) = 0;
    // Appends every completion that has arrived since the last poll. Never blocks.
    virtual void poll(std::vector<HttpCompletion>& out) = 0;
    // Requests started and not yet delivered as completions.
    virtual int pending() const = 0;
};

// A back end without HTTP: nothing starts.
class NoHttp : public Http {
  public:
    int request(const HttpRequest&) override { return -1; }
    void poll(std::vector<HttpCompletion>&) override {}
    int pending() const override { return 0; }
};

// True for http:// addresses whose host is a loopback address (127.0.0.0/8, ::1, localhost):
// the only places plain HTTP may go.
bool httpUrlIsLoopback(const std::string& url);
