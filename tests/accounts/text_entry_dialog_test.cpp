/*
 * Exercises the text prompt by opening it for a purpose, sending it verbs through
 * scr_TextEntryCommand, and checking the dialog fields, the status line and the session commands
 * that result. Nearly every test builds its own DialogGame, so no state leaks between table rows,
 * while the wizard test keeps one game throughout because each step depends on what the last one
 * stored. The host address parser is also checked directly, since the address prompts rely on the
 * same kind of input.
 */
#include "accounts/text_entry_dialog.h"

#include <gtest/gtest.h>

#include "accounts/local_identity.h"
#include "accounts/name_rules.h"
#include "accounts_fixture.h"
#include "platform/ini.h"
#include "text/text.h"

namespace {

// The constructor runs the language and identity set-up before any prompt opens. The seam's lambda
// holds this, so a DialogGame must stay where it was built: a copy would still record into the
// original's list.
struct DialogGame : AccountsGame {
    DialogGame() {
        scr_LanguageInit(g);
        scr_LocalIdentityInit(g);
        // The private address test counts on this value: typing the same host in another letter
        // case has to be refused.
        a.KeswynHostAddress = "game.example.org";
        // A marker no prompt would write, so a later check that the typed text is empty proves the
        // dialog cleared it.
        g.platform.input().setTypedText("<unset>");
        // Session commands are recorded instead of run, so confirming a last step opens no lobby
        // or connection.
        g.ClientController.Seams.NetworkCommand = [this](Game&, const std::string& c) {
            commands.push_back(c);
        };
    }
    // Typing replaces the text the way reopening with it does.
    bool typeAndConfirm(const std::string& text) {
        // Purpose and prompt come from the open dialog, so once a wizard step has moved on, the
        // next call answers the new prompt without the test naming it.
        textEntryOpen(g, d.TextEntryPurpose, d.TextEntryPrompt, text);
        return scr_TextEntryCommand(g, "Confirm", 0);
    }
    std::string status() const { return g.ClientController.OrderStatus; }
    std::string typed() { return g.platform.input().typedText(); }
    obj_ClientController& d = g.ClientController;
    std::vector<std::string> commands;
};

// The default port comes back both when no port is given and when the address is refused, so only
// the empty host tells a refusal. The port is limited by digits as well as by value: "h:00080"
// gives 80, while "h:000080" has six digits and is refused. Outer blanks are trimmed, inner ones
// refuse the address.
TEST(HostAddress, AddressAndPortTable) {
    struct Case {
        std::string text;
        const char* host;  // "" refused
        int port;
    } cases[] = {
        {"example.org", "example.org", 6510},
        {" \t10.0.0.5:7000 \t", "10.0.0.5", 7000},
        {"Host.Example:1", "Host.Example", 1},
        {"h:65535", "h", 65535},
        {"h:", "", 6510},
        {"h:0", "", 6510},
        {"h:65536", "", 6510},
        {"h:000080", "", 6510},
        {"h:00080", "h", 80},
        {"h:80:81", "", 6510},
        {"h:8x", "", 6510},
        {"a b", "", 6510},
        {"a\tb", "", 6510},
        {"a/b", "", 6510},
        {"a\\b", "", 6510},
        {":80", "", 6510},
        {"", "", 6510},
        {std::string(254, 'h'), "", 6510},
    };
    for (auto& c : cases) {
        // Starts outside the port range, so a parser that left the port unwritten on refusal would
        // fail the next check.
        int port = -1;
        EXPECT_EQ(scr_NetworkNormalizeHostAddress(c.text, 6510, port), c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    int port = 0;
    EXPECT_EQ(scr_NetworkNormalizeHostAddress(std::string(253, 'h') + ":65535", 6510, port),
              std::string(253, 'h'));
    EXPECT_EQ(port, 65535);
    // The longest valid address just fits the prompt: 253 host characters, a colon and five port
    // digits make 259.
    EXPECT_EQ(textEntryLimit("JoinNewAddress"), 259);
    EXPECT_EQ(textEntryLimit("HostName"), 24);
}

// A code is exactly 24 hexadecimal digits in either case, stored in lower case. The rows with 23
// and 25 digits, a "g" and a leading space each break one rule; the last shows that blanks are not
// trimmed here, unlike in an address.
TEST(TextEntry, DeviceCodeTable) {
    struct Case {
        std::string typed;
        bool ok;
    } cases[] = {
        {"0123456789abcdef01234567", true},  {"0123456789ABCDEF01234567", true},
        {"0123456789abcdef0123456", false},  {"0123456789abcdef012345678", false},
        {"0123456789abcdeg01234567", false}, {" 123456789abcdef01234567", false},
    };
    for (auto& c : cases) {
        DialogGame t;
        textEntryOpen(t.g, "PrivatePairCode", "Enter the 24-character device code:", "");
        EXPECT_EQ(t.typeAndConfirm(c.typed), c.ok) << c.typed;
        if (c.ok) {
            std::string lower = c.typed;
            // The cast matters because std::tolower is undefined for negative values, which a
            // plain char may hold.
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(t.a.PrivatePairCode, lower);
            EXPECT_EQ(t.a.JoinIntent, 2);
            EXPECT_FALSE(t.d.TextEntryOpen);
            EXPECT_EQ(t.d.TextEntryText, "") << "the code leaves the dialog";
            EXPECT_EQ(t.typed(), "");
            EXPECT_EQ(t.commands, std::vector<std::string>{"CompleteJoin"});
        } else {
            // This purpose has no error text of its own; a refusal shows the prompt again as the
            // status.
            EXPECT_EQ(t.status(), "Enter the 24-character device code:");
            EXPECT_TRUE(t.d.TextEntryOpen);
            EXPECT_EQ(t.d.TextEntryText, c.typed) << "the text stays to be corrected";
            EXPECT_TRUE(t.a.PrivatePairCode.empty());
        }
    }
}

// The official name is matched without regard to case, with a trailing dot, a port or a subdomain
// in front. "notkeswyn.games" passes because the match must begin at a label boundary, not merely
// end in the same letters. A malformed address gets the same status as an official one.
TEST(TextEntry, PrivateAddressRefusesTheOfficialServer) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"192.168.1.4:6600", true}, {"KESWYN.GAMES.", false},    {"eu.keswyn.games:7", false},
        {"203.0.113.10", false},    {"Game.Example.org", false}, {"bad host", false},
        {"notkeswyn.games", true},
    };
    for (auto& c : cases) {
        DialogGame t;
        textEntryOpen(t.g, "PrivatePairAddress", "Private server address (optional :port):", "");
        EXPECT_EQ(t.typeAndConfirm(c.text), c.ok) << c.text;
        if (c.ok) {
            // A good address leads on to the code prompt, which opens empty so the address is not
            // taken for a code.
            EXPECT_EQ(t.d.TextEntryPurpose, "PrivatePairCode");
            EXPECT_EQ(t.d.TextEntryText, "");
        } else {
            EXPECT_EQ(t.status(), "Enter the address of the private host.") << c.text;
        }
    }
    DialogGame t;
    textEntryOpen(t.g, "PrivatePairAddress", "Private server address (optional :port):", "");
    ASSERT_TRUE(t.typeAndConfirm(" 192.168.1.4:6600\t"));
    EXPECT_EQ(t.a.PendingJoinAddress, "192.168.1.4");
    EXPECT_EQ(t.a.PendingJoinPort, 6600);
}

