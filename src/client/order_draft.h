// The order draft file: the seat's queued orders of one turn, kept across quits, restarts and
// offline sessions ("Joined Games"/Campaign_H-L/Draft_Player_SH-SL.hxd).
#pragma once
#include <string>

struct Game;

// The draft's path for the mirror's campaign and seat; "" without both.
std::string clientDraftPath(Game& g);
// Writes the whole queue (an empty one too); false when refused or not written.
bool scr_ClientSaveDraft(Game& g);
// Replaces the queue by the draft of this campaign, seat and turn; false, nothing changed,
// for a missing, foreign, stale, truncated or malformed draft.
bool scr_ClientLoadDraft(Game& g);
