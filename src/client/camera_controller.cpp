/*
 * Moves and zooms the map's view over the world. Every command changes the corner or the scale and
 * then runs into one shared ending, which limits the scale, holds the view to the world and writes
 * the view rectangle. Creation sets the world size before its "Reset" because that ending works
 * from it, and the opening-star search moves the camera through the same command.
 */
#include "client/camera_controller.h"

#include <algorithm>

#include "game.h"

namespace {

// The scale at which the whole world fits the map area. A world not yet known (size 0)
// would collapse the view, so the fit never goes below the closest zoom.
double fitScale(const obj_CameraController& c) {
    // The larger ratio fits both axes: a 2560 by 2560 world on a 720 by 484 map gives 3.56 and
    // 5.29, so 5.29 is taken.
    const double fit = std::max(c.WorldWidth / c.MapWidth, c.WorldHeight / c.MapHeight);
    return std::max(fit, kCameraMinScale);
}

// Centres the world on an axis the view covers whole, else keeps the view inside it.
double clampAxis(double position, double visible, double world) {
    // A view of 3000 over a world of 2560 starts at -220, leaving 220 spare on both sides.
    // Returning here also keeps the upper bound below from going under 0, which std::clamp does
    // not allow.
    if (visible >= world) return (world - visible) / 2;
    return std::clamp(position, 0.0, world - visible);
}

}  // namespace

void scr_CameraCreate(Game& g) {
    obj_CameraController& c = g.CameraController;
    c.WorldWidth = g.ServerController.GameSectorWidth * kCameraSectorUnits;
    c.WorldHeight = g.ServerController.GameSectorHeight * kCameraSectorUnits;
    scr_CameraCommand(g, "Reset");
}

void scr_CameraCommand(Game& g, std::string_view command, double valueX, double valueY) {
    obj_CameraController& c = g.CameraController;
    if (c.MapWidth <= 0 || c.MapHeight <= 0) return;
    if (command == "Reset") {
        c.CameraX = c.CameraY = 256;
        c.WorldScale = std::min(4.0, std::max({1.5, 1024 / c.MapWidth, 1024 / c.MapHeight}));
    } else if (command == "Pan") {
        c.CameraX += valueX * c.WorldScale;
        c.CameraY += valueY * c.WorldScale;
    } else if (command == "Center") {
        c.CameraX = valueX - c.MapWidth / 2 * c.WorldScale;
        c.CameraY = valueY - c.MapHeight / 2 * c.WorldScale;
    } else if (command == "ZoomIn" || command == "ZoomOut") {
        const double old = c.WorldScale;
        const double wanted = command == "ZoomIn" ? old / 1.25 : old * 1.25;
        const double scale = std::clamp(wanted, kCameraMinScale, fitScale(c));
        // Keeps the world point under the anchor still: with valueX 100, going from scale 2 to 1.6
        // moves the corner by 40. At a zoom limit the difference is 0, so nothing drifts.
        c.CameraX += valueX * (old - scale);
        c.CameraY += (valueY - c.MapTop) * (old - scale);
        c.WorldScale = scale;
    }
    c.WorldScale = std::min(c.WorldScale, fitScale(c));
    c.CameraX = clampAxis(c.CameraX, c.MapWidth * c.WorldScale, c.WorldWidth);
    c.CameraY = clampAxis(c.CameraY, c.MapHeight * c.WorldScale, c.WorldHeight);
    c.ViewX = c.CameraX;
    c.ViewY = c.CameraY - c.MapTop * c.WorldScale;
    c.ViewWidth = c.GUIWidth * c.WorldScale;
    c.ViewHeight = c.GUIHeight * c.WorldScale;
}

bool scr_ClientCenterOpeningStar(Game& g) {
    const obj_ClientController& c = g.ClientController;
    if (c.SessionPhase != 1 || c.LocalPlayerID < 1 || c.LocalPlayerID > c.PlayerCount) return false;
    const int n = std::min<int>(c.StarCount, int(c.StarIDAR.size()));
    auto centre = [&](int i) {
        scr_CameraCommand(g, "Center", c.StarXAR[size_t(i)], c.StarYAR[size_t(i)]);
        return true;
    };
    // The homeworld must also be known to be chosen; the fallback below takes the first star the
    // seat owns.
    for (int i = 0; i < n; ++i)
        if (c.LocalHomeworldStarID > 0 && c.StarIDAR[size_t(i)] == c.LocalHomeworldStarID &&
            c.StarKnownAR[size_t(i)])
            return centre(i);
    for (int i = 0; i < n; ++i)
        if (c.StarOwnerAR[size_t(i)] == c.LocalPlayerID) return centre(i);
    return false;
}
