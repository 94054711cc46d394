// Where the client keeps its per-campaign files ("Joined Games"/Campaign_H-L/...), and the
// one way they are written: lines collected in memory, then one atomic replace.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Game;

// The "Joined Games" folder under the data root.
std::string clientJoinedGamesRoot(Game& g);
// "Joined Games"/Campaign_H-L of the mirror's campaign.
std::string clientCampaignFolder(Game& g);
// The local seat's opaque pair as the file stem "Player_SH-SL"; "" without a seat.
std::string clientSeatStem(Game& g);
// Whether the mirror has a campaign and a seat whose rows can be indexed.
bool clientHasCampaignSeat(Game& g);

// Starts collecting save lines (scr_SaveWriteLine) for one file.
void clientSaveLinesBegin(Game& g);
// Replaces `path` whole with the collected lines; true when the final file stands.
bool clientSaveLinesCommit(Game& g, const std::string& path);
// Ends the collection and hands its text over, for a caller that writes it itself.
std::string clientSaveLinesTake(Game& g);

// The lines of a text file without their "\n" or "\r\n".
std::vector<std::string> clientTextLines(std::string_view text);
// A whole decimal number from 0 to `max` written as plain digits; false for anything else.
bool clientWholeNumber(std::string_view token, uint32_t max, uint32_t& out);
