// The campaign chooser's rows and the star-map preview of the selected host checkpoint
// (the chooser's open flag, purpose, count, selection and preview flags are screen state).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kCampaignChoiceRows = 128;
inline constexpr int kCampaignPreviewStars = 10000;
inline constexpr int kCampaignPreviewLinks = 640000;

struct CampaignChooserRows {
    std::vector<std::string> CampaignChoiceNameAR = std::vector<std::string>(kCampaignChoiceRows);
    std::vector<int> CampaignChoiceTurnAR = std::vector<int>(kCampaignChoiceRows, 0);
    std::vector<bool> CampaignChoiceSubmittedAR = std::vector<bool>(kCampaignChoiceRows, false);
    std::vector<int> CampaignChoicePlayerCountAR = std::vector<int>(kCampaignChoiceRows, 0);
    std::vector<std::string> CampaignChoicePathAR = std::vector<std::string>(kCampaignChoiceRows);
    std::vector<std::string> CampaignChoiceRaceAR = std::vector<std::string>(kCampaignChoiceRows);
    std::vector<int> CampaignChoiceEmblemFrameAR = std::vector<int>(kCampaignChoiceRows, -1);
    std::vector<std::string> CampaignChoiceHomeAR = std::vector<std::string>(kCampaignChoiceRows);

    // Per star index; sized when a preview is built, so an unused chooser costs nothing.
    std::vector<bool> CampaignPreviewKnownAR;
    std::vector<double> CampaignPreviewXAR;
    std::vector<double> CampaignPreviewYAR;
    std::vector<int> CampaignPreviewOwnerAR;
    std::vector<int> CampaignPreviewLinkAAR;
    std::vector<int> CampaignPreviewLinkBAR;
    double CampaignPreviewMinX = 1000000;
    double CampaignPreviewMinY = 1000000;
    double CampaignPreviewMaxX = -1000000;
    double CampaignPreviewMaxY = -1000000;
    // Bumped whenever the preview is rebuilt, so a drawing kept of it knows it is stale.
    uint64_t CampaignPreviewRevision = 0;
};
