// The routed variables of obj_ServerController: filled by the campaign probe and carried by
// the server-work job across its slices, since other code uses them between slices.
#pragma once
#include <string>

struct RoutedValues {
    std::string RoutedCampaignPath;
    std::string RoutedCampaignName;
    double RoutedTurn = 0;
    double RoutedPlayerID = 0;
    double RoutedOpaqueHigh = 0;
    double RoutedOpaqueLow = 0;
    double RoutedSubmitted = 0;
    double RoutedPlayerCount = 0;
    double RoutedRaceID = 0;
    double RoutedHomeID = 0;
    // Read only within the step that probed: the jobs do not carry them.
    double RoutedDirectorySeatAccount = 0;
    std::string RoutedDirectorySeatName;
};
