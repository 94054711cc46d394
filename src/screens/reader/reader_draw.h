// The reader panel's drawing: the quick buttons, or the panel of the current kind with its
// rows rendered through a body-sized scroll surface.
#pragma once

#include <vector>

#include "platform/frame_loop.h"

struct Game;
struct GuiFrame;

// The part of the reader's frame that changes state, run as the layout pass's last step so
// that drawing only reads: reconciliation, geometry and rows, and a scroll surface of the
// body's size (made anew when the display system discarded it). Nothing without a drawing.
void scr_ReaderLayout(Game& g);
// Its last part, after the geometry: what the drawing cannot ask itself, and the surface.
void readerDrawExtras(Game& g);

// The GUI frame's reader step: draws from what the layout left. True when it drew.
bool scr_DrawReader(const GuiFrame& f);
// Whether that step lays its opaque ground over the whole window (what lies under it is
// unseen), once the layout ran.
bool readerCoversWindow(const Game& g);

// The reader's own controls as drawn (they are not in the button list), in window pixels at
// `pixelsPerUnit`: the quick buttons while it is closed, else every control of the open kind
// that takes a tap, rows that carry a command included (cut to the body as scrolled).
void readerVisibleButtons(const Game& g, double pixelsPerUnit, std::vector<VisibleButton>& out);
