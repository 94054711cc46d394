#include "ui/ui_startup.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "ui/progress_drawing.h"
#include "ui_fixture.h"

namespace {

TEST(StartUp, GuiStepsRunInTheirPlaceAndTheLayoutRecordsTheScreenRevisions) {
    UiGame u;
    Game& g = u.g;
    u.start();
    EXPECT_TRUE(g.global.UIFontsSet);
    EXPECT_TRUE(g.UIController.Created);
    // The camera was reset after the server controller set the default galaxy.
    EXPECT_EQ(g.CameraController.WorldWidth, 5 * 1280);
    EXPECT_EQ(g.CameraController.WorldHeight, 5 * 1280);
    EXPECT_EQ(g.global.StartupPresentationPhase, 0);

    // Creation ran the layout pass; every frame runs it again and records the sum of the lower
    // layers' screen revisions it saw.
    const uint64_t seen = g.UIController.LayoutRevisionSeen;
    scr_ApplicationBeginStep(g);
    EXPECT_EQ(g.UIController.LayoutRevisionSeen, seen);
    g.ClientController.ScreenRevision.bump();
    scr_ApplicationBeginStep(g);
    EXPECT_EQ(g.UIController.LayoutRevisionSeen, seen + 1);
    g.ServerController.AccountScreenRevision.bump();
    g.ServerController.NetworkScreenRevision.bump();
    scr_ApplicationBeginStep(g);
    EXPECT_EQ(g.UIController.LayoutRevisionSeen, seen + 3);
    // The intro opens in the first step.
    scr_ApplicationStep(g);
    EXPECT_EQ(g.global.StartupPresentationPhase, 0);
    EXPECT_TRUE(g.global.StartupVideoOpened);
}

// What a scripted click can find: the drawn buttons in window pixels, labels as drawn.
TEST(StartUp, VisibleButtonsAreTheDrawnOnesInWindowPixels) {
    UiGame u;
    Game& g = u.g;
    u.start();
    obj_UIController& ui = g.UIController;
    uiButtonClear(ui);
    uiButtonAdd(ui, "Options", "Options", 0, 10, 20, 100);
    uiButtonAdd(ui, "Hidden", "Hidden", 0, 10, 60, 0);
    uiButtonAdd(ui, "ToggleLobbyReady", "Ready#Waiting", 0, 200, 20, 50);
    uiButtonAdd(ui, "AccountLoginUsername", "a#b", 0, 200, 60, 50);
    std::vector<VisibleButton> out;
    uiVisibleButtons(g, 1.5, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].label, "Options");
    EXPECT_DOUBLE_EQ(out[0].x, 15);
    EXPECT_DOUBLE_EQ(out[0].y, 30);
    EXPECT_DOUBLE_EQ(out[0].width, 150);
    EXPECT_DOUBLE_EQ(out[0].height, ui.ButtonHeight * 1.5);
    EXPECT_EQ(out[1].label, "Ready\nWaiting");
    EXPECT_EQ(out[2].label, "a#b");  // typed fields show their "#"
}

// The complete order log's rows that act when tapped are clickable where the body shows them,
// by their drawn lines; rows without a command or scrolled out of the body are not.
TEST(StartUp, OrderLogRowsAreVisibleButtonsWhereTheBodyShowsThem) {
    UiGame u;
    Game& g = u.g;
    u.start();
    g.global.StartupPresentationPhase = 2;
    obj_UIController& ui = g.UIController;
    uiButtonClear(ui);
    ui.ReaderKind = 9;
    ui.ReaderBodyX = 100;
    ui.ReaderBodyY = 200;
    ui.ReaderBodyWidth = 400;
    ui.ReaderBodyHeight = 300;
    ui.ReaderScroll = 50;
    ui.ReaderCount = 4;
    ui.ReaderTextAR = {"Purchase: 3 SC1", "Combat: A#Planned route: B", "Combat: C", "Combat: D"};
    ui.ReaderCommandAR = {"", "OpenCombatLog", "OpenCombatLog", "OpenCombatLog"};
    ui.ReaderRowTopAR = {0, 40, 300, 380};
    ui.ReaderRowHeightAR = {40, 60, 60, 60};
    std::vector<VisibleButton> all;
    uiVisibleButtons(g, 1.5, all);
    // The log's own controls (close, watch, paging) are listed too; the rows are what this
    // test is about.
    std::vector<VisibleButton> out;
    for (const VisibleButton& b : all)
        if (b.label.rfind("Combat", 0) == 0 || b.label.rfind("Purchase", 0) == 0) out.push_back(b);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].label, "Combat: A\nPlanned route: B");
    EXPECT_DOUBLE_EQ(out[0].y, 200 * 1.5);  // scrolled partly above the body: its shown part
    EXPECT_DOUBLE_EQ(out[0].height, 50 * 1.5);
    EXPECT_EQ(out[1].label, "Combat: C");
    EXPECT_DOUBLE_EQ(out[1].x, 100 * 1.5);
    EXPECT_DOUBLE_EQ(out[1].y, 450 * 1.5);
    EXPECT_DOUBLE_EQ(out[1].width, 400 * 1.5);
    EXPECT_DOUBLE_EQ(out[1].height, 50 * 1.5);
}

