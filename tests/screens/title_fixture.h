// A started Game on the test platform for the title screens, with the geometry the layout
// pass would have set for a 1280 x 720 GUI, and the button list read back as rows.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_fixture.h"

struct ButtonRow {
    std::string command;
    std::string label;
    double x = 0, y = 0, width = 0;
    double value = 0;
    friend bool operator==(const ButtonRow&, const ButtonRow&) = default;
};

inline std::ostream& operator<<(std::ostream& o, const ButtonRow& b) {
    return o << "{" << b.command << ", \"" << b.label << "\", " << b.x << ", " << b.y << ", "
             << b.width << ", v" << b.value << "}";
}

struct TitleGame : UiGame {
    explicit TitleGame(int menuSize = 1) {
        start();
        obj_UIController& ui = g.UIController;
        // What the pass has set before its title step: the GUI size, the settings.
        ui.GUIWidth = 1280;
        ui.GUIHeight = 720;
        ui.MenuSize = menuSize;
        g.global.StartupPresentationPhase = 1;
        g.global.StartupTitleMenuOpen = true;
    }
    std::vector<ButtonRow> rows() const {
        const obj_UIController& ui = g.UIController;
        std::vector<ButtonRow> out;
        for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i)
            out.push_back({ui.ButtonCommandAR[i], ui.ButtonLabelAR[i], ui.ButtonXAR[i],
                           ui.ButtonYAR[i], ui.ButtonWidthAR[i], ui.ButtonValueAR[i]});
        return out;
    }
    std::vector<std::string> commands() const { return g.UIController.ButtonCommandAR; }
    std::vector<std::string> labels() const { return g.UIController.ButtonLabelAR; }
};

// Command, label and value exactly; places to a millionth of a unit.
inline void expectRows(const std::vector<ButtonRow>& actual, const std::vector<ButtonRow>& expected,
                       const std::string& context) {
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (size_t i = 0; i < actual.size(); ++i) {
        const ButtonRow& a = actual[i];
        const ButtonRow& e = expected[i];
        EXPECT_EQ(a.command, e.command) << context << " #" << i;
        EXPECT_EQ(a.label, e.label) << context << " #" << i;
        EXPECT_EQ(a.value, e.value) << context << " #" << i;
        EXPECT_NEAR(a.x, e.x, 1e-6) << context << " #" << i << " " << a;
        EXPECT_NEAR(a.y, e.y, 1e-6) << context << " #" << i << " " << a;
        EXPECT_NEAR(a.width, e.width, 1e-6) << context << " #" << i << " " << a;
    }
}
