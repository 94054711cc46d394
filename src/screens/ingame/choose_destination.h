// The choose destination screen: the drafted fleet waits for its target star on the map.
#pragma once

struct Game;
struct GuiFrame;

void chooseDestinationLayout(Game& g);
void chooseDestinationDraw(const GuiFrame& f);
