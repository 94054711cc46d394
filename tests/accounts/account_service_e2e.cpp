// End to end: the account client against the real local account service over HTTP.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "platform/test_platform.h"
#include "service_process.h"

namespace {

// SetUp hands this to create-account followed by a line feed, and signIn sends it without one;
// both must use the same text.
const std::string kPassword = "correct horse battery";
using Clock = std::chrono::steady_clock;

// The service with one account, its database in a fresh temporary folder.
class AccountServiceE2E : public ::testing::Test {
  protected:
    // The account is created before the service opens the database. A fatal failure here keeps the
    // test body from running, so the tests can count on a running service with Alice_1 in it.
    void SetUp() override {
        db = files.root() + "/accounts.db";
        ASSERT_EQ(ServiceProcess::run({QV_ACCOUNT_SERVICE, "create-account", "--db", db,
                                       "--username", "Alice_1", "--iterations", "1000"},
                                      kPassword + "\n"),
                  0);
        ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db, {"--test-faults"}));
    }

    // A client Game pointed at the service by the development configuration.
    struct Client {
        // The address has to be in the environment before scr_SharedAuthInit runs, as that call
        // sets up the account client from it.
        explicit Client(const std::string& url) {
            p.env_.set("QUORVANE_LOCAL_ACCOUNT_SERVICE", url);
            scr_SharedAuthInit(g);
        }
        // Members are constructed in the order declared: g is built on p, and a refers into g, so
        // these three must keep their order.
        TestPlatform p;
        Game g{p};
        obj_ServerController& a = g.ServerController;
        // The slowest single scr_SharedAuthPoll over the client's whole life in microseconds, so a
        // sign-in done before the request under test counts too.
        int64_t longestPollUs = 0;

        // Runs frames until the single request is idle (10 s deadline); each frame polls once.
        bool waitIdle() {
            // A negative SharedAuthRequestID means idle. If the deadline passes first, the loop
            // ends with the id still set and the result is false, so a hanging request fails the
            // test instead of blocking it.
            auto deadline = Clock::now() + std::chrono::seconds(10);
            while (a.SharedAuthRequestID >= 0 && Clock::now() < deadline) {
                auto t0 = Clock::now();
                scr_SharedAuthPoll(g);
                longestPollUs = std::max<int64_t>(
                    longestPollUs,
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0)
                        .count());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return a.SharedAuthRequestID < 0;
        }
        // True only when the request started, ended in time and left result 2; the checks stop at
        // the first that fails, so nothing is waited for when the start was refused.
        bool signIn() {
            return scr_SharedAuthBeginLogin(g, "Alice_1", kPassword, false) >= 0 && waitIdle() &&
                   a.SharedAuthLastResult == 2;
        }
        // One raw request of a kind, waited for; its completion.
        HttpCompletion raw(int kind, const std::string& body, const std::string& token = {}) {
            // Takes the completion straight from the platform's HTTP instead of through
            // scr_SharedAuthPoll, so a test can look at the bare status and body and can send a
            // token of its choice.
            int id = sharedAuthHttpStart(g, kind, body, token);
            return waitFor(id);
        }
        // Drops completions with another id that arrive in the same batch, so a client should have
        // one such request under way at a time. A negative id skips the loop and gives the -99
        // completion at once, as does a passed deadline.
        HttpCompletion waitFor(int id) {
            std::vector<HttpCompletion> got;
            auto deadline = Clock::now() + std::chrono::seconds(10);
            while (id >= 0 && Clock::now() < deadline) {
                g.platform.http().poll(got);
                for (auto& c : got)
                    if (c.id == id) return c;
                got.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            HttpCompletion none;
            none.transferStatus = -99;
            return none;
        }
    };

    // Posts through a Client of its own, which leaves the session and poll times of the client
    // under test untouched. A failed assertion here returns from this helper alone; the calling
    // test goes on, though marked as failed.
    void fault(const nlohmann::json& f) {
        Client admin(service.url());
        HttpRequest r{service.url() + "/_test/fault", "POST", {}, f.dump()};
        HttpCompletion c = admin.waitFor(admin.p.http().request(r));
        ASSERT_EQ(c.httpStatus, 204) << f.dump();
    }

    // Members are destroyed in reverse order, so service goes before files, whose folder holds its
    // database.
    TestPlatform files;
    std::string db;
    ServiceProcess service;
};

