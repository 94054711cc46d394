// Remembered and automatic sign-in, the sign-in dialog, notification preferences and the push
// bridge, against a recording native store and a scripted HTTP client.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/account_commands.h"
#include "accounts/account_login_dialog.h"
#include "accounts/automatic_signin.h"
#include "accounts/notification_preferences.h"
#include "accounts/push_bridge.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_requests.h"
#include "accounts_fixture.h"
#include "platform/ini.h"

namespace {

// The answer brings a new remembered key and its expiry but no device secret, so the secret must
// come from the record already stored.
const std::string kSignedIn = R"({"token":"tok2","expires_in_seconds":3600,
    "remembered_key":"key2","remembered_key_expires_at":99})";

// A device whose store is usable, with the identity file in place.
struct Device : AccountsGame {
    // The store is made available before the init calls, so they run against a usable one. The
    // call log is emptied last, which lets a test compare it whole without the calls made during
    // set-up.
    Device() {
        native.available = 1;
        scr_LocalIdentityInit(g);
        scr_SharedAuthRememberInit(g);
        scr_AccountStartupInit(g);
        native.calls.clear();
    }
    void answerWith(int status, const std::string& body) {
        scr_SharedAuthHTTPEvent(g, answer(status, body));
    }
    // Reads the setting back from the file and not from memory. An empty result means it was never
    // written, which differs from a stored "1".
    std::string autoSignIn() {
        IniFile ini;
        ini.open(g.platform.files(), g.platform.settingsPath(a.LocalIdentityPath));
        return ini.readString("Account", "AutoSignIn", "");
    }
};

// Follows one remembered sign-in through every native call, because their order matters. The lock
// is taken before the record is read and let go only after the new one is written, so the record
// is held for the whole exchange with the service.
TEST(RememberedSignIn, CallLogOfASignInThatRenewsTheRecord) {
    Device d;
    // A record is the version, key, secret and expiry joined by "|", stored under the scope and
    // the lower-case name. That is why "Pilot" below finds "0:pilot".
    d.native.records["0:pilot"] = "v2|key1|sec1|50";
    ASSERT_GE(scr_SharedAuthBeginRemembered(d.g, "Pilot"), 0);
    EXPECT_EQ(d.p.scripted.requests.back().body, R"({"username":"pilot","remembered_key":"key1"})");
    d.answerWith(200, kSignedIn);
    // The write joins old and new: "key2" and 99 come from the answer, while "sec1" is carried
    // over from the record that was read.
    const std::vector<std::string> expected{"qv_android_lock:0:pilot:0",
                                            "qv_android_read:0:pilot",
                                            "qv_android_status",
                                            "qv_android_clear",
                                            "qv_push_clear",  // the session clear before sending
                                            "qv_android_write:0:pilot:key2|sec1:99",
                                            "qv_android_unlock"};
    EXPECT_EQ(d.native.calls, expected);
    EXPECT_EQ(d.a.SharedAuthToken, "tok2");
    EXPECT_EQ(d.a.SharedAuthUsername, "pilot");
    EXPECT_FALSE(d.a.SharedAuthRememberHeld);
}

