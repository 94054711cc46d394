#include "screens/dialogs/cheat_menu.h"

#include <string>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "text/text.h"
#include "ui/ui_fonts.h"

void cheatMenuLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    const bool paths = g.ClientController.CheatPathsVisible;
    uiButtonAdd(ui, "CheatResources", std::string(scr_Text(g, "Resources (+5000)")), 0, 0, 0, 0);
    uiButtonAdd(ui, "CheatMapReveal", std::string(scr_Text(g, "Map Reveal")), 0, 0, 0, 0);
    uiButtonAdd(ui, "CheatPaths", std::string(scr_Text(g, paths ? "Paths: ON" : "Paths: OFF")), 0,
                0, 0, 0);
    uiButtonAdd(ui, "CloseCheats", std::string(scr_Text(g, "Close [Esc]")), 0, 0, 0, 0);
}

void cheatMenuDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "CHEATS"));
    t.line(48, scr_Text(f.g, "Select a cheat. $ or Esc closes this menu."), 1);
}