// The answer ladder over real HTTP: (kind, what the service does) -> (result, word, effects).
TEST_F(AccountServiceE2E, AnswerLadder) {
    // Bits that a row combines. A 401 on kind 7 has Notified | SessionCleared = 6: the session is
    // no longer valid, the notification error equals the word and the token is empty. A missing
    // bit is checked as well for SignedIn and Notified, but not for SessionCleared. Failed logouts
    // expect None, so the session ends even when the service did not confirm it.
    enum Effect { None = 0, SignedIn = 1, Notified = 2, SessionCleared = 4 };
    struct Row {
        // 1 signs in, 3 signs out, 7 and 8 are the preferences requests (8 with a body) and 10
        // revokes a remembered login. The number also indexes paths.
        int kind;
        nlohmann::json fault;  // null: the real answer
        const char* body;      // for kinds 8 and 10
        int result;
        const char* word;
        int effects;
        // Compared exactly. A 429 with "Retry-After: 5" gives 5 * 1000 = 5000; without the header,
        // or with "abc", it gives 60000.
        int64_t gateMs;  // the retry-after gate afterwards (0: not set)
    } rows[] = {
        {1, nullptr, nullptr, 2, "", SignedIn, 0},
        {1, {{"status", 429}}, nullptr, -1, "rate-limited", None, 60000},
        {1,
         {{"status", 429}, {"headers", {{"Retry-After", "5"}}}},
         nullptr,
         -1,
         "rate-limited",
         None,
         5000},
        {1,
         {{"status", 429}, {"headers", {{"Retry-After", "abc"}}}},
         nullptr,
         -1,
         "rate-limited",
         None,
         60000},
        {1, {{"status", 401}}, nullptr, -1, "invalid-or-expired", None, 0},
        {1, {{"status", 404}}, nullptr, -1, "unexpected-response", None, 0},
        {1, {{"status", 409}}, nullptr, -1, "unexpected-response", None, 0},
        {1, {{"status", 413}}, nullptr, -1, "request-too-large", None, 0},
        {1, {{"status", 422}}, nullptr, -1, "invalid-request", None, 0},
        {1, {{"status", 503}}, nullptr, -1, "service-unavailable", None, 0},
        {1, {{"status", 200}, {"body", "not json"}}, nullptr, -1, "invalid-response", None, 0},
        {1,
         {{"status", 200}, {"body", R"({"token":"a b","expires_in_seconds":60})"}},
         nullptr,
         -1,
         "invalid-response",
         None,
         0},
        {1, {{"drop", true}}, nullptr, -1, "service-unavailable", None, 0},
        // Redirects are never followed, so a bearer can never reach another origin.
        {1,
         {{"status", 307}, {"headers", {{"Location", "http://127.0.0.2:1/login"}}}},
         nullptr,
         -1,
         "unexpected-response",
         None,
         0},
        {7,
         {{"status", 307}, {"headers", {{"Location", "http://127.0.0.2:1/x"}}}},
         nullptr,
         -1,
         "unexpected-response",
         SignedIn | Notified,
         0},
        {1, {{"delay_ms", 1500}}, nullptr, 2, "", SignedIn, 0},
        {3, nullptr, nullptr, 2, "", None, 0},
        {3, {{"status", 200}}, nullptr, -1, "logout-unconfirmed", None, 0},
        {3, {{"status", 401}}, nullptr, -1, "invalid-or-expired", None, 0},
        {3, {{"status", 429}}, nullptr, -1, "rate-limited", None, 60000},
        {7, nullptr, nullptr, 2, "", SignedIn, 0},
        {7, {{"status", 401}}, nullptr, -1, "invalid-or-expired", Notified | SessionCleared, 0},
        {7, {{"status", 409}}, nullptr, -1, "unexpected-response", SignedIn | Notified, 0},
        {7, {{"status", 503}}, nullptr, -1, "service-unavailable", SignedIn | Notified, 0},
        {7, {{"status", 429}}, nullptr, -1, "rate-limited", SignedIn | Notified, 60000},
        {7, {{"drop", true}}, nullptr, -1, "service-unavailable", SignedIn | Notified, 0},
        {8, nullptr, R"({"preferred_method":"email","last_chance_additional_methods":["push"]})", 2,
         "", SignedIn, 0},
        {8, nullptr, R"({"preferred_method":"discord","last_chance_additional_methods":[]})", -1,
         "destination-unavailable", SignedIn | Notified, 0},
        {8, nullptr, R"({"preferred_method":5})", -1, "invalid-request", SignedIn | Notified, 0},
        {10, nullptr, R"({"username":"alice_1","remembered_device_secret":"nope"})", -1,
         "forget-unconfirmed", None, 0},
        {10,
         {{"status", 204}},
         R"({"username":"alice_1","remembered_device_secret":"x"})",
         2,
         "forget-confirmed",
         None,
         0},
    };
    // Indexed by kind, with empty strings for kinds the table does not use. A new row with a fault
    // needs its path here, or the fault is set for an empty path.
    const char* paths[] = {"",
                           "/login",
                           "",
                           "/logout",
                           "",
                           "",
                           "",
                           "/me/notification-preferences",
                           "/me/notification-preferences",
                           "",
                           "/login/remembered/revoke"};
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind) + " " + row.fault.dump() + " " +
                     (row.body ? row.body : ""));
        // A new client for each row, so no token, error word, retry gate or poll time carries over
        // from the row before. The service itself is shared by all rows.
        Client c(service.url());
        // The sign-in comes before the fault is set, so it meets the real answer. Later rows sign
        // in over the same /login that earlier rows disturbed, so the table relies on a fault not
        // outlasting the request it was set for.
        bool needsToken = row.kind == 3 || row.kind == 7 || row.kind == 8;
        if (needsToken) {
            ASSERT_TRUE(c.signIn());
        }
        if (!row.fault.is_null()) {
            nlohmann::json f = row.fault;
            f["path"] = paths[row.kind];
            fault(f);
        }
        int id = -1;
        // Login and logout go through their own entry points; the other kinds start directly with
        // the row's body and the current token. Kind 10 has had no sign-in in this client.
        if (row.kind == 1)
            id = scr_SharedAuthBeginLogin(c.g, "Alice_1", kPassword, false);
        else if (row.kind == 3)
            id = scr_SharedAuthBeginLogout(c.g);
        else
            id =
                sharedAuthStartSingle(c.g, row.kind, row.body ? row.body : "", c.a.SharedAuthToken);
        // Rows with a bad body must start a request too, so their error word comes from a request
        // that ran and not from a refused start.
        ASSERT_GE(id, 0);
        ASSERT_TRUE(c.waitIdle());
        EXPECT_EQ(c.a.SharedAuthLastResult, row.result);
        EXPECT_EQ(c.a.SharedAuthLastError, row.word);
        EXPECT_EQ(sharedAuthValidSession(c.g), (row.effects & SignedIn) != 0);
        // The notification screen learns the word of a failed preferences request.
        EXPECT_EQ(c.a.SharedAuthNotificationError,
                  (row.effects & Notified) != 0 ? std::string(row.word) : std::string());
        // An invalid session alone would not show that the token was wiped, so that is checked
        // separately.
        if (row.effects & SessionCleared) {
            EXPECT_TRUE(c.a.SharedAuthToken.empty());
        }
        EXPECT_EQ(c.a.SharedAuthRetryAfterMS, row.gateMs);
        // For a null fault contains gives false, so rows with the real answer expect a nonzero
        // HTTP status. Just the dropped connections end with 0; even the "not json" row keeps its
        // 200.
        bool dropped = row.fault.contains("drop");
        EXPECT_EQ(c.a.SharedAuthLastHTTPStatus == 0, dropped);
        // A frame never waits for the network, even while the answer is slow.
        EXPECT_LT(c.longestPollUs, 200000);
    }
}

