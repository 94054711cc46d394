/*
 * Checks how account requests are started, refused, timed out and answered, using a scripted HTTP
 * client and a clock the tests set themselves. A typical test starts a request, builds a
 * completion for it, hands that to scr_SharedAuthHTTPEvent and then reads the outcome from the
 * shared account state. One request id marks the request in flight, and -1 means there is none, so
 * a test must answer, time out or reset one request before it can start the next. The large table
 * of bad bodies calls the answer reader directly, without a game.
 */
#include <gtest/gtest.h>

#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "accounts_fixture.h"

namespace {

// With the run clock at 0 this lifetime becomes an expiry of 3600 * 1000 = 3600000 ms, the value
// the sign-in test compares with.
const char* kLoginOk = R"({"token":"tok-1","expires_in_seconds":3600})";
const std::string kGoodPassword = "correct horse battery";

// Gives back the request id, which is 0 or more, or -1 when the start is refused. The final false
// asks for no remembering, so the body holds the name and password alone.
int startLogin(AccountsGame& t) {
    return scr_SharedAuthBeginLogin(t.g, "Alice_1", kGoodPassword, false);
}

// There are two sorts of refusal. Bad input and a request already in flight change the error word
// but keep the last result. A refusal by the HTTP client comes later, so it also sets the result
// to -1 and must leave no kind or pending name behind.
TEST(SharedAuthRequests, LoginRefusalsLeaveTheOutcomeAlone) {
    AccountsGame t;
    // A planted earlier outcome: if a refusal wrote to the result, the 2 would be gone at the
    // check below.
    t.a.SharedAuthLastResult = 2;
    EXPECT_EQ(scr_SharedAuthBeginLogin(t.g, "ab", kGoodPassword, false), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "invalid-input");
    EXPECT_EQ(scr_SharedAuthBeginLogin(t.g, "Alice_1", "short", false), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "invalid-input");
    // No request was really sent. An id of 0 or more is enough to count as one in flight.
    t.a.SharedAuthRequestID = 3;
    EXPECT_EQ(startLogin(t), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "request-pending");
    EXPECT_EQ(t.a.SharedAuthLastResult, 2);
    EXPECT_TRUE(t.p.scripted.requests.empty());

    // Frees the slot first, otherwise the start would stop at "request-pending" and never reach
    // the client that refuses it.
    t.a.SharedAuthRequestID = -1;
    t.p.scripted.refuse = true;
    EXPECT_EQ(startLogin(t), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "request-start-failed");
    EXPECT_EQ(t.a.SharedAuthLastResult, -1);
    EXPECT_EQ(t.a.SharedAuthRequestKind, 0);
    EXPECT_TRUE(t.a.SharedAuthPendingUsername.empty());
}

// Remembering is asked for here, but this fixture has no usable native store, so the sign-in must
// still go out, with the plain two-member body.
TEST(SharedAuthRequests, LoginWithoutTheStoreSendsNoRememberMembers) {
    AccountsGame t;
    ASSERT_GE(scr_SharedAuthBeginLogin(t.g, "Alice_1", kGoodPassword, true), 0);
    ASSERT_EQ(t.p.scripted.requests.size(), 1u);
    const HttpRequest& r = t.p.scripted.requests[0];
    EXPECT_EQ(r.url, t.a.SharedAuthProductionBaseURL + "/login");
    EXPECT_EQ(r.body, R"({"username":"Alice_1","password":"correct horse battery"})");
    EXPECT_EQ(t.a.SharedAuthLastResult, 1);
    EXPECT_EQ(t.a.SharedAuthPendingUsername, "Alice_1");
}

// A 429 without Retry-After holds starts back 60 s; a usable Retry-After replaces that.
TEST(SharedAuthRequests, RetryAfterGate) {
    // Fractions of a second are kept, so "1.5" gives 1500 ms. Zero, negative, non-finite, empty or
    // partly numeric text falls back to the 60 s default. Large values are capped at one hour:
    // "99999" would be 99999000 ms but gives 3600000.
    struct Case {
        const char* header;  // nullptr: no header
        int64_t delayMs;
    } cases[] = {{nullptr, 60000}, {"5", 5000},    {"1.5", 1500},     {"0", 60000},
                 {"", 60000},      {"abc", 60000}, {"-3", 60000},     {"inf", 60000},
                 {"nan", 60000},   {"5x", 60000},  {"99999", 3600000}};
    for (auto& c : cases) {
        // A fresh game for each row puts the clock back to 0 and drops the previous row's gate, so
        // the delay can be used directly as a clock reading.
        AccountsGame t;
        ASSERT_GE(startLogin(t), 0);
        HttpCompletion done = t.answer(429);
        if (c.header) done.headers["Retry-After"] = c.header;
        scr_SharedAuthHTTPEvent(t.g, done);
        EXPECT_EQ(t.a.SharedAuthLastError, "rate-limited");
        // Tests both sides of the edge. For "5" a start at 4999 ms is refused and one at 5000 ms
        // is allowed, so the deadline itself is already open.
        t.p.clock_.setRunMs(c.delayMs - 1);
        EXPECT_EQ(startLogin(t), -1) << (c.header ? c.header : "none");
        EXPECT_EQ(t.a.SharedAuthLastError, "rate-limited");
        t.p.clock_.setRunMs(c.delayMs);
        EXPECT_GE(startLogin(t), 0) << (c.header ? c.header : "none");
    }
    // The lower-case spelling counts only when the exact one is absent.
    AccountsGame t;
    ASSERT_GE(startLogin(t), 0);
    HttpCompletion done = t.answer(429);
    done.headers["retry-after"] = "7";
    scr_SharedAuthHTTPEvent(t.g, done);
    // The field holds a moment on the run clock, not a length of time. It equals 7 s here because
    // the answer came at 0.
    EXPECT_EQ(t.a.SharedAuthRetryAfterMS, 7000);
    // 59 s refused, 60 s allowed: the edge of the default.
    AccountsGame u;
    ASSERT_GE(startLogin(u), 0);
    scr_SharedAuthHTTPEvent(u.g, u.answer(429));
    u.p.clock_.setRunMs(59000);
    EXPECT_EQ(startLogin(u), -1);
    u.p.clock_.setRunMs(60000);
    EXPECT_GE(startLogin(u), 0);
}

// A return of -1 does not mean the player is still signed in. It only says that no request was
// started, so each block also reads the token and the error word to tell the cases apart.
TEST(SharedAuthRequests, SignOutPaths) {
    {  // Not signed in: nothing happens.
        AccountsGame t;
        EXPECT_EQ(scr_SharedAuthBeginLogout(t.g), -1);
        EXPECT_EQ(t.a.SharedAuthLastError, "");
        EXPECT_TRUE(t.p.scripted.requests.empty());
    }
    {  // A request in flight: signed out all the same, "request-pending".
        AccountsGame t;
        t.a.SharedAuthToken = "tok";
        t.a.SharedAuthRequestID = 4;
        EXPECT_EQ(scr_SharedAuthBeginLogout(t.g), -1);
        EXPECT_TRUE(t.a.SharedAuthToken.empty());
        EXPECT_EQ(t.a.SharedAuthLastError, "request-pending");
    }
    {  // The production service: nothing is sent, the token goes to the push extension.
        AccountsGame t;
        t.a.SharedAuthToken = "tok";
        t.a.SharedAuthRetryAfterMS = 999999;  // never gates a sign-out
        EXPECT_EQ(scr_SharedAuthBeginLogout(t.g), -1);
        EXPECT_TRUE(t.p.scripted.requests.empty());
        EXPECT_EQ(t.a.SharedAuthLastResult, -1);
        EXPECT_EQ(t.a.SharedAuthLastError, "logout-unconfirmed");
        // The revocation must be the last native call, after any made while clearing the session.
        // The token therefore has to be copied before it is cleared, or there would be nothing
        // left to revoke.
        EXPECT_EQ(t.native.calls.back(), "qv_push_revoke_session:tok");
    }
    for (int status : {204, 200}) {  // A local service: POST /logout with the bearer.
        AccountsGame t;
        t.a.SharedAuthBaseURL = "http://127.0.0.1:9";
        t.a.SharedAuthToken = "tok";
        t.a.SharedAuthRetryAfterMS = 999999;
        ASSERT_GE(scr_SharedAuthBeginLogout(t.g), 0);
        // The token is dropped as soon as the request starts, without waiting for the service. The
        // bearer header checked below still carries "tok", so it must be built from the old value.
        EXPECT_TRUE(t.a.SharedAuthToken.empty());
        const HttpRequest& r = t.p.scripted.requests.at(0);
        EXPECT_EQ(r.url, "http://127.0.0.1:9/logout");
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.headers, sharedAuthHeaders(kAuthLogout, "tok"));
        scr_SharedAuthHTTPEvent(t.g, t.answer(status));
        // Of these two statuses only 204 confirms the sign-out. A 200 leaves it unconfirmed,
        // although the local session has ended in both cases.
        EXPECT_EQ(t.a.SharedAuthLastResult, status == 204 ? 2 : -1);
        EXPECT_EQ(t.a.SharedAuthLastError, status == 204 ? "" : "logout-unconfirmed");
    }
}

