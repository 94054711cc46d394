// Test doubles for the accounts code: a scripted HTTP client, a recording native extension,
// and a Game on the test platform wired to them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounts/native_extension.h"
#include "game.h"
#include "platform/http.h"
#include "platform/test_platform.h"

// Records every request and hands out ids; completions are delivered by the test.
class ScriptedHttp : public Http {
  public:
    // Returns -1 before anything is recorded, so a refused request leaves both `requests` and
    // `nextId` as they were. Ids count up from 0 in step with the vector: the first accepted
    // request gets id 0 and sits at requests[0], unless a test changes either member.
    int request(const HttpRequest& r) override {
        if (refuse) return -1;
        requests.push_back(r);
        return nextId++;
    }
    // Adds nothing to the vector, and `pending` answers 0 even with requests recorded, so a
    // completion reaches the accounts code only when a test passes one in.
    void poll(std::vector<HttpCompletion>&) override {}
    int pending() const override { return 0; }

    std::vector<HttpRequest> requests;
    int nextId = 0;
    bool refuse = false;
};

// Every call is recorded by name; the store says what the test sets.
class RecordingNative : public DesktopNativeExtension {
  public:
    int qv_android_available() override {
        calls.push_back("qv_android_available");
        return available;
    }
    void qv_push_clear() override { calls.push_back("qv_push_clear"); }
    void qv_push_suspend() override { calls.push_back("qv_push_suspend"); }
    void qv_push_revoke_session(const std::string& token) override {
        calls.push_back("qv_push_revoke_session:" + token);
    }
    // The remembered store: records by "scope:name", the lock's answer, the write's result.
    int qv_android_lock(int scope, const std::string& name, int waitMs) override {
        calls.push_back("qv_android_lock:" + std::to_string(scope) + ":" + name + ":" +
                        std::to_string(waitMs));
        return lockResult;
    }
    // A missing record and one holding empty text both return an empty string; `lastStatus` tells
    // them apart, 0 for a miss and 1 for a hit, until the next read or clear.
    std::string qv_android_read(int scope, const std::string& name) override {
        calls.push_back("qv_android_read:" + std::to_string(scope) + ":" + name);
        auto it = records.find(std::to_string(scope) + ":" + name);
        lastStatus = it == records.end() ? 0 : 1;
        return it == records.end() ? std::string() : it->second;
    }
    int qv_android_status() override {
        calls.push_back("qv_android_status");
        return lastStatus;
    }
    // Resets only the status; the entries in `records` stay.
    void qv_android_clear() override {
        calls.push_back("qv_android_clear");
        lastStatus = 0;
    }
    // The record is stored only while `writeResult` is 1, so a test can script a failed write that
    // leaves the old record in place. The expiry loses its fraction: scope 0, name "n", value "k"
    // and expiry 99.7 store "v2|k|99" under "0:n". `lastStatus` is not touched.
    int qv_android_write(int scope, const std::string& name, const std::string& keyAndSecret,
                         double expiry) override {
        calls.push_back("qv_android_write:" + std::to_string(scope) + ":" + name + ":" +
                        keyAndSecret + ":" + std::to_string(int64_t(expiry)));
        if (writeResult == 1)
            records[std::to_string(scope) + ":" + name] =
                "v2|" + keyAndSecret + "|" + std::to_string(int64_t(expiry));
        return writeResult;
    }
    int qv_android_delete(int scope, const std::string& name) override {
        calls.push_back("qv_android_delete:" + std::to_string(scope) + ":" + name);
        return records.erase(std::to_string(scope) + ":" + name) ? 1 : 0;
    }
    void qv_android_unlock() override { calls.push_back("qv_android_unlock"); }
    // The third string is not recorded, so tests can compare only the token and the account.
    void qv_push_session(const std::string& token, const std::string& account,
                         const std::string&) override {
        calls.push_back("qv_push_session:" + token + ":" + account);
    }
    double qv_push_revision() override {
        calls.push_back("qv_push_revision");
        return revision;
    }
    void qv_push_settings() override { calls.push_back("qv_push_settings"); }

    std::vector<std::string> calls;
    int available = 0;
    int lockResult = 1;
    int writeResult = 1;
    int lastStatus = 0;
    double revision = 0;
    std::map<std::string, std::string> records;
};

class ScriptedPlatform : public TestPlatform {
  public:
    Http& http() override { return scripted; }
    ScriptedHttp scripted;
};

// A fresh Game with an initialised session on the scripted platform.
struct AccountsGame {
    // The body runs after all members are built, so `native` exists here although it is declared
    // after `g`. It is attached first to be in place when scr_SharedAuthInit runs.
    AccountsGame() {
        g.ServerController.Native = &native;
        scr_SharedAuthInit(g);
    }
    // Declaration order matters: `g` is constructed from `p`, and `a` refers into `g`. Destruction
    // runs in reverse, so `p` outlives `g`.
    ScriptedPlatform p;
    Game g{p};
    RecordingNative native;
    obj_ServerController& a = g.ServerController;

    // A completion of the last started request.
    HttpCompletion answer(int status, std::string body = {}, int transfer = 0) {
        HttpCompletion c;
        // The id is read at the moment of the call, so build the answer while the request it
        // belongs to is still the current one.
        c.id = a.SharedAuthRequestID;
        c.transferStatus = transfer;
        // A negative transfer status stands for a failed transfer: answer(0, {}, -1) has neither
        // status nor headers, while answer(200) has both.
        c.hasHttpStatus = transfer >= 0;
        c.httpStatus = status;
        c.hasHeaders = transfer >= 0;
        c.body = std::move(body);
        return c;
    }
};
