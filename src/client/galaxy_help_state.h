// The galaxy options help panel's record of obj_UIController; client commands open it.
#pragma once

struct GalaxyHelpPanel {
    // The galaxy options help panel.
    bool GalaxyOptionsHelpOpen = false;
    bool GalaxyHelpAvailable = false;
    double GalaxyHelpX = 0, GalaxyHelpY = 0, GalaxyHelpWidth = 0, GalaxyHelpHeight = 0;
};
