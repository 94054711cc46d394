// The player and galaxy name rule that the identity and the prompt dialog apply.
#pragma once
#include <string_view>

// 1 to 24 characters of codes 32 to 126, at least one above 32. An identity name (a
// player's) also needs 3 ASCII letters or digits, is not "npc" in any case, and neither
// begins nor ends with a blank.
bool scr_PlayerNameValid(std::string_view name, bool identityName = false);
