// Progress views: the galaxy start-up screen and the directory's resume progress row.
#pragma once

struct Game;

// Draws the whole-screen progress of a running galaxy start-up; false (nothing drawn) without
// one or on a server directory.
bool scr_GalaxyStartupDraw(Game& g);
// The resume progress label and bar inside the rectangle (GUI units).
void scr_NetworkResumeDraw(const Game& g, double left, double top, double right, double bottom);
