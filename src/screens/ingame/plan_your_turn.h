// The plan your turn screen: the main map actions in a right-aligned column on the tall action
// plate, the submit button alone in the bottom-right corner, and the planning heading.
#pragma once

struct Game;
struct GuiFrame;

void mainMapActionsLayout(Game& g);
// The pass's step that puts the action plate's top below the quick buttons (every pass).
void actionPlateStep(Game& g);
// The pass's step that lays out the action column (a no-op unless the actions show in play).
void mainMapActionColumnStep(Game& g);
void planYourTurnDraw(const GuiFrame& f);
