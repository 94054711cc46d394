/*
 * Runs scr_LocalIdentityInit against settings files in various states and compares the fields it
 * loads with the text left on disk. Most cases take a new IdentityGame, so no loaded state carries
 * over, and comparing the file before and after shows whether a start wrote to it. The last test
 * needs no Game: it checks scr_PlayerNameValid, the rule for names, from a table.
 */
#include "accounts/local_identity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "accounts/name_rules.h"
#include "accounts_fixture.h"
#include "platform/ini.h"

namespace {

struct IdentityGame : AccountsGame {
    std::string path(const char* name = kIdentityIniName) { return p.settingsPath(name); }
    // An unreadable file gives "<missing>", which keeps an absent file distinct from an empty one.
    std::string file(const char* name = kIdentityIniName) {
        return p.files_.readAll(path(name)).value_or("<missing>");
    }
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    void write(const std::string& text) { ASSERT_TRUE(p.files_.writeAll(path(), text)); }
};

TEST(LocalIdentity, FirstStartWritesOnlyTheIdentity) {
    IdentityGame t;
    // High is the whole part of the date, so 20517.75 gives 20517.
    t.p.clock_.setDateTime(20517.75);
    scr_LocalIdentityInit(t.g);
    EXPECT_EQ(t.a.LocalIdentityKind, 1);
    EXPECT_EQ(t.a.LocalIdentityHigh, 20517u);
    EXPECT_GE(t.a.LocalIdentityLow, 1u);
    // The upper bound is 2^31, one more than a signed 32-bit int can hold, so Low has to stay
    // unsigned.
    EXPECT_LE(t.a.LocalIdentityLow, 2147483648u);
    EXPECT_EQ(t.a.SavedPlayerName, "Player");
    EXPECT_EQ(t.a.SavedAccountUsername, "");
    // The whole text is compared: the default name "Player" is set in memory, yet no Profile or
    // Account section may appear in the file.
    EXPECT_EQ(t.file(),
              "[Identity]\nHigh=20517\nLow=" + std::to_string(t.a.LocalIdentityLow) + "\n");

    // A second start reads the same pair and writes nothing.
    std::string before = t.file();
    uint32_t low = t.a.LocalIdentityLow;
    // `u` has a platform of its own, so the first start's file is copied over to stand for a
    // restart.
    IdentityGame u;
    u.p.files_.writeAll(u.path(), before);
    scr_LocalIdentityInit(u.g);
    EXPECT_EQ(u.a.LocalIdentityLow, low);
    EXPECT_EQ(u.file(), before);
    // Nothing of the pair reaches the log.
    for (const auto& line : u.p.log_.lines)
        EXPECT_EQ(line.find(std::to_string(low)), std::string::npos);
}

// The pair counts as unset only when both halves are 0; (0, 5) and (7, 0) are kept. The first row
// would change if Low passed through a signed 32-bit int.
TEST(LocalIdentity, PairsRoundTripExactly) {
    struct Case {
        const char* text;
        uint32_t high, low;
    } cases[] = {
        {"[Identity]\nHigh=20000\nLow=2147483648\n", 20000, 2147483648u},
        {"[Identity]\nHigh=0\nLow=5\n", 0, 5},
        {"[Identity]\nHigh=7\nLow=0\n", 7, 0},
    };
    for (auto& c : cases) {
        IdentityGame t;
        t.write(c.text);
        scr_LocalIdentityInit(t.g);
        EXPECT_EQ(t.a.LocalIdentityHigh, c.high) << c.text;
        EXPECT_EQ(t.a.LocalIdentityLow, c.low) << c.text;
        EXPECT_EQ(t.file(), c.text) << "a pair with one half set is used unchanged";
    }
    IdentityGame t;  // (0, 0) written by hand: made anew.
    t.write("[Identity]\nHigh=0\nLow=0\n");
    scr_LocalIdentityInit(t.g);
    // Checking Low is enough, because a newly made Low is at least 1.
    EXPECT_NE(t.a.LocalIdentityLow, 0u);
    EXPECT_NE(t.file(), "[Identity]\nHigh=0\nLow=0\n");
}

TEST(LocalIdentity, BadSavedNamesFallBackInMemoryOnly) {
    for (const char* name :
         {"npc", "NpC", "ab", " Alice", "Alice ", "a.b", "a!!!!!b", "aaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        IdentityGame t;
        IniFile ini;  // the writer quotes blanks at either end
        ini.open(t.p.files_, t.path());
        ini.writeReal("Identity", "High", 1);
        ini.writeReal("Identity", "Low", 2);
        ini.writeString("Profile", "LastPlayerName", name);
        ASSERT_TRUE(ini.close(t.p.files_));
        // Taken after the writer has closed the file, so the later comparison is against the exact
        // bytes the loader was given.
        std::string text = t.file();
        scr_LocalIdentityInit(t.g);
        EXPECT_EQ(t.a.SavedPlayerName, "Player") << name;
        EXPECT_EQ(t.file(), text) << name;
        // Read back through IniFile because a name such as " Alice" stands quoted in the raw text
        // and would not match there.
        IniFile check;
        check.open(t.p.files_, t.path());
        EXPECT_EQ(check.readString("Profile", "LastPlayerName", ""), name) << "the file keeps it";
    }
    for (const char* user : {"ab", "a-b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        IdentityGame t;
        // The pair is already set, so the start has no identity to make and the username is the
        // only thing in question.
        t.write(std::string("[Identity]\nHigh=1\nLow=2\n\n[Account]\nLastUsername=") + user + "\n");
        scr_LocalIdentityInit(t.g);
        EXPECT_EQ(t.a.SavedAccountUsername, "") << user;
    }
    IdentityGame t;
    t.write(
        "[Identity]\nHigh=1\nLow=2\n\n[Profile]\nLastPlayerName=Zed "
        "42\n\n[Account]\nLastUsername=Mixed_Case9\n");
    // Valid names load unchanged: a player name may hold an inner blank, a username an underscore,
    // and the case of letters is kept.
    scr_LocalIdentityInit(t.g);
    EXPECT_EQ(t.a.SavedPlayerName, "Zed 42");
    EXPECT_EQ(t.a.SavedAccountUsername, "Mixed_Case9");
}

TEST(LocalIdentity, RememberAccountUsername) {
    IdentityGame t;
    scr_LocalIdentityInit(t.g);
    // Taken after the start has written the identity, so the refused name is checked against a
    // file with content.
    std::string before = t.file();
    EXPECT_FALSE(scr_LocalIdentityRememberAccountUsername(t.g, "bad name"));
    EXPECT_EQ(t.a.SavedAccountUsername, "");
    EXPECT_EQ(t.file(), before);
    EXPECT_TRUE(scr_LocalIdentityRememberAccountUsername(t.g, "Alice_1"));
    EXPECT_EQ(t.a.SavedAccountUsername, "Alice_1");
    IniFile check;
    check.open(t.p.files_, t.path());
    EXPECT_EQ(check.readString("Account", "LastUsername", ""), "Alice_1");
}

TEST(LocalIdentity, InternalChannelHasItsOwnFile) {
    IdentityGame t;
    // The directory must exist before the marker can be written into it. When the environment
    // names no program directory, the same fallback path is created here and then set below.
    ASSERT_TRUE(t.p.files_.makeDirs(t.p.env_.programDir().empty() ? t.p.root() + "/program"
                                                                  : t.p.env_.programDir()));
    if (t.p.env_.programDir().empty()) t.p.env_.setProgramDir(t.p.root() + "/program");
    scr_LocalIdentityInit(t.g);
    uint32_t normalLow = t.a.LocalIdentityLow;
    ASSERT_TRUE(t.p.files_.writeAll(pathJoin(t.p.env_.programDir(), kInternalChannelMarker), ""));
    // The same Game starts again with the marker present. The internal file does not exist yet, so
    // a new pair is made instead of the normal one being reused.
    scr_LocalIdentityInit(t.g);
    EXPECT_EQ(t.a.LocalIdentityPath, kInternalIdentityIniName);
    EXPECT_NE(t.file(kInternalIdentityIniName), "<missing>");
    EXPECT_NE(t.a.LocalIdentityLow, normalLow);  // 1 in 2^31 of a false failure
}

// The player flag only narrows the plain rule: no row is valid for a player but not plain. "npc"
// is refused as a whole name only, so "NPC1" passes; 24 characters are the limit for both, and the
// tab and the UTF-8 bytes of an accented letter fail both.
TEST(NameRules, PlayerAndPlainNames) {
    struct Case {
        std::string name;
        bool plain, player;
    } cases[] = {
        {"Zed", true, true},
        {"npc", true, false},
        {"NPC1", true, true},
        {" Zed", true, false},
        {"Zed ", true, false},
        {"ab", true, false},
        {"a..b", true, false},
        {"   ", false, false},
        {"", false, false},
        {"x", true, false},
        {std::string(24, 'a'), true, true},
        {std::string(25, 'a'), false, false},
        {"Z\te", false, false},
        {"Z\xC3\xA9", false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(scr_PlayerNameValid(c.name), c.plain) << c.name;
        EXPECT_EQ(scr_PlayerNameValid(c.name, true), c.player) << c.name;
    }
}

}  // namespace
