// The main-panel chain: which single panel the frame draws, first true condition wins.
#pragma once
#include <array>
#include <string_view>

struct GuiFrame;

struct PanelChainRow {
    std::string_view name;
    bool (*when)(const GuiFrame&);
    // Null for a panel that a later screen draws (and for the purchase drawer, which the
    // reader panel draws): nothing is drawn for it here.
    void (*draw)(const GuiFrame&);
};

inline constexpr size_t kPanelChainRows = 24;
const std::array<PanelChainRow, kPanelChainRows>& panelChain();
// The first row whose condition holds; the last row always holds.
const PanelChainRow& panelChainChoose(const GuiFrame& f);
// Draws the chosen row's panel and returns its name.
std::string_view panelChainDraw(const GuiFrame& f);