TEST(SharedAuthAnswers, ProgressUnknownIdsAndCancelledSignIn) {
    AccountsGame t;
    int id = startLogin(t);
    ASSERT_GE(id, 0);
    // The last argument makes this a progress report. Its body is already a complete sign-in
    // answer, yet it must neither apply it nor free the request id.
    HttpCompletion progress = t.answer(200, kLoginOk, 1);
    scr_SharedAuthHTTPEvent(t.g, progress);
    EXPECT_EQ(t.a.SharedAuthRequestID, id);
    HttpCompletion stranger = t.answer(200, kLoginOk);
    // An id that matches no request in flight. The completion is otherwise a good sign-in, so the
    // id alone must keep it out.
    stranger.id = id + 5;
    scr_SharedAuthHTTPEvent(t.g, stranger);
    EXPECT_EQ(t.a.SharedAuthRequestID, id);
    scr_SharedAuthHTTPEvent(t.g, t.answer(200, kLoginOk));
    EXPECT_EQ(t.a.SharedAuthLastResult, 2);
    EXPECT_EQ(t.a.SharedAuthToken, "tok-1");
    EXPECT_EQ(t.a.SharedAuthUsername, "Alice_1");
    EXPECT_EQ(t.a.SharedAuthTokenExpiresMS, 3600000);

    // Cancelled while it ran: the answer signs nobody in.
    ASSERT_GE(startLogin(t), 0);
    // Marks the running request as cancelled. Its id stays in use until the answer arrives, and
    // only then is the result thrown away.
    t.a.SharedAuthLoginDiscardRequestID = t.a.SharedAuthRequestID;
    scr_SharedAuthHTTPEvent(t.g, t.answer(200, kLoginOk));
    EXPECT_EQ(t.a.SharedAuthLastError, "cancelled");
    // The earlier "tok-1" is gone too, so a cancelled second sign-in does not bring the first
    // session back.
    EXPECT_TRUE(t.a.SharedAuthToken.empty());
    // The mark is used up by the answer it was meant for, so it cannot discard a later sign-in.
    EXPECT_EQ(t.a.SharedAuthLoginDiscardRequestID, -1);
}

