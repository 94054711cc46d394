// The text prompt (player name, galaxy name, host address, device code): its buttons, their
// places at the normal menu size, its panel, and the large entry panel both dialogs share.
#pragma once

struct Game;
struct GuiFrame;
struct ScreenInput;

// Screen chain: the keyboard with the prefix "Text", then "Back", "OK" and "Cancel".
void textEntryLayout(Game& g);
// Re-places the keys and the action row once the grid has run (normal menu size).
void textEntryPlacement(Game& g);
// Heading, prompt, the typed text with its cursor in a black box, and the hint.
void textEntryDraw(const GuiFrame& f);
// The large menu size's panel for either dialog: heading, then the typed text in its black box
// and the prompt (text prompt) or the status text (sign-in); the body font is left current.
void scr_DrawLargeEntryPanel(const GuiFrame& f);
// Its input layer: the typed text cut to the purpose's limit, its keys, Esc and Enter.
extern const ScreenInput textEntryInput;
