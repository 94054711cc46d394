#include "ui/ui_startup.h"

#include "game.h"

void scr_StartupPresentationStep(Game& g) {
    if (g.global.StartupPresentationPhase != 0) return;
    if (g.ServerController.DedicatedRenderDisabled) g.global.StartupPresentationPhase = 2;
}
