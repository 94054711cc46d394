// State of obj_CameraController; its fields arrive with the rules that use them.
#pragma once

struct obj_CameraController {
    // The galaxy's size in world units, from the last applied snapshot (0 before any).
    double WorldWidth = 0;
    double WorldHeight = 0;
};
