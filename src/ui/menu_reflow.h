// The large-menu reflow (menu size 2 re-places the current screen's buttons for touch), the
// bottom alignment of the title menus, and the start-shortened entry text of the large
// dialogs.
#pragma once
#include <string>
#include <string_view>

struct Game;

// Re-places the list for menu size 2, near the end of the layout pass (right after the
// "Back [Esc]" placement). `inlineLobby` and `titleHierarchyLayout` are the pass's layout
// conditions of those names. At menu size 1, and on screens that size their own rows,
// nothing moves.
void scr_MenuSizingLayout(Game& g, bool inlineLobby, bool titleHierarchyLayout);
// The pass's step: scr_MenuSizingLayout with the conditions as this pass published them
// (LobbyLayoutActive, TitleHierarchyLayout).
void menuSizingLayoutStep(Game& g);
// During the title phase (and no text dialog open) moves every visible button down together
// until the lowest ends 8 units above the GUI's bottom edge; never up.
void scr_MenuBottomAlign(Game& g);
// The main map actions at menu size 2: a two-column block, the log button across it and the
// submit button across the bottom.
void scr_LargeMapActionLayout(Game& g);
// The text cut at its start ("..." and the rest) until it fits `fitWidth` - 32 in the current
// font, so the end of a long entry (where the caret is) stays in view.
std::string scr_MenuEntryText(const Game& g, std::string_view entryText, double fitWidth);

// A label's width in the control font (role 2), as buttons measure their labels; the body font
// (role 1) is current afterwards.
double menuControlLabelWidth(Game& g, std::string_view label);
