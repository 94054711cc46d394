// Test doubles for the accounts code: a scripted HTTP client, a recording native extension,
// and a Game on the test platform wired to them.
#pragma once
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
    int request(const HttpRequest& r) override {
        if (refuse) return -1;
        requests.push_back(r);
        return nextId++;
    }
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
    std::vector<std::string> calls;
    int available = 0;
};

class ScriptedPlatform : public TestPlatform {
  public:
    Http& http() override { return scripted; }
    ScriptedHttp scripted;
};

// A fresh Game with an initialised session on the scripted platform.
struct AccountsGame {
    AccountsGame() {
        g.ServerController.Native = &native;
        scr_SharedAuthInit(g);
    }
    ScriptedPlatform p;
    Game g{p};
    RecordingNative native;
    obj_ServerController& a = g.ServerController;

    // A completion of the last started request.
    HttpCompletion answer(int status, std::string body = {}, int transfer = 0) {
        HttpCompletion c;
        c.id = a.SharedAuthRequestID;
        c.transferStatus = transfer;
        c.hasHttpStatus = transfer >= 0;
        c.httpStatus = status;
        c.hasHeaders = transfer >= 0;
        c.body = std::move(body);
        return c;
    }
};
