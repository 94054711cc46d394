// The client's one command entry: a verb with two numbers, its gates, and the draft save
// that follows most verbs.
#pragma once
#include <string_view>

struct Game;

void scr_ClientCommand(Game& g, std::string_view command, double valueX = 0, double valueY = 0);

// Whether the verb is one the dispatcher knows, and whether the draft save follows its case.
struct ClientVerb {
    bool known = false;
    bool tail = true;
};
ClientVerb clientVerbInfo(std::string_view command);
