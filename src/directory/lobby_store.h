// The lobby file "PendingLobbies.ini": written after every change to a lobby and read back
// when a directory host starts, reconciling lobbies that had already become campaigns.
#pragma once

struct Game;

bool scr_ServerLobbyStore(Game& g);
bool scr_ServerLobbyRestore(Game& g);
