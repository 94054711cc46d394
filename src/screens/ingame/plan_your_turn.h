// The plan your turn screen: the main map actions in a right-aligned column on the tall action
// plate, the submit button alone in the bottom-right corner, and the planning heading.
#pragma once

#include <string_view>

struct Game;
struct GuiFrame;

void mainMapActionsLayout(Game& g);
// The pass's step that puts the action plate's top below the quick buttons (every pass).
void actionPlateStep(Game& g);
// Lays out the action column (a no-op unless the actions show in play).
void mainMapActionColumn(Game& g);
void planYourTurnDraw(const GuiFrame& f);

// The orders report, the in-game menu and its withdrawal dialog stand in the side panel's
// place: the plan panel's heading and its action buttons lie under them and take no input (the
// page takes every tap), so they are neither drawn nor offered to a scripted click meanwhile.
bool planPanelUnderSidePage(const Game& g);
bool mainMapActionCommand(std::string_view command);
