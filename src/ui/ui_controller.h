// State of obj_UIController; its fields arrive with the rules that use them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct obj_UIController {
    // Combat replay availability cache: the replay text last tested and its verdict.
    std::string ReplayValidationText;
    bool ReplayValidationResult = false;

    // The reader panel: its kind (0 closed, 8 in-game menu, 12 withdrawal confirmation ...),
    // scroll, the orders report's selected row, and a pointer it ignores until released.
    int ReaderKind = 0;
    int ReaderScroll = 0;
    int ReaderOrderSelection = -1;
    bool ReaderBlockRelease = false;
    // The settings key of the galaxy welcome on show (campaign ids and seat joined by "-").
    std::string GalaxyWelcomeKey;
    // The shipyard's design being edited: movement, hit points, defence, attack, cards.
    std::array<int, 5> ShipyardAssignedAR{};
    // The galaxy options help panel.
    bool GalaxyOptionsHelpOpen = false;
    bool GalaxyHelpAvailable = false;
    // The tutorial pop-up and the topic waiting behind it.
    bool TutorialOpen = false;
    bool TutorialDismissAll = false;
    bool TutorialsEnabled = true;
    int TutorialTopicID = 0;
    int64_t TutorialSeenMask = 0;
    int TutorialPendingTopicID = 0;
    std::string TutorialPendingTitle;
    std::string TutorialPendingBody;
};
