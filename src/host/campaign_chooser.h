// CampaignChooser: the rows of the campaign chooser screen (its counts and flags are in
// NetworkScreenState).
#pragma once
#include <string>
#include <vector>

struct CampaignChooser {
    std::vector<std::string> CampaignChoiceNameAR;
    std::vector<int> CampaignChoiceTurnAR;
    std::vector<int> CampaignChoicePlayerCountAR;
    std::vector<std::string> CampaignChoicePathAR;
    std::vector<bool> CampaignChoiceSubmittedAR;
    std::vector<std::string> CampaignChoiceRaceAR;
    std::vector<int> CampaignChoiceEmblemFrameAR;
    std::vector<std::string> CampaignChoiceHomeAR;
};
