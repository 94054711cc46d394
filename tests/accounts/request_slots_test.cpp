// Request slots and the three game-challenge requests: the table's rules, the starters'
// refusals, and how each answer lands in its slot.
#include <gtest/gtest.h>

#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_slots.h"
#include "accounts_fixture.h"

namespace {

// Builds the completion a finished HTTP request would deliver. The transfer value drives
// hasHttpStatus: 0 (finished) and 1 (still in progress) set it, while a negative value would leave
// the answer without a status.
HttpCompletion completion(int id, int status, std::string body = {}, int transfer = 0) {
    HttpCompletion c;
    c.id = id;
    c.transferStatus = transfer;
    c.hasHttpStatus = transfer >= 0;
    c.httpStatus = status;
    c.body = std::move(body);
    return c;
}

// The slot an answer reached through the session's HTTP event.
int answered(AccountsGame& t, int id, int status, std::string body) {
    // The slot is looked up before the event is delivered, so the result doesn't depend on what
    // handling the answer does to the slot's id.
    const int slot = scr_SharedAuthRequestFind(t.g, id);
    scr_SharedAuthHTTPEvent(t.g, completion(id, status, std::move(body)));
    return slot;
}

// Ids tell slot states apart: -1 marks a free slot, -2 one reserved but not started, and a started
// request has an id of 0 or more. Fractional arguments are truncated, so 453.7 names the last
// slot, 453, while 454 is out of range, and kind 4.9 is stored as 4.
TEST(RequestSlots, TableRules) {
    AccountsGame t;
    ASSERT_EQ(t.a.SharedAuthRequestCapacity, 454);
    ASSERT_EQ(t.a.SharedAuthRequestStateAR.size(), 454u);
    EXPECT_FALSE(scr_SharedAuthRequestRelease(t.g, -1));
    EXPECT_FALSE(scr_SharedAuthRequestRelease(t.g, 454));
    EXPECT_TRUE(scr_SharedAuthRequestRelease(t.g, 453.7)) << "a free slot releases";

    // Reserved and not yet started: its id is -2, and a search for -1 finds nothing.
    const int reserved = scr_SharedAuthRequestReserve(t.g, 4.9, 17);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(t.a.SharedAuthRequestKindAR[0], 4);
    EXPECT_EQ(scr_SharedAuthRequestFind(t.g, -1), -1);
    EXPECT_EQ(scr_SharedAuthRequestFind(t.g, -2), 0);

    // Every slot taken: the starters refuse with "request-capacity" and send nothing.
    for (int i = 1; i < 454; ++i) ASSERT_EQ(scr_SharedAuthRequestReserve(t.g, 6, i % 3), i);
    EXPECT_EQ(scr_SharedAuthRequestReserve(t.g, 4, 1), -1);
    // A starter reserves its slot before sending, so a full table stops it with -1 and no request
    // goes out.
    EXPECT_EQ(scr_SharedAuthBeginChallengeCreate(t.g, 5), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "request-capacity");
    EXPECT_TRUE(t.p.scripted.requests.empty());

    // Releasing by owner frees exactly that owner's slots.
    scr_SharedAuthRequestReleaseOwner(t.g, 1);
    // Slots 1 to 453 were given owners i % 3, so owner 1 holds 1, 4, ... 451, which is 453 / 3 =
    // 151 slots. Slot 0 belongs to owner 17 and stays taken.
    int freeCount = 0;
    for (int s : t.a.SharedAuthRequestStateAR) freeCount += s == 0 ? 1 : 0;
    EXPECT_EQ(freeCount, 151);
    scr_SharedAuthRequestClearAll(t.g);
    // Owners 0, 2 and 17 still held slots before the clear, so this covers taken slots as well as
    // free ones.
    for (size_t i = 0; i < 454; ++i) ASSERT_EQ(t.a.SharedAuthRequestIDAR[i], -1);
}

// Answers are matched by request id, not by slot number. Slot 0 passes from owner 10 to owner 11
// while the first request is still unanswered; its answer must then find no slot, or owner 11
// would receive the challenge "old".
TEST(RequestSlots, ALateAnswerNeverReachesTheSlotsNextOwner) {
    AccountsGame t;
    const int first = scr_SharedAuthBeginChallengeCreate(t.g, 10);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(scr_SharedAuthRequestRelease(t.g, 0));
    const int second = scr_SharedAuthBeginChallengeCreate(t.g, 11);
    ASSERT_EQ(scr_SharedAuthRequestFind(t.g, second), 0) << "the slot is reused";
    scr_SharedAuthHTTPEvent(t.g, completion(first, 201,
                                            R"({"challenge_id":"old","redeem_secret":"s",
                                                "expires_in_seconds":60})"));
    // State 1 means the second request is still waiting for its own answer.
    EXPECT_EQ(t.a.SharedAuthRequestStateAR[0], 1);
    EXPECT_EQ(t.a.SharedAuthRequestOwnerAR[0], 11);
    EXPECT_TRUE(t.a.SharedAuthRequestChallengeIDAR[0].empty());
}

// The rows share one game and run in order, so what a row sets stays in force for those after it.
// The first needs the token still empty; reordering them would change the refusal words.
TEST(RequestSlots, StarterRefusals) {
    AccountsGame t;
    const std::string id128(128, 'c');
    struct Row {
        const char* what;
        std::function<int()> start;
        const char* word;
    } rows[] = {
        {"approve without a token", [&] { return scr_SharedAuthBeginChallengeApprove(t.g, "abc"); },
         "missing-token"},
        {"approve with 129 characters",
         [&] {
             // The token stays set for the empty-id row below, which therefore tests the id and
             // not the missing token.
             t.a.SharedAuthToken = "tok";
             return scr_SharedAuthBeginChallengeApprove(t.g, std::string(129, 'c'));
         },
         "invalid-challenge"},
        {"approve with an empty id", [&] { return scr_SharedAuthBeginChallengeApprove(t.g, ""); },
         "invalid-challenge"},
        {"redeem with an empty secret",
         [&] { return scr_SharedAuthBeginChallengeRedeem(t.g, "abc", ""); }, "missing-challenge"},
        {"redeem with 257 characters",
         [&] { return scr_SharedAuthBeginChallengeRedeem(t.g, "abc", std::string(257, 's')); },
         "invalid-challenge"},
        {"create while rate-limited",
         [&] {
             // One millisecond ahead of the clock is enough to refuse. The limit also holds for
             // the last row, whose id of 128 and secret of 256 characters are each one short of
             // the lengths refused above.
             t.a.SharedAuthRetryAfterMS = t.p.clock_.runMs() + 1;
             return scr_SharedAuthBeginChallengeCreate(t.g);
         },
         "rate-limited"},
        {"redeem while rate-limited",
         [&] { return scr_SharedAuthBeginChallengeRedeem(t.g, id128, std::string(256, 's')); },
         "rate-limited"},
    };
    for (auto& r : rows) {
        EXPECT_EQ(r.start(), -1) << r.what;
        EXPECT_EQ(t.a.SharedAuthLastError, r.word) << r.what;
    }
    EXPECT_TRUE(t.p.scripted.requests.empty());
    // A refused start must not keep a slot, or repeated refusals would use up the table.
    for (int s : t.a.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);

    // The runtime refusing the request frees its slot at once.
    t.a.SharedAuthRetryAfterMS = 0;
    // The rate limit is lifted first because it would refuse the create before the runtime was
    // asked.
    t.p.scripted.refuse = true;
    EXPECT_EQ(scr_SharedAuthBeginChallengeCreate(t.g), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "request-start-failed");
    EXPECT_EQ(t.a.SharedAuthRequestStateAR[0], 0);
}

TEST(RequestSlots, RequestsOnTheWire) {
    AccountsGame t;
    // Approve needs the token. It is also present when the redeem starts, so the single header
    // checked at the end shows that a redeem leaves it out even when there is one.
    t.a.SharedAuthToken = "tok";
    ASSERT_GE(scr_SharedAuthBeginChallengeCreate(t.g, 3), 0);
    ASSERT_GE(scr_SharedAuthBeginChallengeApprove(t.g, "a\"b"), 0);
    ASSERT_GE(scr_SharedAuthBeginChallengeRedeem(t.g, "abc", "s3cret", 3), 0);
    const auto& r = t.p.scripted.requests;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].url, t.a.SharedAuthBaseURL + "/game-challenges");
    EXPECT_EQ(r[0].body, R"({"game_id":"quorvane"})");
    // The quote inside the id a"b must arrive escaped, or it would end the JSON string early.
    EXPECT_EQ(r[1].body, R"({"challenge_id":"a\"b"})");
    EXPECT_EQ(r[1].headers.back().second, "Bearer tok");
    EXPECT_EQ(r[2].body, R"({"challenge_id":"abc","redeem_secret":"s3cret"})");
    EXPECT_EQ(r[2].headers.size(), 1u) << "the host's requests carry no authorization";
}

