// The in-game cheat menu: its four buttons (placed by the general grid) and its panel.
#pragma once

struct Game;
struct GuiFrame;

void cheatMenuLayout(Game& g);
// Heading and the one line on how to close the menu.
void cheatMenuDraw(const GuiFrame& f);
