// Account service answers: reading them whole, then applying them to the session.
#include "accounts/shared_auth_answers.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "accounts/notification_preferences.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "game.h"
#include "platform/http.h"

namespace {
using Json = nlohmann::json;

// Turns finished HTTP requests to the account service into changes of the session. The poll passes
// each completion to the event handler, which forwards those of a challenge slot and matches the
// others against the single pending request id. The status is first reduced to a word; only when
// that is empty is the body parsed, within size and depth limits, and given to the reader for its
// kind. A reader leaves ok false unless the required fields hold. The handler then stores the
// result and settles the hold, record and block list of a remembered sign-in.
bool notificationKind(int kind) {
    return kind == kAuthNotificationGet || kind == kAuthNotificationPut;
}

// The index is the position in the answer's available and additional arrays: 0 email, 1 discord, 2
// push. Unknown names and values that are not text give -1.
int methodIndex(const Json& v) {
    if (!v.is_string()) return -1;
    const auto& s = v.get_ref<const std::string&>();
    if (s == "email") return 0;
    if (s == "discord") return 1;
    if (s == "push") return 2;
    return -1;
}

// Nesting depth outside strings, read without building anything.
bool depthWithin(std::string_view body, int limit) {
    // Brackets inside strings do not count, so {"a":"[["} has depth 1. The escape flag keeps an
    // escaped quote from ending the string early.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The limit itself is allowed: with a limit of 2, "[[" passes and "[[[" fails.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // Unbalanced or malformed text may pass here; the parser refuses it afterwards.
    return true;
}

// Needs both the token and its lifetime; a missing or mistyped field returns early with ok still
// false.
void readLogin(const Json& j, SharedAuthAnswer& a) {
    auto t = j.find("token");
    auto e = j.find("expires_in_seconds");
    if (t == j.end() || e == j.end() || !t->is_string() || !e->is_number()) return;
    const auto& token = t->get_ref<const std::string&>();
    double secs = e->get<double>();
    // A lifetime above the maximum refuses the whole answer instead of being cut down to it.
    if (!sharedAuthSecretValid(token) || !std::isfinite(secs) || secs > kMaxAnswerLifetimeSeconds)
        return;
    a.token = token;
    // A negative lifetime becomes 0, which makes the token expire at the moment its answer is
    // handled.
    a.expiresInSeconds = std::max(0.0, secs);
    a.ok = true;
}

// Strict about the status and the preferred method, lenient about list entries: an odd entry is
// skipped, while an unknown status or preferred method refuses the answer.
void readNotification(const Json& j, SharedAuthAnswer& a) {
    auto st = j.find("status");
    auto methods = j.find("methods");
    if (st == j.end() || methods == j.end() || !st->is_string()) return;
    const auto& status = st->get_ref<const std::string&>();
    if (status != "needs_selection" && status != "configured" && status != "repair_required")
        return;
    a.contractStatus = status;
    auto pref = j.find("preferred_method");
    if (pref != j.end() && pref->is_string()) {
        a.preferred = pref->get_ref<const std::string&>();
        // An empty preferred text is accepted and means that no method is preferred.
        if (!a.preferred.empty() && methodIndex(*pref) < 0) return;
    }
    if (methods->is_array()) {
        for (const auto& m : *methods) {
            if (!m.is_object() || !m.contains("method") || !m.contains("available")) continue;
            int i = methodIndex(m["method"]);
            // Only a JSON true makes a method available. If a method is listed twice, the later
            // entry wins.
            if (i >= 0) a.available[i] = m["available"].is_boolean() && m["available"].get<bool>();
        }
    }
    auto extra = j.find("last_chance_additional_methods");
    if (extra != j.end() && extra->is_array())
        for (const auto& m : *extra)
            if (int i = methodIndex(m); i >= 0) a.additional[i] = true;
    // The preferred method is never also an additional one. With "email" preferred and
    // ["email","push"] listed, only push stays set; this must run after the loop that sets the
    // flags.
    if (int i = methodIndex(Json(a.preferred)); i >= 0) a.additional[i] = false;
    a.ok = true;
}

void readChallenge(const Json& j, SharedAuthAnswer& a) {
    auto id = j.find("challenge_id");
    auto secret = j.find("redeem_secret");
    auto e = j.find("expires_in_seconds");
    if (id == j.end() || secret == j.end() || e == j.end() || !id->is_string() ||
        !secret->is_string() || !e->is_number())
        return;
    const auto& idText = id->get_ref<const std::string&>();
    const auto& secretText = secret->get_ref<const std::string&>();
    const double secs = e->get<double>();
    // The id passes the same character check as the secret but has a tighter length limit of 128
    // bytes.
    if (idText.size() > 128 || !sharedAuthSecretValid(idText) ||
        !sharedAuthSecretValid(secretText) || !std::isfinite(secs) ||
        secs > kMaxAnswerLifetimeSeconds)
        return;
    a.expiresInSeconds = std::max(0.0, secs);
    a.challengeId = idText;
    a.redeemSecret = secretText;
    a.ok = true;
}

// Only a JSON true approves; the text "true" or the number 1 does not.
void readApproval(const Json& j, SharedAuthAnswer& a) {
    auto v = j.find("approved");
    a.ok = v != j.end() && v->is_boolean() && v->get<bool>();
}

void readRedeem(const Json& j, SharedAuthAnswer& a) {
    auto v = j.find("valid");
    auto id = j.find("account_id");
    if (v == j.end() || !v->is_boolean() || !v->get<bool>() || id == j.end()) return;
    // Any JSON number counts by its whole part; text and out-of-range values do not.
    if (!id->is_number()) return;
    // 7.9 counts as account 7, while 0.5 becomes 0 and is refused. The upper bound is the largest
    // 32-bit int, which keeps the conversion below defined.
    const double n = std::trunc(id->get<double>());
    if (!std::isfinite(n) || n < 1 || n > 2147483647.0) return;
    a.accountId = int(n);
    a.ok = true;
}
}  // namespace

