// The libcurl back end of Http: one multi handle, driven without blocking from poll().
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "platform/http.h"

// HTTPS with certificate and host-name checks; plain HTTP only to loopback; no redirects are
// followed (so an Authorization header never reaches another origin); every request ends
// within its time-out with a completion, failed if need be; an answer body above the cap
// fails the transfer instead of growing without bound.
class CurlHttp : public Http {
  public:
    static constexpr long kTimeoutMs = 30000;
    static constexpr size_t kMaxBodyBytes = 16u << 20;

    CurlHttp();
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    int request(const HttpRequest& r) override;
    void poll(std::vector<HttpCompletion>& out) override;
    int pending() const override { return int(transfers_.size()); }

    struct Transfer;

  private:
    void* multi_ = nullptr;
    int nextId_ = 0;
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
};
