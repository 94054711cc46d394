#include "ui/ui_startup.h"

#include <algorithm>

#include "game.h"
#include "screens/title/startup_presentation.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/progress_drawing.h"
#include "ui/ui_fonts.h"

double uiGuiScale(double width, double height) {
    const double w = std::max(1.0, width), h = std::max(1.0, height);
    return std::min({w / 640, h / 360, std::max(1.0, std::min(w / 1280, h / 720))});
}

namespace {

// The GUI layer follows the window by the scale rule; the layout pass runs it.
void followWindow(Game& g, Drawing& d) {
    obj_UIController& ui = g.UIController;
    const int w = std::max(1, d.windowWidth()), h = std::max(1, d.windowHeight());
    if (w == ui.PixelWidth && h == ui.PixelHeight) return;
    const double k = uiGuiScale(w, h);
    d.setGuiScale(k);
    ui.PixelWidth = w;
    ui.PixelHeight = h;
    ui.GUIWidth = w / k;
    ui.GUIHeight = h / k;
}

}  // namespace

uint64_t uiScreenRevision(const Game& g) {
    return g.ClientController.ScreenRevision.value +
           g.ServerController.AccountScreenRevision.value +
           g.ServerController.NetworkScreenRevision.value;
}

void uiRelayoutIfDue(Game& g) {
    const uint64_t revision = uiScreenRevision(g);
    if (uiLayoutDue(g, revision)) scr_UpdateLayout(g, revision);
}

bool uiLayoutDue(Game& g, uint64_t revision) {
    const obj_UIController& ui = g.UIController;
    if (revision != ui.LayoutRevisionSeen) return true;
    Drawing* d = g.platform.drawing();
    return d != nullptr &&
           (d->windowWidth() != ui.PixelWidth || d->windowHeight() != ui.PixelHeight);
}

void scr_UpdateLayout(Game& g, uint64_t revision) {
    g.UIController.LayoutRevisionSeen = revision;
    if (Drawing* d = g.platform.drawing()) followWindow(g, *d);
}

void uiGuiDraw(Game& g) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return;
    if (scr_GalaxyStartupDraw(g)) {
        scr_UIPlateHideAll(g);
        return;
    }
    // The intro and the title own the GUI layer until the player is past them.
    if (scr_DrawStartupPresentation(g, *d)) {
        scr_UIPlateHideAll(g);
        return;
    }
    const obj_UIController& ui = g.UIController;
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (ui.ButtonWidthAR[k] <= 0) continue;
        scr_DrawButton(g, ui.ButtonXAR[k], ui.ButtonYAR[k], ui.ButtonXAR[k] + ui.ButtonWidthAR[k],
                       ui.ButtonYAR[k] + ui.ButtonHeight, ui.ButtonLabelAR[k],
                       ui.ButtonCommandAR[k], ui.ButtonValueAR[k]);
    }
}
