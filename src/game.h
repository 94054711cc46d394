// The Game context: every controller object of one running program, its globals and platform.
#pragma once
#include "client/camera_controller.h"
#include "client/client_controller.h"
#include "globals.h"
#include "host/server_controller.h"
#include "platform/platform.h"
#include "replay/replay_controllers.h"
#include "screens/map_controller.h"
#include "sim/simulation_controller.h"
#include "sim/world_state.h"
#include "ui/input_controller.h"
#include "ui/ui_controller.h"

// Nothing here is process-wide: a test can hold several Games (a host and its clients).
struct Game {
    explicit Game(Platform& p) : platform(p) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;
    Globals global;

    // Created in this order at start-up.
    obj_WorldState WorldState;
    obj_SimulationController SimulationController;
    obj_ServerController ServerController;
    obj_CameraController CameraController;
    obj_ClientController ClientController;
    obj_InputController InputController;
    obj_UIController UIController;

    obj_MapController MapController;
    obj_CombatReplay CombatReplay;
    obj_TurnReplay TurnReplay;

    bool quitRequested = false;
    // What the program returns when it ends: not 0 when it could not do what it was started
    // for (a dedicated host whose port is taken).
    int exitCode = 0;
    // A restart asked for by the current command; the application object runs it once the
    // event that sent the command has finished (scr_ApplicationRestart).
    bool restartRequested = false;
};
