#include "ui/ui_startup.h"

#include <algorithm>

#include "game.h"
#include "host/galaxy_startup.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/progress_drawing.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

void scr_StartupPresentationStep(Game& g) {
    if (g.global.StartupPresentationPhase != 0) return;
    if (g.ServerController.DedicatedRenderDisabled) g.global.StartupPresentationPhase = 2;
}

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

// The first screen until the presentation is built: the title art on black, fitted whole.
void drawFirstScreen(Game& g, Drawing& d) {
    const int art = uiArtSprite(g, "back_TitleScreen");
    if (!d.spriteExists(art)) return;
    const obj_UIController& ui = g.UIController;
    const double k = std::min(ui.GUIWidth / 1672, ui.GUIHeight / 941);
    d.drawSprite(art, 0, (ui.GUIWidth - 1672 * k) / 2, (ui.GUIHeight - 941 * k) / 2, k, k, 0, Rgb{},
                 1);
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
    if (g.global.StartupPresentationPhase < 2) {
        drawFirstScreen(g, *d);
        scr_UIPlateHideAll(g);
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

void uiVisibleButtons(Game& g, double k, std::vector<VisibleButton>& out) {
    if (galaxyStartupProgress(g).visible) return;
    const obj_UIController& ui = g.UIController;
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t b = static_cast<size_t>(i);
        if (ui.ButtonWidthAR[b] <= 0) continue;
        out.push_back({uiButtonLabelShown(ui.ButtonCommandAR[b], ui.ButtonLabelAR[b]),
                       ui.ButtonXAR[b] * k, ui.ButtonYAR[b] * k, ui.ButtonWidthAR[b] * k,
                       ui.ButtonHeight * k});
    }
}
