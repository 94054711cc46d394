/*
 * Checks the sign-in dialog by setting client and settings fields on a DialogGame, running its
 * layout, and reading back the placed buttons or the drawn frame. Nothing is clicked or typed; the
 * state is written straight into the game, so the layout has to run after the fields are set and
 * before anything is looked up. The first two tests look at labels and geometry, the last at the
 * text that reaches the screen.
 */
#include "screens/dialogs/sign_in_dialog.h"

#include "accounts/text_entry_dialog.h"
#include "dialogs_fixture.h"

namespace {

// H is the width of one of two equal columns: 16 of margin, H, a gap of 8, H and 16 again add up
// to PW. B is the top of the first action row under the keys.
constexpr double H = (PW - 40) / 2, B = PY + 312;

TEST(SignInLayout, LabelsFollowTheDialogState) {
    struct Case {
        const char* name;
        std::string username, password;
        bool shown, ready;
        int state;
        std::string user, pass, preview, submit;
    };
    // The two ready rows differ only in state: at 0 an empty password reads "Saved sign-in", while
    // at 1 the label falls back to plain "Password". The wide-character password is five bytes but
    // three characters, hence three asterisks.
    const std::vector<Case> cases = {
        {"empty", "", "", false, false, 0, "Username", "Password", "Show", "Submit [Enter]"},
        {"typed, hidden", "ann", "abc", false, false, 0, "Username: ann", "Password: ***", "Show",
         "Submit [Enter]"},
        {"typed, shown", "ann", "abc", true, false, 0, "Username: ann", "Password: abc", "Hide",
         "Submit [Enter]"},
        // One asterisk per character, however many bytes it takes.
        {"wide characters", "ann", "\xC3\xA9t\xC3\xA9", false, false, 0, "Username: ann",
         "Password: ***", "Show", "Submit [Enter]"},
        {"saved, editing", "ann", "", false, true, 0, "Username: ann", "Saved sign-in", "Show",
         "Submit [Enter]"},
        {"saved, in flight", "ann", "", false, true, 1, "Username: ann", "Password", "Show",
         "Signing in..."},
        {"signed in", "ann", "", false, false, 2, "Username: ann", "Password", "Show",
         "Continue [Enter]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh game for each case keeps one row's state from leaking into the next.
        DialogGame t;
        t.c().AccountLoginOpen = true;
        t.c().AccountLoginUsername = c.username;
        t.c().AccountLoginPassword = c.password;
        t.c().AccountLoginShowPassword = c.shown;
        t.c().AccountLoginRememberReady = c.ready;
        t.c().AccountLoginState = c.state;
        t.layout();
        EXPECT_EQ(t.at(0).label, c.user);
        EXPECT_EQ(t.at(1).label, c.pass);
        EXPECT_EQ(t.at(2).label, c.preview);
        // The first three buttons have fixed indexes, but submit comes after the on-screen keys,
        // so it is found by its command.
        EXPECT_EQ(t.at(size_t(t.find("AccountLoginSubmit"))).label, c.submit);
    }
}

TEST(SignInLayout, PlacesFieldsKeysAndActionsWithOrWithoutTheRememberPair) {
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember);
        DialogGame t;
        t.c().AccountLoginOpen = true;
        // The sign-in dialog wins over an open prompt.
        textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "");
        t.s().SharedAuthRememberAvailable = remember;
        // Opt-in stays true in both passes, so availability alone decides whether the remember
        // pair appears.
        t.s().SharedAuthRememberOptIn = true;
        t.layout();
        EXPECT_EQ(t.ui().LayoutScreen, "SignInDialog");
        EXPECT_EQ(t.ui().ButtonHeight, 28);
        // Three field buttons take indexes 0 to 2 and 43 keys take 3 to 45. The slice below starts
        // at 46, so a changed key count must stop the test here.
        ASSERT_EQ(t.ui().KeyboardEndIndex, 3 + 43);
        const std::vector<std::string> all = t.commands();
        const std::vector<std::string> after(all.begin() + 46, all.end());
        std::vector<std::string> want = {"AccountLoginBack", "AccountLoginToggleField",
                                         "AccountLoginSubmit", "AccountLoginCancel"};
        if (remember) {
            want.push_back("AccountLoginRememberToggle");
            want.push_back("AccountLoginForget");
        }
        EXPECT_EQ(after, want);
        // The status line drops by 36, one button height of 28 plus a gap of 8, to clear the
        // remember row.
        EXPECT_EQ(t.ui().AccountLoginStatusY, remember ? PY + 426 : PY + 390);