// An unusable record and a missing one are reported with different words. The first can still be
// deleted by forgetting it, and the second leaves nothing to work on.
TEST(RememberedSignIn, UnusableRecordsAndRefusals) {
    // In turn: the wrong version, an empty key, an empty secret, an empty expiry and one field too
    // many. A record needs exactly four fields, all filled.
    for (const char* record : {"v1|k|s|9", "v2||s|9", "v2|k||9", "v2|k|s|", "v2|k|s|9|x"}) {
        Device d;
        d.native.records["0:pilot"] = record;
        EXPECT_EQ(scr_SharedAuthBeginRemembered(d.g, "pilot"), -1) << record;
        EXPECT_EQ(d.a.SharedAuthLastError, "remember-storage-unavailable") << record;
        // The lock must be given up on this early way out as well, or the forget that follows
        // could find the record still held.
        EXPECT_FALSE(d.a.SharedAuthRememberHeld);
        // Forgetting such a record deletes it locally and sends nothing.
        EXPECT_EQ(scr_SharedAuthBeginRememberForget(d.g, "pilot"), -1);
        EXPECT_EQ(d.a.SharedAuthLastError, "forget-unconfirmed");
        EXPECT_TRUE(d.native.records.empty()) << record;
        EXPECT_TRUE(d.p.scripted.requests.empty());
    }
    Device none;
    EXPECT_EQ(scr_SharedAuthBeginRemembered(none.g, "pilot"), -1);
    EXPECT_EQ(none.a.SharedAuthLastError, "no-remembered-login");
    // Two characters are too few for a name, so the input check answers before any record is
    // looked for.
    EXPECT_EQ(scr_SharedAuthBeginRemembered(none.g, "pi"), -1);
    EXPECT_EQ(none.a.SharedAuthLastError, "invalid-input");

    // A key or secret the record could not hold back is never written; the old one goes.
    Device bar;
    bar.native.records["0:pilot"] = "v2|key1|sec1|50";
    ASSERT_GE(scr_SharedAuthBeginRemembered(bar.g, "pilot"), 0);
    // The "|" in this key is also the separator. Written out, the record would read
    // "v2|a|b|sec1|9", five fields, which a later read would refuse.
    bar.answerWith(200, R"({"token":"t","expires_in_seconds":60,"remembered_key":"a|b",
        "remembered_key_expires_at":9})");
    EXPECT_TRUE(bar.native.records.empty());
    // The storage failure goes into a notice of its own, so the player can be signed in and still
    // learn that the device was not remembered.
    EXPECT_EQ(bar.a.SharedAuthRememberNotice, "remember-storage-failed");
    EXPECT_EQ(bar.a.SharedAuthToken, "t") << "the sign-in itself stands";
}

TEST(RememberedSignIn, BlockListScopes) {
    Device d;
    scr_SharedAuthRememberBlock(d.g, "Pilot_2");
    scr_SharedAuthRememberBlock(d.g, "PILOT_2");
    // Names are kept in lower case behind their scope, and blocking one twice adds it once. The
    // bars on both sides let a search match whole entries, so "pilot" is not found inside
    // "pilot_2".
    EXPECT_EQ(d.a.SharedAuthRememberBlockedNames, "|0:pilot_2|");
    EXPECT_TRUE(scr_SharedAuthRememberBlocked(d.g, "pilot_2"));
    EXPECT_FALSE(scr_SharedAuthRememberBlocked(d.g, "pilot"));
    d.a.SharedAuthUseLocalService = true;
    EXPECT_FALSE(scr_SharedAuthRememberBlocked(d.g, "pilot_2")) << "scope 1 is another list";
    d.a.SharedAuthUseLocalService = false;
    // Taking out a name that is not listed changes nothing, and taking out the last one leaves an
    // empty string, not a lone "|".
    scr_SharedAuthRememberUnblock(d.g, "nobody");
    scr_SharedAuthRememberUnblock(d.g, "Pilot_2");
    EXPECT_EQ(d.a.SharedAuthRememberBlockedNames, "");

    // A blocked name is refused before the store is touched; a close carries the list over.
    d.native.records["0:pilot"] = "v2|k|s|9";
    scr_SharedAuthRememberBlock(d.g, "pilot");
    EXPECT_EQ(scr_SharedAuthBeginRemembered(d.g, "pilot"), -1);
    EXPECT_EQ(d.a.SharedAuthLastError, "remember-uncertain");
    EXPECT_TRUE(d.native.calls.empty());
    // Release and init stand in for closing and starting again. If the block were lost here, the
    // next start could sign the name in automatically.
    sharedAuthRememberRelease(d.g);
    scr_SharedAuthRememberInit(d.g);
    EXPECT_TRUE(scr_SharedAuthRememberBlocked(d.g, "pilot"));
}