// The answer itself is well formed, so the sign-in reports success with result 2. With a lifetime
// of 0 the expiry equals the current time, and the session check needs time to be left.
TEST(SharedAuthAnswers, ZeroOrNegativeLifetimeIsAlreadyExpired) {
    for (const char* body :
         {R"({"token":"t","expires_in_seconds":0})", R"({"token":"t","expires_in_seconds":-40})"}) {
        AccountsGame t;
        ASSERT_GE(startLogin(t), 0);
        scr_SharedAuthHTTPEvent(t.g, t.answer(200, body));
        EXPECT_EQ(t.a.SharedAuthLastResult, 2);
        EXPECT_FALSE(sharedAuthValidSession(t.g));
    }
}

// Bad input: each answer fails with a clear word, and nothing of it is applied.
TEST(SharedAuthAnswers, BadBodiesFailWholeAndChangeNothing) {
    // 100000 nested arrays. A reader that recursed once for each level without a limit could run
    // out of stack here.
    std::string nested = std::string(100000, '[') + std::string(100000, ']');
    std::string deepObject;
    for (int i = 0; i < 40; ++i) deepObject += R"({"a":)";
    deepObject += "1" + std::string(40, '}');
    // The token and lifetime are acceptable ones, and the padding adds 10u << 20 = 10485760 bytes.
    // Only the size of the body can be the reason for refusing it.
    std::string huge =
        R"({"token":"t","expires_in_seconds":1,"pad":")" + std::string(10u << 20, 'x') + "\"}";
    // One character longer than the longest token accepted near the end of this test, which has
    // 8192.
    std::string longToken =
        R"({"token":")" + std::string(8193, 'a') + R"(","expires_in_seconds":1})";
    // The kinds are the request numbers whose paths the wire test lists: 1 signs in, 4, 5 and 6
    // create, approve and redeem a challenge, and 7 loads the notification preferences. Most rows
    // spoil one member of an otherwise good answer, by leaving it out, giving it the wrong type or
    // putting it out of range.
    struct Case {
        int kind;
        std::string body;
    } cases[] = {
        {1, ""},
        {1, "not json"},
        {1, "[1,2]"},
        {1, nested},
        {1, deepObject},
        {1, huge},
        {1, R"({"token":"t"})"},
        {1, R"({"expires_in_seconds":5})"},
        {1, R"({"token":5,"expires_in_seconds":5})"},
        {1, R"({"token":"","expires_in_seconds":5})"},
        {1, R"({"token":"a b","expires_in_seconds":5})"},
        {1, "{\"token\":\"a\\u0001\",\"expires_in_seconds\":5}"},
        {1, longToken},
        {1, R"({"token":"t","expires_in_seconds":"5"})"},
        {1, R"({"token":"t","expires_in_seconds":1e300})"},
        {1, R"({"token":"t","expires_in_seconds":true})"},
        {7, R"({"status":"configured"})"},
        {7, R"({"status":"weird","methods":[]})"},
        {7, R"({"status":3,"methods":[]})"},
        {7, R"({"status":"configured","methods":[],"preferred_method":"sms"})"},
        {6, R"({"valid":true,"account_id":0})"},
        {6, R"({"valid":true,"account_id":2147483648})"},
        {6, R"({"valid":true,"account_id":-1})"},
        {6, R"({"valid":true,"account_id":"5"})"},
        {6, R"({"valid":false,"account_id":5})"},
        {4, R"({"challenge_id":"","redeem_secret":"s","expires_in_seconds":60})"},
        {4, R"({"challenge_id":")" + std::string(129, 'c') +
                R"(","redeem_secret":"s","expires_in_seconds":60})"},
        {4, R"({"challenge_id":"c","redeem_secret":7,"expires_in_seconds":60})"},
        {4, R"({"challenge_id":"c","redeem_secret":"s"})"},
        {5, R"({"approved":"true"})"},
        {5, R"({})"},
    };
    for (auto& c : cases) {
        // Kind 4 is given 201 and the others 200, so that the status is not what fails and the
        // body decides.
        SharedAuthAnswer a = sharedAuthReadAnswer(c.kind, 0, true, c.kind == 4 ? 201 : 200, c.body);
        EXPECT_FALSE(a.ok) << c.body.substr(0, 80);
        EXPECT_EQ(a.word, "invalid-response") << c.body.substr(0, 80);
    }
    // The upper edge for an account id, 2147483647, the largest signed 32-bit value. The table
    // refuses 2147483648 and 0, and the next check accepts 1.
    EXPECT_TRUE(
        sharedAuthReadAnswer(6, 0, true, 200, R"({"valid":true,"account_id":2147483647})").ok);
    EXPECT_EQ(sharedAuthReadAnswer(6, 0, true, 200, R"({"valid":true,"account_id":1})").accountId,
              1);
    EXPECT_TRUE(sharedAuthReadAnswer(1, 0, true, 200,
                                     std::string(R"({"token":")") + std::string(8192, '~') +
                                         R"(","expires_in_seconds":1})")
                    .ok);

    // Through the handler: a failed notification answer leaves every field as it was.
    AccountsGame t;
    t.a.SharedAuthToken = "tok";
    t.a.SharedAuthTokenExpiresMS = 1 << 30;
    t.a.SharedAuthNotificationContractStatus = "configured";
    t.a.SharedAuthNotificationPreferred = "email";
    ASSERT_GE(sharedAuthStartSingle(t.g, kAuthNotificationGet, {}, "tok"), 0);
    scr_SharedAuthHTTPEvent(
        t.g, t.answer(200, R"({"status":"bogus","methods":[],"preferred_method":"push"})"));
    EXPECT_EQ(t.a.SharedAuthLastError, "invalid-response");
    EXPECT_EQ(t.a.SharedAuthNotificationContractStatus, "configured");
    EXPECT_EQ(t.a.SharedAuthNotificationPreferred, "email");
    // The error and the state do change, because they report the failure. The loaded status and
    // preferred method stay, so the screen keeps its last good data.
    EXPECT_EQ(t.a.SharedAuthNotificationError, "invalid-response");
    EXPECT_EQ(t.a.SharedAuthNotificationState, -1);
}

