// The campaign chooser: its four controls and one hit row per shown campaign, their placement,
// and its panel with the rows and the map preview.
#pragma once
#include <string>

struct Game;
struct GuiFrame;
struct PlateSlots;
class Drawing;

struct CampaignRowBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The box of the row shown `r` places below the first shown one.
CampaignRowBox campaignChooserRowBox(double panelX, double panelY, double panelWidth, int r);
// The rows' two lines for list index `i`.
std::string campaignChooserRowTitle(const Game& g, int i);
std::string campaignChooserRowDetail(const Game& g, int i);

void campaignChooserLayout(Game& g);
// Places the chooser's four controls in one row.
void campaignChooserPlacement(Game& g);
// The pass's step on every screen: the preview's kept surface goes while the chooser is not
// shown or may not preview.
void campaignChooserPreviewStep(Game& g);
void campaignChooserDraw(const GuiFrame& f);
// Frees the preview's kept surface, if any.
void campaignChooserPreviewRelease(Drawing& d, PlateSlots& kept);
