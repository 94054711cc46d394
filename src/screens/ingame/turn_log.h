// The turn log screen's buttons: the log's browsing block above its rows, or the one way back
// while an entry's detail is open. The rows and the detail are the reader panel's.
#pragma once

struct Game;

void turnLogLayout(Game& g);
// Packs the buttons into the block.
void turnLogBlockPlacement(Game& g);
