// The look of every star on the galaxy map, derived from the galaxy's seed and the star's index
// alone, and the three star layers: glows, coronas with flares, and bodies.
#pragma once
#include <cstdint>
#include <vector>

#include "client/star_visual_size.h"
#include "platform/drawing.h"

struct Game;

// The colour option 0 .. 7.
int scr_StarVisualColorOption(const Game& g, int star);
// Base or highlight colour of a colour option; options above 6 give the last row.
Rgb scr_StarVisualColor(int option, bool highlight = false);

// Resets the look state and loads the star art that is there (nothing on a dedicated host).
void scr_StarVisualInit(Game& g);
// Loads the star bodies and flares that are in the art folder onto a drawing.
void starVisualLoadArt(Game& g, Drawing& d);
// Forgets the loaded star art.
void scr_StarVisualFree(Game& g);

// Whether glows, coronas and flares are drawn, switching `on` (the client's StarEffectsEnabled)
// with a dead band.
bool scr_StarVisualEffectsAllowed(const Game& g, bool& on);
// Whether the square around a circle meets the exact map area (edges included).
bool scr_StarVisualOnScreen(const Game& g, double x, double y, double radius);

void scr_StarVisualDrawGlow(const Game& g, Drawing& d, int star, double x, double y, double radius,
                            int colour, int glowLevel);
void scr_StarVisualDrawCorona(const Game& g, Drawing& d, int star, double x, double y,
                              double radius, int colour, int style, int sizeLevel);
void scr_StarVisualDrawFlares(const Game& g, Drawing& d, int star, double x, double y,
                              double radius, int colour, int activityLevel);
void scr_StarVisualDrawBody(const Game& g, Drawing& d, int star, double x, double y, double radius,
                            int colour, int brightnessLevel);

// One star layer (0 glows, 1 coronas and flares, 2 bodies) for the listed star indexes, in
// world units; the overload without a list draws every star. `effectsOn` is the effects'
// switch that scr_StarVisualEffectsAllowed keeps.
void scr_DrawStarVisualLayer(const Game& g, Drawing& d, bool& effectsOn, int layer,
                             const std::vector<int>& stars);
void scr_DrawStarVisualLayer(const Game& g, Drawing& d, bool& effectsOn, int layer);

// True while the camera is within one zoom step of showing the whole galaxy: stars then
// take their simplified look.
bool starVisualSimplified(const Game& g);

// The padded view rectangle the map's layers cull against (world units).
struct StarLayerView {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool contains(double x, double y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
};
StarLayerView starLayerView(const Game& g);
// A star index the mirror holds a position and flags for.
bool starVisualIndexValid(const Game& g, int star);
// The point at distance rho and angle a (degrees, counter-clockwise, y down) from (x, y).
void starVisualPolar(double x, double y, double rho, double degrees, double& px, double& py);
