// State of obj_CameraController (the map's one view onto the world) and its one command.
#pragma once
#include <string_view>

struct Game;

struct obj_CameraController {
    // World point at the map area's top-left corner, and world units per GUI unit.
    double CameraX = 0;
    double CameraY = 0;
    double WorldScale = 1;
    // The map area in GUI units (it starts at GUI x 0) and the whole GUI.
    double MapWidth = 720;
    double MapHeight = 484;
    double MapTop = 56;
    double GUIWidth = 960;
    double GUIHeight = 540;
    // The galaxy's size in world units, from the last applied snapshot (0 before any).
    double WorldWidth = 0;
    double WorldHeight = 0;
    // The view last written: the world rectangle the whole GUI shows.
    double ViewX = 0;
    double ViewY = 0;
    double ViewWidth = 0;
    double ViewHeight = 0;
};

// Galaxy sector edge in world units.
inline constexpr double kCameraSectorUnits = 1280;
// The closest zoom: world units per GUI unit.
inline constexpr double kCameraMinScale = 0.25;

// Creation: the world size from the server controller's sector counts, then "Reset".
void scr_CameraCreate(Game& g);
// "Reset", "Pan" (GUI units), "Center" (world point), "ZoomIn"/"ZoomOut" (GUI anchor); any
// other text only keeps the view inside the world and writes it.
void scr_CameraCommand(Game& g, std::string_view command, double valueX = 0, double valueY = 0);
// Centres the camera on the seat's starting star, else its first owned star; true when moved.
bool scr_ClientCenterOpeningStar(Game& g);
