// CampaignChooser: the rows of the campaign chooser screen and its map preview.
#pragma once
#include <string>
#include <vector>

struct CampaignChooser {
    int CampaignChoiceCount = 0;
    int CampaignChoiceIndex = 0;
    int CampaignChoiceScroll = 0;
    int CampaignSelectPurpose = 0;  // 1 the client's cached campaigns
    bool CampaignSelectOpen = false;
    std::vector<std::string> CampaignChoiceNameAR;
    std::vector<int> CampaignChoiceTurnAR;
    std::vector<int> CampaignChoicePlayerCountAR;
    std::vector<std::string> CampaignChoicePathAR;
    std::vector<bool> CampaignChoiceSubmittedAR;
    std::vector<std::string> CampaignChoiceRaceAR;
    std::vector<int> CampaignChoiceEmblemFrameAR;
    std::vector<std::string> CampaignChoiceHomeAR;
    bool CampaignPreviewAllowed = false;
    bool CampaignPreviewReady = false;
    int CampaignPreviewStarCount = 0;
    int CampaignPreviewLinkCount = 0;
};
