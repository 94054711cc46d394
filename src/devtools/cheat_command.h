// The cheat menu's commands on the client: opening and closing it, the Paths overlay, and
// Resources and Map Reveal, asked of the host or applied by a host to its own seat.
#pragma once
#include <string>
#include <string_view>

struct Game;

// Cheat codes of the cheat request.
inline constexpr unsigned kCheatResources = 1;
inline constexpr unsigned kCheatMapReveal = 2;

// "Close", "Toggle", "Paths", "Resources" or "MapReveal"; true when the action took.
bool scr_CheatCommand(Game& g, std::string_view action);

// The developer tools' verbs of the dispatcher: the cheat menu and the test-scenario submenu.
bool devtoolsVerbCommand(Game& g, const std::string& verb, double value);
