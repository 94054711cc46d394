// The tutorial pop-up's record of obj_UIController, here because client commands raise topics.
#pragma once
#include <cstdint>
#include <string>

struct TutorialState {
    // The tutorial pop-up and the topic waiting behind it.
    bool TutorialOpen = false;
    bool TutorialDismissAll = false;
    bool TutorialsEnabled = true;
    int TutorialTopicID = 0;
    int64_t TutorialSeenMask = 0;
    std::string TutorialTitle;
    std::string TutorialBody;
    std::string TutorialTargetCommand;
    double TutorialTargetValue = 0;
    double TutorialTargetX = 0, TutorialTargetY = 0, TutorialTargetWidth = 0;
    double TutorialTargetHeight = 0;
    int TutorialPendingTopicID = 0;
    std::string TutorialPendingTitle;
    std::string TutorialPendingBody;
    double TutorialPanelX = 0, TutorialPanelY = 0, TutorialPanelWidth = 0;
    double TutorialPanelHeight = 0, TutorialChoiceY = 0, TutorialChoiceWidth = 0;
    double TutorialButtonX = 0, TutorialButtonY = 0, TutorialButtonWidth = 0;
};
