/*
 * Checks which URLs count as plain HTTP to this machine, then drives a real CurlHttp through
 * refused requests and failing transfers. Refusals come back at once as -1, while accepted
 * requests end as completions gathered by polling.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/curl_http.h"

namespace {

TEST(HttpClient, PlainHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8420/login", true},
        {"http://127.255.0.9/", true},
        {"HTTP://LOCALHOST:1/x", true},
        {"http://[::1]:80/", true},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://localhost.evil.example/", false},
        {"http://10.0.0.1/", false},
        {"https://127.0.0.1/", false},
        {"http://127.0.0/", false},
        {"http://127.0.0.256/", false},
        {"http://", false},
    };
    for (auto& c : cases) EXPECT_EQ(httpUrlIsLoopback(c.url), c.loopback) << c.url;
}

TEST(HttpClient, RefusesUnsafeRequestsAndNeverReusesIds) {
    CurlHttp http;
    // Each step mends what was refused before and breaks one other thing, so every -1 has a single
    // cause.
    HttpRequest r{"http://10.0.0.1/login", "POST", {}, "{}"};
    EXPECT_EQ(http.request(r), -1) << "plain HTTP off the machine";
    r.url = "ftp://127.0.0.1/x";
    EXPECT_EQ(http.request(r), -1);
    r.url = "http://127.0.0.1:9/x";
    r.method = "DELETE";
    EXPECT_EQ(http.request(r), -1);
    r.method = "POST";
    r.headers = {{"X-Bad", "a\r\nInjected: 1"}};
    EXPECT_EQ(http.request(r), -1) << "no header smuggling";
    r.headers = {{"Content-Type", "application/json"}};
    // Port 9 on loopback refuses connections: each request ends failed, ids keep rising.
    int first = http.request(r);
    int second = http.request(r);
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    std::vector<HttpCompletion> done;
    // `done` gathers completions across rounds; the cap of 2000 rounds, 2 ms apart, ends the wait
    // after some four seconds.
    for (int i = 0; i < 2000 && done.size() < 2; ++i) {
        http.poll(done);
        if (done.size() < 2) usleep(2000);
    }
    ASSERT_EQ(done.size(), 2u);
    for (auto& c : done) {
        EXPECT_LT(c.transferStatus, 0);
        EXPECT_FALSE(c.hasHttpStatus);
    }
    EXPECT_GT(http.request(r), second);
}

}  // namespace
