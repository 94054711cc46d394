// The lobby table of a server directory: creating lobbies, joining and rejoining seats,
// letting a peer go, clearing a lobby, and the small rules the lobby code shares.
#pragma once
#include <cstdint>
#include <string>

struct Game;

// ceil(n x n / 2): the seats of a galaxy of n by n sectors.
int lobbyCapacity(int size);
// Names compared with ASCII letters folded to lower case.
bool lobbyNamesEqual(const std::string& a, const std::string& b);
// A peer slot 0 to 224 whose connection is live.
bool lobbyPeerLive(Game& g, int peer);
// The seat account a verified account takes in the lobby or campaign of this id (the account
// itself on a public directory); 0 when there is none.
int64_t lobbySeatAccount(Game& g, uint32_t high, uint32_t low, int64_t account);
// A selectable race drawn from the lobby stream.
int lobbyRandomRace(Game& g);
// The used lobby with this id, or -1.
int lobbyFind(Game& g, uint32_t high, uint32_t low);
// The folder name of a campaign id.
std::string lobbyCampaignFolder(uint32_t high, uint32_t low);
bool lobbyCampaignFolderExists(Game& g, uint32_t high, uint32_t low);

void scr_ServerLobbyInit(Game& g);
int scr_ServerLobbyCreate(Game& g, int peer, const std::string& galaxyName,
                          const std::string& playerName);
int scr_ServerLobbyJoin(Game& g, int peer, uint32_t high, uint32_t low,
                        const std::string& playerName, bool rejoinOnly = false);
int scr_ServerLobbyReleasePeer(Game& g, int peer, bool explicitLeave = false);
bool scr_ServerLobbyClear(Game& g, int slot, bool started = false);
