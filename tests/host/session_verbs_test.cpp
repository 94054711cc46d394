// Closing and restarting the application: the draft first, then the host's resume point and
// the network, then the platform's close or the objects built again.
#include "host/session_verbs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/native_extension.h"
#include "accounts/text_entry_dialog.h"
#include "app/application.h"
#include "client/client_command.h"
#include "game.h"
#include "host/plain_host_game.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "platform/test_platform.h"
#include "storage/master_checkpoint_format.h"
#include "storage/seat_files.h"
#include "ui/ui_art.h"

namespace {

class CloseAnswer : public DesktopNativeExtension {
  public:
    int qv_android_close() override { return answer; }
    void qv_push_clear() override { ++clears; }
    int answer = 1;
    int clears = 0;
};

struct SessionVerbTest : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    CloseAnswer native;
    SessionVerbTest() {
        scr_ApplicationCreate(g);
        g.ServerController.Native = &native;
    }
};

TEST_F(SessionVerbTest, ClosesThroughEveryGateAndEndsTheLoop) {
    // An open tutorial holds every other verb back, never this one.
    g.UIController.TutorialOpen = true;
    scr_ClientCommand(g, "CloseGame");
    EXPECT_TRUE(g.quitRequested);
    EXPECT_TRUE(g.ServerController.AndroidPushShuttingDown);
    EXPECT_EQ(native.clears, 0);
}

TEST_F(SessionVerbTest, ARefusedCloseStaysOpenAndSaysSo) {
    native.answer = 0;
    scr_ClientCommand(g, "CloseGame");
    EXPECT_FALSE(g.quitRequested);
    EXPECT_FALSE(g.ServerController.AndroidPushShuttingDown);
    EXPECT_EQ(native.clears, 1);
    EXPECT_EQ(g.ClientController.OrderStatus, "Could not close the app. Your saved data is safe.");
}

TEST_F(SessionVerbTest, AnUnsavableDraftKeepsTheGameOpen) {
    obj_ClientController& c = g.ClientController;
    c.LocalPlayerID = 1;
    c.CampaignIDHigh = 7;
    c.CampaignIDLow = 9;
    // The draft file's replace fails at its last step.
    platform.files_.failReplaceStepAlways(FileStep::RenameTemp);
    scr_ClientCommand(g, "CloseGame");
    EXPECT_FALSE(g.quitRequested);
    EXPECT_FALSE(g.ServerController.AndroidPushShuttingDown);
    EXPECT_EQ(c.OrderStatus, "Could not save your draft. The game remains open.");
}

}  // namespace

namespace {

// The screens' verbs reach the session command of their name (or the chooser) through the
// dispatcher, whose gates they pass like any other verb.
TEST_F(SessionVerbTest, ScreenVerbsReachTheirSessionCommands) {
    obj_ServerController& s = g.ServerController;
    scr_NetworkCommand(g, "Host");
    ASSERT_TRUE(s.HostConnectionSetupOpen);
    s.HostModeChoice = 1;
    const bool upnp = s.HostUPnPEnabled;
    scr_ClientCommand(g, "ToggleHostUPnP");
    EXPECT_NE(s.HostUPnPEnabled, upnp);
    scr_ClientCommand(g, "HostConnectionCancel");
    EXPECT_FALSE(s.HostConnectionSetupOpen);
    EXPECT_EQ(g.ClientController.OrderStatus, "Hosting cancelled.");

    s.CampaignSelectOpen = true;
    scr_ClientCommand(g, "CampaignCancel");
    EXPECT_FALSE(s.CampaignSelectOpen);
}

// An open chooser with nothing in it moves nowhere and loads nothing (it read past its list).
TEST_F(SessionVerbTest, AnEmptyChooserIgnoresItsVerbs) {
    obj_ServerController& s = g.ServerController;
    s.CampaignSelectOpen = true;
    s.CampaignChoiceCount = 0;
    s.CampaignChoicePathAR.clear();
    for (const char* verb :
         {"CampaignNext", "CampaignPrevious", "CampaignSelectRow", "CampaignLoad"})
        scr_ClientCommand(g, verb, 2);
    EXPECT_TRUE(s.CampaignSelectOpen);
    EXPECT_EQ(s.CampaignChoiceIndex, 0);
    EXPECT_EQ(s.NetworkMode, 0);
}

}  // namespace