// Every row begins with a device that could sign in, with a good record and a saved name, and
// setUp then takes one condition away. A row that sends nothing is therefore explained by that
// single change.
TEST(AutomaticSignIn, OnlyForAnAllowedUnblockedSavedNameOnAPlayersDevice) {
    struct Row {
        const char* what;
        std::function<void(Device&)> setUp;
        bool requested;
    } rows[] = {
        {"allowed", [](Device&) {}, true},
        {"dedicated host",
         [](Device& d) {
             // The variable is set after the device was built, so the init has to run again to
             // take notice of it.
             d.p.env_.set("QUORVANE_DEDICATED_HOST", "1");
             scr_SharedAuthRememberInit(d.g);
         },
         false},
        {"carried session", [](Device& d) { d.a.SharedAuthToken = "carried"; }, false},
        {"blocked name", [](Device& d) { scr_SharedAuthRememberBlock(d.g, "Pilot"); }, false},
        {"signed out explicitly", [](Device& d) { d.a.SharedAuthAutoAllowed = false; }, false},
        {"no saved name", [](Device& d) { d.a.SavedAccountUsername.clear(); }, false},
    };
    for (auto& r : rows) {
        Device d;
        d.native.records["0:pilot"] = "v2|key1|sec1|50";
        d.a.SavedAccountUsername = "Pilot";
        // Must come after the record and name are filled in, because one row clears the saved name
        // and would otherwise have it put back.
        r.setUp(d);
        scr_AccountStartupStep(d.g);
        EXPECT_EQ(d.p.scripted.requests.size(), r.requested ? 1u : 0u) << r.what;
        // Set whether or not a request went out, so a refused start is not tried again on each
        // later frame.
        EXPECT_TRUE(d.a.SharedAuthAutoChecked) << r.what;
        if (!r.requested) continue;
        d.answerWith(200, kSignedIn);
        // The answer alone does not finish the job. This second step notices it, frees the
        // automatic request id and saves the name.
        scr_AccountStartupStep(d.g);
        EXPECT_EQ(d.a.SharedAuthAutoRequestID, -1);
        EXPECT_EQ(d.a.SavedAccountUsername, "pilot") << "the name sent is the one saved";
        // Only a sign-in made through the dialog is shown to write "1". An automatic one relies on
        // the allowance without renewing it.
        EXPECT_EQ(d.autoSignIn(), "") << "the allowance is not written";
        scr_AccountStartupStep(d.g);
        EXPECT_EQ(d.p.scripted.requests.size(), 1u) << "once per start";
    }
}

// Each row types a name and password, submits, and expects one status line. The checks run in
// order: the bad name is reported even though the password is empty too, and an empty password
// gets its own text instead of the length rule.
TEST(SignInDialog, StatusesOfRefusalsAndFailures) {
    struct Row {
        const char* user;
        const char* password;
        std::function<void(Device&)> setUp;
        int answer;  // 0: nothing is sent
        const char* status;
    } rows[] = {
        {"ab", "", {}, 0, "Username must be 3-32 letters, numbers, or underscores."},
        {"pilot", "short", {}, 0, "Password must be 12-128 characters."},
        {"pilot", "", {}, 0, "Enter your password to sign in."},
        {"pilot", "twelve chars!", [](Device& d) { d.a.SharedAuthRetryAfterMS = 1; }, 0,
         "Too many attempts. Please wait and try again."},
        {"pilot", "twelve chars!", [](Device& d) { d.p.scripted.refuse = true; }, 0,
         "Could not start sign-in. Please try again."},
        {"pilot", "twelve chars!", {}, 401, "Username or password was not accepted."},
        {"pilot",
         "twelve chars!",
         {},
         503,
         "The account service is unavailable. Please try again."},
        {"pilot", "twelve chars!", {}, 500, "Sign-in failed. Please try again."},
        {"pilot", "twelve chars!", {}, 429, "Too many attempts. Please wait and try again."},
    };
    for (auto& r : rows) {
        Device d;
        d.a.SharedAuthAutoAllowed = false;
        scr_AccountLoginOpen(d.g, "AccountMenu");
        // Text goes to the field that has the focus. A newly opened dialog starts on the user
        // name, so the toggle must come before the password is typed.
        scr_AccountLoginCommand(d.g, "Text", std::string(r.user));
        scr_AccountLoginCommand(d.g, "ToggleField", 0);
        scr_AccountLoginCommand(d.g, "Text", std::string(r.password));
        // Applied after typing, so that the gate or the refusing client affects the submit alone.
        // A gate of 1 is enough to refuse, since the clock stands at 0.
        if (r.setUp) r.setUp(d);
        scr_AccountLoginCommand(d.g, "Submit", 0);
        // Rows with 0 are refused before sending, so there is no request to answer and the dialog
        // never enters the waiting state.
        if (r.answer) {
            EXPECT_EQ(d.g.ClientController.AccountLoginState, 1);
            d.answerWith(r.answer, "");
        }
        // The status stays over the following frames; typing the same text changes nothing.
        for (int i = 0; i < 3; ++i) {
            scr_AccountLoginStep(d.g);
            // Sends the focused field its own present text, as the typed-text buffer would on each
            // frame. If this counted as an edit, the message would vanish before it could be read.
            scr_AccountLoginCommand(d.g, "Text",
                                    d.g.ClientController.AccountLoginField == 0
                                        ? d.g.ClientController.AccountLoginUsername
                                        : d.g.ClientController.AccountLoginPassword);
        }
        EXPECT_EQ(d.g.ClientController.AccountLoginState, 0) << r.status;
        EXPECT_EQ(d.g.ClientController.AccountLoginStatus, r.status);
        // The name is kept after a failure, so the player can correct it or try again without
        // typing it all once more.
        EXPECT_EQ(d.g.ClientController.AccountLoginUsername, r.user);
    }
}

