/*
 * Drives the camera and the verb dispatcher from outside and checks the state they leave behind.
 * The camera tests send verbs straight to scr_CameraCommand, while the later ones go through
 * scr_ClientCommand, which may hold a verb, handle it itself or pass it to a replaceable callback
 * in c.Seams. Tests put recording lambdas into those callbacks, so a verb's effect can be seen
 * without a network or a dialog. Most tests share the fixture's one Game; the gate table builds a
 * new Game for each row, so that no open window or pending flag leaks into the next.
 */
#include "client/client_controller.h"

#include "client/camera_controller.h"
#include "client/client_command.h"
#include "client/order_draft.h"
#include "client_fixture.h"

TEST_F(ClientTest, FreshClientValues) {
    EXPECT_EQ(c.OrderStatus, "Choose Host, Join, or Test.");
    EXPECT_EQ(c.LastCommand, "Ready");
    EXPECT_EQ(c.CampaignIDHigh, 0u);
    EXPECT_EQ(c.LocalPlayerID, 0);
    EXPECT_EQ(c.PendingCount, 0);
    EXPECT_EQ(c.PendingTurn, 1);
    EXPECT_EQ(c.LobbyRaceID, 1);
    EXPECT_EQ(c.ColorChoiceAR, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(c.ScenarioSeed, 8675309);
    EXPECT_EQ(c.ReviewIndex, 0);
    EXPECT_EQ(c.StarCount, 0);
    EXPECT_EQ(c.PlayerEraAR.size(), size_t(kMaxHumanPlayers));
    // The ship and structure tables already have entries before any snapshot arrives, whereas the
    // star count stays 0 until one is applied.
    EXPECT_GT(c.ShipTypeCount, 0);
    EXPECT_EQ(c.StructureTypeCount, 9);
}

// The first scale is the larger of 1024/720 = 1.42 and 1024/484 = 2.12, so the shorter side of the
// map decides. For 1280 by 720 the larger ratio is only 1.42, below the expected 1.5, so the scale
// does not follow the ratio down that far.
TEST_F(ClientTest, CameraResetScaleFollowsTheMapArea) {
    cam.MapWidth = 720;
    cam.MapHeight = 484;
    scr_CameraCommand(g, "Reset");
    EXPECT_DOUBLE_EQ(cam.WorldScale, 1024.0 / 484.0);
    EXPECT_EQ(cam.CameraX, 256);
    cam.MapWidth = 1280;
    cam.MapHeight = 720;
    scr_CameraCommand(g, "Reset");
    EXPECT_DOUBLE_EQ(cam.WorldScale, 1.5);
    // The view covers the whole GUI with the map's top-left at the camera point.
    EXPECT_DOUBLE_EQ(cam.ViewY, cam.CameraY - cam.MapTop * 1.5);
    EXPECT_DOUBLE_EQ(cam.ViewWidth, cam.GUIWidth * 1.5);
}

// WorldScale is world units per screen pixel, so zooming in makes it smaller: 0.25 is the closest
// view and the whole-world fit is the widest.
TEST_F(ClientTest, ZoomKeepsTheAnchorAndStopsAtItsLimits) {
    ASSERT_EQ(cam.WorldWidth, 6400);  // the default 5 x 5 sectors
    const double ax = 300, ay = 200;
    // Gives the world point under the anchor pixel. MapTop is taken off y only, because the anchor
    // is measured from the top of the GUI while CameraY belongs to the top of the map below it.
    auto worldUnderAnchor = [&] {
        return std::pair{cam.CameraX + ax * cam.WorldScale,
                         cam.CameraY + (ay - cam.MapTop) * cam.WorldScale};
    };
    scr_CameraCommand(g, "Center", 3200, 3200);
    // Thirty steps are enough to run into the limit, and steps that no longer change the scale are
    // left out of the anchor check.
    for (int i = 0; i < 30; ++i) {
        const double before = cam.WorldScale;
        const auto point = worldUnderAnchor();
        scr_CameraCommand(g, "ZoomIn", ax, ay);
        if (cam.WorldScale != before) {
            EXPECT_NEAR(worldUnderAnchor().first, point.first, 1e-6);
            EXPECT_NEAR(worldUnderAnchor().second, point.second, 1e-6);
        }
    }
    EXPECT_DOUBLE_EQ(cam.WorldScale, 0.25);
    for (int i = 0; i < 30; ++i) scr_CameraCommand(g, "ZoomOut", ax, ay);
    // The larger ratio is needed to show both axes. With a 1280 by 720 map they are 5 and 8.89; a
    // scale of 5 would show only 3600 of the 6400 units of height.
    const double fit = std::max(6400 / cam.MapWidth, 6400 / cam.MapHeight);
    EXPECT_DOUBLE_EQ(cam.WorldScale, fit);
    // The whole world shows; the axis with room to spare is centred, panning does nothing there.
    EXPECT_DOUBLE_EQ(cam.CameraY, (6400 - cam.MapHeight * fit) / 2);
    const double y = cam.CameraY;
    scr_CameraCommand(g, "Pan", 0, 50);
    EXPECT_DOUBLE_EQ(cam.CameraY, y);
}

TEST_F(ClientTest, PanAndCentreStopAtTheWorldsEdge) {
    scr_CameraCommand(g, "Reset");
    scr_CameraCommand(g, "Pan", -100000, -100000);
    EXPECT_EQ(cam.CameraX, 0);
    EXPECT_EQ(cam.CameraY, 0);
    // Centring near the far corner would show space beyond the world, so the camera stops where
    // its right and bottom edges meet 6400.
    scr_CameraCommand(g, "Center", 6390, 6390);
    EXPECT_DOUBLE_EQ(cam.CameraX, 6400 - cam.MapWidth * cam.WorldScale);
    EXPECT_DOUBLE_EQ(cam.CameraY, 6400 - cam.MapHeight * cam.WorldScale);
    const double x = cam.CameraX;
    // A layout pass must keep a camera position that is already valid, even one lying exactly on
    // the limit.
    scr_CameraCommand(g, "Layout");
    EXPECT_EQ(cam.CameraX, x);
}

TEST_F(ClientTest, OpeningSnapshotCentresOnTheHomeStarOrTheFirstOwnedStar) {
    cam.WorldWidth = cam.WorldHeight = 6400;
    // Starts far from the home star, so the snapshot has to move the camera for the next checks to
    // hold.
    scr_CameraCommand(g, "Center", 6000, 6000);
    ASSERT_TRUE(apply(golden));
    // Home star 1 is known: the camera centres on it as far as the 1-sector world allows.
    const double x = cam.CameraX, y = cam.CameraY;
    // Centring again on the same star must change nothing. This compares positions after edge
    // clamping without repeating the clamping formula here. Star IDs start at 1, so star 1 is at
    // index 0.
    scr_CameraCommand(g, "Center", c.StarXAR[0], c.StarYAR[0]);
    EXPECT_EQ(cam.CameraX, x);
    EXPECT_EQ(cam.CameraY, y);
    // A later snapshot of the same seat leaves the camera where the player put it.
    scr_CameraCommand(g, "Pan", 40, 40);
    const double panned = cam.CameraX;
    ASSERT_TRUE(apply(golden));
    EXPECT_EQ(cam.CameraX, panned);
    // With no home star and no owned star there is nothing to centre on and the call returns
    // false; giving one star an owner is enough to make it succeed.
    c.LocalHomeworldStarID = 0;
    for (int i = 0; i < c.StarCount; ++i) c.StarOwnerAR[size_t(i)] = 0;
    EXPECT_FALSE(scr_ClientCenterOpeningStar(g));
    c.StarOwnerAR[3] = 1;
    EXPECT_TRUE(scr_ClientCenterOpeningStar(g));
}

// The gates, each case from a fresh client.
TEST(ClientCommandGates, GateTable) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the setup lambdas capture nothing; each
        // receives the Game it has to change.
        void (*setup)(Game&);
        const char* verb;
        // Tells two kinds of holding apart. Start-up stops a verb before LastCommand is recorded,
        // while the tutorial, victory and withdrawal gates stop it afterwards, so the name changes
        // though the camera stays still.
        bool lastCommandChanges;
        bool cameraMoves;
    };
    const Case cases[] = {
        {"start-up holds Pan", [](Game& g) { g.global.GalaxyStartup.active = true; }, "Pan", false,
         false},
        {"start-up lets CloseGame through", [](Game& g) { g.global.GalaxyStartup.active = true; },
         "CloseGame", true, false},
        {"seat-less host pans",
         [](Game& g) {
             g.ServerController.NetworkMode = 1;
             g.ServerController.SessionPhase = 1;
             g.ServerController.HostPlayerSlot = -1;
         },
         "Pan", true, true},
        {"tutorial holds Pan", [](Game& g) { g.UIController.TutorialOpen = true; }, "Pan", true,
         false},
        {"victory holds ZoomIn", [](Game& g) { g.ClientController.VictoryOpen = true; }, "ZoomIn",
         true, false},
        {"victory report lets ZoomIn",
         [](Game& g) {
             // Both flags are needed: the open report relaxes the victory gate for zooming, yet
             // Reset stays held in the same state.
             g.ClientController.VictoryOpen = g.ClientController.VictoryReportOpen = true;
         },
         "ZoomIn", true, true},
        {"victory report holds Reset",
         [](Game& g) {
             g.ClientController.VictoryOpen = g.ClientController.VictoryReportOpen = true;
         },
         "Reset", true, false},
        {"pending withdrawal lets Pan",
         [](Game& g) { g.ClientController.ControlReleasePending = true; }, "Pan", true, true},
        {"pending withdrawal holds Reset",
         [](Game& g) { g.ClientController.ControlReleasePending = true; }, "Reset", true, false},
    };
    for (const Case& k : cases) {
        TestPlatform platform;
        Game g{platform};
        scr_ApplicationCreate(g);
        k.setup(g);
        // Goes directly to the camera, past the gates under test, and moves it from its starting
        // place so that a Reset slipping through would show.
        scr_CameraCommand(g, "Pan", 300, 300);
        const double x = g.CameraController.CameraX, scale = g.CameraController.WorldScale;
        // The same pair serves as a distance for Pan and as an anchor for ZoomIn.
        scr_ClientCommand(g, k.verb, 40, 40);
        EXPECT_EQ(g.ClientController.LastCommand == k.verb, k.lastCommandChanges) << k.name;
        const bool moved =
            g.CameraController.CameraX != x || g.CameraController.WorldScale != scale;
        EXPECT_EQ(moved, k.cameraMoves) << k.name;
    }
}

