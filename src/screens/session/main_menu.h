// The small pre-game panels: connecting, the main menu and the directory host's view, with the
// directory host's one button.
#pragma once

struct Game;
struct GuiFrame;

// The used rows of the directory's lobby table, whatever their state.
int directoryHostOpenGalaxies(const Game& g);

void directoryHostLayout(Game& g);
void connectingDraw(const GuiFrame& f);
void mainMenuDraw(const GuiFrame& f);
void directoryHostViewDraw(const GuiFrame& f);
