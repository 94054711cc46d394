// Where every screen puts its way back and its way forward: the "Back [Esc]" corner, the
// navigation roles of cancel and confirm buttons, and the galaxy options help with its "?".
#pragma once
#include <string_view>

struct Game;

enum class NavigationRole { None, Cancel, Confirm };

// A button's role, by its command alone, except that a greyed start of a directory lobby that
// cannot run yet (value 108) still marks the confirm corner.
NavigationRole uiNavigationRole(std::string_view command, double value);
// The width of a corner button: its label plus margins, never narrower than the skin's end
// caps at `buttonHeight`, between 160 and 440, and never wider than the GUI less 24.
double uiRoleButtonWidth(double labelWidth, double buttonHeight, double guiWidth);

// Moves every button labelled "Back [Esc]" to the top-left corner.
void uiPlaceBackButtons(Game& g);
// Whether the lobby on screen offers the galaxy options help (`inlineLobby`: the pass's own
// condition); an open help closes once it is not.
bool uiGalaxyHelpAvailable(const Game& g, bool inlineLobby);
// The help's availability and rectangle, and its "?" button while it is closed.
void uiGalaxyOptionsHelpStep(Game& g, bool inlineLobby);
// Moves cancel buttons to the top-left and confirm buttons to the bottom-right corner; while
// the colour picker is open only its own two keep theirs, the others hide.
void uiPlaceNavigationRoles(Game& g);