// What a scripted star click finds: the player's fleet star, its nearest neighbour or a named
// location, from the camera, and nothing off the map or off the playing screen.
TEST(StartUp, ScriptedStarClicksResolveFromTheCamera) {
    UiGame u;
    Game& g = u.g;
    u.start();
    obj_ClientController& c = g.ClientController;
    obj_CameraController& cam = g.CameraController;
    obj_UIController& ui = g.UIController;
    ui.MapTop = cam.MapTop = 56;
    ui.MapWidth = 720;
    ui.MapHeight = 484;
    cam.CameraX = 1000;
    cam.CameraY = 2000;
    cam.WorldScale = 2;
    c.StarCount = 7;
    c.StarKnownAR = {true, true, false, true, true, true, true};
    c.StarXAR = {1100, 1300, 1150, 3000, 1300, 1500, 1700};
    c.StarYAR = {2100, 2100, 2100, 2100, 1990, 2300, 2300};
    c.StarUnitOwnerAR = {0, 2, 0, 2, 0, 0, 3};
    c.StarOwnerAR = {2, 2, 0, 3, 3, 0, 0};
    c.StarIDAR = {1, 2, 3, 4, 5, 6, 7};
    // Star 2's routes: to its own star 1, to star 5 (another's, out of sight) and star 7.
    c.ConnectionAR = {{1}, {0, 4, 6}, {}, {}, {1}, {}, {1}};
    c.LocalHomeworldStarID = 1;
    c.LocalPlayerID = 2;
    c.SessionPhase = 1;
    const struct {
        const char* which;
        bool found;
        double x, y;
    } cases[] = {
        // Star 2 holds the player's ships; star 3 is nearer it but unknown and star 5 nearer
        // still but above the map, so star 1 is "near". Star 1 is also the homeworld.
        {"own", true, 225, 159},
        {"near", true, 75, 159},
        {"1/2", true, 225, 159},
        {"1/3", false, 0, 0},  // not known
        {"1/4", false, 0, 0},  // right of the viewport
        {"Vega", false, 0, 0},
        {"home", true, 75, 159},
        // Star 1 is the player's own, so star 6 is the nearest it could take; star 7 holds
        // another faction's units and stars 4 and 5 are another's but out of sight.
        {"free", true, 375, 309},
        {"open", true, 375, 309},
        {"foe", true, 525, 309},
        {"border", true, 225, 159},
        {"borderfoe", true, 525, 309},
    };
    for (const auto& k : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(uiScriptStarPoint(g, k.which, 1.5, x, y), k.found) << k.which;
        if (!k.found) continue;
        EXPECT_DOUBLE_EQ(x, k.x) << k.which;
        EXPECT_DOUBLE_EQ(y, k.y) << k.which;
    }
    double x = 0, y = 0;
    // A star the own one has a route to goes first: a longer route may cross an unseen owner.
    c.ConnectionCountAR = {0, 1, 0, 0, 0, 0, 0};
    c.ConnectionAR = std::vector<std::vector<int>>(7);
    c.ConnectionAR[1] = {6};
    EXPECT_TRUE(uiScriptStarPoint(g, "free", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 525);
    // The linked star holds another's units: "open" passes it for one nobody is at.
    EXPECT_TRUE(uiScriptStarPoint(g, "open", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 375);
    c.ConnectionAR[1] = {5};  // no linked foe: the linked star to take before a far foe
    EXPECT_TRUE(uiScriptStarPoint(g, "foe", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 375);
    // The first fleet star has routes only to the player's own stars: the fleet star with a
    // route to one to take goes first, and the star to take is that route's.
    c.StarXAR[3] = 1400;
    c.ConnectionCountAR = {1, 1, 0, 1, 0, 0, 0};
    c.ConnectionAR = {{1}, {0}, {}, {5}, {}, {}, {}};
    EXPECT_TRUE(uiScriptStarPoint(g, "own", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 300);
    EXPECT_TRUE(uiScriptStarPoint(g, "free", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 375);
    EXPECT_TRUE(uiScriptStarPoint(g, "foe", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 375);
    c.StarXAR[3] = 3000;
    c.ConnectionCountAR.clear();
    c.ConnectionAR.clear();
    c.StarUnitOwnerAR = {0, 0, 0, 0, 0, 0, 3};
    EXPECT_FALSE(uiScriptStarPoint(g, "near", 1, x, y));
    c.LocalHomeworldStarID = 3;  // not known
    EXPECT_FALSE(uiScriptStarPoint(g, "home", 1, x, y));
    EXPECT_FALSE(uiScriptStarPoint(g, "foe", 1, x, y));  // nothing of the player's to go from
    c.StarUnitOwnerAR = {0, 2, 0, 2, 0, 0, 0};
    // No other faction in sight: the nearest star to take.
    EXPECT_TRUE(uiScriptStarPoint(g, "foe", 1.5, x, y));
    EXPECT_DOUBLE_EQ(x, 375);
    EXPECT_FALSE(uiScriptStarPoint(g, "border", 1, x, y));  // no foe one route away
    c.StarOwnerAR = {2, 2, 0, 3, 3, 2, 2};
    EXPECT_FALSE(uiScriptStarPoint(g, "foe", 1, x, y));  // and none to take either
    c.SessionPhase = 0;
    EXPECT_FALSE(uiScriptStarPoint(g, "own", 1, x, y));
}

TEST(StartUp, DedicatedHostLeavesTheIntroInItsFirstFrame) {
    UiGame u;
    u.t->platform.env_.set("QUORVANE_DEDICATED_HOST", "1");
    u.start();
    scr_ApplicationBeginStep(u.g);
    scr_ApplicationStep(u.g);
    EXPECT_EQ(u.g.global.StartupPresentationPhase, 2);
}

TEST(StartUp, DrawShowsTheButtonListOncePastTheTitleAndNothingWithoutAStartUp) {
    UiGame u;
    u.start();
    EXPECT_FALSE(scr_GalaxyStartupDraw(u.g, u.d));
    uiButtonAdd(u.g.UIController, "StartGame", "Start", 0, 10, 10, 200);
    uiButtonAdd(u.g.UIController, "Hidden", "H", 0, -10000, 10, 0);
    // The intro and title own the whole window.
    u.d.log.clear();
    scr_ApplicationDraw(u.g);
    EXPECT_TRUE(u.lines("text").empty());
    u.g.global.StartupPresentationPhase = 2;
    u.d.log.clear();
    scr_ApplicationDraw(u.g);
    const std::vector<std::string> texts = u.lines("text \"Start\"");
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_TRUE(u.lines("text \"H\"").empty());
}

TEST(StartUp, FirstScreenFollowsTheWindowAndFitsTheTitleArt) {
    UiGame u;
    u.d.width = 3840;
    u.d.height = 2160;
    u.start();
    u.g.global.StartupPresentationPhase = 1;
    u.g.UIController.UIPlateVisibleAR[5] = true;
    u.d.log.clear();
    scr_ApplicationDraw(u.g);
    // Scale 3 at 4K leaves a 1280 x 720 GUI; the art is 1279.3 x 720, centred.
    EXPECT_EQ(u.d.guiScale(), 3);
    EXPECT_EQ(u.g.UIController.GUIWidth, 1280);
    EXPECT_EQ(u.lines("sprite"),
              (std::vector<std::string>{"sprite back_TitleScreen f0 at 0.34,0 s0.765,0.765 r0 "
                                        "#FFFFFF a1"}));
    EXPECT_FALSE(u.g.UIController.UIPlateVisibleAR[5]);
    EXPECT_DOUBLE_EQ(uiGuiScale(1920, 1080), 1.5);
    EXPECT_DOUBLE_EQ(uiGuiScale(1000, 300), 300.0 / 360);

    // Past the start-up the title art is not drawn (the map's own backdrop is).
    u.g.global.StartupPresentationPhase = 2;
    u.d.log.clear();
    scr_ApplicationDraw(u.g);
    EXPECT_TRUE(u.lines("sprite back_TitleScreen").empty());
}

}  // namespace
