// State of obj_InputController; its fields arrive with the rules that use them.
#pragma once

struct obj_InputController {
    // Pointer 0's position in GUI units this frame, and whether its button or touch is held.
    double PointerX = 0;
    double PointerY = 0;
    bool PointerHeld = false;
};
