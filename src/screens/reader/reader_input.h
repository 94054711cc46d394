// The reader panel's share of the input step: opening it, its controls, scrolling, row clicks
// and the map beside the current orders report.
#pragma once

struct Game;
struct ScreenInput;

// True when the reader took this frame's input; nothing beneath the panel then sees it.
bool scr_ReaderInput(Game& g);
// The reader panel's input layer, offered every frame that gets this far; it takes the frame
// when its own input says so. The screens the reader draws share it.
extern const ScreenInput readerPanelInput;
