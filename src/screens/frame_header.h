// The frame's header: the session line (with the router line of a mapped host), the roster
// line and the round and status line.
#pragma once
#include <string>

struct Game;
struct GuiFrame;

// The session line with the local seat's name, era and race appended.
std::string frameSessionLine(const Game& g);
// The port mapper's line for a host with router setup switched on.
std::string frameRouterLine(const Game& g);
// The seats' states, "" when there is nothing to list (and on a directory host).
std::string frameRosterLine(const Game& g);
void frameHeaderDraw(const GuiFrame& f);