TEST(SharedAuthAnswers, NotificationAnswers) {
    AccountsGame t;
    // Taken before the start, so the later check shows that one start and its answer together
    // raise the revision by exactly 1.
    const uint64_t revision = t.a.AccountScreenRevision.value;
    ASSERT_GE(sharedAuthStartSingle(t.g, kAuthNotificationGet, {}, "tok"), 0);
    scr_SharedAuthHTTPEvent(t.g,
                            t.answer(200, R"({"status":"needs_selection","preferred_method":null,
        "methods":[{"method":"email","available":true},{"method":"discord","available":true},
                   "junk",{"method":"discord","available":false},{"method":"sms","available":true}]})"));
    EXPECT_EQ(t.a.SharedAuthLastResult, 2);
    EXPECT_EQ(t.a.SharedAuthNotificationPreferred, "");
    EXPECT_TRUE(t.a.SharedAuthNotificationEmailAvailable);
    // Discord is listed as available and then as unavailable, and ends unavailable. The bare
    // string and the unknown "sms" entry are skipped without failing the answer.
    EXPECT_FALSE(t.a.SharedAuthNotificationDiscordAvailable) << "a later element wins";
    EXPECT_EQ(t.a.SharedAuthNotificationState, 2);
    EXPECT_EQ(t.a.SharedAuthNotificationOperation, 0);
    EXPECT_EQ(t.a.AccountScreenRevision.value, revision + 1);

    // The request body is only a filler, since this part examines what the answer does.
    ASSERT_GE(sharedAuthStartSingle(t.g, kAuthNotificationPut, "{}", "tok"), 0);
    scr_SharedAuthHTTPEvent(t.g, t.answer(200, R"({"status":"configured","methods":[],
        "preferred_method":"push","last_chance_additional_methods":["push","email",7]})"));
    EXPECT_EQ(t.a.SharedAuthNotificationOperation, 3);
    EXPECT_FALSE(t.a.SharedAuthNotificationPushAdditional) << "the preferred is never additional";
    // Email counts as additional even though "methods" is empty, and the number 7 in the list is
    // passed over. The drafts below take the same values as the saved choice.
    EXPECT_TRUE(t.a.SharedAuthNotificationEmailAdditional);
    EXPECT_TRUE(t.a.SharedAuthNotificationDraftEmailAdditional);
    EXPECT_EQ(t.a.SharedAuthNotificationDraftPreferred, "push");
}