// A malformed address is refused as one in every address prompt; the dialog stays as it was.
TEST(TextEntry, AMalformedAddressIsRefusedAsInvalid) {
    // All four bad texts go through one dialog. As each attempt reuses the current purpose, a
    // refusal that moved the dialog on would also upset the attempts after it.
    for (const char* purpose : {"JoinNewAddress", "JoinPreviousAddress", "DirectoryAddress"}) {
        DialogGame t;
        textEntryOpen(t.g, purpose, "Server address (optional :port):", "");
        for (const char* text : {"no such host!!", "host:70000", "a:1:2", ""}) {
            EXPECT_FALSE(t.typeAndConfirm(text)) << purpose << " " << text;
            EXPECT_EQ(t.status(),
                      "Invalid host address. Enter an IPv4 address or hostname with an optional "
                      "port.")
                << purpose << " " << text;
        }
        EXPECT_TRUE(t.d.TextEntryOpen);
        EXPECT_EQ(t.d.TextEntryPurpose, purpose);
        EXPECT_TRUE(t.commands.empty());
    }
}

TEST(TextEntry, KeysBackCaseAndSymbols) {
    DialogGame t;
    EXPECT_FALSE(scr_TextEntryCommand(t.g, "Case", 0)) << "closed: nothing runs";
    EXPECT_TRUE(t.d.TouchKeyboardUppercase);
    textEntryOpen(t.g, "HostName",
                  "Enter your player name (3-24 characters):", std::string(23, 'a'));
    // The name limit is 24: "b" fills the last place after 23 letters, and "c" is dropped although
    // the command still returns true, meaning handled rather than appended.
    EXPECT_TRUE(scr_TextEntryCommand(t.g, "Key", 'b'));
    EXPECT_TRUE(scr_TextEntryCommand(t.g, "Key", 'c'));
    EXPECT_EQ(t.d.TextEntryText, std::string(23, 'a') + "b");
    EXPECT_EQ(t.typed(), t.d.TextEntryText);
    EXPECT_TRUE(scr_TextEntryCommand(t.g, "Key", 0x7f)) << "not printable: nothing appended";
    EXPECT_EQ(t.d.TextEntryText.size(), 24u);
    textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "");
    EXPECT_TRUE(scr_TextEntryCommand(t.g, "Back", 0));
    EXPECT_EQ(t.d.TextEntryText, "");
    // The last letter takes two bytes in UTF-8. Back has to remove both, since taking one would
    // leave a broken sequence.
    textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "Z\xC3\xA9");
    scr_TextEntryCommand(t.g, "Back", 0);
    EXPECT_EQ(t.d.TextEntryText, "Z") << "a whole character goes";

    // Case pressed while symbols are showing does two things: it returns to the letters and
    // switches them to lower case.
    EXPECT_TRUE(scr_TextEntryCommand(t.g, "Symbols", 0));
    EXPECT_TRUE(scr_TextEntryCommand(t.g, "Case", 0));
    EXPECT_FALSE(t.d.TouchKeyboardSymbols);
    EXPECT_FALSE(t.d.TouchKeyboardUppercase);
    scr_TextEntryCommand(t.g, "Symbols", 0);
    scr_TextEntryCommand(t.g, "Symbols", 0);
    EXPECT_FALSE(t.d.TouchKeyboardSymbols);
    EXPECT_FALSE(t.d.TouchKeyboardUppercase) << "the case stays";
    // An unknown verb returns false even with the dialog open.
    EXPECT_FALSE(scr_TextEntryCommand(t.g, "Bogus", 0));

    textEntryOpen(t.g, "JoinNewAddress",
                  "New galaxy host address (optional :port):", std::string(259, 'h'));
    scr_TextEntryCommand(t.g, "Key", 'x');
    EXPECT_EQ(t.d.TextEntryText.size(), 259u);
}

