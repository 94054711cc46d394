// Account service answers: the one reader of an answer (status ladder and body) and the
// completion handler that applies a read answer to the session.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

struct Game;
struct HttpCompletion;

// Bodies above this are refused unread, and so is JSON nested deeper than kMaxAnswerDepth.
inline constexpr size_t kMaxAnswerBytes = 1u << 20;
inline constexpr int kMaxAnswerDepth = 32;
// A token, challenge id or redeem secret: 1 to 8192 characters of codes 33 to 126.
inline constexpr size_t kMaxAnswerSecretBytes = 8192;
// expires_in_seconds above a thousand years is out of range.
inline constexpr double kMaxAnswerLifetimeSeconds = 31536000000.0;

// What one answer says, read whole before anything is applied.
struct SharedAuthAnswer {
    bool ok = false;   // the kind's success, with every relied-on member valid
    std::string word;  // the reason word when not ok
    bool bodyParsed = false;
    // Kinds 1 and 9.
    std::string token;
    double expiresInSeconds = 0;  // already at least 0
    // Kinds 7 and 8.
    std::string contractStatus;
    std::string preferred;
    bool available[3] = {false, false, false};   // email, discord, push
    bool additional[3] = {false, false, false};  // with the preferred method's cleared
    // Kind 4.
    std::string challengeId;  // 1 to 128 characters of codes 33 to 126
    std::string redeemSecret;
    // Kind 6.
    int accountId = 0;
};

// The status ladder alone: the reason word for a transfer and status of a kind, or empty
// when the status is the kind's success.
std::string sharedAuthStatusWord(int kind, int transferStatus, bool hasHttpStatus, int httpStatus);
// Parses an answer body: nothing above the size cap or nested deeper than the depth cap,
// never throws. An empty optional when it is not a JSON object.
std::optional<nlohmann::json> sharedAuthParseBody(std::string_view body);
// Reads a completion of `kind` whole: the ladder, then the body's members.
SharedAuthAnswer sharedAuthReadAnswer(int kind, int transferStatus, bool hasHttpStatus,
                                      int httpStatus, std::string_view body);
// The token, challenge id and redeem secret rule.
bool sharedAuthSecretValid(const std::string& s);
// The retry-after gate's delay in ms for a 429 answer's headers: "Retry-After" (else
// "retry-after") when it reads as a finite number above 0, capped at 3600 s; else 60 s.
int64_t sharedAuthRetryAfterDelayMs(bool hasHeaders,
                                    const std::map<std::string, std::string>& headers);

// Handles one HTTP completion (the HTTP event of the server controller hands it here).
void scr_SharedAuthHTTPEvent(Game& g, const HttpCompletion& c);
// Polls the platform's HTTP client and hands every completion to scr_SharedAuthHTTPEvent.
// Run once per frame by the host loop; never blocks.
void scr_SharedAuthPoll(Game& g);
