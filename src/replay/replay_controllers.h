// State of the combat replay and turn replay viewers.
#pragma once

// Exists: the viewer is open (its object exists); the input chain gives it every frame then.
struct obj_CombatReplay {
    bool Exists = false;
};

struct obj_TurnReplay {
    bool Exists = false;
};
