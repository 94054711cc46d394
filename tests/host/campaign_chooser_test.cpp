// The host's campaign chooser over checkpoints the real save path wrote: the map preview of a
// solo campaign is the galaxy that was saved.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "self_play_host.h"
#include "storage/campaign_chooser.h"

namespace {

using namespace self_play;

TEST(CampaignChooser, ThePreviewOfASavedSoloCampaignIsItsGalaxy) {
    Host h;
    ASSERT_TRUE(h.startNewGalaxy());
    const obj_WorldState& w = h.w;
    obj_ServerController& s = h.sc;
    ASSERT_GT(w.StarCount, 0);

    s.HostModeChoice = 1;  // the host plays a seat: only then is a preview offered
    ASSERT_EQ(scr_SaveListCampaigns(h.g), 1);
    EXPECT_TRUE(s.CampaignPreviewAllowed);
    EXPECT_TRUE(s.CampaignPreviewReady);
    ASSERT_EQ(s.CampaignPreviewStarCount, w.StarCount);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < w.StarCount; ++i) {
        const size_t k = size_t(i);
        EXPECT_TRUE(s.CampaignPreviewKnownAR[k]) << i;
        EXPECT_EQ(s.CampaignPreviewXAR[k], w.StarXAR[k]) << i;
        EXPECT_EQ(s.CampaignPreviewYAR[k], w.StarYAR[k]) << i;
        EXPECT_EQ(s.CampaignPreviewOwnerAR[k], w.StarOwnerAR[k]) << i;
        minX = std::min(minX, w.StarXAR[k]);
        maxX = std::max(maxX, w.StarXAR[k]);
        minY = std::min(minY, w.StarYAR[k]);
        maxY = std::max(maxY, w.StarYAR[k]);
    }
    EXPECT_EQ(s.CampaignPreviewMinX, minX);
    EXPECT_EQ(s.CampaignPreviewMaxX, maxX);
    EXPECT_EQ(s.CampaignPreviewMinY, minY);
    EXPECT_EQ(s.CampaignPreviewMaxY, maxY);

    // Every route of the galaxy once, lower index first.
    std::set<std::pair<int, int>> routes;
    for (int a = 0; a < w.StarCount; ++a)
        for (int b : w.ConnectionAR[size_t(a)]) routes.insert({std::min(a, b), std::max(a, b)});
    std::set<std::pair<int, int>> previewed;
    ASSERT_EQ(s.CampaignPreviewLinkCount, int(s.CampaignPreviewLinkAAR.size()));
    for (int r = 0; r < s.CampaignPreviewLinkCount; ++r) {
        const int a = s.CampaignPreviewLinkAAR[size_t(r)], b = s.CampaignPreviewLinkBAR[size_t(r)];
        EXPECT_LT(a, b);
        EXPECT_TRUE(previewed.insert({a, b}).second) << a << "-" << b << " twice";
    }
    EXPECT_EQ(previewed, routes);

    // Without a seat for the host the same checkpoint shows no preview.
    s.HostModeChoice = 2;
    EXPECT_FALSE(scr_LoadCampaignPreview(h.g, s.CampaignChoicePathAR[0]));
    EXPECT_FALSE(s.CampaignPreviewAllowed);
}

}  // namespace