// Whatever clears a typed password also empties the runtime's typed-text buffer, so the next
// frame cannot hand the password back; a new user name replaces the buffer with that name.
TEST(SignInDialog, TheTypedBufferNeverKeepsAClearedPassword) {
    struct Row {
        const char* what;
        std::function<void(Device&)> act;
        const char* typed;
    } rows[] = {
        {"submit", [](Device& d) { scr_AccountLoginCommand(d.g, "Submit", 0); }, ""},
        {"cancel", [](Device& d) { scr_AccountLoginCommand(d.g, "Cancel", 0); }, ""},
        {"sign out from the options",
         [](Device& d) {
             // Signing out from the options needs the dialog closed and a valid session in place.
             // The menu command then acts as a sign-out and not as a way into the dialog.
             scr_AccountLoginCommand(d.g, "Cancel", 0);
             d.a.SharedAuthToken = "tok";
             d.a.SharedAuthTokenExpiresMS = 1 << 30;
             accountClientCommand(d.g, "AccountMenu", 0);
         },
         ""},
        {"another user name",
         [](Device& d) {
             scr_AccountLoginCommand(d.g, "Username", 0);
             // Moving to the user name field loads the buffer with "pilot", and the key makes it
             // "pilotx". The password typed for the old name must go with that change.
             scr_AccountLoginCommand(d.g, "Key", int('x'));
         },
         "pilotx"},
    };
    for (const Row& r : rows) {
        Device d;
        // A marker text, so a buffer that nobody wrote to cannot be taken for one that was
        // emptied.
        d.g.platform.input().setTypedText("<unset>");
        d.a.SharedAuthAutoAllowed = false;
        scr_AccountLoginOpen(d.g, "AccountMenu");
        scr_AccountLoginCommand(d.g, "Text", std::string("pilot"));
        scr_AccountLoginCommand(d.g, "Password", 0);
        scr_AccountLoginCommand(d.g, "Text", std::string("twelve chars!"));
        // Makes sure the buffer really holds the password beforehand. Without this, the rows
        // expecting an empty buffer could pass without anything being cleared.
        ASSERT_EQ(d.g.platform.input().typedText(), "twelve chars!") << r.what;
        r.act(d);
        EXPECT_TRUE(d.g.ClientController.AccountLoginPassword.empty()) << r.what;
        EXPECT_EQ(d.g.platform.input().typedText(), r.typed) << r.what;
    }
}

