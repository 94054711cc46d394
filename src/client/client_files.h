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

// Adds one save line to a client file's text. A client collects its own text: on a host that
// plays, the host's checkpoint writer collects in the host's buffer across job slices while
// this client writes its draft and report between them.
void clientSaveLine(std::string& text, std::string_view line);
// Replaces `path` whole with `text` unless it already holds it; true when the final file
// stands.
bool clientSaveLinesCommit(Game& g, const std::string& path, const std::string& text);

// The lines of a text file without their "\n" or "\r\n".
std::vector<std::string> clientTextLines(std::string_view text);
// A whole decimal number from 0 to `max` written as plain digits; false for anything else.
bool clientWholeNumber(std::string_view token, uint32_t max, uint32_t& out);
