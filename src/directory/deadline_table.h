// The directory's deadline table: one row per hosted campaign with its turn, deadline and
// pass time, rebuilt from the stored checkpoints and consulted each frame for due work.
#pragma once

struct Game;

// Rebuilds the rows from the newest beginning checkpoint of every campaign folder under
// SaveRoot; false (table empty, overflow set) when there are more folders than rows.
bool scr_ServerDeadlineRebuild(Game& g);
// Writes the campaign's row, or removes it when turn < 1 or deadline <= 0. False when the
// values are refused or a new row meets a full table (overflow set).
bool scr_ServerDeadlineUpsert(Game& g, double high, double low, double turn, double deadline);
// Starts the background processing of the due row with the earliest pass time.
bool scr_ServerDeadlineRunDue(Game& g);
// The row of a campaign id, or -1.
int directoryDeadlineFind(Game& g, double high, double low);
