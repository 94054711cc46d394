// The name and address rules that the identity and the prompt dialog apply.
#pragma once
#include <string>
#include <string_view>

// 1 to 24 characters of codes 32 to 126, at least one above 32. An identity name (a
// player's) also needs 3 ASCII letters or digits, is not "npc" in any case, and neither
// begins nor ends with a blank.
bool scr_PlayerNameValid(std::string_view name, bool identityName = false);

// An address "host" or "host:port": blanks and tabs at either end ignored; the port 1 to 5
// digits with a value of 1 to 65535 (`defaultPort` when none is given) goes to `parsedPort`,
// which is `defaultPort` after any failure; the host 1 to 253 characters without blank, tab,
// "/", "\\" or ":". The host with its letter case kept, or empty when anything fails.
std::string scr_NetworkNormalizeHostAddress(std::string_view text, int defaultPort,
                                            int& parsedPort);