TEST_F(AccountServiceE2E, SignInOutAndRefusals) {
    Client c(service.url());
    ASSERT_EQ(scr_SharedAuthBeginLogin(c.g, "Alice_1", "wrong password!!", false) >= 0, true);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(c.a.SharedAuthLastError, "invalid-or-expired");
    EXPECT_EQ(c.a.SharedAuthLastHTTPStatus, 401);

    ASSERT_TRUE(c.signIn());
    // A copy, because the request after the logout must send the old token whatever the session
    // then holds.
    std::string token = c.a.SharedAuthToken;
    EXPECT_EQ(c.a.SharedAuthUsername, "Alice_1");
    ASSERT_GE(scr_SharedAuthBeginLogout(c.g), 0);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(c.a.SharedAuthLastResult, 2);
    // The signed-out token is refused from then on.
    EXPECT_EQ(c.raw(kAuthNotificationGet, "", token).httpStatus, 401);

    // An expired token is refused.
    ASSERT_TRUE(c.signIn());
    token = c.a.SharedAuthToken;
    // The 200 shows that the token worked just before, so the 401 below can be put down to the
    // expiry.
    EXPECT_EQ(c.raw(kAuthNotificationGet, "", token).httpStatus, 200);
    HttpRequest expire{service.url() + "/_test/expire-tokens", "POST", {}, ""};
    ASSERT_EQ(c.waitFor(c.p.http().request(expire)).httpStatus, 204);
    EXPECT_EQ(c.raw(kAuthNotificationGet, "", token).httpStatus, 401);

    // A second account of the same name cannot be made.
    EXPECT_NE(ServiceProcess::run({QV_ACCOUNT_SERVICE, "create-account", "--db", db, "--username",
                                   "alice_1", "--iterations", "1000"},
                                  kPassword + "\n"),
              0);
}

