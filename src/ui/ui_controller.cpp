/*
 * Keeps the controller's button list and sets the controller up at creation. A pass clears the
 * list and appends buttons to parallel arrays, and hit testing then walks them by a common index.
 * Creation resets the whole record, reads the settings file, and only then applies the text size
 * and loads the art.
 */
#include "ui/ui_controller.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "platform/ini.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr const char* kSettingsFile = "HalvexSettings.ini";

}  // namespace

void uiButtonClear(obj_UIController& ui) {
    ui.ButtonCount = 0;
    ui.ButtonCommandAR.clear();
    ui.ButtonLabelAR.clear();
    ui.ButtonValueAR.clear();
    ui.ButtonXAR.clear();
    ui.ButtonYAR.clear();
    ui.ButtonWidthAR.clear();
    ui.KeyboardRowAR.clear();
    ui.KeyboardColumnAR.clear();
    ui.KeyboardEndIndex = 0;
}

// Pushes to every button array in the same call, which keeps one index valid across all of them.
// The keyboard arrays are not extended here.
void uiButtonAdd(obj_UIController& ui, std::string command, std::string label, double value,
                 double x, double y, double width) {
    ui.ButtonCommandAR.push_back(std::move(command));
    ui.ButtonLabelAR.push_back(std::move(label));
    ui.ButtonValueAR.push_back(value);
    ui.ButtonXAR.push_back(x);
    ui.ButtonYAR.push_back(y);
    ui.ButtonWidthAR.push_back(width);
    ui.ButtonCount = static_cast<int>(ui.ButtonCommandAR.size());
}

int uiButtonHit(const obj_UIController& ui, double x, double y) {
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double left = ui.ButtonXAR[k], top = ui.ButtonYAR[k];
        if (ui.ButtonWidthAR[k] <= 0) continue;
        // The right and bottom edges are excluded, so a point at x = 100 between buttons spanning
        // 0 to 100 and 100 to 200 hits only the second.
        if (x >= left && x < left + ui.ButtonWidthAR[k] && y >= top && y < top + ui.ButtonHeight)
            return i;
    }
    return -1;
}

void scr_UIControllerCreate(Game& g) {
    obj_UIController& ui = g.UIController;
    ui = obj_UIController{};

    IniFile ini;
    ini.open(g.platform.files(), g.platform.settingsPath(kSettingsFile));
    // Only an exact 2 selects the large menu; 1.5 or 3 gives 1, while a missing entry gives 2.
    ui.MenuSize = ini.readReal("Interface", "MenuSize", 2) == 2 ? 2 : 1;
    // Rounded down, then limited to the three known sizes: 1.9 gives 1, -3 gives 0 and 7 gives 2.
    ui.TextSize = static_cast<int>(
        std::clamp(std::floor(ini.readReal("Interface", "TextSize", 1)), 0.0, 2.0));
    ui.TutorialsEnabled = ini.readReal("Tutorials", "Enabled", 1) != 0;
    // Masks are 30 bits wide; anything larger or negative is noise from a hand-edited file.
    const double mask = std::floor(ini.readReal("Tutorials", "SeenMask", 0));
    ui.TutorialSeenMask = mask >= 0 && mask <= 4294967295.0 ? static_cast<int64_t>(mask) : 0;
    // Reading never writes: a missing file stays missing.
    ini = IniFile{};

    // The fonts live in the globals and survive the reset above, so this call returns early if
    // they already have this size.
    scr_UIFontSetTextSize(g, ui.TextSize);
    uiArtLoad(g);
    ui.Created = true;
}
