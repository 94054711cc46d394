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

// The current orders report stands in the side panel's place: the plan panel's heading and its
// action buttons lie under it and take no input (the report takes every tap), so they are
// neither drawn nor offered to a scripted click while it shows.
bool planPanelUnderOrdersReport(const Game& g);
bool mainMapActionCommand(std::string_view command);