TEST(TextEntry, WizardsAndRememberedNames) {
    DialogGame t;
    textEntryOpen(t.g, "HostName",
                  "Enter your player name (3-24 characters):", t.a.SavedPlayerName);
    EXPECT_FALSE(t.typeAndConfirm("ab"));
    EXPECT_EQ(t.status(),
              "Player name needs 3 letters or digits, cannot be NPC, and cannot start or end with "
              "a space.");
    ASSERT_TRUE(t.typeAndConfirm("Zed 42"));
    EXPECT_EQ(t.d.TextEntryPurpose, "GalaxyName");
    EXPECT_EQ(t.d.TextEntryPrompt, "Enter a galaxy name (1-24 characters):");
    EXPECT_EQ(t.g.ClientController.LocalPlayerName, "Zed 42");
    // Read back through a separate IniFile, so the name must have reached the settings file and
    // not only the controller.
    IniFile ini;
    ini.open(t.p.files_, t.p.settingsPath(kIdentityIniName));
    EXPECT_EQ(ini.readString("Profile", "LastPlayerName", ""), "Zed 42");
    EXPECT_FALSE(t.typeAndConfirm("   "));
    EXPECT_EQ(t.status(), "Galaxy name must be 1-24 printable characters.");
    ASSERT_TRUE(t.typeAndConfirm("x"));
    EXPECT_EQ(t.a.GalaxyName, "x");
    EXPECT_FALSE(t.d.TextEntryOpen);
    EXPECT_EQ(t.commands, std::vector<std::string>{"CompleteGalaxyName"});

    // Joining by address, then the name; connected to a host the name goes to it.
    t.commands.clear();
    textEntryOpen(t.g, "JoinNewAddress", "New galaxy host address (optional :port):", "");
    ASSERT_TRUE(t.typeAndConfirm("host.example:7001"));
    EXPECT_EQ(t.d.TextEntryPurpose, "JoinName");
    // The name accepted in the hosting steps is offered again here, already filled in.
    EXPECT_EQ(t.d.TextEntryText, "Zed 42");
    EXPECT_EQ(t.typed(), "Zed 42");
    // Set by hand to stand for a finished connection; with it, confirming the name sends
    // CompleteJoinName. The list was cleared before, so the exact match below also shows that the
    // address step sent no command.
    t.a.NetworkMode = 2;
    ASSERT_TRUE(t.typeAndConfirm("Zed 42"));
    EXPECT_EQ(t.commands, std::vector<std::string>{"CompleteJoinName"});

    // The take-over name passes the plain rule only; the next start reads "Player".
    textEntryOpen(t.g, "HostLoadName",
                  "Enter the saved player name to take over (1-24 characters):", "");
    ASSERT_TRUE(t.typeAndConfirm("ab"));
    // Repeats the start-up read. Getting "Player" and not "Zed 42" shows that the earlier saved
    // name is no longer the one used.
    scr_LocalIdentityInit(t.g);
    EXPECT_EQ(t.a.SavedPlayerName, "Player");

    textEntryOpen(t.g, "DirectoryGalaxyName", "Enter a galaxy name (1-24 characters):", "");
    const std::vector<std::string> before = t.commands;
    ASSERT_TRUE(t.typeAndConfirm("G"));
    // The directory's Create goes to the directory client, not to a session command.
    EXPECT_EQ(t.a.GalaxyName, "G");
    EXPECT_FALSE(t.d.TextEntryOpen);
    EXPECT_EQ(t.commands, before);
}

