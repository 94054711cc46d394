// Request slots and game challenges: the table, the three starters and their answers.
#include "accounts/shared_auth_slots.h"

#include <cmath>

#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "platform/http.h"

namespace {

int capacity(const obj_ServerController& a) {
    return int(a.SharedAuthRequestStateAR.size());
}

void freeSlot(obj_ServerController& a, size_t i) {
    a.SharedAuthRequestStateAR[i] = 0;
    a.SharedAuthRequestIDAR[i] = -1;
    a.SharedAuthRequestKindAR[i] = 0;
    a.SharedAuthRequestOwnerAR[i] = -1;
    a.SharedAuthRequestErrorAR[i].clear();
    a.SharedAuthRequestChallengeIDAR[i].clear();
    sharedAuthWipe(a.SharedAuthRequestRedeemSecretAR[i]);
    a.SharedAuthRequestExpiresMSAR[i] = 0;
    a.SharedAuthRequestAccountIDAR[i] = 0;
}

// The shared shape of the three starters once their own checks have passed.
int startChallenge(Game& g, int kind, int owner, std::string body, const std::string& token,
                   const std::string& challengeId, const std::string& redeemSecret) {
    obj_ServerController& a = g.ServerController;
    const int slot = scr_SharedAuthRequestReserve(g, kind, owner);
    if (slot < 0) {
        a.SharedAuthLastError = "request-capacity";
        return -1;
    }
    const size_t i = size_t(slot);
    a.SharedAuthRequestChallengeIDAR[i] = challengeId;
    a.SharedAuthRequestRedeemSecretAR[i] = redeemSecret;
    a.SharedAuthLastResult = 1;
    const int id = sharedAuthHttpStart(g, kind, std::move(body), token);
    if (id < 0) {
        scr_SharedAuthRequestRelease(g, slot);
        a.SharedAuthLastResult = -1;
        a.SharedAuthLastError = "request-start-failed";
        return -1;
    }
    a.SharedAuthRequestIDAR[i] = id;
    return id;
}

}  // namespace

void sharedAuthSlotsReset(Game& g) {
    obj_ServerController& a = g.ServerController;
    const size_t n = size_t(std::max(0, a.SharedAuthRequestCapacity));
    a.SharedAuthRequestStateAR.assign(n, 0);
    a.SharedAuthRequestIDAR.assign(n, -1);
    a.SharedAuthRequestKindAR.assign(n, 0);
    a.SharedAuthRequestOwnerAR.assign(n, -1);
    a.SharedAuthRequestErrorAR.assign(n, {});
    a.SharedAuthRequestChallengeIDAR.assign(n, {});
    for (std::string& s : a.SharedAuthRequestRedeemSecretAR) sharedAuthWipe(s);
    a.SharedAuthRequestRedeemSecretAR.assign(n, {});
    a.SharedAuthRequestExpiresMSAR.assign(n, 0);
    a.SharedAuthRequestAccountIDAR.assign(n, 0);
}

int scr_SharedAuthRequestReserve(Game& g, double kind, int owner) {
    obj_ServerController& a = g.ServerController;
    for (int s = 0; s < capacity(a); ++s) {
        const size_t i = size_t(s);
        if (a.SharedAuthRequestStateAR[i] != 0) continue;
        freeSlot(a, i);
        a.SharedAuthRequestStateAR[i] = 1;
        a.SharedAuthRequestIDAR[i] = -2;
        a.SharedAuthRequestKindAR[i] = std::isfinite(kind) ? int(std::trunc(kind)) : 0;
        a.SharedAuthRequestOwnerAR[i] = owner;
        return s;
    }
    return -1;
}

int scr_SharedAuthRequestFind(Game& g, int requestId) {
    const obj_ServerController& a = g.ServerController;
    for (int s = 0; s < capacity(a); ++s) {
        const size_t i = size_t(s);
        if (a.SharedAuthRequestStateAR[i] != 0 && a.SharedAuthRequestIDAR[i] == requestId) return s;
    }
    return -1;
}

bool scr_SharedAuthRequestRelease(Game& g, double slot) {
    obj_ServerController& a = g.ServerController;
    if (!std::isfinite(slot)) return false;
    const double whole = std::trunc(slot);
    if (whole < 0 || whole >= capacity(a)) return false;
    freeSlot(a, size_t(whole));
    return true;
}

bool scr_SharedAuthRequestReleaseOwner(Game& g, int owner) {
    obj_ServerController& a = g.ServerController;
    for (size_t i = 0; i < a.SharedAuthRequestStateAR.size(); ++i) {
        if (a.SharedAuthRequestStateAR[i] != 0 && a.SharedAuthRequestOwnerAR[i] == owner)
            freeSlot(a, i);
    }
    return true;
}

