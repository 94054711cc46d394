#include "ui/updater_bridge.h"

#include <gtest/gtest.h>

#include "accounts/native_extension.h"
#include "client/client_command.h"
#include "ui/input_step.h"
#include "ui_fixture.h"

namespace {

class RecordingUpdater : public DesktopNativeExtension {
  public:
    std::vector<int> actions;
    std::string lastCatalogue;
    int state = 0;
    void qv_update_action(int action, const std::string& catalogue) override {
        actions.push_back(action);
        lastCatalogue = catalogue;
    }
    int qv_update_state() override { return state; }
};

struct UpdaterGame : UiGame {
    RecordingUpdater updater;
    UpdaterGame() {
        start();
        g.ServerController.Native = &updater;
        rootTitle();
    }
    void rootTitle() {
        g.global.StartupPresentationPhase = 1;
        g.global.StartupTitleMenuOpen = true;
        g.global.StartupTitlePlayOpen = false;
        g.global.StartupTitleOptionsOpen = false;
    }
    void step() { scr_InputControllerStep(g); }
};

TEST(UpdaterBridge, TheCatalogueHoldsThirteenLinesInOrder) {
    UpdaterGame t;
    const std::string c = scr_AndroidUpdateCatalog(t.g);
    EXPECT_EQ(std::count(c.begin(), c.end(), '\n'), 12);
    EXPECT_EQ(c.substr(0, c.find('\n')), "Game Updates");
    EXPECT_NE(c.find("\nLater\nDownloading update...\n"), std::string::npos);
    EXPECT_NE(c.find("\nOK\nThe update is ready."), std::string::npos);
    EXPECT_EQ(c.substr(c.rfind('\n') + 1),
              "Updating may change which server versions you can join.");
}

TEST(UpdaterBridge, ChecksOnceAtTheRootTitleMenuAndPromptsOnce) {
    UpdaterGame t;
    // An update already waiting is prompted in the frame of the automatic check.
    t.updater.state = 2;
    t.step();
    EXPECT_EQ(t.updater.actions, (std::vector<int>{0, 2}));
    EXPECT_EQ(t.updater.lastCatalogue, scr_AndroidUpdateCatalog(t.g));
    t.step();
    EXPECT_EQ(t.updater.actions, (std::vector<int>{0, 2}));
    // The player's own check is never limited.
    scr_ClientCommand(t.g, "AndroidUpdate");
    scr_ClientCommand(t.g, "AndroidUpdate");
    EXPECT_EQ(t.updater.actions, (std::vector<int>{0, 2, 1, 1}));
}

TEST(UpdaterBridge, WaitsForTheRootTitleMenuAndPollsUntilAnUpdateShows) {
    UpdaterGame t;
    t.g.global.StartupTitleOptionsOpen = true;
    t.step();
    t.g.global.StartupTitleOptionsOpen = false;
    t.g.global.StartupTitlePlayOpen = true;
    t.step();
    t.g.global.StartupPresentationPhase = 2;
    t.g.global.StartupTitlePlayOpen = false;
    t.step();
    EXPECT_TRUE(t.updater.actions.empty());
    t.rootTitle();
    t.step();
    t.step();
    EXPECT_EQ(t.updater.actions, (std::vector<int>{0}));
    t.updater.state = 2;
    t.step();
    EXPECT_EQ(t.updater.actions, (std::vector<int>{0, 2}));
}

TEST(UpdaterBridge, TheDesktopHasNoUpdaterAndNeverPrompts) {
    UiGame t;
    t.start();
    t.g.global.StartupPresentationPhase = 1;
    t.g.global.StartupTitleMenuOpen = true;
    scr_InputControllerStep(t.g);
    scr_InputControllerStep(t.g);
    EXPECT_TRUE(t.g.InputController.AndroidUpdateChecked);
    EXPECT_FALSE(t.g.InputController.AndroidUpdatePrompted);
}

}  // namespace
