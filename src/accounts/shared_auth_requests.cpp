// Account service requests: wire form, starters, the gate, time-outs and abandonment.
#include "accounts/shared_auth_requests.h"

#include <nlohmann/json.hpp>

#include "accounts/notification_preferences.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "platform/http.h"

namespace {
using Json = nlohmann::ordered_json;

std::string dumpBody(const Json& j) {
    // Replace, never throw: a stored or typed text that is not UTF-8 still makes valid JSON.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void secureClear(std::string& s) {
    sharedAuthWipe(s);
    s.shrink_to_fit();
}

// Resets the single request to idle after a time-out or an abandonment.
void abandonSingle(Game& g, const char* word) {
    auto& a = g.ServerController;
    // The id will never come back, so nothing may stay waiting to discard it.
    if (a.SharedAuthLoginDiscardRequestID == a.SharedAuthRequestID)
        a.SharedAuthLoginDiscardRequestID = -1;
    a.SharedAuthRequestID = -1;
    a.SharedAuthRequestKind = 0;
    a.SharedAuthLastResult = -1;
    a.SharedAuthLastError = word;
}

void block(Game& g, const std::string& name) {
    scr_SharedAuthRememberBlock(g, name);
}
void unlock(Game& g) {
    scr_SharedAuthRememberUnlock(g);
}
}  // namespace

SharedAuthKindWire sharedAuthKindWire(int kind) {
    switch (kind) {
        case kAuthLogin:
            return {"POST", "/login", false, 200};
        case kAuthLogout:
            return {"POST", "/logout", true, 204};
        case kAuthChallengeCreate:
            return {"POST", "/game-challenges", false, 201};
        case kAuthChallengeApprove:
            return {"POST", "/game-challenges/approve", true, 200};
        case kAuthChallengeRedeem:
            return {"POST", "/game-challenges/redeem", false, 200};
        case kAuthNotificationGet:
            return {"GET", "/me/notification-preferences", true, 200};
        case kAuthNotificationPut:
            return {"PUT", "/me/notification-preferences", true, 200};
        case kAuthRememberedLogin:
            return {"POST", "/login/remembered", false, 200};
        case kAuthRememberedRevoke:
            return {"POST", "/login/remembered/revoke", false, 204};
        default:
            return {};
    }
}

std::string sharedAuthLoginBody(std::string_view username, std::string_view password, bool remember,
                                std::string_view deviceSecret) {
    Json j = Json::object();
    j["username"] = username;
    j["password"] = password;
    if (remember) {
        j["remember_device"] = true;
        if (!deviceSecret.empty()) j["remembered_device_secret"] = deviceSecret;
    }
    std::string body = dumpBody(j);
    // The tree held the password too.
    j["password"].get_ref<std::string&>().assign(password.size(), '\0');
    return body;
}

std::string sharedAuthChallengeCreateBody(std::string_view gameId) {
    Json j = Json::object();
    j["game_id"] = gameId;
    return dumpBody(j);
}

std::string sharedAuthChallengeApproveBody(std::string_view challengeId) {
    Json j = Json::object();
    j["challenge_id"] = challengeId;
    return dumpBody(j);
}

std::string sharedAuthChallengeRedeemBody(std::string_view challengeId,
                                          std::string_view redeemSecret) {
    Json j = Json::object();
    j["challenge_id"] = challengeId;
    j["redeem_secret"] = redeemSecret;
    return dumpBody(j);
}

std::string sharedAuthNotificationPutBody(std::string_view preferred,
                                          const std::vector<std::string>& additional) {
    Json j = Json::object();
    j["preferred_method"] = preferred;
    j["last_chance_additional_methods"] = Json::array();
    for (const auto& m : additional) j["last_chance_additional_methods"].push_back(m);
    return dumpBody(j);
}

std::string sharedAuthRememberedLoginBody(std::string_view username, std::string_view key) {
    Json j = Json::object();
    j["username"] = username;
    j["remembered_key"] = key;
    return dumpBody(j);
}

std::string sharedAuthRememberedRevokeBody(std::string_view username,
                                           std::string_view deviceSecret) {
    Json j = Json::object();
    j["username"] = username;
    j["remembered_device_secret"] = deviceSecret;
    return dumpBody(j);
}

std::vector<std::pair<std::string, std::string>> sharedAuthHeaders(int kind,
                                                                   std::string_view token) {
    std::vector<std::pair<std::string, std::string>> h{{"Content-Type", "application/json"}};
    if (sharedAuthKindWire(kind).bearer)
        h.emplace_back("Authorization", "Bearer " + std::string(token));
    return h;
}

int sharedAuthHttpStart(Game& g, int kind, std::string body, std::string_view token) {
    SharedAuthKindWire w = sharedAuthKindWire(kind);
    if (!w.method) return -1;
    HttpRequest r;
    r.url = g.ServerController.SharedAuthBaseURL + w.path;
    r.method = w.method;
    r.headers = sharedAuthHeaders(kind, token);
    const std::string& key = g.ServerController.SharedAuthDirectoryKey;
    if (!key.empty() && (kind == kAuthChallengeCreate || kind == kAuthChallengeRedeem))
        r.headers.emplace_back("X-Directory-Key", key);
    r.body = std::move(body);
    int id = g.platform.http().request(r);
    // The request record held the body and the header: drop both at once.
    secureClear(r.body);
    for (auto& [k, v] : r.headers) secureClear(v);
    return id;
}