// Kind 4 is a create, 5 an approve and 6 a redeem; state 2 is success and -1 failure. The same
// status can mean different things by kind: a create succeeds with 201 and not 200, a 404 is
// "challenge-unavailable" for approve and redeem but unexpected for create, and 409 is a conflict
// for approve alone.
TEST(RequestSlots, Answers) {
    struct Row {
        int kind;
        int status;
        std::string body;
        int state;
        const char* word;
    } rows[] = {
        {4, 201, R"({"challenge_id":"c1","redeem_secret":"r1","expires_in_seconds":-5})", 2, ""},
        {4, 200, R"({"challenge_id":"c1","redeem_secret":"r1","expires_in_seconds":5})", -1,
         "unexpected-response"},
        {4, 404, "", -1, "unexpected-response"},
        {4, 201, R"({"challenge_id":"c1","redeem_secret":"r1"})", -1, "invalid-response"},
        {5, 201, R"({"approved":true})", -1, "unexpected-response"},
        {5, 404, "", -1, "challenge-unavailable"},
        {5, 409, "", -1, "challenge-conflict"},
        {5, 200, R"({"approved":false})", -1, "invalid-response"},
        {6, 200, R"({"valid":true,"account_id":7.9})", 2, ""},
        {6, 200, R"({"valid":true,"account_id":0})", -1, "invalid-response"},
        {6, 409, "", -1, "unexpected-response"},
        {6, 404, "", -1, "challenge-unavailable"},
        {6, 413, "", -1, "request-too-large"},
        {6, 422, "", -1, "invalid-request"},
        {6, 503, "", -1, "service-unavailable"},
        {6, 200, "not json", -1, "invalid-response"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + std::to_string(row.status) + " " + row.body);
        // A fresh game per row puts the request in slot 0 and keeps one row's error out of the
        // next.
        AccountsGame t;
        t.a.SharedAuthToken = "tok";
        t.p.clock_.setRunMs(5000);
        const int id = row.kind == 4   ? scr_SharedAuthBeginChallengeCreate(t.g)
                       : row.kind == 5 ? scr_SharedAuthBeginChallengeApprove(t.g, "c1")
                                       : scr_SharedAuthBeginChallengeRedeem(t.g, "c1", "r1");
        const int slot = answered(t, id, row.status, row.body);
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(t.a.SharedAuthRequestStateAR[0], row.state);
        // The word is kept twice, in the slot for its owner and in the session as the latest
        // error; success leaves both empty.
        EXPECT_EQ(t.a.SharedAuthRequestErrorAR[0], row.word);
        EXPECT_EQ(t.a.SharedAuthLastError, row.word);
        EXPECT_EQ(t.a.SharedAuthLastResult, row.state == 2 ? 2 : -1);
        EXPECT_EQ(t.a.SharedAuthLastHTTPStatus, row.status);
        if (row.kind == 4 && row.state == 2) {
            // Added as it stands, -5 seconds would give 5000 - 5000 = 0; the lifetime is raised to
            // zero instead, so the expiry equals the clock.
            EXPECT_EQ(t.a.SharedAuthRequestExpiresMSAR[0], 5000) << "a negative lifetime is now";
            EXPECT_EQ(t.a.SharedAuthRequestRedeemSecretAR[0], "r1");
        }
        if (row.kind == 6 && row.state == 2) {
            // The fractional account id 7.9 is cut to 7, while the row with 0 is refused as
            // invalid.
            EXPECT_EQ(t.a.SharedAuthRequestAccountIDAR[0], 7);
        }
        if (row.kind == 6 && (row.state == 2 || row.status == 404)) {
            EXPECT_TRUE(t.a.SharedAuthRequestRedeemSecretAR[0].empty()) << "the secret is wiped";
        }
        EXPECT_EQ(t.a.SharedAuthToken, "tok") << "only an approval's 401 signs out";
    }
}

