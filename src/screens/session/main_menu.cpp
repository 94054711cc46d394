#include "screens/session/main_menu.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/session/session_text.h"
#include "text/text.h"
#include "ui/ui_controller.h"

int directoryHostOpenGalaxies(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    const size_t rows = std::min(s.ServerLobbyUsedAR.size(),
                                 static_cast<size_t>(std::max(0, s.ServerLobbyCapacity)));
    return static_cast<int>(std::count(
        s.ServerLobbyUsedAR.begin(), s.ServerLobbyUsedAR.begin() + static_cast<long>(rows), true));
}

void directoryHostLayout(Game& g) {
    if (!g.ServerController.PrivateDirectoryHostActive) return;
    uiButtonAdd(g.UIController, "PrivatePairOpen", std::string(scr_Text(g, "Device pairing")), 0, 0,
                0, 0);
}

void connectingDraw(const GuiFrame& f) {
    sessionHeading(f, scr_Text(f.g, "CONNECTING"));
    sessionParagraph(
        f, kSessionFirstLineY,
        scr_Text(f.g, "Waiting for the host to accept this player and send the lobby."));
}

void mainMenuDraw(const GuiFrame& f) {
    const Game& g = f.g;
    sessionHeading(f, scr_Text(g, "QUORVANE"));
    sessionLine(f, kSessionFirstLineY,
                scr_Text(g, "Join a game, or choose a hosting or testing option below."));
    sessionLine(f, kSessionFirstLineY + kSessionLineStep,
                scr_Text(g, "J: Join / H: Host / T: Test Tools"));
    sessionLine(f, kSessionFirstLineY + 2 * kSessionLineStep,
                scr_TextFormat(g, "Language: {0}", scr_Text(g, "English")));
}

void directoryHostViewDraw(const GuiFrame& f) {
    sessionHeading(f, scr_Text(f.g, "SERVER DIRECTORY"));
    sessionLine(f, kSessionFirstLineY,
                scr_TextFormat(f.g, "{0} open Galaxies", directoryHostOpenGalaxies(f.g)));
}
