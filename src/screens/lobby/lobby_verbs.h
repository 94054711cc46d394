// The lobby identity verbs: race choice, cycle and random draw, Ready, the picture swap and
// the colour menu's open, choose, apply and cancel.
#pragma once
#include <string>

struct Game;

// The dispatcher's owner of these verbs: true when `verb` is one of them (whatever it did).
bool lobbyVerbCommand(Game& g, const std::string& verb, double value);
