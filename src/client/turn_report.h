// The turn report file: each resolved round's result rows kept per campaign and seat
// ("Joined Games"/Campaign_H-L/TurnR/Player_SH-SL.hxl), and paging through saved rounds,
// with the host's own player logs of the seat as a second source.
#pragma once

#include "core/resumable.h"

struct Game;

// Writes the report of ResultTurn; true when it stands under its final name.
bool scr_ClientSaveTurnLog(Game& g);
// The same file with the same bytes; inside a job written, flushed and renamed on a worker
// thread, plainly as scr_ClientSaveTurnLog writes it.
Resumable<bool> clientSaveTurnLogInPieces(Game& g);
// Replaces the rows by the nearest older (-1) or newer (+1) saved round; false, nothing
// changed, when there is none.
bool scr_ClientLoadTurnLog(Game& g, int direction);
