#include "ui/ui_startup.h"

#include <algorithm>

#include "game.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/progress_drawing.h"
#include "ui/ui_fonts.h"

void registerUiSeams(Game& g) {
    UiSeams& s = g.UIController.Seams;
    s.scr_UIFontInit = scr_UIFontInit;
    s.uiControllerCreate = scr_UIControllerCreate;
    s.scr_StartupPresentationStep = scr_StartupPresentationStep;
    s.guiDraw = uiGuiDraw;
}

void scr_StartupPresentationStep(Game& g) {
    if (g.global.StartupPresentationPhase != 0) return;
    if (g.ServerController.DedicatedRenderDisabled) g.global.StartupPresentationPhase = 2;
}

void uiGuiDraw(Game& g) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return;
    if (scr_GalaxyStartupDraw(g)) {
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
