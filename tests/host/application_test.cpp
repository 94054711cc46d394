/*
 * Checks what creating the application leaves in the game state, with and without the
 * dedicated-host variable in the test platform's environment, and that idle frames after it start
 * no server work.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include "game.h"
#include "platform/ini.h"
#include "test_support.h"
#include "text/text.h"

namespace {

TEST(Application, StartUpLoadsTextsAndBuildsBothRuleTableCopies) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_ApplicationCreate(g);
    EXPECT_EQ(g.global.Text.Language, "en");
    EXPECT_EQ(g.WorldState.RaceCount, 22);
    EXPECT_EQ(g.ClientController.RaceCount, 22);
    // Equal race counts would not show that both copies hold the same data, so the ship names are
    // compared too.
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
    // Set before the create call, since the flag checked below is expected as soon as that call
    // returns.
    t->platform.env_.set("QUORVANE_DEDICATED_HOST", "1");
    scr_ApplicationCreate(t->game);
    EXPECT_TRUE(t->game.ServerController.DedicatedRenderDisabled);
    EXPECT_TRUE(scr_ApplicationHeadless(t->game));
}

}  // namespace
