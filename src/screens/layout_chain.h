// The chain of screens the layout pass picks from: the first row whose condition holds is the
// one screen that builds its buttons this pass.
#pragma once
#include <span>
#include <string_view>

struct Game;

struct LayoutChainRow {
    std::string_view name;
    bool (*shows)(const Game& g);
    // Builds the screen's buttons; null until the screen is built (the pass then lays out no
    // buttons for it, and no later row is asked).
    void (*layout)(Game& g);
};

std::span<const LayoutChainRow> layoutChain();
// The index of the first row whose screen shows (the last row always does).
int layoutChainPick(const Game& g);
