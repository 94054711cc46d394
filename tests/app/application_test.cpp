#include "app/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "accounts/text_entry_dialog.h"
#include "app/wiring.h"
#include "game.h"
#include "net/network_dispatcher.h"
#include "platform/ini.h"
#include "test_support.h"
#include "text/text.h"
#include "ui/layout_pass.h"
#include "ui/ui_controller.h"

namespace {

TEST(Application, StartUpLoadsTextsAndBuildsBothRuleTableCopies) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_ApplicationCreate(g);
    EXPECT_EQ(g.global.Text.Language, "en");
    EXPECT_EQ(g.WorldState.RaceCount, 22);
    EXPECT_EQ(g.ClientController.RaceCount, 22);
    EXPECT_EQ(g.ClientController.ShipNameAR, g.WorldState.ShipNameAR);
    EXPECT_FALSE(g.ServerController.DedicatedRenderDisabled);

    // Frames run with no job and do nothing harmful.
    for (int i = 0; i < 3; ++i) {
        scr_ApplicationBeginStep(g);
        scr_ApplicationStep(g);
        scr_ApplicationDraw(g);
        scr_ApplicationAsync(g);
    }
    EXPECT_FALSE(g.global.ServerWorkJob.active);
}

TEST(Application, DedicatedHostDrawsNothingAndGetsTheLongerSlice) {
    auto t = makeTestGame();
    t->platform.env_.set("QUORVANE_DEDICATED_HOST", "1");
    scr_ApplicationCreate(t->game);
    EXPECT_TRUE(t->game.ServerController.DedicatedRenderDisabled);
    EXPECT_TRUE(scr_ApplicationHeadless(t->game));
}

// A panel a key opens during the step is drawn in that frame as a fresh layout pass lays it
// out: the draw only reads, so the step's own last pass must have fitted it.
TEST(Application, APanelOpenedInTheStepIsDrawnLaidOutInThatFrame) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_ApplicationCreate(g);
    g.global.StartupPresentationPhase = 2;
    auto frame = [&] {
        scr_ApplicationBeginStep(g);
        scr_ApplicationStep(g);
        t->platform.drawing_.log.clear();
        scr_ApplicationDraw(g);
        t->platform.input_.nextFrame();
    };
    frame();
    t->platform.input_.press(Key::F1);
    frame();
    ASSERT_EQ(g.UIController.ReaderKind, 2);
    const std::vector<std::string>& log = t->platform.drawing_.log;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("text \"Stats and rules\"", 0) == 0;
    }));
    const obj_UIController& ui = g.UIController;
    const std::vector<double> drawn{ui.ReaderLeft,
                                    ui.ReaderTop,
                                    ui.ReaderWidth,
                                    ui.ReaderBodyHeight,
                                    double(ui.ReaderCount),
                                    double(ui.ReaderMaxScroll),
                                    double(ui.ReaderSurfaceWidth)};
    scr_UpdateLayout(g);
    EXPECT_EQ(drawn,
              (std::vector<double>{ui.ReaderLeft, ui.ReaderTop, ui.ReaderWidth, ui.ReaderBodyHeight,
                                   double(ui.ReaderCount), double(ui.ReaderMaxScroll),
                                   double(ui.ReaderSurfaceWidth)}));
    EXPECT_GT(ui.ReaderCount, 0);
}

// The text prompt's OK runs its session command (once never reached from the dialog).
TEST(Application, TheTextPromptsOkRunsItsSessionCommand) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_ApplicationCreate(g);
    g.ServerController.HostModeChoice = 2;
    textEntryOpen(g, "GalaxyName", "Enter a galaxy name (1-24 characters):", "Andromeda");
    ASSERT_TRUE(scr_TextEntryCommand(g, "Confirm", 0));
    EXPECT_EQ(g.ServerController.GalaxyName, "Andromeda");
    EXPECT_EQ(g.ServerController.NetworkMode, 1);
    EXPECT_EQ(g.ClientController.OrderStatus, "Dedicated lobby open; waiting for Player 1.");
    scr_ApplicationGameEnd(g);
}

// Every seam is set in each role the program runs in, and the list the test reads is complete
// (a new member must join it).
TEST(Application, EveryRoleSetsEverySeam) {
    const std::vector<std::pair<const char*, const char*>> roles[] = {
        {},
        {{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_GALAXY_NAME", "Andromeda"}},
        {{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_DIRECTORY_HOST", "1"}},
        {{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_PRIVATE_DIRECTORY_HOST", "1"}},
    };
    for (const auto& env : roles) {
        auto t = makeTestGame();
        for (auto [name, value] : env) t->platform.env_.set(name, value);
        scr_ApplicationCreate(t->game);
        scr_ApplicationStep(t->game);  // the unattended start of a dedicated role
        const std::string role = env.empty() ? "desktop" : env.back().first;
        for (const SeamState& s : wiringSeamStates(t->game))
            EXPECT_TRUE(s.set) << role << ": " << s.name;
        // The dispatcher's table reaches each role's handlers (a profile on a plain host and on
        // both directories, the snapshot on a client).
        for (NetworkRole r :
             {NetworkRole::PlainHost, NetworkRole::PublicDirectory, NetworkRole::PrivateDirectory})
            EXPECT_NE(networkHandlerFind(t->game, r, kMessageProfile), nullptr) << role;
        EXPECT_NE(networkHandlerFind(t->game, NetworkRole::Client, kMessageSnapshot), nullptr)
            << role;
    }

    // Each seam table is all std::function members but the verb owners' list.
    auto t = makeTestGame();
    const std::vector<SeamState> states = wiringSeamStates(t->game);
    auto listed = [&](std::string_view table) {
        size_t n = 0;
        for (const SeamState& s : states) n += s.name.starts_with(std::string(table) + "::");
        return n;
    };
    constexpr size_t f = sizeof(std::function<void()>);
    EXPECT_EQ(listed("NetworkSeams"), sizeof(NetworkSeams) / f);
    EXPECT_EQ(listed("ClientSeams"),
              (sizeof(ClientSeams) - sizeof(std::vector<ClientVerbOwner>)) / f + 1);
    EXPECT_EQ(listed("AccountSeams"), sizeof(AccountSeams) / f);
    EXPECT_EQ(listed("SessionSeams"), sizeof(SessionSeams) / f);
}

}  // namespace
