// The one-time galaxy welcome: when it opens, the settings record of seen welcomes, and its
// page in the reader.
#pragma once
#include <string>

struct Game;

// Opens the welcome (reader kind 13) when it is due; true when it did. Runs every frame.
bool scr_GalaxyWelcomeCheck(Game& g);

// The settings key of the local seat in its campaign: high id, low id and player id joined by
// "-" (seat 3 of campaign 7 / 9 is "7-9-3").
std::string galaxyWelcomeKey(const Game& g);

// Content builder of the reader's kind 13.
void readerGalaxyWelcome(Game& g);