TEST_F(ClientTest, SeatlessHostPassesOnlyTheCameraSessionAndStarVerbs) {
    s.NetworkMode = 1;
    s.SessionPhase = 1;
    s.HostPlayerSlot = -1;
    std::vector<std::string> forwarded;
    // Replaces the whole list of verb owners with one that claims whatever reaches it, so the
    // recorded names are exactly the verbs that were passed on.
    c.Seams.VerbOwners = {[&](Game&, const std::string& v, double) {
        forwarded.push_back(v);
        return true;
    }};
    bool submitted = false;
    c.Seams.NetworkSubmit = [&](Game&) { submitted = true; };
    c.SessionPhase = 1;
    // Preset to a nonzero star, so that clearing the selection proves SelectStar ran.
    c.SelectedStarID = 5;
    for (const char* v : {"SubmitTurn", "BeginMove", "ToggleTurnLog", "RestartGame", "SelectStar",
                          "CloseGame", "WithdrawControl"})
        scr_ClientCommand(g, v);
    EXPECT_FALSE(submitted);
    EXPECT_FALSE(c.MoveShipMenuOpen);
    // "SelectStar" runs its own case: the click hit no star and cleared the selection.
    EXPECT_EQ(c.SelectedStarID, 0);
    EXPECT_EQ(forwarded, (std::vector<std::string>{"RestartGame", "CloseGame"}));
}

