// libcurl multi back end of Http, plus the loopback test for plain-HTTP addresses.
#include "platform/curl_http.h"

#include <curl/curl.h>

#include <cctype>
#include <climits>
#include <mutex>

// State of one request, owned by transfers_ under its easy handle. The callbacks keep its raw
// address, so it sits on the heap and must outlive the easy handle.
struct CurlHttp::Transfer {
    int id = -1;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpCompletion done;
    bool overflow = false;
};

namespace {
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    size_t n = size * count;
    // Tested before appending: a body of exactly 16777216 bytes passes, one byte more fails.
    // Returning less than n makes libcurl end the transfer with an error, which poll reports as
    // transferStatus -1.
    if (t->done.body.size() + n > CurlHttp::kMaxBodyBytes) {
        t->overflow = true;
        return 0;  // aborts the transfer
    }
    t->done.body.append(data, n);
    return n;
}

std::string trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
        --b;
    return std::string(s.substr(a, b - a));
}

// libcurl passes one header line per call, without a terminating zero. Ignored lines must return n
// too, since any other count would abort the transfer.
size_t readHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        t->done.headers.clear();  // a new answer (after an interim 1xx) starts afresh
        return n;
    }
    size_t colon = line.find(':');
    // The blank line ending the headers has no colon and is passed over. With 256 entries stored,
    // later lines are dropped without failing the transfer.
    if (colon != std::string_view::npos && colon > 0 && t->done.headers.size() < 256)
        t->done.headers[std::string(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    return n;
}

bool isIpv4Loopback(std::string_view h) {
    int parts = 0;
    size_t i = 0;
    int first = -1;
    // The bound includes h.size(), so an empty host or a trailing dot gets one more round and
    // fails as an empty group.
    while (i <= h.size()) {
        size_t j = i;
        int v = 0;
        while (j < h.size() && std::isdigit(static_cast<unsigned char>(h[j])) && j - i < 3)
            v = v * 10 + (h[j++] - '0');
        if (j == i || v > 255) return false;
        if (parts == 0) first = v;
        ++parts;
        if (j == h.size()) break;
        if (h[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4 && first == 127;
}
}  // namespace

bool httpUrlIsLoopback(const std::string& url) {
    constexpr std::string_view scheme = "http://";
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    std::string_view rest = std::string_view(url).substr(scheme.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // What precedes an @ is user information, not the host: "localhost:80@other" would otherwise
    // be cut at the colon and pass as localhost.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string host;
    // An IPv6 host contains colons, so it is cut at its closing bracket instead; the brackets stay
    // for the comparison with "[::1]".
    if (authority.starts_with("[")) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(authority.substr(0, close + 1));
    } else {
        host = std::string(authority.substr(0, authority.find(':')));
    }
    for (char& c : host) c = char(std::tolower(static_cast<unsigned char>(c)));
    return host == "localhost" || host == "[::1]" || isIpv4Loopback(host);
}

// The multi handle (which holds a socket pair of its own) is made on the first request, so a
// program that never speaks HTTP, such as a dedicated host, holds no socket for it.
CurlHttp::CurlHttp() = default;

// Unfinished requests are dropped without a completion. Each easy handle leaves the multi handle
// before its cleanup, its header list is freed after it, and the multi handle goes last.
CurlHttp::~CurlHttp() {
    for (auto& [easy, t] : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
        curl_slist_free_all(t->headerList);
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Checks the request and queues it; the transfer itself advances only in poll. A result of -1
// means nothing was queued and no completion will follow.
int CurlHttp::request(const HttpRequest& r) {
    if (!multi_) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }
    // Refusing at INT_MAX keeps the increment of nextId_ below from overflowing.
    if (!multi_ || nextId_ == INT_MAX) return -1;
    if (r.method != "GET" && r.method != "POST" && r.method != "PUT") return -1;
    // This match is case-sensitive and needs something after the scheme; an upper-case HTTPS
    // address fails both tests and is refused.
    bool https = r.url.size() > 8 && std::string_view(r.url).substr(0, 8) == "https://";
    if (!https && !httpUrlIsLoopback(r.url)) return -1;
    // A line break in a name or value would split one header into several, and a colon in a name
    // would move the point where the value starts.
    for (const auto& [k, v] : r.headers)
        if (k.empty() || k.find_first_of(":\r\n") != std::string::npos ||
            v.find_first_of("\r\n") != std::string::npos)
            return -1;

    auto t = std::make_unique<Transfer>();
    CURL* e = curl_easy_init();
    if (!e) return -1;
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A proxy named in the environment would otherwise be asked to fetch loopback addresses.
    if (!https) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Only the headers the caller gives (curl's own Accept and Expect are switched off).
    t->headerList = curl_slist_append(t->headerList, "Accept:");
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    for (const auto& [k, v] : r.headers)
        t->headerList = curl_slist_append(t->headerList, (k + ": " + v).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        // The size comes first because COPYPOSTFIELDS copies that many bytes; without it the body
        // would end at its first zero byte. The copy is needed since r may be gone when poll sends
        // it.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(r.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        // The body options make this a POST; only the method word is replaced.
        if (r.method == "PUT") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    // On failure the list and handle are freed by hand, as Transfer's pointers do not own them.
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_slist_free_all(t->headerList);
        curl_easy_cleanup(e);
        return -1;
    }
    t->id = nextId_++;
    t->done.id = t->id;
    int id = t->id;
    transfers_[e] = std::move(t);
    return id;
}

// Does whatever work is ready without waiting, then moves finished transfers to out, so it must be
// called repeatedly until pending() is 0.
void CurlHttp::poll(std::vector<HttpCompletion>& out) {
    if (!multi_ || transfers_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(msg->easy_handle);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // An HTTP error is still a completed transfer: a 404 gives transferStatus 0 and httpStatus
        // 404.
        if (msg->data.result == CURLE_OK && status > 0) {
            t.done.transferStatus = 0;
            t.done.hasHttpStatus = true;
            t.done.httpStatus = int(status);
            t.done.hasHeaders = true;
        } else {
            // A failed transfer carries no answer worth reading, even a partial one.
            t.done.transferStatus = -1;
            t.done.headers.clear();
            t.done.body.clear();
        }
        // Removing the handle invalidates msg, so its result is read before this. t lives inside
        // the map entry, so done is moved out before the erase.
        curl_multi_remove_handle(m, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headerList);
        out.push_back(std::move(t.done));
        transfers_.erase(it);
    }
}