bool scr_SharedAuthRequestClearAll(Game& g) {
    obj_ServerController& a = g.ServerController;
    for (size_t i = 0; i < a.SharedAuthRequestStateAR.size(); ++i) freeSlot(a, i);
    return true;
}

int scr_SharedAuthBeginChallengeCreate(Game& g, int owner) {
    obj_ServerController& a = g.ServerController;
    a.SharedAuthLastError.clear();
    if (sharedAuthRateLimited(g)) {
        a.SharedAuthLastError = "rate-limited";
        return -1;
    }
    return startChallenge(g, kAuthChallengeCreate, owner,
                          sharedAuthChallengeCreateBody(a.SharedAuthGameID), {}, {}, {});
}

int scr_SharedAuthBeginChallengeApprove(Game& g, std::string challengeId, int owner) {
    obj_ServerController& a = g.ServerController;
    a.SharedAuthLastError.clear();
    const char* refusal = nullptr;
    if (a.SharedAuthToken.empty())
        refusal = "missing-token";
    else if (challengeId.empty() || challengeId.size() > 128)
        refusal = "invalid-challenge";
    else if (sharedAuthRateLimited(g))
        refusal = "rate-limited";
    if (refusal) {
        a.SharedAuthLastError = refusal;
        return -1;
    }
    return startChallenge(g, kAuthChallengeApprove, owner,
                          sharedAuthChallengeApproveBody(challengeId), a.SharedAuthToken,
                          challengeId, {});
}

int scr_SharedAuthBeginChallengeRedeem(Game& g, std::string challengeId, std::string redeemSecret,
                                       int owner) {
    obj_ServerController& a = g.ServerController;
    a.SharedAuthLastError.clear();
    const char* refusal = nullptr;
    if (challengeId.empty() || redeemSecret.empty())
        refusal = "missing-challenge";
    else if (challengeId.size() > 128 || redeemSecret.size() > 256)
        refusal = "invalid-challenge";
    else if (sharedAuthRateLimited(g))
        refusal = "rate-limited";
    int id = -1;
    if (refusal) {
        a.SharedAuthLastError = refusal;
    } else {
        id = startChallenge(g, kAuthChallengeRedeem, owner,
                            sharedAuthChallengeRedeemBody(challengeId, redeemSecret), {},
                            challengeId, redeemSecret);
    }
    sharedAuthWipe(redeemSecret);
    return id;
}

bool scr_SharedAuthChallengeHTTPEvent(Game& g, double slot, const HttpCompletion& c) {
    obj_ServerController& a = g.ServerController;
    if (!std::isfinite(slot)) return false;
    const double whole = std::trunc(slot);
    if (whole < 0 || whole >= capacity(a)) return false;
    const size_t i = size_t(whole);
    if (a.SharedAuthRequestStateAR[i] == 0) return false;
    if (c.transferStatus == 1) return true;

    const int64_t now = g.platform.clock().runMs();
    const int kind = a.SharedAuthRequestKindAR[i];
    const int status = c.hasHttpStatus ? c.httpStatus : 0;
    a.SharedAuthLastHTTPStatus = status;
    a.SharedAuthLastError.clear();

    const SharedAuthAnswer ans =
        sharedAuthReadAnswer(kind, c.transferStatus, c.hasHttpStatus, status, c.body);
    if (c.transferStatus >= 0) {
        if (status == 429)
            a.SharedAuthRetryAfterMS = now + sharedAuthRetryAfterDelayMs(c.hasHeaders, c.headers);
        if (status == 401 && kind == kAuthChallengeApprove) scr_SharedAuthClearSession(g);
        if ((status == 404 || ans.ok) && kind == kAuthChallengeRedeem)
            sharedAuthWipe(a.SharedAuthRequestRedeemSecretAR[i]);
    }
    if (ans.ok) {
        a.SharedAuthRequestStateAR[i] = 2;
        if (kind == kAuthChallengeCreate) {
            a.SharedAuthRequestChallengeIDAR[i] = ans.challengeId;
            a.SharedAuthRequestRedeemSecretAR[i] = ans.redeemSecret;
            a.SharedAuthRequestExpiresMSAR[i] = now + int64_t(ans.expiresInSeconds * 1000.0);
        } else if (kind == kAuthChallengeRedeem) {
            a.SharedAuthRequestAccountIDAR[i] = ans.accountId;
        }
        a.SharedAuthLastResult = 2;
    } else {
        a.SharedAuthRequestStateAR[i] = -1;
        a.SharedAuthRequestErrorAR[i] = ans.word;
        a.SharedAuthLastResult = -1;
        a.SharedAuthLastError = ans.word;
    }
    return true;
}