TEST(SignInDialog, SuccessThenContinueResumesTheJoin) {
    Device d;
    std::vector<std::string> commands;
    // Catches the network commands in a list, so the test can check both which command was given
    // and that none was given too early.
    d.g.ClientController.Seams.NetworkCommand = [&](Game&, const std::string& c) {
        commands.push_back(c);
    };
    d.a.KeswynJoinAsDirectory = true;
    // True means that the player has to sign in first. The dialog is then open and the named
    // command waits until it is finished.
    ASSERT_TRUE(scr_SharedAuthRequireLogin(d.g, "CompleteKeswynJoin"));
    EXPECT_EQ(d.g.global.StartupPresentationPhase, 2);
    scr_AccountLoginCommand(d.g, "Text", std::string("Pilot"));
    scr_AccountLoginCommand(d.g, "Password", 0);
    scr_AccountLoginCommand(d.g, "Text", std::string("correct horse battery"));
    scr_AccountLoginCommand(d.g, "Submit", 0);
    EXPECT_TRUE(d.g.ClientController.AccountLoginPassword.empty()) << "gone once sent";
    scr_AccountLoginStep(d.g);
    EXPECT_EQ(d.g.ClientController.AccountLoginState, 1) << "still waiting";
    d.answerWith(200, R"({"token":"tok","expires_in_seconds":3600})");
    scr_AccountLoginStep(d.g);
    EXPECT_EQ(d.g.ClientController.AccountLoginState, 2);
    // A typed sign-in shows the name as it was entered, with its capital, unlike a remembered one,
    // which uses the lower-case name of the record.
    EXPECT_EQ(d.g.ClientController.AccountLoginStatus, "Signed in as Pilot.");
    EXPECT_EQ(d.autoSignIn(), "1");
    // Success alone does not resume the join. The player first sees the status, and the second
    // Submit, in state 2, closes the dialog and lets the command go.
    EXPECT_TRUE(commands.empty());
    scr_AccountLoginCommand(d.g, "Submit", 0);
    EXPECT_FALSE(d.g.ClientController.AccountLoginOpen);
    // The waiting command was "CompleteKeswynJoin". With KeswynJoinAsDirectory set, it is the
    // directory form that is finally issued.
    EXPECT_EQ(commands, std::vector<std::string>{"CompleteDirectoryConnect"});
    EXPECT_FALSE(scr_SharedAuthRequireLogin(d.g, "CompleteKeswynJoin")) << "signed in now";
}

// Cancelling closes the dialog at once but does not take back the request already sent. The answer
// therefore still arrives, and must be thrown away even though it is a good one.
TEST(SignInDialog, CancelWhileWaitingDiscardsTheSession) {
    Device d;
    scr_AccountLoginOpen(d.g, "AccountMenu");
    scr_AccountLoginCommand(d.g, "Text", std::string("pilot"));
    scr_AccountLoginCommand(d.g, "ToggleField", 0);
    scr_AccountLoginCommand(d.g, "Text", std::string("correct horse battery"));
    scr_AccountLoginCommand(d.g, "Submit", 0);
    scr_AccountLoginCommand(d.g, "Key", 'x');
    EXPECT_EQ(d.g.ClientController.AccountLoginState, 1) << "only Cancel while waiting";
    scr_AccountLoginCommand(d.g, "Cancel", 0);
    EXPECT_FALSE(d.g.ClientController.AccountLoginOpen);
    EXPECT_EQ(d.g.global.StartupTitleSelection, 3);
    d.answerWith(200, R"({"token":"tok","expires_in_seconds":3600})");
    EXPECT_TRUE(d.a.SharedAuthToken.empty());
    EXPECT_EQ(d.a.SharedAuthLastError, "cancelled");
}

// 1 << 30 ms is about 12 days, far beyond the time these tests let pass, so the session ends only
// where a test expires it. The preferences screen is open, as loading and editing need it to be
// seen in use.
struct SignedIn : Device {
    SignedIn() {
        a.SharedAuthToken = "tok";
        a.SharedAuthTokenExpiresMS = 1 << 30;
        g.global.StartupNotificationSettingsOpen = true;
    }
};

