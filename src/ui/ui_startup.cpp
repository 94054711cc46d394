#include "ui/ui_startup.h"

#include <algorithm>

#include "game.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/progress_drawing.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

void scr_StartupPresentationStep(Game& g) {
    if (g.global.StartupPresentationPhase != 0) return;
    if (g.ServerController.DedicatedRenderDisabled) g.global.StartupPresentationPhase = 2;
}

namespace {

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
