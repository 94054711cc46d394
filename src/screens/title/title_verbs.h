// The dispatcher's owner of the interface settings verbs, the title menus' verbs and the text
// prompt's verbs.
#pragma once
#include <string>

struct Game;

// True when `verb` is one of these (whatever it then did, or refused to do).
bool titleVerbCommand(Game& g, const std::string& verb, double value);
