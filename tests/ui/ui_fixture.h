// A Game on the test platform with the GUI seams registered and the recorded drawing at hand.
#pragma once
#include <string>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "platform/files.h"
#include "test_support.h"
#include "ui/ui_startup.h"

struct UiGame {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    RecordingDrawing& d = t->platform.drawing_;

    UiGame() = default;
    void settings(const std::string& text) {
        std::string error;
        ASSERT_EQ(replaceFileAtomic(t->platform.files(),
                                    g.platform.settingsPath("HalvexSettings.ini"), text, error),
                  FileStep::None);
    }
    void start() { scr_ApplicationCreate(g); }
    // The log lines that start with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : d.log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};
