/*
 * Carries out the lobby's named commands on the local client state and passes race, Ready and
 * colour changes on through the network update calls. lobbyVerbCommand picks a handler by name,
 * and a handler whose conditions fail returns without a message. Race and Ready changes are
 * written locally first and then sent together, while colours are edited as a draft that is sent
 * only by Apply.
 */
#include "screens/lobby/lobby_verbs.h"

#include <cmath>
#include <string_view>

#include "client/client_command.h"
#include "client/client_panels.h"
#include "game.h"
#include "host/client_requests.h"
#include "sim/player_colours.h"
#include "sim/ship_stats.h"
#include "text/text.h"

namespace {

bool whole(double v) {
    // NaN and infinity are refused before a caller converts the value to int, where they would be
    // undefined behaviour. 3.0 passes and 3.5 does not.
    return std::isfinite(v) && v == std::floor(v);
}

// A local seat in the lobby; in a loaded campaign's lobby too.
bool seatInLobby(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    // The range on LocalPlayerID is what lets setReady and toggleReady index SubmittedAR with the
    // id less one.
    return c.SessionPhase == 0 && c.LocalPlayerID >= 1 && c.LocalPlayerID <= kMaxHumanPlayers;
}

// The seat may change its identity only while the galaxy is new (no campaign id yet).
bool ownSeatInNewLobby(const Game& g) {
    return seatInLobby(g) && g.ClientController.CampaignIDHigh == 0;
}

bool selectableRow(const obj_ClientController& c, int row) {
    // The row is checked against both arrays, so a caller may read RaceIDAR at it without a
    // further test.
    return row >= 0 && row < c.RaceCount && size_t(row) < c.RaceSelectableAR.size() &&
           size_t(row) < c.RaceIDAR.size() && c.RaceSelectableAR[size_t(row)];
}

std::string raceName(const Game& g, int raceId) {
    const obj_ClientController& c = g.ClientController;
    for (size_t i = 0; i < c.RaceIDAR.size() && i < c.RaceNameAR.size(); ++i)
        if (c.RaceIDAR[i] == raceId) return std::string(scr_Text(g, c.RaceNameAR[i]));
    return {};
}

void setReady(Game& g, bool ready) {
    obj_ClientController& c = g.ClientController;
    // Ready is held twice, in the seat's roster entry and as the local flag, and both must change
    // together. Callers check seatInLobby first.
    c.SubmittedAR[size_t(c.LocalPlayerID - 1)] = ready;
    c.SubmittedTurn = ready;
}

// A new race withdraws Ready: the seat must confirm it again.
void chooseRace(Game& g, int raceId, std::string_view status) {
    obj_ClientController& c = g.ClientController;
    c.LobbyRaceID = raceId;
    // The flag is cleared before the update, which sends 0 for Ready, so the local state and the
    // message agree.
    setReady(g, false);
    (void)scr_NetworkLobbyUpdate(g, raceId, 0);
    c.OrderStatus = scr_TextFormat(g, status, raceName(g, raceId));
}

void chooseRow(Game& g, double value) {
    obj_ClientController& c = g.ClientController;
    if (!ownSeatInNewLobby(g) || !whole(value) || !selectableRow(c, int(value))) return;
    c.RaceChoiceIndex = int(value);
    chooseRace(g, c.RaceIDAR[size_t(value)], "Race selected: {0}. Select Ready when finished.");
}

void cycleRace(Game& g, double value) {
    const obj_ClientController& c = g.ClientController;
    // Only the sign of the value counts. From row 4 a step of 1 skips an unselectable row 5 and
    // picks row 6; at either end of the table the search stops without wrapping.
    const int step = value > 0 ? 1 : value < 0 ? -1 : 0;
    if (step == 0 || !ownSeatInNewLobby(g)) return;
    for (int row = c.RaceChoiceIndex + step; row >= 0 && row < c.RaceCount; row += step) {
        if (!selectableRow(c, row)) continue;
        scr_ClientCommand(g, "LobbyChooseRace", row);
        return;
    }
}

void randomRace(Game& g) {
    // Needs only a seat in the lobby, so unlike a chosen race the draw also works once a campaign
    // id exists.
    if (!seatInLobby(g)) return;
    // The layout moves the highlight to the drawn race at its next pass.
    chooseRace(g, scr_RandomSelectableRaceID(g),
               "Random race selected: {0}. Select Ready when finished.");
}

void toggleReady(Game& g) {
    if (!seatInLobby(g)) return;
    obj_ClientController& c = g.ClientController;
    const bool ready = !c.SubmittedAR[size_t(c.LocalPlayerID - 1)];
    setReady(g, ready);
    (void)scr_NetworkLobbyUpdate(g, c.LobbyRaceID, ready ? 1 : 0);
    c.OrderStatus =
        std::string(scr_Text(g, ready ? "Ready. Waiting for the host to start."
                                      : "Not ready. Race selection is available again."));
}

void swapArt(Game& g) {
    obj_UIController& ui = g.UIController;
    if (ui.LobbyLayoutActive && ui.LobbyRepresentativeVisible &&
        !g.ClientController.ColorSelectOpen)
        ui.LobbyArtShowingCivilization = !ui.LobbyArtShowingCivilization;
}

void openColours(Game& g, double value) {
    obj_ClientController& c = g.ClientController;
    if (!ownSeatInNewLobby(g) || !std::isfinite(value) || value < 0 || value > 2) return;
    // The role is set before the open test, so calling this again with the menu open switches the
    // role and keeps the draft. A value of 1.7 selects role 1, while 2.5 is refused above.
    c.ColorChoiceRole = int(std::floor(value));
    if (c.ColorSelectOpen) return;
    clientPanelOpen(c, ClientPanel::ColorSelect);
    // The draft starts from the seat's present colours in role order, palette first and then the
    // two accents. Reloading it on each opening is what discards choices left by a cancel.
    c.ColorChoiceAR = {scr_PlayerPaletteIndex(&c, c.LocalPlayerID),
                       scr_PlayerAccentIndex(&c, c.LocalPlayerID, 1),
                       scr_PlayerAccentIndex(&c, c.LocalPlayerID, 2)};
}

void chooseColour(Game& g, double value) {
    obj_ClientController& c = g.ClientController;
    // Changes only the draft entry of the current role; nothing is sent here.
    if (!c.ColorSelectOpen || !whole(value) || value < 0 || value > 8) return;
    if (c.ColorChoiceRole < 0 || c.ColorChoiceRole > 2) return;
    c.ColorChoiceAR[size_t(c.ColorChoiceRole)] = int(value);
}

void applyColours(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.ColorSelectOpen) return;
    const auto& a = c.ColorChoiceAR;
    // A commit that cannot be made keeps the menu open with its choices.
    if (scr_NetworkColorUpdate(g, a[0], a[1], a[2])) clientPanelClose(c, ClientPanel::ColorSelect);
}

}  // namespace

bool lobbyVerbCommand(Game& g, const std::string& verb, double value) {
    if (verb == "LobbyChooseRace") {
        chooseRow(g, value);
    } else if (verb == "LobbyCycleRace") {
        cycleRace(g, value);
    } else if (verb == "RaceRandom") {
        randomRace(g);
    } else if (verb == "ToggleLobbyReady") {
        toggleReady(g);
    } else if (verb == "LobbySwapArt") {
        swapArt(g);
    } else if (verb == "OpenColorSelect") {
        openColours(g, value);
    } else if (verb == "ColorChoose") {
        chooseColour(g, value);
    } else if (verb == "ColorApply") {
        applyColours(g);
    } else if (verb == "ColorCancel") {
        clientPanelClose(g.ClientController, ClientPanel::ColorSelect);
    } else {
        return false;
    }
    return true;
}