// An offline draft bound for a host that needs a proven account asks for the sign-in first
// and sends nothing; any other host gets the reconnect and upload at once.
TEST_F(ClientTest, OfflineSubmitAsksForTheSignInWhereTheHostNeedsOne) {
    struct Case {
        const char* host;
        bool keswynAuth;
        // What the fake sign-in call returns: true means a dialog opened and the upload must wait,
        // false means it may go on. The first row never reaches that call, so its value has no
        // effect there.
        bool dialogOpens;
        std::vector<std::string> logins, commands;
    };
    const std::vector<Case> cases = {
        {"192.168.1.20", false, true, {}, {"ReconnectSubmit"}},
        {"192.168.1.20", true, true, {"ReconnectSubmit"}, {}},
        {"203.0.113.10", false, true, {"ReconnectSubmit"}, {}},
        {"play.keswyn.games", false, true, {"ReconnectSubmit"}, {}},
        // A valid sign-in is held: the dialog does not open and the upload goes ahead.
        {"203.0.113.10", false, false, {"ReconnectSubmit"}, {"ReconnectSubmit"}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> logins, commands;
        // Both callbacks are set again for each case because they capture that case's own vectors
        // by reference.
        c.Seams.SharedAuthRequireLogin = [&](Game&, const std::string& purpose) {
            logins.push_back(purpose);
            return k.dialogOpens;
        };
        c.Seams.NetworkCommand = [&](Game&, const std::string& cmd) { commands.push_back(cmd); };
        s.NetworkMode = 4;
        s.HostAddress = k.host;
        s.ClientKeswynAuthentication = k.keswynAuth;
        scr_ClientCommand(g, "SubmitTurn");
        EXPECT_EQ(logins, k.logins) << k.host;
        EXPECT_EQ(commands, k.commands) << k.host;
    }
}

// The draft follows a verb only for a client with a campaign that has not submitted.
TEST_F(ClientTest, DraftSavingTail) {
    // The snapshot supplies the campaign that the draft's path is built from.
    ASSERT_TRUE(apply(golden));
    const std::string draft = clientDraftPath(g);
    ASSERT_FALSE(draft.empty());
    struct Case {
        int mode;
        const char* verb;
        bool submitted;
        bool saved;
    } cases[] = {
        {2, "Pan", false, true},
        {4, "ToggleTurnLog", false, true},
        {2, "NoSuchVerb", false, true},
        {2, "BeginManualRoute", false, false},
        {1, "Pan", false, false},
        {2, "Pan", true, false},
        {2, "SelectCombatGroup", false, false},
    };
    for (const Case& k : cases) {
        // Removing the file first means that its existence afterwards can only come from this
        // verb. Even an unknown verb reaches the saving step, while BeginManualRoute and
        // SelectCombatGroup do not.
        fs().removeFile(draft);
        s.NetworkMode = k.mode;
        c.SubmittedTurn = k.submitted;
        scr_ClientCommand(g, k.verb, 1, 1);
        EXPECT_EQ(fs().exists(draft), k.saved) << k.mode << ' ' << k.verb;
    }
    c.SubmittedTurn = false;
    s.NetworkMode = 2;
    // A zero high half alone counts as having no campaign. The path was taken earlier, so the
    // check still looks where the real draft would be.
    c.CampaignIDHigh = 0;
    fs().removeFile(draft);
    scr_ClientCommand(g, "Pan", 1, 1);
    EXPECT_FALSE(fs().exists(draft));
}

TEST_F(ClientTest, TutorialConfirmWithDismissAllTurnsTutorialsOff) {
    obj_UIController& ui = g.UIController;
    ui.TutorialOpen = true;
    ui.TutorialTopicID = 3;
    // A topic is left waiting on purpose: turning tutorials off must drop it, so opened stays 0.
    ui.TutorialPendingTopicID = 4;
    int opened = 0;
    c.Seams.TutorialOpen = [&](Game&, int id, const std::string&, const std::string&) {
        opened = id;
    };
    scr_ClientCommand(g, "TutorialSetDismissMode", 1);
    scr_ClientCommand(g, "TutorialConfirm");
    EXPECT_FALSE(ui.TutorialOpen);
    EXPECT_FALSE(ui.TutorialsEnabled);
    // Topic n has bit n - 1, so topic 3 gives 1 << 2 = 4. Waiting topic 4 would add 8 and is not
    // marked as seen.
    EXPECT_EQ(ui.TutorialSeenMask, 4);
    EXPECT_EQ(opened, 0);
    const auto ini = fs().readAll(platform.settingsPath("HalvexSettings.ini"));
    ASSERT_TRUE(ini);
    EXPECT_NE(ini->find("Enabled"), std::string::npos);
    // Dismissing the introduction opens the topic waiting behind it.
    ui.TutorialOpen = true;
    ui.TutorialTopicID = 1;
    ui.TutorialPendingTopicID = 5;
    // Cleared because the confirmation above ran with dismiss-all on, and this dismissal is meant
    // to close a single topic.
    ui.TutorialDismissAll = false;
    scr_ClientCommand(g, "TutorialDismiss");
    EXPECT_EQ(opened, 5);

    // A settings file that is there but cannot be read is not saved over: it holds the
    // other settings. The pop-up still closes.
    const std::string path = platform.settingsPath("HalvexSettings.ini");
    platform.files_.makeUnreadable(path);
    // The count of started replacements is compared because the file's contents can no longer be
    // read back; an equal count shows that no save was even begun.
    const int replaces = platform.files_.replacesStarted();
    ui.TutorialOpen = true;
    ui.TutorialTopicID = 6;
    scr_ClientCommand(g, "TutorialDismiss");
    EXPECT_FALSE(ui.TutorialOpen);
    EXPECT_EQ(platform.files_.replacesStarted(), replaces);
}
