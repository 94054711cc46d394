// The directory destination screen: where the directory to create on or join lives, its
// buttons stacked in the panel and its heading.
#pragma once

struct Game;
struct GuiFrame;

void directoryDestinationLayout(Game& g);
void directoryDestinationDraw(const GuiFrame& f);
