#include "app/application.h"

#include <memory>

#include "app/wiring.h"
#include "client/camera_controller.h"
#include "client/campaign_cache.h"
#include "client/client_controller.h"
#include "game.h"
#include "host/round_publication.h"
#include "host/server_loop.h"
#include "host/server_work.h"
#include "host/snapshot_cache.h"
#include "screens/gui_frame.h"
#include "screens/map/map_view.h"
#include "screens/map/star_visuals.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/combat_replay_draw.h"
#include "screens/replay/turn_replay.h"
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

namespace {

// The controllers in their fixed order and the first screen: what a restart runs again.
void createObjects(Game& g) {
    wireGame(g);
    g.ServerController.SharedAuthIntegrationEnabled = true;
    // The world's rule tables and empty world first.
    worldStateCreate(g);
    // obj_ServerController's creation: a dedicated host switches drawing off first.
    serverControllerCreate(g);
    scr_CameraCreate(g);
    // The client keeps its own copy of the rule tables, built by the same operations.
    scr_ClientControllerCreate(g);
    scr_StarVisualInit(g);
    privateSeatSettingsLoad(g);
    scr_InputControllerCreate(g);
    scr_UIControllerCreate(g);
    scr_UpdateLayout(g);
    scr_CameraCommand(g, "Reset", 0, 0);
}

// Every object of the Game built anew in place; globals and the platform are not objects.
template <class T>
void rebuild(T& object) {
    std::destroy_at(&object);
    std::construct_at(&object);
}

void destroyObjects(Game& g) {
    // Platform handles an object holds go back before the object does.
    if (Drawing* d = g.platform.drawing(); d != nullptr && g.UIController.ReaderSurface >= 0)
        d->freeSurface(g.UIController.ReaderSurface);
    rebuild(g.TurnReplay);
    rebuild(g.CombatReplay);
    rebuild(g.MapController);
    rebuild(g.UIController);
    rebuild(g.InputController);
    (void)clientStoreHeldCache(g);
    rebuild(g.ClientController);
    rebuild(g.CameraController);
    rebuild(g.ServerController);
    rebuild(g.SimulationController);
    rebuild(g.WorldState);
    // Our own caches of the host's output belong to the session just ended.
    snapshotCacheClear(g);
    g.global.SubmissionReviews = SubmissionReviewCache{};
    networkBroadcastCancel(g);
}

}  // namespace

void scr_ApplicationCreate(Game& g) {
    // Every text from here on goes through the table.
    scr_LanguageInit(g);
    scr_UIFontInit(g);
    static_cast<StartupPresentationGlobals&>(g.global) = StartupPresentationGlobals{};
    scr_ServerWorkRegisterAll(g);
    createObjects(g);
}

void scr_ApplicationRestart(Game& g) {
    g.restartRequested = false;
    destroyObjects(g);
    // The start-up globals begin again, but the intro is shown once per run: the presentation
    // finds it already tried and goes on to the title. The text table, the fonts and the job
    // kinds are loaded once and survive with the other globals.
    const bool introTried = g.global.StartupVideoOpenAttempted;
    static_cast<StartupPresentationGlobals&>(g.global) = StartupPresentationGlobals{};
    g.global.StartupVideoOpenAttempted = introTried;
    createObjects(g);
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
    // After the battle viewer, so a battle that finished this frame is seen finished.
    scr_TurnReplayStep(g);
    if (g.restartRequested) scr_ApplicationRestart(g);
    // The draw only reads: what the step changed (a panel opened by a key, a snapshot) is laid
    // out once more before it, so what is drawn is what the next input hit-tests.
    if (g.platform.drawing() != nullptr) scr_UpdateLayout(g);
}

void scr_ApplicationDraw(Game& g) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return;
    // Drawing reads the state and writes only the caches handed to it.
    const Game& view = g;
    // The world layer, then the GUI over it. A dedicated host draws no map, and neither does
    // a frame whose GUI covers the whole window (intro, title menus, lobby, a full-window
    // reader panel): an unseen map costs a frame's drawing and would only keep an idle screen
    // from being left out as unchanged.
    const GuiFrameValues v = guiFrameValues(view, false);
    const bool covered = view.global.StartupPresentationPhase < 2 || v.TitleHierarchySurface ||
                         v.LobbyLayoutActive || guiFrameCoversWorld(view);
    if (!view.ServerController.DedicatedRenderDisabled && !covered)
        scr_MapDraw(view, *d, mapDrawCaches(g));
    const GuiFrameReport frame = scr_UIGuiDraw(view, *d, g.UIController);
    // The combat replay viewer's own draw comes after the screens, over them.
    if (frame.exit.empty() || frame.exit == "TurnReplay") scr_CombatReplayDraw(view, *d);
    // This host's screen shows the approval prompt to whoever sits at it, so a new device's
    // first claim waits for that player's decision instead of being trusted unasked.
    if (frame.approvalStepReached) g.ServerController.PrivateSeatPromptDrawn = true;
}

void scr_ApplicationAsync(Game& g) {
    serverControllerNetworkEvents(g);
    if (g.platform.video().takeEndEvent()) scr_ApplicationVideoEvent(g);
    if (g.restartRequested) scr_ApplicationRestart(g);
}

void scr_ApplicationVideoEvent(Game& g) {
    // The intro's end takes effect at the next step.
    if (g.global.StartupPresentationPhase == 0 && g.global.StartupVideoOpened)
        g.global.StartupVideoEnded = true;
}

void scr_ApplicationGameEnd(Game& g) {
    scr_StarVisualFree(g);
    serverControllerGameEnd(g);
}