// Follows one session through a progress notice, a bare completion, a sign-out and a rate limit,
// so later steps build on the state left by earlier ones.
TEST(RequestSlots, ProgressRateLimitAndSignOut) {
    AccountsGame t;
    t.a.SharedAuthToken = "tok";
    t.a.SharedAuthTokenExpiresMS = 1 << 30;
    int id = scr_SharedAuthBeginChallengeApprove(t.g, "c1");
    // Set after the start as a marker: if the progress notice wrote any error, even an empty one,
    // "kept" would be gone.
    t.a.SharedAuthLastError = "kept";
    scr_SharedAuthHTTPEvent(t.g, completion(id, 0, "", 1));
    EXPECT_EQ(t.a.SharedAuthRequestStateAR[0], 1) << "a progress notice changes nothing";
    EXPECT_EQ(t.a.SharedAuthLastError, "kept");

    // A complete answer without an HTTP status counts as 0.
    HttpCompletion bare;
    bare.id = id;
    scr_SharedAuthHTTPEvent(t.g, bare);
    // The failed slot keeps its error for its owner to read until it is released.
    EXPECT_EQ(t.a.SharedAuthRequestErrorAR[0], "unexpected-response");

    // An approval answered 401 signs the player out; a 429 holds every start back.
    scr_SharedAuthRequestRelease(t.g, 0);
    id = scr_SharedAuthBeginChallengeApprove(t.g, "c1");
    scr_SharedAuthHTTPEvent(t.g, completion(id, 401));
    EXPECT_TRUE(t.a.SharedAuthToken.empty());
    EXPECT_EQ(t.native.calls.back(), "qv_push_clear");

    // A create needs no token, so it can still start after the sign-out.
    id = scr_SharedAuthBeginChallengeCreate(t.g);
    HttpCompletion limited = completion(id, 429);
    limited.hasHeaders = true;
    limited.headers["Retry-After"] = "120";
    scr_SharedAuthHTTPEvent(t.g, limited);
    // Retry-After counts seconds, so 120 becomes 120000 ms, stored as a point on the run clock.
    // The clock has not moved, so the next create is refused.
    EXPECT_EQ(t.a.SharedAuthRetryAfterMS, t.p.clock_.runMs() + 120000);
    EXPECT_EQ(scr_SharedAuthBeginChallengeCreate(t.g), -1);
    EXPECT_EQ(t.a.SharedAuthLastError, "rate-limited");
}

}  // namespace
