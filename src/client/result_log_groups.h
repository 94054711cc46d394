// Which result rows the turn report hides and in which order it shows the rest.
#pragma once

struct Game;

// Recomputes ResultLogOrderAR and ResultLogHiddenAR from the rows as they stand.
bool scr_RebuildResultLogGroups(Game& g);

// The row's turn log display group: 0 defence reports before the own turn, 1 own attacks,
// 2 moves, 3 purchases and designs, 4 defence reports after the own turn.
int clientResultLogGroup(const Game& g, int row);
