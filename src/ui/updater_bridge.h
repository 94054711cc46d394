// The bridge to the native in-app updater: its text catalogue and the per-frame step that
// asks for an update once per run at the root title menu and shows its prompt once.
#pragma once
#include <string>

struct Game;

// The 13 texts the updater may show, in the player's language, joined by line feeds.
std::string scr_AndroidUpdateCatalog(const Game& g);
// The first thing of the input controller's per-frame step.
void scr_AndroidUpdaterStep(Game& g);
// The check the player asks for ("Check for Updates"), sent each time it is chosen.
void androidUpdateAction(Game& g, int action);
