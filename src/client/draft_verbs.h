// The dispatcher's cases for drafting: moves, purchases, star clicks and manual routes, and
// the orders report and turn log.
#pragma once
#include <string_view>

struct Game;

// Runs the verb's case; false when the verb is not a drafting verb.
bool clientDraftVerb(Game& g, std::string_view verb, double valueX, double valueY);
