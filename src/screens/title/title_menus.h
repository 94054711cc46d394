// The title menus over the title art: their button lists and placement in the layout pass,
// and the return to them from a screen that was entered from the title.
#pragma once

struct Game;

// The layout pass's title-menus step: while the title menus show (presentation phase 1 with
// the menu open) it replaces the whole list with the menu that shows: the notification
// settings, else the options, else the play menu, else the root menu.
void titleMenusLayout(Game& g);

// Back to the title menus from a screen entered from them: the play menu when `returnToPlay`,
// else the root menu, with `selection` highlighted; the layout follows at once. False, with
// nothing changed, when the showing screen was not entered from the title.
bool scr_TitleHierarchyReturn(Game& g, int selection, bool returnToPlay = false,
                              bool returnToNewGame = false);
