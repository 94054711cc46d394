// The galaxy welcome's record of obj_UIController; the client's snapshot handling sets it.
#pragma once
#include <string>

struct GalaxyWelcomeState {
    std::string GalaxyWelcomeCheckedKey;
    // The settings key of the galaxy welcome on show (campaign ids and seat joined by "-").
    std::string GalaxyWelcomeKey;
};
