// The join-mode screen: where to join, its buttons placed up from the GUI's bottom edge, and
// its panel.
#pragma once
#include <string>

struct Game;
struct GuiFrame;

// "Recent: {0}" of the recent host in place `index` (0 is the most recent).
std::string joinModeRecentLabel(const Game& g, int index);

void joinModeLayout(Game& g);
// Places the buttons up from the GUI's bottom edge, the server list's rows above them.
void joinModePlacement(Game& g);
void joinModeDraw(const GuiFrame& f);