// The host creates a challenge without signing in, the player approves it with a token, and the
// host redeems it with the secret from the creation. The refusals in between use the same
// challenge, so they also show that a failed try does not use it up.
TEST_F(AccountServiceE2E, ChallengeCreatedApprovedAndRedeemedOnce) {
    Client host(service.url());
    Client player(service.url());
    ASSERT_TRUE(player.signIn());

    HttpCompletion created =
        host.raw(kAuthChallengeCreate, sharedAuthChallengeCreateBody("quorvane"));
    ASSERT_EQ(created.httpStatus, 201);
    // Read with the client's own parser, so the test also covers the parsing of the id and secret
    // that the later steps need.
    SharedAuthAnswer offer =
        sharedAuthReadAnswer(kAuthChallengeCreate, created.transferStatus, created.hasHttpStatus,
                             created.httpStatus, created.body);
    ASSERT_TRUE(offer.ok) << created.body;
    std::string id = offer.challengeId, secret = offer.redeemSecret;

    // Not yet approved: no account to name.
    EXPECT_EQ(host.raw(kAuthChallengeRedeem, sharedAuthChallengeRedeemBody(id, secret)).httpStatus,
              409);
    // Approval needs a signed-in player.
    EXPECT_EQ(
        host.raw(kAuthChallengeApprove, sharedAuthChallengeApproveBody(id), "bogus").httpStatus,
        401);
    HttpCompletion approved = player.raw(kAuthChallengeApprove, sharedAuthChallengeApproveBody(id),
                                         player.a.SharedAuthToken);
    ASSERT_EQ(approved.httpStatus, 200);
    EXPECT_TRUE(
        sharedAuthReadAnswer(kAuthChallengeApprove, 0, true, approved.httpStatus, approved.body)
            .ok);
    EXPECT_EQ(player
                  .raw(kAuthChallengeApprove, sharedAuthChallengeApproveBody("unknown"),
                       player.a.SharedAuthToken)
                  .httpStatus,
              404);

    // A wrong secret is refused; the right one names the approving account, once.
    EXPECT_EQ(host.raw(kAuthChallengeRedeem, sharedAuthChallengeRedeemBody(id, "wrong")).httpStatus,
              404);
    HttpCompletion redeemed =
        host.raw(kAuthChallengeRedeem, sharedAuthChallengeRedeemBody(id, secret));
    SharedAuthAnswer answer =
        sharedAuthReadAnswer(kAuthChallengeRedeem, redeemed.transferStatus, redeemed.hasHttpStatus,
                             redeemed.httpStatus, redeemed.body);
    ASSERT_TRUE(answer.ok) << redeemed.body;
    // The first account made in a fresh database, the one from SetUp, has id 1.
    EXPECT_EQ(answer.accountId, 1);
    // The same id and secret that just succeeded, sent again.
    HttpCompletion replay =
        host.raw(kAuthChallengeRedeem, sharedAuthChallengeRedeemBody(id, secret));
    EXPECT_EQ(sharedAuthReadAnswer(kAuthChallengeRedeem, replay.transferStatus,
                                   replay.hasHttpStatus, replay.httpStatus, replay.body)
                  .word,
              "challenge-unavailable");
}

