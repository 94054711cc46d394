// The two text dialogs through the real layout pass at 1280 x 720 and the normal menu size:
// the panel is the side column right of the map.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens_fixture.h"
#include "ui/layout_pass.h"

inline constexpr double PX = 920, PY = 80, PW = 360;
inline constexpr double K = (PW - 22) / 11;

struct PlacedButton {
    std::string command, label;
    double value = 0, x = 0, y = 0, width = 0;
};

struct DialogGame : ScreensGame {
    DialogGame() { ui().MenuSize = 1; }
    void layout() {
        scr_UpdateLayout(g);
        ASSERT_EQ(ui().PanelX, PX);
        ASSERT_EQ(ui().PanelY, PY);
        ASSERT_EQ(ui().PanelWidth, PW);
    }
    PlacedButton at(size_t i) {
        const obj_UIController& u = ui();
        return {u.ButtonCommandAR.at(i), u.ButtonLabelAR.at(i), u.ButtonValueAR.at(i),
                u.ButtonXAR.at(i),       u.ButtonYAR.at(i),     u.ButtonWidthAR.at(i)};
    }
    int find(const std::string& command) const {
        for (size_t i = 0; i < ui_().ButtonCommandAR.size(); ++i)
            if (ui_().ButtonCommandAR[i] == command) return int(i);
        return -1;
    }
    // The first button with this command and label.
    PlacedButton key(const std::string& command, const std::string& label) {
        for (size_t i = 0; i < ui().ButtonCommandAR.size(); ++i)
            if (ui().ButtonCommandAR[i] == command && ui().ButtonLabelAR[i] == label) return at(i);
        ADD_FAILURE() << "no key " << command << " " << label;
        return {};
    }
    std::vector<std::string> commands() const { return ui_().ButtonCommandAR; }
    // The texts drawn from the first one equal to `from` on (the session header comes first).
    std::vector<std::string> textsFrom(const std::string& from, size_t count) const {
        const std::vector<std::string> all = texts();
        auto it = std::find(all.begin(), all.end(), from);
        std::vector<std::string> out;
        for (; it != all.end() && out.size() < count; ++it) out.push_back(*it);
        return out;
    }

  private:
    const obj_UIController& ui_() const { return g.UIController; }
};
