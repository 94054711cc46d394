// The one place where the program's seams are set: every operation a lower layer calls up into.
#pragma once
#include <string>
#include <vector>

struct Game;

// Sets every seam and message handler of a new Game; before its controllers are created.
void wireGame(Game& g);

// One seam member by name and whether it is set.
struct SeamState {
    std::string name;
    bool set = false;
};
// Every seam member of the Game, for the test that each role's application sets them all.
std::vector<SeamState> wiringSeamStates(const Game& g);