// Walks through the states of the preferences: 1 while loading, 2 when ready and -1 after a
// failure. The drafts hold what the player is editing, and the preferred method must never also be
// an additional one.
TEST(NotificationPreferences, LoadEditSaveAndTimeOut) {
    SignedIn d;
    ASSERT_GE(scr_SharedAuthBeginNotificationGet(d.g), 0);
    EXPECT_EQ(d.a.SharedAuthNotificationState, 1);
    d.answerWith(200, R"({"status":"configured","preferred_method":"email",
        "methods":[{"method":"email","available":true},{"method":"discord","available":true},
                   {"method":"push","available":false}],
        "last_chance_additional_methods":["email","discord"]})");
    EXPECT_EQ(d.a.SharedAuthNotificationState, 2);
    EXPECT_FALSE(d.a.SharedAuthNotificationDraftEmailAdditional) << "the preferred is not extra";
    EXPECT_TRUE(d.a.SharedAuthNotificationDraftDiscordAdditional);

    // The numbers stand for 1 email, 2 discord and 3 push. Choosing one that the service reported
    // as unavailable leaves the draft as it was.
    sharedAuthNotificationChoosePreferred(d.g, 3);
    EXPECT_EQ(d.a.SharedAuthNotificationDraftPreferred, "email") << "push is unavailable";
    sharedAuthNotificationChoosePreferred(d.g, 2);
    // Discord was an extra until it became the preferred method, so choosing it takes it out of
    // the extras.
    EXPECT_FALSE(d.a.SharedAuthNotificationDraftDiscordAdditional);
    sharedAuthNotificationToggleAdditional(d.g, 1);
    EXPECT_TRUE(d.a.SharedAuthNotificationDraftEmailAdditional);
    sharedAuthNotificationToggleAdditional(d.g, 2);
    EXPECT_FALSE(d.a.SharedAuthNotificationDraftDiscordAdditional) << "not the preferred one";

    ASSERT_GE(scr_SharedAuthBeginNotificationPut(d.g, "discord", true, true), 0);
    // Both extra flags were passed as true, but the body names only email, because the preferred
    // method is filtered out again when the request is built.
    EXPECT_EQ(d.p.scripted.requests.back().body,
              R"({"preferred_method":"discord","last_chance_additional_methods":["email"]})");
    EXPECT_EQ(d.p.scripted.requests.back().method, "PUT");
    // Unanswered for 10 s with the session still valid: loaded again, ready to save again.
    d.p.clock_.advanceMs(10000);
    scr_SharedAuthRequestTimeoutStep(d.g);
    // A save that times out returns to the ready state, not to -1, and the draft keeps "discord".
    // The player can save again without repeating the choice.
    EXPECT_EQ(d.a.SharedAuthNotificationState, 2);
    EXPECT_EQ(d.a.SharedAuthNotificationOperation, 2);
    EXPECT_EQ(d.a.SharedAuthNotificationError, "request-timeout");
    EXPECT_EQ(d.a.SharedAuthNotificationDraftPreferred, "discord");

    // A put naming an unavailable method is refused before anything is sent.
    const size_t sent = d.p.scripted.requests.size();
    EXPECT_EQ(scr_SharedAuthBeginNotificationPut(d.g, "push", false, false), -1);
    EXPECT_EQ(d.a.SharedAuthNotificationError, "destination-unavailable");
    EXPECT_EQ(d.a.SharedAuthNotificationState, -1);
    EXPECT_EQ(d.p.scripted.requests.size(), sent);
}

TEST(NotificationPreferences, AnswerForms) {
    SignedIn d;
    ASSERT_GE(scr_SharedAuthBeginNotificationGet(d.g), 0);
    // A "methods" value that is not a list is accepted and means that nothing is available.
    // Leaving the member out altogether is refused, as the table of bad bodies shows.
    d.answerWith(200, R"({"status":"needs_selection","preferred_method":null,"methods":7})");
    EXPECT_EQ(d.a.SharedAuthNotificationState, 2);
    EXPECT_EQ(d.a.SharedAuthNotificationDraftPreferred, "");
    EXPECT_FALSE(d.a.SharedAuthNotificationEmailAvailable);
    ASSERT_GE(scr_SharedAuthBeginNotificationGet(d.g), 0);
    d.answerWith(200, R"({"status":"other","methods":[]})");
    EXPECT_EQ(d.a.SharedAuthNotificationState, -1);
    EXPECT_EQ(d.a.SharedAuthNotificationError, "invalid-response");

    // An expired session is cleared before the refusal.
    d.a.SharedAuthTokenExpiresMS = 0;
    EXPECT_EQ(scr_SharedAuthBeginNotificationGet(d.g), -1);
    EXPECT_EQ(d.a.SharedAuthNotificationError, "invalid-or-expired");
    EXPECT_TRUE(d.a.SharedAuthToken.empty());
}

