// Registration of the accounts subsystem with the networking core and the client: its
// start-up, step, close and dispatcher shares, and the client commands it answers.
#pragma once
#include <string>

struct Game;

void registerAccountSeams(Game& g);
// The client commands of the sign-in dialog, the title's account entry and the notification
// screen; true when `command` is one of them.
bool accountClientCommand(Game& g, const std::string& command, double value);
