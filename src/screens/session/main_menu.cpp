/*
 * Draws the small pre-game panels through the shared panel text kit and adds the directory host's
 * pairing button. The panels keep no state of their own: the number of open galaxies is counted
 * again from the lobby table at each draw.
 */
#include "screens/session/main_menu.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "text/text.h"
#include "ui/ui_controller.h"

int directoryHostOpenGalaxies(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    // The capacity is held between zero and the list's length before it is used as an end
    // position. A capacity of 50 over 20 entries counts 20, and -1 counts none.
    const size_t rows = std::min(s.ServerLobbyUsedAR.size(),
                                 static_cast<size_t>(std::max(0, s.ServerLobbyCapacity)));
    return static_cast<int>(std::count(
        s.ServerLobbyUsedAR.begin(), s.ServerLobbyUsedAR.begin() + static_cast<long>(rows), true));
}

void directoryHostLayout(Game& g) {
    // Without an active private directory host the screen gets no button from here.
    if (!g.ServerController.PrivateDirectoryHostActive) return;
    uiButtonAdd(g.UIController, "PrivatePairOpen", std::string(scr_Text(g, "Device pairing")), 0, 0,
                0, 0);
}

void connectingDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "CONNECTING"));
    t.paragraph(kPanelFirstLineY,
                scr_Text(f.g, "Waiting for the host to accept this player and send the lobby."));
}

void mainMenuDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const PanelText t{f};
    t.heading(scr_Text(g, "QUORVANE"));
    t.line(kPanelFirstLineY,
           scr_Text(g, "Join a game, or choose a hosting or testing option below."), 0);
    t.line(kPanelFirstLineY + kPanelLineStep, scr_Text(g, "J: Join / H: Host / T: Test Tools"), 0);
    // The language name is looked up as a text of its own before it is put into the line.
    t.line(kPanelFirstLineY + 2 * kPanelLineStep,
           scr_TextFormat(g, "Language: {0}", scr_Text(g, "English")), 0);
}

void directoryHostViewDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "SERVER DIRECTORY"));
    t.line(kPanelFirstLineY,
           scr_TextFormat(f.g, "{0} open Galaxies", directoryHostOpenGalaxies(f.g)), 0);
}
