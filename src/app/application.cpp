#include "app/application.h"

#include "app/wiring.h"
#include "client/camera_controller.h"
#include "client/client_controller.h"
#include "game.h"
#include "host/server_loop.h"
#include "host/server_work.h"
#include "screens/gui_frame.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/combat_replay_draw.h"
#include "screens/title/startup_presentation.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"
#include "storage/private_seat_keys.h"
#include "text/text.h"
#include "ui/input_step.h"
#include "ui/layout_pass.h"
#include "ui/ui_controller.h"
#include "ui/ui_fonts.h"
#include "ui/ui_startup.h"

bool scr_ApplicationHeadless(Game& g) {
    Environment& env = g.platform.env();
    return env.get("QUORVANE_DEDICATED_HOST") == "1" ||
           env.get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1";
}

void scr_ApplicationCreate(Game& g) {
    // Every text from here on goes through the table.
    scr_LanguageInit(g);
    scr_UIFontInit(g);
    static_cast<StartupPresentationGlobals&>(g.global) = StartupPresentationGlobals{};
    scr_ServerWorkRegisterAll(g);
    wireGame(g);
    g.ServerController.SharedAuthIntegrationEnabled = true;
    // The controllers in their fixed order: the world's rule tables and empty world first.
    worldStateCreate(g);
    // obj_ServerController's creation: a dedicated host switches drawing off first.
    serverControllerCreate(g);
    scr_CameraCreate(g);
    // The client keeps its own copy of the rule tables, built by the same operations.
    scr_ClientControllerCreate(g);
    privateSeatSettingsLoad(g);
    scr_InputControllerCreate(g);
    scr_UIControllerCreate(g);
    scr_UpdateLayout(g);
    scr_CameraCommand(g, "Reset", 0, 0);
}

void scr_ApplicationBeginStep(Game& g) {
    // Every frame lays out afresh: screens follow state that changes without a revision.
    uiLayoutFrameBegin(g);
    scr_UpdateLayout(g);
}

void scr_ApplicationStep(Game& g) {
    serverControllerStep(g);
    scr_StartupPresentationStep(g);
    scr_InputControllerStep(g);
    scr_CombatReplayStep(g);
}

void scr_ApplicationDraw(Game& g) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return;
    const GuiFrameReport frame = scr_UIGuiDraw(g, *d, g.UIController);
    // The combat replay viewer's own draw comes after the screens, over them.
    if (frame.exit.empty() || frame.exit == "TurnReplay") scr_CombatReplayDraw(g, *d);
    // This host's screen shows the approval prompt to whoever sits at it, so a new device's
    // first claim waits for that player's decision instead of being trusted unasked.
    if (frame.approvalStepReached) g.ServerController.PrivateSeatPromptDrawn = true;
}

void scr_ApplicationAsync(Game& g) {
    serverControllerNetworkEvents(g);
    if (g.platform.video().takeEndEvent()) scr_ApplicationVideoEvent(g);
}

void scr_ApplicationVideoEvent(Game& g) {
    // The intro's end takes effect at the next step.
    if (g.global.StartupPresentationPhase == 0 && g.global.StartupVideoOpened)
        g.global.StartupVideoEnded = true;
}

void scr_ApplicationGameEnd(Game& g) {
    serverControllerGameEnd(g);
}
