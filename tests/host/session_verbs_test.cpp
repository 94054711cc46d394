// Closing the application: the draft first, then the network, then the platform's close.
#include "host/session_verbs.h"

#include <gtest/gtest.h>

#include "accounts/native_extension.h"
#include "app/application.h"
#include "client/client_command.h"
#include "game.h"
#include "host/session_commands.h"
#include "platform/test_platform.h"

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
