// The session verbs of the client's dispatcher that the host's side answers: restarting and
// closing the application, the lobby options and start, the host, join and directory-destination
// screens and the campaign chooser.
#pragma once
#include <string>

struct Game;

// The dispatcher's owner of these verbs: true when `verb` is one of them (whatever it did).
bool sessionVerbCommand(Game& g, const std::string& verb, double value);