bool sharedAuthRateLimited(Game& g) {
    return g.platform.clock().runMs() < g.ServerController.SharedAuthRetryAfterMS;
}

int sharedAuthStartSingle(Game& g, int kind, std::string body, std::string token) {
    auto& a = g.ServerController;
    a.SharedAuthRequestKind = kind;
    a.SharedAuthRequestStartedMS = g.platform.clock().runMs();
    a.SharedAuthLastResult = 1;
    a.SharedAuthRequestID = sharedAuthHttpStart(g, kind, std::move(body), token);
    secureClear(token);
    if (a.SharedAuthRequestID < 0) {
        a.SharedAuthRequestID = -1;
        a.SharedAuthRequestKind = 0;
        a.SharedAuthLastResult = -1;
        a.SharedAuthLastError =
            kind == kAuthRememberedRevoke ? "forget-unconfirmed" : "request-start-failed";
    }
    return a.SharedAuthRequestID;
}

int scr_SharedAuthBeginLogin(Game& g, std::string_view username, std::string password,
                             bool remember) {
    auto& a = g.ServerController;
    bool remembering = remember && a.SharedAuthRememberAvailable;
    std::string user(username);
    a.SharedAuthRememberNotice.clear();
    a.SharedAuthLastError.clear();
    auto refuse = [&](const char* word) {
        a.SharedAuthLastError = word;
        secureClear(password);
        return -1;
    };
    if (a.SharedAuthRequestID >= 0) return refuse("request-pending");
    if (!scr_SharedAuthUsernameValid(user) || !scr_SharedAuthPasswordValid(password))
        return refuse("invalid-input");
    if (sharedAuthRateLimited(g)) return refuse("rate-limited");
    if (remembering && !scr_SharedAuthRememberAcquire(g, user, 5000))
        return refuse("remember-storage-unavailable");
    scr_SharedAuthClearSession(g);
    a.SharedAuthPendingUsername = user;
    a.SharedAuthRememberPendingOptIn = remembering;
    std::string body = sharedAuthLoginBody(user, password, remembering,
                                           remembering ? a.SharedAuthRememberSecret : "");
    secureClear(password);
    if (remembering) secureClear(a.SharedAuthRememberSecret);
    int id = sharedAuthStartSingle(g, kAuthLogin, std::move(body), {});
    if (id < 0) {
        a.SharedAuthPendingUsername.clear();
        a.SharedAuthRememberPendingOptIn = false;
        if (remembering) unlock(g);
    }
    return id;
}

int scr_SharedAuthBeginLogout(Game& g) {
    auto& a = g.ServerController;
    std::string token = a.SharedAuthToken;
    scr_SharedAuthClearSession(g);
    a.SharedAuthLastError.clear();
    if (token.empty()) return -1;
    if (a.SharedAuthRequestID >= 0) {
        secureClear(token);
        a.SharedAuthLastError = "request-pending";
        return -1;
    }
    if (a.SharedAuthBaseURL == a.SharedAuthProductionBaseURL) {
        a.Native->qv_push_revoke_session(token);
        secureClear(token);
        a.SharedAuthLastResult = -1;
        a.SharedAuthLastError = "logout-unconfirmed";
        return -1;
    }
    return sharedAuthStartSingle(g, kAuthLogout, {}, std::move(token));
}

void scr_SharedAuthRequestTimeoutStep(Game& g) {
    auto& a = g.ServerController;
    if (a.SharedAuthRequestID < 0) return;
    bool due =
        g.platform.clock().runMs() - a.SharedAuthRequestStartedMS >= a.SharedAuthRequestTimeoutMS;
    int kind = a.SharedAuthRequestKind;
    bool rememberKind = kind == kAuthRememberedLogin || kind == kAuthRememberedRevoke ||
                        (kind == kAuthLogin && a.SharedAuthRememberPendingOptIn);
    if (rememberKind && due) {
        if (kind == kAuthRememberedLogin || kind == kAuthLogin)
            block(g, a.SharedAuthPendingUsername);
        a.SharedAuthRememberPendingOptIn = false;
        unlock(g);
        abandonSingle(g, "remember-uncertain");
        a.SharedAuthLastHTTPStatus = 0;
    }
    if (a.SharedAuthRequestID >= 0 &&
        (a.SharedAuthRequestKind == kAuthNotificationGet ||
         a.SharedAuthRequestKind == kAuthNotificationPut) &&
        due) {
        abandonSingle(g, "request-timeout");
        a.SharedAuthLastHTTPStatus = 0;
        scr_SharedAuthNotificationFail(g, "request-timeout");
    }
}

void scr_SharedAuthAbandonOnClose(Game& g) {
    auto& a = g.ServerController;
    if (!a.SharedAuthRememberHeld) return;
    int kind = a.SharedAuthRequestID >= 0 ? a.SharedAuthRequestKind : 0;
    bool signIn =
        kind == kAuthRememberedLogin || (kind == kAuthLogin && a.SharedAuthRememberPendingOptIn);
    if (signIn) block(g, a.SharedAuthRememberUsername);
    if (signIn || kind == kAuthRememberedRevoke) {
        abandonSingle(g, "remember-uncertain");
        a.SharedAuthRememberPendingOptIn = false;
    }
    unlock(g);
}
