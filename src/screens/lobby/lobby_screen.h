// The lobby's panel: the full lobby (race column, pictures, colour column, detail band) and
// the plain lobby's text panel with its roster.
#pragma once
#include <string>

struct Game;
struct GuiFrame;

// The race art frame of a race table row, or -1 (no art is drawn then).
int lobbyRaceArtFrame(int row);

// The main-panel chain's lobby row: the full lobby while its layout is active, else the plain.
void lobbyDraw(const GuiFrame& f);
// The lobby's title line: the galaxy (or directory lobby) and the visibility or member summary.
std::string lobbyTitleLine(const Game& g);
