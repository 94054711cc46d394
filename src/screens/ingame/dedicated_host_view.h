// The dedicated host view: what a host that plays no seat sees in play (its buttons are the
// seat-less host layout of the lobby screens).
#pragma once

struct Game;
struct GuiFrame;

void dedicatedHostViewDraw(const GuiFrame& f);
