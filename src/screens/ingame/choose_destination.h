// The choose destination screen: the drafted fleet waits for its target star on the map.
#pragma once

struct Game;
struct GuiFrame;

void chooseDestinationLayout(Game& g);
// Before the grid: room for an advice line broken onto two rows.
void chooseDestinationBodyText(Game& g);
void chooseDestinationDraw(const GuiFrame& f);
