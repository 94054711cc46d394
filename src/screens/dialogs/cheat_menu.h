// The in-game cheat menu and its test-scenario submenu: their buttons (placed by the general
// grid; the submenu's below its text, in one column where the side panel is too narrow for
// two) and their panels.
#pragma once

struct Game;
struct GuiFrame;
struct ScreenInput;

void cheatMenuLayout(Game& g);
// With the submenu open: the grid starts below its text.
void cheatMenuBodyText(Game& g);
void cheatMenuPlacement(Game& g);
// Heading and the one line on how to close the menu.
void cheatMenuDraw(const GuiFrame& f);
// Heading and the text of the scenario chosen, or the invitation to choose one.
void testScenarioDraw(const GuiFrame& f);
// Its input layer: Esc, the scenario keys and its buttons.
extern const ScreenInput cheatMenuInput;