TEST(SharedAuthRequests, TimeOutsOnlyWhereTheyApply) {
    AccountsGame t;
    ASSERT_GE(startLogin(t), 0);
    t.p.clock_.advanceMs(120000);
    scr_SharedAuthRequestTimeoutStep(t.g);
    EXPECT_GE(t.a.SharedAuthRequestID, 0) << "a plain sign-in waits for the HTTP client";
    scr_SharedAuthHTTPEvent(t.g, t.answer(200, kLoginOk));

    // This kind has a limit of 10 s from its start: 9999 ms keeps it alive and one more ends it.
    // The clock already stands at 120000, so the limit must count from the start of the request.
    int id = sharedAuthStartSingle(t.g, kAuthNotificationGet, {}, "tok");
    t.a.SharedAuthLoginDiscardRequestID = id;
    t.p.clock_.advanceMs(9999);
    scr_SharedAuthRequestTimeoutStep(t.g);
    EXPECT_EQ(t.a.SharedAuthRequestID, id);
    t.p.clock_.advanceMs(1);
    scr_SharedAuthRequestTimeoutStep(t.g);
    EXPECT_EQ(t.a.SharedAuthRequestID, -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "request-timeout");
    EXPECT_EQ(t.a.SharedAuthLoginDiscardRequestID, -1) << "a dead id is never left to discard";
    EXPECT_EQ(t.a.SharedAuthNotificationError, "request-timeout");
    // Its late answer is ignored.
    HttpCompletion late;
    // The late completion has status 200 and a valid body, so the retired id is the only thing
    // that can stop it.
    late.id = id;
    late.hasHttpStatus = true;
    late.httpStatus = 200;
    late.body = R"({"status":"configured","methods":[]})";
    scr_SharedAuthHTTPEvent(t.g, late);
    EXPECT_EQ(t.a.SharedAuthLastError, "request-timeout");
    // Ids are never reused.
    EXPECT_GT(sharedAuthStartSingle(t.g, kAuthNotificationGet, {}, "tok"), id);
}

}  // namespace