TEST(TextEntry, CancelPaths) {
    struct Case {
        const char* purpose;
        bool hierarchy, directCreate;
        // A pointer to member lets each row name the menu flag that cancelling must set again; the
        // loop below applies it to that row's own game.
        bool obj_ServerController::*reopened;  // nullptr: none
    } cases[] = {
        {"JoinName", true, false, &obj_ServerController::JoinModeSelectOpen},
        {"PrivatePairCode", true, false, &obj_ServerController::DirectoryDestinationOpen},
        {"GalaxyName", true, true, &obj_ServerController::HostConnectionSetupOpen},
        {"HostName", true, false, &obj_ServerController::HostActionSelectOpen},
        {"DirectoryGalaxyName", true, false, nullptr},
        {"JoinName", false, false, nullptr},
    };
    for (auto& c : cases) {
        DialogGame t;
        t.g.global.StartupTitleHierarchyActive = c.hierarchy;
        t.g.global.StartupDirectCreate = c.directCreate;
        textEntryOpen(t.g, c.purpose, "Enter your player name (3-24 characters):", "abc");
        EXPECT_TRUE(scr_TextEntryCommand(t.g, "Cancel", 0));
        EXPECT_FALSE(t.d.TextEntryOpen);
        EXPECT_EQ(t.d.TextEntryPurpose, "");
        EXPECT_EQ(t.typed(), "");
        EXPECT_EQ(t.status(), "Host/join cancelled.");
        // Checks all four menu flags, so a cancel that opened the right menu and another one as
        // well would fail too.
        for (bool* f : {&t.a.JoinModeSelectOpen, &t.a.DirectoryDestinationOpen,
                        &t.a.HostConnectionSetupOpen, &t.a.HostActionSelectOpen})
            EXPECT_EQ(*f, c.reopened && f == &(t.a.*c.reopened)) << c.purpose;
        EXPECT_FALSE(scr_TextEntryCommand(t.g, "Cancel", 0)) << "closed";
    }
    // A name asked for by a connected host: cancelling drops that connection.
    DialogGame t;
    // Mode 2 with a ready connection is the connected case: cancelling sets the mode to 0, clears
    // the ready flag and leaves the socket at -1. The second game below, in mode 4, must keep its
    // mode.
    t.a.NetworkMode = 2;
    t.a.ClientConnectionReady = true;
    textEntryOpen(t.g, "JoinName", "That name is in use. Enter a unique player name:", "abc");
    scr_TextEntryCommand(t.g, "Cancel", 0);
    EXPECT_EQ(t.a.NetworkMode, 0);
    EXPECT_FALSE(t.a.ClientConnectionReady);
    EXPECT_EQ(t.a.ClientSocket, -1);
    DialogGame u;  // one opened before connecting leaves the network alone
    u.a.NetworkMode = 4;
    textEntryOpen(u.g, "JoinName", "New galaxy: enter your player name (3-24 characters):", "abc");
    scr_TextEntryCommand(u.g, "Cancel", 0);
    EXPECT_EQ(u.a.NetworkMode, 4);
}

}  // namespace