namespace {

// "Return to Main Menu" carries a valid sign-in over as a calendar expiry; the restart itself
// waits for the end of the event that sent it, then finds the session again.
TEST_F(SessionVerbTest, ARestartCarriesOnlyAValidSignInAcross) {
    struct Case {
        const char* name;
        int64_t leftMs;
        bool carried;
    };
    const Case cases[] = {{"90 minutes left", 90 * 60000, true}, {"expired", -1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestPlatform p;
        Game h{p};
        scr_ApplicationCreate(h);
        p.clock_.setRunMs(100000);
        obj_ServerController& s = h.ServerController;
        s.SharedAuthToken = "token-1";
        s.SharedAuthUsername = "ana";
        s.SharedAuthAccountID = 42;
        s.SharedAuthTokenExpiresMS = 100000 + k.leftMs;
        const double now = p.clock_.dateTimeNow();

        scr_ClientCommand(h, "RestartGame");
        ASSERT_TRUE(h.restartRequested);
        EXPECT_EQ(h.global.RestartAuthToken, k.carried ? "token-1" : "");
        EXPECT_EQ(h.global.RestartAuthExpiresAt, k.carried ? now + 0.0625 : 0);
        // The network closed without keeping the session: only the carry holds it now.
        EXPECT_TRUE(h.ServerController.SharedAuthToken.empty());

        scr_ApplicationStep(h);
        EXPECT_FALSE(h.restartRequested);
        EXPECT_EQ(h.ServerController.SharedAuthToken, k.carried ? "token-1" : "");
        EXPECT_EQ(h.ServerController.SharedAuthAccountID, k.carried ? 42 : 0);
        if (k.carried) {
            EXPECT_EQ(h.ServerController.SharedAuthTokenExpiresMS, 100000 + k.leftMs);
        }
        EXPECT_TRUE(h.global.RestartAuthToken.empty());
        scr_ApplicationGameEnd(h);
    }
}

// After the restart nothing of the session is left: the host's lobby is closed, the mirror and
// the world are empty; the settings, the loaded fonts and art and the intro already seen stay,
// and the title comes back with its prompt.
TEST_F(SessionVerbTest, ARestartShowsTheTitleAgainWithNothingLeftButSettings) {
    scr_ClientCommand(g, "TextSize");
    const int textSize = g.UIController.TextSize;
    const int fontLoads = platform.drawing_.fontLoads;
    const int titleArt = uiArtSprite(g, "back_TitleScreen");
    ASSERT_GE(titleArt, 0);
    g.global.StartupVideoOpenAttempted = true;
    g.global.StartupPresentationPhase = 2;

    g.ServerController.HostModeChoice = 2;
    textEntryOpen(g, "GalaxyName", "Enter a galaxy name (1-24 characters):", "Andromeda");
    ASSERT_TRUE(scr_TextEntryCommand(g, "Confirm", 0));
    ASSERT_EQ(g.ServerController.NetworkMode, 1);
    ASSERT_GE(LoopbackSockets::remappedPort(g.ServerController.GameListenPort), 0);
    g.ClientController.TurnNumber = 4;
    g.WorldState.TurnNumber = 4;

    scr_ClientCommand(g, "RestartGame");
    scr_ApplicationStep(g);
    EXPECT_EQ(g.ServerController.NetworkMode, 0);
    EXPECT_EQ(g.ServerController.ServerSocket, -1);
    EXPECT_EQ(LoopbackSockets::remappedPort(g.ServerController.GameListenPort), -1);
    EXPECT_TRUE(g.ServerController.GalaxyName.empty());
    EXPECT_EQ(g.ClientController.TurnNumber, 0);
    EXPECT_EQ(g.WorldState.TurnNumber, 0);
    EXPECT_EQ(g.WorldState.RaceCount, 22) << "the rule tables are built again";
    EXPECT_EQ(g.UIController.TextSize, textSize);
    EXPECT_EQ(platform.drawing_.fontLoads, fontLoads);
    EXPECT_EQ(uiArtSprite(g, "back_TitleScreen"), titleArt);
    EXPECT_EQ(g.global.Text.Language, "en");

    // The intro is not shown twice in one run: the next frames lead to the title's prompt.
    platform.clock_.advanceMs(2500);
    for (int i = 0; i < 3; ++i) {
        scr_ApplicationBeginStep(g);
        scr_ApplicationStep(g);
        platform.drawing_.log.clear();
        scr_ApplicationDraw(g);
    }
    EXPECT_EQ(platform.video_.opens, 0);
    EXPECT_EQ(g.global.StartupPresentationPhase, 1);
    bool prompt = false;
    for (const std::string& line : platform.drawing_.log)
        prompt = prompt || line.find("PRESS ANY BUTTON") != std::string::npos;
    EXPECT_TRUE(prompt);
}

// The draft goes first and a failed save keeps everything open; the victory screen has no
// draft to save and restarts whatever the disk says.
TEST_F(SessionVerbTest, ARestartSavesTheDraftFirstButNotOnTheVictoryScreen) {
    obj_ClientController& c = g.ClientController;
    c.LocalPlayerID = 1;
    c.CampaignIDHigh = 7;
    c.CampaignIDLow = 9;
    platform.files_.failReplaceStepAlways(FileStep::RenameTemp);
    scr_ClientCommand(g, "RestartGame");
    EXPECT_FALSE(g.restartRequested);
    EXPECT_EQ(c.OrderStatus, "Could not save your draft. The game remains open.");

    c.VictoryOpen = true;
    scr_ClientCommand(g, "VictoryMainMenu");
    EXPECT_TRUE(g.restartRequested);
}

// A host in a running stored campaign writes its resume point and the logs before it goes,
// unless a job is part-way through the world: the job's own checkpoints stand.
TEST(SessionRestart, AHostSavesItsResumePointUnlessTheWorldIsBusy) {
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "idle");
        PlainHostGame h;
        const std::string master = saveMasterPath(h.s.CampaignRoot, 1, kMasterBeginningState);
        const std::string log = savePlayerLogPath(h.g, 0);
        std::filesystem::remove(master);
        std::filesystem::remove(log);
        if (busy) {
            ASSERT_TRUE(scr_ServerWorkBegin(h.g, "scr_SavePlayerLogs"));
        }

        scr_ClientCommand(h.g, "RestartGame");
        EXPECT_EQ(h.platform.files().exists(master), !busy);
        EXPECT_EQ(h.platform.files().exists(log), !busy);
        scr_ApplicationStep(h.g);
        EXPECT_EQ(h.g.ServerController.NetworkMode, 0);
        EXPECT_FALSE(h.g.global.ServerWorkJob.active);
    }
}

}  // namespace
