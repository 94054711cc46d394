#include "host/application.h"

#include "client/camera_controller.h"
#include "client/client_controller.h"
#include "client/private_directory_client.h"
#include "game.h"
#include "host/account_startup.h"
#include "host/client_seams.h"
#include "host/seat_proof_gate.h"
#include "host/server_loop.h"
#include "host/server_work.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"
#include "text/text.h"

bool scr_ApplicationHeadless(Game& g) {
    Environment& env = g.platform.env();
    return env.get("QUORVANE_DEDICATED_HOST") == "1" ||
           env.get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1";
}

void scr_ApplicationCreate(Game& g) {
    // Every text from here on goes through the table.
    scr_LanguageInit(g);
    const UiSeams& ui = g.UIController.Seams;
    if (ui.scr_UIFontInit) ui.scr_UIFontInit(g);
    static_cast<StartupPresentationGlobals&>(g.global) = StartupPresentationGlobals{};
    scr_ServerWorkRegisterAll(g);
    registerHostNetworking(g);
    registerAccountStartup(g);
    // The controllers in their fixed order: the world's rule tables and empty world first.
    worldStateCreate(g);
    // obj_ServerController's creation: a dedicated host switches drawing off first.
    serverControllerCreate(g);
    scr_CameraCreate(g);
    // The client keeps its own copy of the rule tables, built by the same operations.
    scr_ClientControllerCreate(g);
    registerClientSeams(g);
    registerPrivateDirectoryClient(g);
    registerSeatProofGate(g);
    if (ui.uiControllerCreate) ui.uiControllerCreate(g);
    if (ui.scr_UpdateLayout) ui.scr_UpdateLayout(g);
    scr_CameraCommand(g, "Reset", 0, 0);
}

void scr_ApplicationBeginStep(Game& g) {
    if (g.UIController.Seams.scr_UpdateLayout) g.UIController.Seams.scr_UpdateLayout(g);
}

void scr_ApplicationStep(Game& g) {
    serverControllerStep(g);
    if (g.UIController.Seams.scr_StartupPresentationStep)
        g.UIController.Seams.scr_StartupPresentationStep(g);
}

void scr_ApplicationDraw(Game& g) {
    if (g.UIController.Seams.guiDraw) g.UIController.Seams.guiDraw(g);
}

void scr_ApplicationAsync(Game& g) {
    serverControllerNetworkEvents(g);
}

void scr_ApplicationGameEnd(Game& g) {
    serverControllerGameEnd(g);
}
