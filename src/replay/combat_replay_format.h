// The replay text of a result row: section lookup, the combat replay section's validator and
// the availability test the combat log asks every frame.
#pragma once
#include <string>
#include <string_view>

#include "sim/combat_replay_limits.h"

struct Game;

// The record of obj_UIController behind scr_CombatReplayAvailable: the replay text last tested
// and its verdict.
struct ReplayValidationCache {
    std::string ReplayValidationText;
    bool ReplayValidationResult = false;
};

// The section that opens with `marker` (given without its ";", as "HX2" or "GV1"): the whole
// text when it begins with the marker and ";", else the part after the first "~" + marker + ";"
// up to the next "~". Empty when there is none.
std::string_view replaySectionView(std::string_view text, std::string_view marker);
std::string scr_ReplaySection(std::string_view text, std::string_view marker);

// Whether the text (a whole replay text or a bare section) holds a valid combat replay section
// for a client with these table sizes. Reads only its arguments.
bool combatReplayValidate(std::string_view text, int shipTypeCount, int structureTypeCount);

// The same against the client's own rule tables.
bool scr_CombatReplayValidate(const Game& g, std::string_view text);

// The verdict for the text, validated only when it differs from the text last asked about.
bool scr_CombatReplayAvailable(Game& g, std::string_view text);
