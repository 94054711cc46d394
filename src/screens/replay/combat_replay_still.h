// The combat replay's still layers (backdrop, texts, fleet image) kept as a picture of the
// window, a record of obj_UIController: on the software renderer one copy of it costs far
// less than blending those full-screen layers again every frame.
#pragma once
#include <cstdint>

#include "ui/kept_layer.h"

struct CombatReplayStillPicture {
    // The window, drawing and fleet image the picture was taken for.
    struct Window {
        KeptWindow window;
        int fleetSurface = -1;
        double fleetAlpha = 0;
        bool operator==(const Window&) const = default;
    };
    Window window;
    KeptCalls calls;
    // The picture holds the still layers of `window` and `calls`.
    bool valid = false;
    KeptWindowSurface picture;
};

struct CombatReplayStill {
    // Drawing keeps it, hence mutable.
    mutable CombatReplayStillPicture CombatReplayStillKept;
};
