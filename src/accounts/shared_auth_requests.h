// Account service requests: the kinds and their wire form, the single-request starters
// (sign-in, sign-out), the retry-after gate, the time-outs and the abandonment on close.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Game;

// Request kinds; 2 names no request.
enum SharedAuthKind : int {
    kAuthLogin = 1,
    kAuthLogout = 3,
    kAuthChallengeCreate = 4,
    kAuthChallengeApprove = 5,
    kAuthChallengeRedeem = 6,
    kAuthNotificationGet = 7,
    kAuthNotificationPut = 8,
    kAuthRememberedLogin = 9,
    kAuthRememberedRevoke = 10,
};

struct SharedAuthKindWire {
    const char* method = nullptr;  // nullptr: not a request kind
    const char* path = nullptr;
    bool bearer = false;
    int successStatus = 0;
};
SharedAuthKindWire sharedAuthKindWire(int kind);

// The request bodies, one JSON object each with its members in the contract's order.
// Every string value is written escaped by the JSON writer (a well-formed value arrives
// unchanged; text that is not UTF-8 has its bad bytes replaced). Kinds 3 and 7 have none.
std::string sharedAuthLoginBody(std::string_view username, std::string_view password, bool remember,
                                std::string_view deviceSecret);
std::string sharedAuthChallengeCreateBody(std::string_view gameId);
std::string sharedAuthChallengeApproveBody(std::string_view challengeId);
std::string sharedAuthChallengeRedeemBody(std::string_view challengeId,
                                          std::string_view redeemSecret);
std::string sharedAuthNotificationPutBody(std::string_view preferred,
                                          const std::vector<std::string>& additional);
std::string sharedAuthRememberedLoginBody(std::string_view username, std::string_view key);
std::string sharedAuthRememberedRevokeBody(std::string_view username,
                                           std::string_view deviceSecret);

// The header set of a request: Content-Type always, Authorization for a bearer kind.
std::vector<std::pair<std::string, std::string>> sharedAuthHeaders(int kind,
                                                                   std::string_view token);
// Starts a request of `kind` at the base address in use; the runtime's id or -1. Slot
// requests start through this too; it touches no session field.
int sharedAuthHttpStart(Game& g, int kind, std::string body, std::string_view token);
// Whether the retry-after gate holds starts back now.
bool sharedAuthRateLimited(Game& g);
// Rules 5 to 7 of every single-request starter: marks the request pending and starts it.
// Returns the id; on -1 the outcome is "request-start-failed" (kind 10 "forget-unconfirmed").
int sharedAuthStartSingle(Game& g, int kind, std::string body, std::string token);

int scr_SharedAuthBeginLogin(Game& g, std::string_view username, std::string password,
                             bool remember);
int scr_SharedAuthBeginLogout(Game& g);
// Once per frame from the network step: the time-outs of remembered and notification requests.
void scr_SharedAuthRequestTimeoutStep(Game& g);
// Part of closing the network, before the session is cleared: remembered-type requests
// are abandoned while the store is held.
void scr_SharedAuthAbandonOnClose(Game& g);
