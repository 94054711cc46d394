// The turn log screen's buttons: the log's browsing block above its rows, or the one way back
// while an entry's detail is open. The rows and the detail are the reader panel's.
#pragma once

struct Game;

void turnLogLayout(Game& g);
// The pass's step that packs the buttons into the block (a no-op on every other screen).
void turnLogBlockStep(Game& g);