// Keeps the order of the push calls and leaves out other native calls, so a test does not depend
// on what the record store was asked meanwhile.
std::vector<std::string> pushCalls(const RecordingNative& n) {
    std::vector<std::string> v;
    for (const auto& c : n.calls)
        if (c.starts_with("qv_push_")) v.push_back(c);
    return v;
}

TEST(PushBridge, HandsOverOnceASecond) {
    Device d;
    // 36 steps of 100 ms, from 0 to 3500. The hand-over is due at 0, 1000, 2000 and 3000, which
    // gives the four pairs expected below.
    for (int64_t t = 0; t <= 3500; t += 100) {
        d.p.clock_.setRunMs(t);
        scr_AndroidPushStep(d.g);
    }
    const std::vector<std::string> four{
        "qv_push_session::", "qv_push_revision", "qv_push_session::", "qv_push_revision",
        "qv_push_session::", "qv_push_revision", "qv_push_session::", "qv_push_revision"};
    EXPECT_EQ(pushCalls(d.native), four);
    nlohmann::json labels = nlohmann::json::parse(d.a.AndroidPushLabels);
    EXPECT_EQ(labels.size(), 14u);
    EXPECT_EQ(labels["Close"], "Close");

    // Signed in against the local service: the token is never handed over.
    d.native.calls.clear();
    d.a.SharedAuthToken = "tok";
    d.a.SharedAuthTokenExpiresMS = 1 << 30;
    d.a.SharedAuthBaseURL = "http://127.0.0.1:9";
    // A full second makes the next hand-over due. The last one was at 3000 and the clock now reads
    // 4500.
    d.p.clock_.advanceMs(1000);
    scr_AndroidPushStep(d.g);
    EXPECT_EQ(pushCalls(d.native).front(), "qv_push_session::");
    d.a.SharedAuthBaseURL = d.a.SharedAuthProductionBaseURL;
    d.p.clock_.advanceMs(1000);
    scr_AndroidPushStep(d.g);
    // Entries 0 and 1 are the pair from the local-service step, so the production step begins at
    // index 2.
    EXPECT_EQ(pushCalls(d.native)[2], "qv_push_session:tok:");

    // Shutting down: nothing handed over, and the session clear suspends.
    d.native.calls.clear();
    d.a.AndroidPushShuttingDown = true;
    // The time is moved on so that a hand-over would be due. The shutdown flag is then the only
    // reason for the silence.
    d.p.clock_.advanceMs(1000);
    scr_AndroidPushStep(d.g);
    scr_SharedAuthClearSession(d.g);
    EXPECT_EQ(pushCalls(d.native), std::vector<std::string>{"qv_push_suspend"});
}

TEST(PushBridge, ARevisionChangeReloadsTheOpenScreen) {
    SignedIn d;
    // A revision the game has not seen yet. The change is noticed during the push step, which asks
    // for the revision after handing over the session.
    d.native.revision = 5;
    d.g.global.StartupNotificationSettingsOpen = false;
    scr_AndroidPushStep(d.g);
    EXPECT_TRUE(d.a.AndroidPushRefreshPending) << "kept while the screen is closed";
    EXPECT_TRUE(d.p.scripted.requests.empty());
    d.g.global.StartupNotificationSettingsOpen = true;
    // Without another second the step would not be due, and the request kept from before would go
    // on waiting.
    d.p.clock_.advanceMs(1000);
    scr_AndroidPushStep(d.g);
    EXPECT_FALSE(d.a.AndroidPushRefreshPending);
    // One reload only: the pending mark is cleared when the load starts, and the revision has not
    // changed again.
    ASSERT_EQ(d.p.scripted.requests.size(), 1u);
    EXPECT_EQ(d.p.scripted.requests[0].method, "GET");
}

}  // namespace