        struct Spot {
            std::string command;
            double x, y, width;
        };
        std::vector<Spot> spots = {
            {"AccountLoginUsername", PX + 16, PY + 96, PW - 32},
            {"AccountLoginPassword", PX + 16, PY + 132, PW - 112},
            {"AccountLoginPreviewPassword", PX + PW - 88, PY + 132, 72},
            {"AccountLoginBack", PX + 16, B, H},
            {"AccountLoginToggleField", PX + 24 + H, B, H},
        };
        if (remember) {
            // The pair sits two rows of 36 below B, leaving the row at B + 36 free.
            spots.push_back({"AccountLoginRememberToggle", PX + 16, B + 72, H});
            spots.push_back({"AccountLoginForget", PX + 24 + H, B + 72, H});
            EXPECT_EQ(t.at(size_t(t.find("AccountLoginRememberToggle"))).label, "Remember: On");
        }
        for (const Spot& s : spots) {
            SCOPED_TRACE(s.command);
            // A negative index cast to size_t would become huge, so a missing command has to end
            // the test before the lookup.
            ASSERT_GE(t.find(s.command), 0);
            const PlacedButton b = t.at(size_t(t.find(s.command)));
            EXPECT_DOUBLE_EQ(b.x, s.x);
            EXPECT_DOUBLE_EQ(b.y, s.y);
            EXPECT_DOUBLE_EQ(b.width, s.width);
        }
        const PlacedButton a = t.key("AccountLoginKey", "A");
        // A is in the third key row, two steps of 32 down, and shifted right by half a key.
        EXPECT_DOUBLE_EQ(a.x, PX + 11 + 0.5 * K);
        EXPECT_DOUBLE_EQ(a.y, PY + 176 + 2 * 32);
        EXPECT_DOUBLE_EQ(a.width, K - 2);
        // Submit and cancel stand in the corners, so their panel slots stay empty.
        const PlacedButton submit = t.at(size_t(t.find("AccountLoginSubmit")));
        const PlacedButton cancel = t.at(size_t(t.find("AccountLoginCancel")));
        EXPECT_DOUBLE_EQ(submit.x + submit.width, 1280 - 12);
        EXPECT_DOUBLE_EQ(submit.y, 720 - 12 - 28);
        EXPECT_EQ(cancel.x, 12);
        EXPECT_EQ(cancel.y, 12);
    }
}

TEST(SignInPanel, DrawsHeadingEditingLineAndStatusAboveItsButtons) {
    DialogGame t;
    t.c().AccountLoginOpen = true;
    // Field 1 puts the password in edit, which the "Editing:" line below reports.
    t.c().AccountLoginField = 1;
    t.c().AccountLoginStatus = "Wrong password.";
    t.c().AccountLoginPassword = "secret";
    t.layout();
    EXPECT_EQ(t.frame().panel, "SignInDialog");
    EXPECT_EQ(
        t.textsFrom("KESWYN ACCOUNT", 5),
        (std::vector<std::string>{"KESWYN ACCOUNT", "Sign in to your Keswyn account.",
                                  "Editing: Password (hidden)", "Wrong password.", "Username"}));
    // The hidden password never reaches the screen.
    for (const std::string& s : t.texts()) EXPECT_EQ(s.find("secret"), std::string::npos) << s;

    t.ui().MenuSize = 2;
    // The layout is run again because the menu size changed after the first one; heading and
    // status must survive the new size.
    scr_UpdateLayout(t.g);
    EXPECT_EQ(t.frame().panel, "SignInDialog");
    EXPECT_TRUE(t.drew("KESWYN ACCOUNT"));
    EXPECT_TRUE(t.drew("Wrong password."));
}

}  // namespace
