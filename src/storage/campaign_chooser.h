// The host side of the campaign chooser: the host's campaigns listed as rows at their newest
// complete checkpoint, and the star-map preview of a solo campaign's checkpoint.
#pragma once
#include <string>

struct Game;

// Fills the rows (at most 128, the save root's campaigns first), opens the chooser when
// there is one and previews row 0; the row count.
int scr_SaveListCampaigns(Game& g);
// Rebuilds the preview from a host checkpoint; CampaignPreviewReady.
bool scr_LoadCampaignPreview(Game& g, const std::string& path);
// Clears the preview flags (the chooser was closed).
void campaignPreviewClear(Game& g);
