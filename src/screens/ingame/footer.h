// The star footer under the playing panel (the selected star and its inventory) and the
// purchase rail beside the purchase drawer.
#pragma once

struct Game;
struct GuiFrame;

// How the footer's inventory entries fall into columns.
struct FooterInventoryGrid {
    int rowsAvailable = 1, columns = 1, rowsPerColumn = 1;
    double cellWidth = 0;
    // Large menus beside the main map actions: too many columns, only the inventory hint.
    bool hintOnly = false;
};
FooterInventoryGrid footerInventoryGrid(int count, double top, double bottom, double lineHeight,
                                        double panelWidth, bool largeMainMapActions);

// Frame steps.
bool starFooterDraw(const GuiFrame& f);
bool purchaseRailDraw(const GuiFrame& f);
