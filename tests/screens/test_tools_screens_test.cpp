// The development test tools, the connection diagnostics and the sign-in preview: reached
// only with the development switch on, laid out by the real pass and drawn by the GUI frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/client_command.h"
#include "screens_fixture.h"
#include "ui/layout_pass.h"

namespace {

// A width below 0 means that the width is not checked, as for the Back button.
struct Placed {
    std::string command, label;
    double x, y, width;
};

// The grid's two columns in the panel the pass chose (the title's wide panel once the tools
// are opened from the title).
struct Columns {
    double width, left, right;
};

struct ToolsGame : ScreensGame {
    // The switch is set before any command or layout runs. The menu size is fixed at 1 because
    // size 2 draws the sign-in dialog in a different panel.
    explicit ToolsGame(bool available = true) {
        g.global.TestToolsAvailable = available;
        ui().MenuSize = 1;
    }
    // Runs the pass twice, so that positions are read from a pass that started with the values the
    // first one left in the controller.
    void layout() {
        scr_UpdateLayout(g);
        scr_UpdateLayout(g);
    }
    Columns columns() {
        // The 48 is three gaps of 16: left edge, middle and right edge. A panel 648 wide gives
        // columns of 300, at 16 and 332 from its left side.
        const double w = (ui().PanelWidth - 48) / 2;
        return {w, ui().PanelX + 16, ui().PanelX + 32 + w};
    }
    // Goes through the same command handler for every button and then lays out again, since the
    // button arrays still describe the previous screen until a pass has run.
    void press(const char* command) {
        scr_ClientCommand(g, command, 0, 0);
        layout();
    }
    void expectButtons(const std::vector<Placed>& want, const std::string& context) {
        const obj_UIController& u = ui();
        // Stops this helper before the loop could index past the shorter list. It does not end the
        // calling test, which goes on after the call.
        ASSERT_EQ(u.ButtonCommandAR.size(), want.size()) << context;
        for (size_t i = 0; i < want.size(); ++i) {
            const std::string at = context + " #" + std::to_string(i);
            EXPECT_EQ(u.ButtonCommandAR[i], want[i].command) << at;
            EXPECT_EQ(u.ButtonLabelAR[i], want[i].label) << at;
            EXPECT_DOUBLE_EQ(u.ButtonXAR[i], want[i].x) << at;
            EXPECT_DOUBLE_EQ(u.ButtonYAR[i], want[i].y) << at;
            if (want[i].width >= 0) {
                EXPECT_DOUBLE_EQ(u.ButtonWidthAR[i], want[i].width) << at;
            }
        }
    }
    void expectInOrder(const std::vector<std::string>& want, const std::string& context) {
        int last = -1;
        for (const std::string& w : want) {
            const int at = position(w);
            EXPECT_GT(at, last) << context << ": " << w;
            // Keeps the furthest place reached, so a string found too early fails by itself and
            // does not lower the bar for those after it.
            last = std::max(last, at);
        }
    }
};

TEST(TestToolsScreens, TheMenuListsEveryToolBelowItsParagraphAndBackInTheCorner) {
    ToolsGame t;
    t.press("TitleOpenTestTools");
    ASSERT_TRUE(t.s().TestToolsOpen);
    EXPECT_EQ(t.ui().LayoutScreen, "TestTools");
    const double base = t.ui().GridBaseY;
    EXPECT_GE(base, t.ui().PanelY + 112);
    const auto [GridW, Col1, Col2] = t.columns();
    // Rows are 36 apart. The seven tools fill three rows of two, and the last stands alone at base
    // + 108; Back keeps its fixed place at 12,12, outside the grid.
    t.expectButtons({{"OpenAccountLoginPreview", "Account Login Preview", Col1, base, GridW},
                     {"TestOffline", "Offline Sandbox", Col2, base, GridW},
                     {"TestHostLAN", "Host LAN Test", Col1, base + 36, GridW},
                     {"TestHostInternet", "UNSAFE UPnP Internet Host Test", Col2, base + 36, GridW},
                     {"TestJoinLocal", "Join This PC", Col1, base + 72, GridW},
                     {"TestJoinLAN", "Join LAN Host", Col2, base + 72, GridW},
                     {"OpenNetworkDiagnostics", "Connection Diagnostics", Col1, base + 108, GridW},
                     {"TestToolsCancel", "Back [Esc]", 12, 12, -1}},
                    "test tools");
    EXPECT_EQ(t.frame().panel, "TestTools");
    EXPECT_TRUE(t.drew("TEST TOOLS"));
}

TEST(TestToolsScreens, DiagnosticsShowTheirLinesAndThePortCheckByState) {
    ToolsGame t;
    t.press("TitleOpenTestTools");
    t.press("OpenNetworkDiagnostics");
    ASSERT_TRUE(t.s().NetworkDiagnosticsOpen);
    const double base = t.ui().GridBaseY;
    // Below the paragraph (at least one line) and its five lines.
    EXPECT_GE(base, t.ui().PanelY + 40 + 18 + 5 * 18 + 12);
    const auto [GridW, Col1, Col2] = t.columns();
    t.expectButtons({{"CheckHostPort", "Check hosting port", Col1, base, GridW},
                     {"RefreshNetworkDiagnostics", "Refresh LAN address", Col2, base, GridW},
                     {"NetworkDiagnosticsBack", "Back [Esc]", 12, 12, -1}},
                    "diagnostics");

    struct Case {
        int state;
        const char* line;
    };
    for (Case c : {Case{0, "Hosting port: not checked"}, Case{1, "Hosting port: available"},
                   Case{2, "Hosting port: unavailable or blocked"},
                   Case{7, "Hosting port: unavailable or blocked"}}) {
        // No layout runs inside this loop: the frame reads these values as it draws, so a new
        // state shows at once. State 7 stands for values without a line of their own, which read
        // like state 2.
        t.s().NetworkPortCheckState = c.state;
        t.s().DetectedHostAddress = "192.168.1.20";
        t.s().LastJoinAddress = "192.168.1.9";
        t.s().LastJoinPort = 6510;
        EXPECT_EQ(t.frame().panel, "ConnectionDiagnostics");
        t.expectInOrder({"CONNECTION DIAGNOSTICS", "Detected LAN address: 192.168.1.20",
                         "Game port: TCP 6510", c.line, "Build: 30", "Last host: 192.168.1.9:6510"},
                        c.line);
    }
    t.press("NetworkDiagnosticsBack");
    EXPECT_TRUE(t.s().TestToolsOpen);
    EXPECT_EQ(t.ui().LayoutScreen, "TestTools");
}

TEST(TestToolsScreens, NothingShowsWithTheSwitchOffEvenWithAFlagLeftSet) {
    ToolsGame t(false);
    t.press("TitleOpenTestTools");
    EXPECT_FALSE(t.s().TestToolsOpen);
    // Sets the flags directly, past the command that refused to, so the layout and the drawing
    // must each check the switch themselves.
    t.s().TestToolsOpen = t.s().NetworkDiagnosticsOpen = true;
    t.layout();
    EXPECT_NE(t.ui().LayoutScreen, "TestTools");
    EXPECT_NE(t.ui().LayoutScreen, "ConnectionDiagnostics");
    const std::string panel(t.frame().panel);
    EXPECT_NE(panel, "TestTools");
    EXPECT_NE(panel, "ConnectionDiagnostics");
    for (const char* v : {"OpenAccountLoginPreview", "OpenNetworkDiagnostics"}) {
        t.s().TestToolsOpen = false;
        t.press(v);
        EXPECT_FALSE(t.c().AccountLoginOpen) << v;
    }
}

TEST(TestToolsScreens, ThePreviewIsTheSignInPanelThatNeverReachesTheService) {
    ToolsGame t;
    t.press("TitleOpenTestTools");
    t.press("OpenAccountLoginPreview");
    ASSERT_TRUE(t.c().AccountLoginOpen);
    // Opening the preview closes the tools menu, and cancelling it further down must open that
    // menu again rather than return to the title.
    EXPECT_FALSE(t.s().TestToolsOpen);
    EXPECT_EQ(t.ui().LayoutScreen, "SignInDialog");
    EXPECT_EQ(t.frame().panel, "SignInDialog");
    t.expectInOrder(
        {"ACCOUNT LOGIN PREVIEW", "This window is not connected to the account service."},
        "preview");
    EXPECT_FALSE(t.drew("KESWYN ACCOUNT"));
    // The large menu size draws the dialog in its large panel, under the same heading.
    t.ui().MenuSize = 2;
    t.layout();
    EXPECT_EQ(t.frame().panel, "SignInDialog");
    EXPECT_TRUE(t.drew("ACCOUNT LOGIN PREVIEW"));
    EXPECT_FALSE(t.drew("KESWYN ACCOUNT"));
    t.ui().MenuSize = 1;
    t.layout();

    // A well-formed sign-in stays here: no request starts and the password is gone.
    t.c().AccountLoginUsername = "tester_one";
    t.c().AccountLoginPassword = "a long enough password";
    t.press("AccountLoginSubmit");
    // A negative id means that no request is under way.
    EXPECT_LT(t.s().SharedAuthRequestID, 0);
    EXPECT_EQ(t.c().AccountLoginState, 0);
    EXPECT_TRUE(t.c().AccountLoginPassword.empty());
    EXPECT_EQ(t.c().AccountLoginStatus, "Preview only: nothing is sent to the account service.");

    t.press("AccountLoginCancel");
    EXPECT_FALSE(t.c().AccountLoginOpen);
    EXPECT_TRUE(t.s().TestToolsOpen);
    EXPECT_EQ(t.ui().LayoutScreen, "TestTools");
}

TEST(TestToolsScreens, TheMenuFrameMatchesItsGoldenLog) {
    ToolsGame t;
    t.press("TitleOpenTestTools");
    EXPECT_EQ(t.frame().panel, "TestTools");
    const std::string path = std::string(QV_FIXTURES_DIR) + "/test_tools_menu.txt";
    std::ostringstream got;
    for (const std::string& l : t.d.log) got << l << "\n";
    std::ifstream in(path);
    // On a missing fixture the message prints the whole frame, one log entry a line, which is the
    // form the file is read in.
    ASSERT_TRUE(in) << "fixture missing; this frame draws:\n" << got.str();
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    // Compares entry by entry and in order, so a changed drawing order fails even when the same
    // things are drawn.
    EXPECT_EQ(t.d.log, expected) << got.str();
}

}  // namespace