TEST_F(AccountServiceE2E, DatabaseSurvivesARestartOfTheService) {
    {
        // The inner scope destroys this client before the service stops, so what the second client
        // reads must come from the database.
        Client c(service.url());
        ASSERT_TRUE(c.signIn());
        ASSERT_GE(sharedAuthStartSingle(c.g, kAuthNotificationPut,
                                        sharedAuthNotificationPutBody("email", {"push"}),
                                        c.a.SharedAuthToken),
                  0);
        ASSERT_TRUE(c.waitIdle());
        ASSERT_EQ(c.a.SharedAuthLastResult, 2);
    }
    service.stop();
    // Same database, but without --test-faults, which the last check of this test depends on. The
    // new client asks for the URL after this start.
    ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db));
    Client c(service.url());
    // Signing in again shows that the account itself outlived the restart, not just its
    // preferences.
    ASSERT_TRUE(c.signIn());
    ASSERT_GE(sharedAuthStartSingle(c.g, kAuthNotificationGet, "", c.a.SharedAuthToken), 0);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(c.a.SharedAuthNotificationContractStatus, "configured");
    EXPECT_EQ(c.a.SharedAuthNotificationPreferred, "email");
    EXPECT_TRUE(c.a.SharedAuthNotificationPushAdditional);
    // Fault injection is off without its flag.
    HttpRequest r{service.url() + "/_test/fault", "POST", {}, R"({"path":"/login","status":503})"};
    EXPECT_EQ(c.waitFor(c.p.http().request(r)).httpStatus, 404);
}

// A directory host opens a connection per joining player, all at once. While the service
// is frozen the kernel alone holds them; each must be answered once it runs again, none left
// with a dropped handshake to time out.
TEST_F(AccountServiceE2E, ABurstOfConnectionsWaitsForAFrozenService) {
    constexpr int kBurst = 225;
    // The burst comes from one address, as a directory's requests for its joiners do.
    service.stop();
    // The allowance of 1024 lies above the burst of 225, so the limit per address cannot be what
    // turns a connection away.
    ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db, {"--connections-per-address", "1024"}));
    Client c(service.url());
    // A stopped process runs no code, so it accepts nothing until SIGCONT, while its listening
    // socket stays open in the kernel.
    ASSERT_TRUE(service.signal(SIGSTOP));
    int started = 0;
    // Each comparison adds 1 for a request that got an id, so the sum must reach kBurst.
    for (int i = 0; i < kBurst; ++i)
        started += c.p.http().request({service.url() + "/health", "GET", {}, ""}) >= 0;
    ASSERT_EQ(started, kBurst);
    std::vector<HttpCompletion> done;
    // The freeze itself, not a wait: long enough for every connection to be attempted while
    // nothing accepts, and for a dropped handshake to be retried.
    const auto thaw = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < thaw) {
        // Polling goes on during the freeze so that the client side keeps working. The vector is
        // never cleared here: it gathers completions from both loops, including requests that fail
        // early.
        c.p.http().poll(done);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(service.signal(SIGCONT));
    // Bounded by the client's own time-out: every request ends, answered or failed.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (c.p.http().pending() > 0 && Clock::now() < deadline) {
        c.p.http().poll(done);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Checks that each request ended at all; the count below then tells answers from failures,
    // since a timed-out request would be in done as well.
    ASSERT_EQ(done.size(), size_t(kBurst));
    int answered = 0;
    for (const HttpCompletion& d : done) answered += d.transferStatus == 0 && d.httpStatus == 200;
    EXPECT_EQ(answered, kBurst);
}

}  // namespace
