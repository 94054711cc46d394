/*
 * Pins down the rules that need no server: which names, passwords and hosts are accepted, how text
 * is escaped, and the exact bodies, paths and headers of each request kind. The last group follows
 * a session through configuration, clearing and a restart, where the time left must move from one
 * run clock to another. Most tests are tables, so a changed rule shows up as a named row. The
 * session tests call the init and hand-over functions in the order a real restart needs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "accounts_fixture.h"

namespace {

// A name has 3 to 32 ASCII letters, digits or underscores. The accented row is three characters
// long, so its length would pass and its letters are what fail.
TEST(SharedAuthRules, UsernameTable) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"ab", false},  {"abc", true},  {"A_1", true},
        {"a-b", false}, {"a b", false}, {"\xC3\xA9t\xC3\xA9", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(scr_SharedAuthUsernameValid(c.name), c.ok) << c.name;
    EXPECT_FALSE(scr_SharedAuthUsernameValid(std::string(33, 'x')));
    EXPECT_TRUE(scr_SharedAuthUsernameValid(std::string(32, 'x')));
}

// The limits are 12 and 128, both included, and spaces count like other characters. Counting bytes
// would let the six accented letters pass as 12 and refuse 128 of them as 256.
TEST(SharedAuthRules, PasswordCountsCharactersNotBytes) {
    EXPECT_FALSE(scr_SharedAuthPasswordValid(std::string(11, 'a')));
    EXPECT_TRUE(scr_SharedAuthPasswordValid(std::string(12, ' ')));
    EXPECT_TRUE(scr_SharedAuthPasswordValid(std::string(128, 'a')));
    EXPECT_FALSE(scr_SharedAuthPasswordValid(std::string(129, 'a')));
    std::string e = "\xC3\xA9";  // one character, two bytes
    std::string six;
    for (int i = 0; i < 6; ++i) six += e;
    EXPECT_FALSE(scr_SharedAuthPasswordValid(six)) << "12 bytes but 6 characters";
    std::string s128;
    for (int i = 0; i < 128; ++i) s128 += e;
    EXPECT_TRUE(scr_SharedAuthPasswordValid(s128)) << "256 bytes but 128 characters";
    EXPECT_FALSE(scr_SharedAuthPasswordValid(s128 + e));
}

// Quotes, backslashes and the five control characters with a short form are escaped. Other control
// characters are dropped, so "x\x01y\x1f" becomes "xy". The slash, 0x7f and UTF-8 bytes pass
// through as they are.
TEST(SharedAuthRules, JsonEscapeTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {std::string("\b\t\n\f\r"), "\\b\\t\\n\\f\\r"},
        {std::string("x\x01y\x1f"), "xy"},
        {"a/b\x7f\xC3\xA9", "a/b\x7f\xC3\xA9"},
    };
    for (auto& c : cases) EXPECT_EQ(scr_SharedAuthJSONEscape(c.in), c.out) << c.in;
    EXPECT_EQ(scr_SharedAuthJSONEscape(std::string("\t\x01/")), "\\t/");
}

// Letter case is ignored and a single final dot is allowed, but not two. A subdomain must be
// joined by a dot with a label before it, which is why "evilkeswyn.games" and ".keswyn.games"
// fail. The second argument is one further host accepted by exact name, under the same case and
// dot rules.
TEST(SharedAuthRules, OfficialEndpointTable) {
    struct Case {
        const char* host;
        bool ok;
    } cases[] = {
        {"KESWYN.GAMES.", true},
        {"play.keswyn.games", true},
        {"a.b.keswyn.games.", true},
        {"keswyn.games..", false},
        {".keswyn.games", false},
        {"evilkeswyn.games", false},
        {"203.0.113.10", true},
        {"game.example.org", true},
        {"GAME.example.org.", true},
        {"203.0.113.11", false},
        {"", false},
        {".", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(scr_KeswynGameEndpoint(c.host, "game.example.org"), c.ok) << c.host;
    // Two empty strings are equal, but an unset extra host must not make an empty host official.
    EXPECT_FALSE(scr_KeswynGameEndpoint("", ""));
}

// The bodies byte for byte, members in the contract's order, with the header set per kind.
TEST(SharedAuthWire, GoldenBodiesAndHeadersForAllNineKinds) {
    // An empty secret leaves its member out instead of sending an empty string, as the two
    // remembering sign-ins show. The rows for kinds 3 and 7 are plain constants, since no builder
    // is called for them.
    struct Case {
        int kind;
        std::string body;
        const char* expected;
    } cases[] = {
        {1, sharedAuthLoginBody("Alice_1", "correct horse battery", false, ""),
         R"({"username":"Alice_1","password":"correct horse battery"})"},
        {1, sharedAuthLoginBody("Alice_1", "correct horse battery", true, "d5ec"),
         R"({"username":"Alice_1","password":"correct horse battery","remember_device":true,"remembered_device_secret":"d5ec"})"},
        {1, sharedAuthLoginBody("Alice_1", "correct horse battery", true, ""),
         R"({"username":"Alice_1","password":"correct horse battery","remember_device":true})"},
        {3, "", ""},
        {4, sharedAuthChallengeCreateBody("quorvane"), R"({"game_id":"quorvane"})"},
        {5, sharedAuthChallengeApproveBody("c-12"), R"({"challenge_id":"c-12"})"},
        {6, sharedAuthChallengeRedeemBody("c-12", "s3cr3t"),
         R"({"challenge_id":"c-12","redeem_secret":"s3cr3t"})"},
        {7, "", ""},
        {8, sharedAuthNotificationPutBody("email", {"push"}),
         R"({"preferred_method":"email","last_chance_additional_methods":["push"]})"},
        {9, sharedAuthRememberedLoginBody("alice_1", "k9"),
         R"({"username":"alice_1","remembered_key":"k9"})"},
        {10, sharedAuthRememberedRevokeBody("alice_1", "d5ec"),
         R"({"username":"alice_1","remembered_device_secret":"d5ec"})"},
    };
    for (auto& c : cases) EXPECT_EQ(c.body, c.expected) << "kind " << c.kind;

    struct Wire {
        int kind;
        const char* method;
        const char* path;
        bool bearer;
    } wires[] = {
        {1, "POST", "/login", false},
        {3, "POST", "/logout", true},
        {4, "POST", "/game-challenges", false},
        {5, "POST", "/game-challenges/approve", true},
        {6, "POST", "/game-challenges/redeem", false},
        {7, "GET", "/me/notification-preferences", true},
        {8, "PUT", "/me/notification-preferences", true},
        {9, "POST", "/login/remembered", false},
        {10, "POST", "/login/remembered/revoke", false},
    };
    for (auto& w : wires) {
        SharedAuthKindWire k = sharedAuthKindWire(w.kind);
        EXPECT_STREQ(k.method, w.method);
        EXPECT_STREQ(k.path, w.path);
        // The comparison covers order as well, with Content-Type first even for the GET. The token
        // is passed for every kind, so the rows without a bearer also prove that it is left out
        // there.
        std::vector<std::pair<std::string, std::string>> expected{
            {"Content-Type", "application/json"}};
        if (w.bearer) expected.emplace_back("Authorization", "Bearer tok");
        EXPECT_EQ(sharedAuthHeaders(w.kind, "tok"), expected) << "kind " << w.kind;
    }
    // There is no request of kind 2. A null method is how the table reports an unknown number, so
    // callers can test for it.
    EXPECT_EQ(sharedAuthKindWire(2).method, nullptr);
}

// Every string value reaches the service as valid JSON that decodes to what was typed.
TEST(SharedAuthWire, TypedTextIsEscapedAndDecodesUnchanged) {
    // The \x01 must survive the trip. The body builder therefore has to encode it, and cannot use
    // scr_SharedAuthJSONEscape, which would drop it and change the password.
    std::string password = "quote\" back\\slash\ttab\x01 /\xC3\xA9!";
    std::string body = sharedAuthLoginBody("Alice_1", password, false, "");
    // The final false makes the parser return a discarded value instead of throwing, so a bad body
    // fails the next check with its text shown.
    auto j = nlohmann::json::parse(body, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << body;
    EXPECT_EQ(j["password"], password);
    // Bytes that are not UTF-8 still give valid JSON (replaced), never an exception.
    auto bad = nlohmann::json::parse(sharedAuthChallengeApproveBody("a\xff"), nullptr, false);
    EXPECT_FALSE(bad.is_discarded());
}

TEST(SharedAuthSession, InitialStateAndDevelopmentConfiguration) {
    AccountsGame t;
    EXPECT_EQ(t.a.SharedAuthBaseURL, t.a.SharedAuthProductionBaseURL);
    EXPECT_FALSE(t.a.SharedAuthUseLocalService);
    EXPECT_EQ(t.a.SharedAuthRequestID, -1);
    EXPECT_EQ(t.a.SharedAuthRequestCapacity, 454);
    EXPECT_EQ(t.a.SharedAuthGameID, "quorvane");

    struct Case {
        const char* value;
        bool local;
    } cases[] = {{"http://127.0.0.1:8123", true},          {"http://localhost:9/", true},
                 {"http://10.0.0.1:8123", false},          {"https://127.0.0.1", false},
                 {"http://127.0.0.1@evil.example", false}, {"", false}};
    // The same game is initialised again for each row, so an init must also undo an earlier local
    // setting. Only plain http to a loopback host counts. In the row with "@", the part before it
    // is user information and the host is what follows.
    for (auto& c : cases) {
        t.p.env_.set(std::string(kLocalAccountServiceVar), c.value);
        scr_SharedAuthInit(t.g);
        EXPECT_EQ(t.a.SharedAuthUseLocalService, c.local) << c.value;
        EXPECT_EQ(t.a.SharedAuthBaseURL != t.a.SharedAuthProductionBaseURL, c.local) << c.value;
    }
}

TEST(SharedAuthSession, ClearTellsPushAndKeepsTheRequest) {
    AccountsGame t;
    t.a.SharedAuthToken = "tok";
    t.a.SharedAuthUsername = "alice";
    t.a.SharedAuthTokenExpiresMS = 5000;
    // A request in flight outlives the session. If clearing reset this id, the answer to that
    // request would no longer be recognised.
    t.a.SharedAuthRequestID = 7;
    t.a.SharedAuthLastError = "rate-limited";
    t.a.SharedAuthNotificationState = 2;
    scr_SharedAuthClearSession(t.g);
    EXPECT_TRUE(t.a.SharedAuthToken.empty());
    EXPECT_TRUE(t.a.SharedAuthUsername.empty());
    EXPECT_EQ(t.a.SharedAuthNotificationState, 0);
    EXPECT_EQ(t.a.SharedAuthRequestID, 7);
    EXPECT_EQ(t.a.SharedAuthLastError, "rate-limited");
    EXPECT_EQ(t.native.calls.back(), "qv_push_clear");
    // During shutdown the push side is suspended instead of cleared, although the session fields
    // are emptied in the same way.
    t.a.AndroidPushShuttingDown = true;
    scr_SharedAuthClearSession(t.g);
    EXPECT_EQ(t.native.calls.back(), "qv_push_suspend");
    // The desktop has no store: only the push calls were made.
    for (auto& c : t.native.calls) EXPECT_TRUE(c.starts_with("qv_push_")) << c;
}

TEST(SharedAuthSession, RestartCarriesAValidSessionByTheCalendar) {
    AccountsGame t;
    t.p.clock_.setRunMs(1000);
    t.a.SharedAuthToken = "tok";
    t.a.SharedAuthUsername = "alice";
    t.a.SharedAuthAccountID = 0;
    // The expiry is a run clock reading, 1000 + 5000000 = 5001000 ms. That number means nothing to
    // the next run, whose clock starts again, so the hand-over has to express it by the calendar.
    t.a.SharedAuthTokenExpiresMS = 1000 + 5000 * 1000;  // 5,000 s left
    sharedAuthRestartHandOver(t.g);

    // The new run starts its run clock again; an hour of the 5,000 s passes on the calendar.
    t.p.clock_.setRunMs(20);
    t.p.clock_.advanceDays(3600.0 / 86400.0);
    scr_SharedAuthInit(t.g);
    EXPECT_TRUE(sharedAuthValidSession(t.g));
    EXPECT_EQ(t.a.SharedAuthUsername, "alice");
    // 5000 s less the 3600 s that passed leaves 1400 s, counted from the new clock's 20 ms. The 5
    // ms margin allows for rounding when times are held as fractions of a day.
    EXPECT_NEAR(double(t.a.SharedAuthTokenExpiresMS - 20), 1400.0 * 1000, 5.0);
    EXPECT_TRUE(t.g.global.RestartAuthToken.empty());
    // Stops 10 ms before the expected expiry, then goes 10 ms beyond it. Both gaps are wider than
    // the 5 ms margin above, so rounding cannot change the result.
    t.p.clock_.advanceMs(1400 * 1000 - 10);
    EXPECT_TRUE(sharedAuthValidSession(t.g));
    t.p.clock_.advanceMs(20);
    EXPECT_FALSE(sharedAuthValidSession(t.g));

    // Taken over once: a second start is signed out.
    scr_SharedAuthInit(t.g);
    EXPECT_TRUE(t.a.SharedAuthToken.empty());

    // Less than a millisecond left, or no session: signed out after the restart.
    t.a.SharedAuthToken = "tok";
    // The expiry equals the present moment, so there is no time left to hand over and the restart
    // fields stay empty.
    t.a.SharedAuthTokenExpiresMS = t.p.clock_.runMs();
    sharedAuthRestartHandOver(t.g);
    scr_SharedAuthInit(t.g);
    EXPECT_TRUE(t.a.SharedAuthToken.empty());
    EXPECT_TRUE(t.g.global.RestartAuthToken.empty());
}

}  // namespace
