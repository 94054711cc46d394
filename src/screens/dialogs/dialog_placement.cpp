/*
 * Chooses the placement routine by the name of the laid-out screen; any other screen keeps its
 * grid positions.
 */
#include "screens/dialogs/dialog_placement.h"

#include "game.h"
#include "screens/dialogs/sign_in_dialog.h"
#include "screens/dialogs/text_entry.h"

void dialogPlacementStep(Game& g) {
    const std::string_view screen = g.UIController.LayoutScreen;
    if (screen == "SignInDialog")
        signInPlacement(g);
    else if (screen == "TextEntry")
        textEntryPlacement(g);
}
