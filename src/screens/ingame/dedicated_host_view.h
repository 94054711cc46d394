// The dedicated host view: what a host that plays no seat sees in play, and its buttons.
#pragma once

struct Game;
struct GuiFrame;

void dedicatedHostLayout(Game& g);
void dedicatedHostViewDraw(const GuiFrame& f);
