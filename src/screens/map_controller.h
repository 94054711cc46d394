// State of obj_MapController; its fields arrive with the rules that use them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "ui/kept_layer.h"

// The map's bottom layers (backdrop, territory, grid, glows, routes), then its star layers,
// kept as a picture of the window while their calls and the window stay as they were.
inline constexpr size_t kMapKeptStages = 2;
struct MapKeptLayers {
    // The window and drawing the calls were made for.
    KeptWindow window;
    // The last frame's calls by stage, and how many stages from the first the picture holds.
    std::array<KeptCalls, kMapKeptStages> last;
    size_t kept = 0;
    KeptWindowSurface picture;
};

struct obj_MapController {
    MapKeptLayers KeptLayers;
};
