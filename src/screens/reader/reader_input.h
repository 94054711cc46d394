// The reader panel's share of the input step: opening it, its controls, scrolling, row clicks
// and the map beside the current orders report.
#pragma once

struct Game;

// True when the reader took this frame's input; nothing beneath the panel then sees it.
bool scr_ReaderInput(Game& g);