// Accepts bytes 33 to 126, which is printable ASCII without the space, and refuses empty or
// overlong text.
bool sharedAuthSecretValid(const std::string& s) {
    if (s.empty() || s.size() > kMaxAnswerSecretBytes) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

// Returns an empty word for the expected success, otherwise the reason for the failure. The order
// counts: a failed transfer wins over any HTTP status, and 429 and 401 mean the same for every
// kind before the rules of single kinds apply.
std::string sharedAuthStatusWord(int kind, int transferStatus, bool hasHttpStatus, int httpStatus) {
    int s = hasHttpStatus ? httpStatus : 0;
    if (transferStatus < 0) return "service-unavailable";
    if (s == 429) return "rate-limited";
    if (s == 401) return "invalid-or-expired";
    // A 409 depends on the kind: here for saving preferences, below for approving a challenge. For
    // other kinds it falls through to the checks at the end.
    if (s == 409 && kind == kAuthNotificationPut) return "destination-unavailable";
    if (s == 404 && (kind == kAuthChallengeApprove || kind == kAuthChallengeRedeem))
        return "challenge-unavailable";
    if (s == 409 && kind == kAuthChallengeApprove) return "challenge-conflict";
    if (s == 413) return "request-too-large";
    if (s == 503) return "service-unavailable";
    if (s == 422) return "invalid-request";
    if (kind == kAuthLogout) return s == 204 ? "" : "logout-unconfirmed";
    // A confirmed revoke gives a word too, so callers must compare with "forget-confirmed" and not
    // test for empty.
    if (kind == kAuthRememberedRevoke) return s == 204 ? "forget-confirmed" : "forget-unconfirmed";
    int success = sharedAuthKindWire(kind).successStatus;
    // The test against 0 keeps a kind without a success status from matching an answer without an
    // HTTP status, as both are 0 here.
    return s == success && success != 0 ? "" : "unexpected-response";
}

// Size and depth are checked before parsing, so a huge or deeply nested body never reaches the
// parser. The parser is told not to throw; bad text comes back as discarded, and a top level other
// than an object is refused as well.
std::optional<Json> sharedAuthParseBody(std::string_view body) {
    if (body.size() > kMaxAnswerBytes || !depthWithin(body, kMaxAnswerDepth)) return std::nullopt;
    Json j = Json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Reads an answer without touching the session. For a revoke it returns at the first check, since
// the word for that kind is never empty.
SharedAuthAnswer sharedAuthReadAnswer(int kind, int transferStatus, bool hasHttpStatus,
                                      int httpStatus, std::string_view body) {
    SharedAuthAnswer a;
    a.word = sharedAuthStatusWord(kind, transferStatus, hasHttpStatus, httpStatus);
    if (!a.word.empty()) return a;
    // A logout succeeds with status 204, which carries no body, so nothing is parsed.
    if (kind == kAuthLogout) {
        a.ok = true;
        return a;
    }
    auto j = sharedAuthParseBody(body);
    // Set in advance, so that a body that does not parse and a reader that refuses both end with
    // this word; only ok clears it.
    a.word = "invalid-response";
    if (!j) return a;
    a.bodyParsed = true;
    if (kind == kAuthLogin || kind == kAuthRememberedLogin)
        readLogin(*j, a);
    else if (notificationKind(kind))
        readNotification(*j, a);
    else if (kind == kAuthChallengeCreate)
        readChallenge(*j, a);
    else if (kind == kAuthChallengeApprove)
        readApproval(*j, a);
    else if (kind == kAuthChallengeRedeem)
        readRedeem(*j, a);
    if (a.ok) a.word.clear();
    return a;
}

// Gives the wait in milliseconds: "1.5" gives 1500 and "9999" is cut to 3600000, one hour. A
// missing header, a date or a zero gives the fallback of one minute.
int64_t sharedAuthRetryAfterDelayMs(bool hasHeaders,
                                    const std::map<std::string, std::string>& headers) {
    constexpr int64_t fallback = 60000;
    if (!hasHeaders) return fallback;
    auto it = headers.find("Retry-After");
    if (it == headers.end()) it = headers.find("retry-after");
    if (it == headers.end() || it->second.empty()) return fallback;
    const std::string& v = it->second;
    // Decimal seconds only ("5", "1.5"): no signs, blanks, exponents or hex forms.
    int dots = 0;
    for (char ch : v) {
        if (ch == '.')
            ++dots;
        else if (ch < '0' || ch > '9')
            return fallback;
    }
    if (dots > 1) return fallback;
    char* end = nullptr;
    double secs = std::strtod(v.c_str(), &end);
    // A lone "." passes the character check above but converts to nothing, so the end pointer is
    // tested too.
    if (end == v.c_str() || *end != '\0' || !std::isfinite(secs) || secs <= 0) return fallback;
    return int64_t(std::min(secs, 3600.0) * 1000.0);
}

// Applies one completion. Every sign-in path that took a remembered hold must release it before
// returning, or later acquires would fail.
void scr_SharedAuthHTTPEvent(Game& g, const HttpCompletion& c) {
    auto& a = g.ServerController;
    int64_t now = g.platform.clock().runMs();
    // Challenge requests run in their own slots beside the single request, so they are looked up
    // first.
    if (int slot = scr_SharedAuthRequestFind(g, c.id); slot >= 0) {
        scr_SharedAuthChallengeHTTPEvent(g, slot, c);
        return;
    }
    if (a.SharedAuthRequestID < 0 || c.id != a.SharedAuthRequestID) return;
    // Transfer status 1 leaves the request pending, so its id must stay in place for the
    // completion that follows.
    if (c.transferStatus == 1) return;

    int kind = a.SharedAuthRequestKind;
    // Cleared before the outcome is looked at, so the request counts as finished on every path
    // below; the kind was copied first.
    a.SharedAuthRequestID = -1;
    a.SharedAuthRequestKind = 0;
    a.SharedAuthLastHTTPStatus = 0;

    auto block = [&] { scr_SharedAuthRememberBlock(g, a.SharedAuthPendingUsername); };
    auto unlock = [&] { scr_SharedAuthRememberUnlock(g); };
    auto notifyFail = [&](const std::string& w) { scr_SharedAuthNotificationFail(g, w); };
    auto fail = [&](const std::string& w) {
        a.SharedAuthLastResult = -1;
        a.SharedAuthLastError = w;
    };
    bool signInKind = kind == kAuthLogin || kind == kAuthRememberedLogin;

    bool discarded = signInKind && c.id == a.SharedAuthLoginDiscardRequestID;
    if (discarded) a.SharedAuthLoginDiscardRequestID = -1;
    // A cancelled plain login has nothing to settle and ends here. A remembered or opted-in one
    // goes on, because its record and hold still need handling; its session is dropped at the end.
    if (discarded && kind == kAuthLogin && !a.SharedAuthRememberPendingOptIn) {
        scr_SharedAuthClearSession(g);
        fail("cancelled");
        return;
    }
    if (c.hasHttpStatus) a.SharedAuthLastHTTPStatus = c.httpStatus;

    if (kind == kAuthRememberedRevoke) {
        // The local record was deleted before the request was sent, so the hold ends whatever the
        // service answered.
        unlock();
        std::string w = sharedAuthStatusWord(kind, c.transferStatus, c.hasHttpStatus, c.httpStatus);
        a.SharedAuthLastResult = w == "forget-confirmed" ? 2 : -1;
        a.SharedAuthLastError = w == "forget-confirmed" ? w : "forget-unconfirmed";
        return;
    }
    bool remembering =
        kind == kAuthRememberedLogin || (kind == kAuthLogin && a.SharedAuthRememberPendingOptIn);
    bool answered200 = c.transferStatus >= 0 && c.hasHttpStatus && c.httpStatus == 200;
    // No new key can be stored without a 200, so the hold ends here. Only a sign-in that used a
    // stored key blocks its name; a password login leaves the list alone. The failure itself is
    // recorded by the status check that follows.
    if (remembering && !answered200) {
        if (kind == kAuthRememberedLogin) block();
        a.SharedAuthRememberPendingOptIn = false;
        unlock();
    }

    std::string statusWord =
        sharedAuthStatusWord(kind, c.transferStatus, c.hasHttpStatus, c.httpStatus);
    if (!statusWord.empty()) {
        fail(statusWord);
        // Only a 429 that really came from the service moves the time before which requests are
        // refused.
        if (c.hasHttpStatus && c.httpStatus == 429 && c.transferStatus >= 0)
            a.SharedAuthRetryAfterMS = now + sharedAuthRetryAfterDelayMs(c.hasHeaders, c.headers);
        if (notificationKind(kind)) {
            // A 401 on a preferences request means that the token is no longer accepted, so the
            // session goes before the failure is reported.
            if (statusWord == "invalid-or-expired") scr_SharedAuthClearSession(g);
            notifyFail(statusWord);
        }
        return;
    }
    if (kind == kAuthLogout) {
        a.SharedAuthLastResult = 2;
        return;
    }

    SharedAuthAnswer ans =
        sharedAuthReadAnswer(kind, c.transferStatus, c.hasHttpStatus, c.httpStatus, c.body);
    if (!ans.ok) {
        // A 200 with an unusable body may have replaced the key at the service without the new one
        // being readable here. The name is blocked for both kinds of sign-in, unlike after a
        // status failure.
        if (kind == kAuthRememberedLogin || a.SharedAuthRememberPendingOptIn) {
            block();
            a.SharedAuthRememberPendingOptIn = false;
            unlock();
        }
        fail(ans.word);
        if (notificationKind(kind)) notifyFail(ans.word);
        return;
    }

    if (signInKind) {
        if (remembering) {
            // Storing needs the hold and so comes before the unlock. A failed store does not fail
            // the sign-in; it only removes the record and leaves a notice.
            bool stored = scr_SharedAuthRememberStore(g, c.body);
            if (!stored) {
                // Scope and name are read from the hold, which the unlock below clears.
                scr_SharedAuthRememberDelete(g, a.SharedAuthRememberScope,
                                             a.SharedAuthRememberUsername);
                a.SharedAuthRememberNotice = "remember-storage-failed";
            } else {
                a.SharedAuthRememberNotice.clear();
            }
            a.SharedAuthRememberPendingOptIn = false;
            unlock();
        }
        a.SharedAuthToken = ans.token;
        a.SharedAuthUsername = a.SharedAuthPendingUsername;
        a.SharedAuthPendingUsername.clear();
        // Seconds become a point on the run clock: at 10000 with a lifetime of 90 seconds, the
        // token expires at 100000.
        a.SharedAuthTokenExpiresMS = now + int64_t(ans.expiresInSeconds * 1000.0);
        a.SharedAuthAccountID = 0;
        a.SharedAuthLastResult = 2;
        // The user cancelled while the answer was under way. The new key has been stored or its
        // record removed by now, and only the session is dropped.
        if (discarded) {
            scr_SharedAuthClearSession(g);
            fail("cancelled");
        }
        return;
    }
    if (notificationKind(kind)) {
        a.SharedAuthNotificationContractStatus = ans.contractStatus;
        a.SharedAuthNotificationPreferred = ans.preferred;
        a.SharedAuthNotificationEmailAvailable = ans.available[0];
        a.SharedAuthNotificationDiscordAvailable = ans.available[1];
        a.SharedAuthNotificationPushAvailable = ans.available[2];
        a.SharedAuthNotificationEmailAdditional = ans.additional[0];
        a.SharedAuthNotificationDiscordAdditional = ans.additional[1];
        a.SharedAuthNotificationPushAdditional = ans.additional[2];
        // The drafts start again from the service's values, so edits not yet saved are replaced by
        // this answer.
        a.SharedAuthNotificationDraftPreferred = ans.preferred;
        a.SharedAuthNotificationDraftEmailAdditional = ans.additional[0];
        a.SharedAuthNotificationDraftDiscordAdditional = ans.additional[1];
        a.SharedAuthNotificationState = 2;
        a.SharedAuthNotificationOperation = kind == kAuthNotificationPut ? 3 : 0;
        a.SharedAuthNotificationError.clear();
        a.SharedAuthLastResult = 2;
        sharedAuthUpdateLayout(g);
    }
}

// Collects the completions into a local list before handling them, so a handler that starts a new
// request does not alter the list being walked.
void scr_SharedAuthPoll(Game& g) {
    std::vector<HttpCompletion> done;
    g.platform.http().poll(done);
    for (const HttpCompletion& c : done) scr_SharedAuthHTTPEvent(g, c);
}
