/*
 * Builds the lobby's buttons and works out where the full lobby's parts stand. The layout
 * functions add buttons without a place; the geometry step then sets the race column, right
 * column, detail band and emblems in UIController, and the colour picker's step derives the swatch
 * strip from them. The placement step finds its buttons by command and value and gives them their
 * final place, and the emblem step reads button places, so it must follow. The start rule and the
 * refused port test read server state, and the former picks between the live and the waiting start
 * button.
 */
#include "screens/lobby/lobby_layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "game.h"
#include "host/device_pairing.h"
#include "text/text.h"
#include "ui/layout_grid.h"
#include "ui/ui_controller.h"

namespace {

// The lobby option codes a read-only option button carries.
constexpr double kCodeTime = 101, kCodeNPCs = 102, kCodeVisibility = 103, kCodeSize = 104;
constexpr double kCodeWaitDays = 105, kCodeSoloOrShort = 106, kCodeAutoStart = 107;
constexpr double kCodeAutoMin = 109;
// The colour menu's role name stands 22 units above its swatch strip, with a small gap.
constexpr double kSwatchLabelSpace = 30;

// Place and width start as zeros; a later step sets them, finding the button by its command.
void add(Game& g, std::string command, std::string label, double value = 0) {
    uiButtonAdd(g.UIController, std::move(command), std::move(label), value, 0, 0, 0);
}

std::string text(const Game& g, std::string_view key) {
    return std::string(scr_Text(g, key));
}

// A seat in a game with no campaign id yet; just such a seat gets the colour buttons.
bool seatInNewGalaxy(const Game& g) {
    return g.ClientController.LocalPlayerID > 0 && g.ClientController.CampaignIDHigh == 0;
}

// Seats count from 1 and rows from 0. With no seat the cast wraps to a huge row, which the test on
// LocalPlayerID turns away before any read.
bool localReady(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const size_t row = size_t(c.LocalPlayerID - 1);
    return c.LocalPlayerID > 0 && row < c.SubmittedAR.size() && c.SubmittedAR[row];
}

std::string timeLabel(const Game& g) {
    const int days = g.ServerController.TurnTimeLimitDays;
    return days == 1 ? text(g, "Time: 24 Hours") : scr_TextFormat(g, "Time: {0} Days", days);
}

// Mode 0 is Anonymous, 1 is Casual, and any other value reads as Friendly.
std::string visibilityLabel(const Game& g) {
    const int mode = g.ServerController.OpponentVisibilityMode;
    return text(g, mode == 0 ? "Anonymous" : mode == 1 ? "Casual" : "Friendly");
}

// The host gets the live cycles; a seated client sees the host's settings greyed.
void optionBlock(Game& g) {
    const obj_ServerController& s = g.ServerController;
    const bool host = s.NetworkMode == 1;
    auto option = [&](const char* command, double code, std::string label) {
        // A client's button keeps its option code in the value, since its command is plain
        // "Disabled"; isOption needs the code to tell it from other disabled buttons and give it a
        // place in the row.
        add(g, host ? command : "Disabled", std::move(label), host ? 0 : code);
    };
    option("CycleTurnTimeLimit", kCodeTime, timeLabel(g));
    option("ToggleNPCs", kCodeNPCs, text(g, s.NPCsEnabled ? "NPCs: ON" : "NPCs: OFF"));
    option("CycleOpponentVisibility", kCodeVisibility, visibilityLabel(g));
    // One width fills both numbers, so a GameSectorWidth of 8 reads 8x8.
    option("CycleGalaxySize", kCodeSize, scr_TextFormat(g, "Galaxy: {0}x{0}", s.GameSectorWidth));
}

bool optionBlockShown(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (g.ClientController.ColorSelectOpen) return false;
    // A loaded campaign hides the options from its host, and a client sees them just when seated
    // in a new galaxy.
    return (s.NetworkMode == 1 && !s.LoadedCampaign) || (s.NetworkMode == 2 && seatInNewGalaxy(g));
}

// Says which buttons share the option row. The placement step calls it once to count them and
// again to place them, so an option command missing here would be left out of the row.
bool isOption(std::string_view command, double value) {
    static constexpr std::string_view kOptions[] = {"CycleTurnTimeLimit",
                                                    "ToggleNPCs",
                                                    "CycleOpponentVisibility",
                                                    "CycleGalaxySize",
                                                    "DirectoryTime",
                                                    "DirectoryNPC",
                                                    "DirectoryVisibility",
                                                    "DirectoryGalaxySize",
                                                    "DirectoryWaitDays",
                                                    "DirectoryAllowShort",
                                                    "DirectoryAllowSoloNPC",
                                                    "DirectoryAutoStart",
                                                    "DirectoryAutoStartMinHumans"};
    if (command == "Disabled")
        return value == kCodeTime || value == kCodeNPCs || value == kCodeVisibility ||
               value == kCodeSize || value == kCodeWaitDays || value == kCodeSoloOrShort ||
               value == kCodeAutoStart || value == kCodeAutoMin;
    return std::find(std::begin(kOptions), std::end(kOptions), command) != std::end(kOptions);
}

bool directoryLobby(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    return s.DirectoryClientActive && s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady;
}

// A viewer without a seat (-1), or a seat past the array, counts as not ready.
bool directoryViewerReady(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    const int seat = s.DirectoryClientViewerSeat;
    return seat >= 0 && size_t(seat) < s.DirectoryClientReadyAR.size() &&
           s.DirectoryClientReadyAR[size_t(seat)] != 0;
}

// The seat's race in a directory lobby, else the client's own choice.
int selectedRaceId(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (directoryLobby(g)) {
        const int seat = s.DirectoryClientViewerSeat;
        if (seat >= 0 && size_t(seat) < s.DirectoryClientRaceAR.size())
            return s.DirectoryClientRaceAR[size_t(seat)];
        return -1;
    }
    return g.ClientController.LobbyRaceID;
}

// Fills the list with the race table's indexes of the selectable races, so a row on screen need
// not equal its table index: flags yes, no, yes give {0, 2}. Needs LobbyRaceY and
// LobbyRaceListBottom set beforehand, as the row height comes from them.
void raceRows(Game& g) {
    obj_UIController& ui = g.UIController;
    obj_ClientController& c = g.ClientController;
    const int selected = selectedRaceId(g);
    ui.LobbyRaceIndexAR.clear();
    const size_t count =
        std::min({size_t(std::max(0, c.RaceCount)), c.RaceIDAR.size(), c.RaceSelectableAR.size()});
    for (size_t i = 0; i < count; ++i) {
        if (!c.RaceSelectableAR[i]) continue;
        ui.LobbyRaceIndexAR.push_back(int(i));
        // With no match, RaceChoiceIndex keeps its former value.
        if (c.RaceIDAR[i] == selected) c.RaceChoiceIndex = int(i);
    }
    const int rows = int(ui.LobbyRaceIndexAR.size());
    ui.LobbyRaceRowCount = ui.LobbyRaceVisibleRows = rows;
    ui.LobbyRaceFirstRow = 0;
    const double height = ui.LobbyRaceListBottom - ui.LobbyRaceY;
    // Rows shorter than the names' line would shrink every name to fit (21 races in one column
    // came out near 8 pixels): the list then runs on into a second column.
    uiLayoutFont(g, 0);
    Drawing* d = g.platform.drawing();
    // Measured in font 0; font 1 is set straight after so that later measuring does not use font
    // 0. With no drawing the line counts as 0, and the list splits just when rows fall under 1
    // unit.
    const double line = d != nullptr ? d->textHeight("M") : 0;
    uiLayoutFont(g, 1);
    // 21 rows in 330 units get 15.7 each; if the line is 16 high they need 17, so there are two
    // columns. The rounded-up division then gives 11 rows a column, each 30 high. The test on rows
    // also guards the division when the list is empty.
    ui.LobbyRaceColumns = rows > 1 && height / rows < line + 1 ? 2 : 1;
    ui.LobbyRaceRowsPerColumn = std::max(1, (rows + ui.LobbyRaceColumns - 1) / ui.LobbyRaceColumns);
    ui.LobbyRaceRowHeight = height / ui.LobbyRaceRowsPerColumn;
}

}  // namespace

bool lobbyPortRefused(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    return s.NetworkMode == 1 && !s.DirectoryHostActive && s.HostListenRefused;
}

// Leaves room for two exits side by side with their gap and margins: a panel 400 wide gives 176,
// and from 448 up the width stays at 200.
double lobbyExitWidth(double pw) {
    return std::min(200.0, (pw - 48) / 2);
}

// Reads the seat arrays by ConnectedAR's indexes, so the name and ready arrays must be at least as
// long, and the identity array must cover the roster.
bool lobbyStartRule(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    int humans = 0;
    for (size_t i = 0; i < s.ConnectedAR.size(); ++i) humans += s.ConnectedAR[i] ? 1 : 0;
    // One connected human is enough with NPCs on; with NPCs off it takes two.
    if (humans == 0 || (!s.NPCsEnabled && humans < 2)) return false;
    const size_t roster = size_t(std::clamp(s.RosterPlayerCount, 0, int(s.ConnectedAR.size())));
    if (s.LoadedCampaign) {
        // In a loaded campaign each roster seat with an identity must be back and ready, so one
        // absent player holds up the resume. Seats of kind 0 or less are passed over.
        for (size_t i = 0; i < roster; ++i)
            if (s.PlayerIdentityKindAR[i] > 0 && (!s.ConnectedAR[i] || !s.LobbyReadyAR[i]))
                return false;
        return true;
    }
    // In a new galaxy empty seats do not matter, but one connected seat without a name or not
    // ready blocks the start.
    for (size_t i = 0; i < s.ConnectedAR.size(); ++i)
        if (s.ConnectedAR[i] && (s.PlayerNameAR[i].empty() || !s.LobbyReadyAR[i])) return false;
    return s.RosterPlayerCount <= s.NetworkSeatCapacity;
}

// While the colour menu is open, Ready, the options and the start button are left out and the role
// buttons stay, so that the player can still switch roles. The value on each role button is its
// index, used both to place it and to choose the role.
void lobbyLayout(Game& g) {
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    if (seatInNewGalaxy(g)) {
        add(g, "OpenColorSelect", text(g, "Main color"), 0);
        add(g, "OpenColorSelect", text(g, "Minor color 1"), 1);
        add(g, "OpenColorSelect", text(g, "Minor color 2"), 2);
    }
    if (c.LocalPlayerID > 0 && !c.ColorSelectOpen) {
        const bool ready = localReady(g);
        add(g, "ToggleLobbyReady", text(g, ready ? "Ready - Cancel Ready" : "Not Ready - Ready Up"),
            ready ? 1 : 0);
    }
    if (optionBlockShown(g)) optionBlock(g);
    if (s.NetworkMode == 1 && !c.ColorSelectOpen) {
        // When the rule fails the button stays but carries StartBlocked, so pressing it does not
        // send StartGame.
        const bool can = lobbyStartRule(g);
        const char* label = s.LoadedCampaign ? (can ? "Resume [F7]" : "Resume (waiting)")
                                             : (can ? "Start [F7]" : "Start (waiting)");
        add(g, can ? "StartGame" : "StartBlocked", text(g, label));
        if (scr_PrivatePairCanIssue(g)) add(g, "PrivatePairOpen", text(g, "Device pairing"));
        if (lobbyPortRefused(g))
            add(g, "RetryHostPort", scr_TextFormat(g, "Retry TCP port {0}", s.GameListenPort));
    }
}

void seatlessHostLayout(Game& g) {
    add(g, "ZoomIn", text(g, "Zoom [+]"));
    add(g, "ZoomOut", text(g, "Zoom [-]"));
    add(g, "RestartGame", text(g, "Restart [F11]"));
    if (scr_PrivatePairCanIssue(g)) add(g, "PrivatePairOpen", text(g, "Device pairing"));
}

void colorPickerButtonsStep(Game& g) {
    add(g, "ColorApply", text(g, "Apply colors [Enter]"));
    add(g, "ColorCancel", text(g, "Cancel [Esc]"));
}

// The order matters: the list's top and bottom must be known before raceRows divides the space
// between them, and raceRows may change RaceChoiceIndex, which the art check reads afterwards.
void inlineLobbyGeometryStep(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ServerController& s = g.ServerController;
    const double W = ui.GUIWidth, H = ui.GUIHeight;
    const double px = 12, pw = W - 24, py = ui.MapTop;
    ui.LobbyRaceX = px + 12;
    ui.LobbyRaceY = py + 126;
    if ((s.NetworkMode == 1 && s.HostModeChoice == 1 && s.HostUPnPEnabled) || lobbyPortRefused(g))
        ui.LobbyRaceY = py + 150;
    // Tested last, so its 170 wins over the 150 above when both hold; the list then starts lower
    // still.
    if (directoryLobby(g) && s.DirectoryClientCreator &&
        ((s.DirectoryClientPublished && !directoryViewerReady(g)) ||
         s.DirectoryClientExpiryStage == 1))
        ui.LobbyRaceY = py + 170;
    ui.LobbyRaceWidth = std::floor(pw * 0.61);
    // A window too short for the clamp's range keeps the band at its lower bound.
    ui.LobbyDetailY = std::max(py + 210, std::min(H - 146, H - 92));
    ui.LobbyRaceTextRight = ui.LobbyRaceX + ui.LobbyRaceWidth - 8;
    ui.LobbyRaceListBottom = ui.LobbyDetailY - 32;

    // The big picture needs a race column at least 560 wide and 330 high. At 61% of the panel, a
    // window 943 wide just reaches 560, while 942 gives 559 and goes without.
    ui.LobbyRepresentativeVisible =
        ui.LobbyRaceWidth >= 560 && ui.LobbyDetailY - ui.LobbyRaceY >= 330;
    ui.LobbyRepresentativeX = ui.LobbyRaceX + ui.LobbyRaceWidth;
    ui.LobbyRepresentativeWidth = 0;
    ui.LobbyAlternateX = ui.LobbyRaceX + 8;
    ui.LobbyAlternateY = ui.LobbyAlternateWidth = ui.LobbyAlternateHeight = 0;
    if (ui.LobbyRepresentativeVisible) {
        // The names take 31% of the column within 210..370: a width of 600 gives 210, and 1300
        // gives 370.
        ui.LobbyRaceNameWidth =
            std::max(210.0, std::min(370.0, std::floor(ui.LobbyRaceWidth * 0.31)));
        ui.LobbyRaceTextRight = ui.LobbyRaceX + ui.LobbyRaceNameWidth;
        ui.LobbyRepresentativeX = ui.LobbyRaceTextRight + 12;
        ui.LobbyRepresentativeWidth =
            ui.LobbyRaceX + ui.LobbyRaceWidth - 18 - ui.LobbyRepresentativeX;
        ui.LobbyAlternateWidth = ui.LobbyRaceNameWidth - 14;
        // A quarter of the column's height within 80..170. At 400 high the alternate picture gets
        // 100, and the race list then ends 158 above the detail band (32 + 100 + 26).
        ui.LobbyAlternateHeight =
            std::min(170.0, std::max(80.0, std::floor((ui.LobbyDetailY - ui.LobbyRaceY) * 0.25)));
        ui.LobbyAlternateY = ui.LobbyDetailY - 32 - ui.LobbyAlternateHeight;
        ui.LobbyRaceListBottom = ui.LobbyAlternateY - 26;
    } else {
        ui.LobbyRaceNameWidth = ui.LobbyRaceWidth - 16;
    }
    ui.LobbyRightX = ui.LobbyRaceX + ui.LobbyRaceWidth + 12;
    ui.LobbyRightWidth = px + pw - 12 - ui.LobbyRightX;

    raceRows(g);
    const int choice = g.ClientController.RaceChoiceIndex;
    // A different race resets the art to its first view; the same race on a later pass keeps the
    // view the player had.
    if (choice != ui.LobbyArtRaceIndex) {
        ui.LobbyArtShowingCivilization = false;
        ui.LobbyArtRaceIndex = choice;
    }
    // With H 720 and the band at 574, 122 is free, so the size is capped at 112 and the emblem is
    // centred in the band at y 591.
    ui.LobbyEmblemSize = std::min(112.0, H - ui.LobbyDetailY - 24);
    ui.LobbyEmblemX = px + 24;
    ui.LobbyEmblemRightX = px + pw - 24 - ui.LobbyEmblemSize;
    ui.LobbyEmblemY = ui.LobbyDetailY + (H - ui.LobbyDetailY - ui.LobbyEmblemSize) / 2;
}

void inlineLobbyEmblemStep(Game& g) {
    obj_UIController& ui = g.UIController;
    if (!ui.LobbyLayoutActive) return;
    const double size = ui.LobbyEmblemSize;
    const double top = ui.LobbyEmblemY, bottom = ui.LobbyEmblemY + size;
    const size_t n = std::min({ui.ButtonXAR.size(), ui.ButtonYAR.size(), ui.ButtonWidthAR.size()});
    for (size_t i = 0; i < n; ++i) {
        const double x = ui.ButtonXAR[i], y = ui.ButtonYAR[i], w = ui.ButtonWidthAR[i];
        const double left = ui.LobbyEmblemRightX;
        // A size 112 emblem at 1000 with a button starting at 1050 moves to 930, 8 clear of it.
        // The max stops it at the left emblem's edge so the two cannot overlap. Later buttons are
        // tested against the moved place.
        if (w > 0 && x < left + size && x + w > left && y < bottom && y + ui.ButtonHeight > top)
            ui.LobbyEmblemRightX = std::max(ui.LobbyEmblemX + size, x - 8 - size);
    }
}

// Needs the geometry step's right column when the full lobby is active; otherwise the strip goes
// in the right half of the plain panel. Either way nine swatches share the width, the same nine
// that the menu draws and hit-tests.
void colorPickerGeometryStep(Game& g) {
    obj_UIController& ui = g.UIController;
    if (ui.LobbyLayoutActive) {
        const double py = ui.MapTop;
        ui.ColorPreviewX = ui.LobbyRightX + ui.LobbyRightWidth * 0.5;
        ui.ColorPreviewY = std::min(py + 202, ui.LobbyDetailY - 180);
        ui.ColorSwatchX = ui.LobbyRightX + 8;
        // Normally 326 below the map's top; in a short window it moves up to stay 76 above the
        // detail band.
        ui.ColorSwatchY = std::min(py + 326, ui.LobbyDetailY - 76);
        ui.ColorSwatchWidth = (ui.LobbyRightWidth - 16) / 9;
        return;
    }
    ui.ColorPreviewX = ui.PanelX + ui.PanelWidth * 0.75;
    ui.ColorPreviewY = ui.PanelY + 145;
    ui.ColorSwatchX = ui.PanelX + ui.PanelWidth * 0.5 + 12;
    ui.ColorSwatchY = ui.PanelY + 214;
    ui.ColorSwatchWidth = (ui.PanelWidth * 0.5 - 28) / 9;
}

// Overwrites the place of the buttons it knows; any other command keeps the place it already had.
// Must follow both geometry steps, since it reads the right column and may push the swatch strip
// down.
void inlineLobbyPlacementStep(Game& g) {
    obj_UIController& ui = g.UIController;
    if (!ui.LobbyLayoutActive) return;
    const bool hosting = g.ServerController.NetworkMode == 1;
    const double px = 12, pw = ui.GUIWidth - 24, py = ui.MapTop;
    const double controlX = ui.LobbyRightX + 8;
    const double controlWidth = std::max(1.0, ui.LobbyRightWidth - 16);
    // Two halves with one gap of 8, or three role buttons with two gaps of 6, fill the column: 308
    // gives halves of 150 and roles of about 98.7.
    const double half = (controlWidth - 8) / 2;
    const double colourWidth = (controlWidth - 12) / 3;
    // Below the race picture's share of the column or, if that is too low, far enough above the
    // detail band to leave room for the strip. With the race top at 166, the column 448 wide, the
    // band at 574 and buttons 30 high, the two are 374 and about 394, so 374 is used.
    ui.LobbyColorButtonY =
        std::min(ui.LobbyRaceY - 4 + (ui.LobbyRightWidth - 48) * 0.5 + 12,
                 ui.LobbyDetailY - ui.ButtonHeight - 52 -
                     std::max(64.0, std::min(110.0, (ui.LobbyDetailY - ui.LobbyRaceY) * 0.24)));
    // The strip and the role's name above it stand clear below the role buttons: at most
    // sizes the strip's own place lies on the buttons, and a tap there would switch roles.
    // Large menus grow the lobby's buttons to 42 units after this step.
    const double buttonHeight =
        ui.MenuSize == 2 ? std::max(42.0, ui.ButtonHeight) : ui.ButtonHeight;
    // Carrying those numbers on, a strip at 366 would lie across the buttons, so it moves to 374 +
    // 30 + 30 = 434.
    if (g.ClientController.ColorSelectOpen)
        ui.ColorSwatchY =
            std::max(ui.ColorSwatchY, ui.LobbyColorButtonY + buttonHeight + kSwatchLabelSpace);

    const size_t n = ui.ButtonCommandAR.size();
    int options = 0;
    // Counted in a pass of its own because each option's width depends on how many there are.
    for (size_t i = 0; i < n; ++i) options += isOption(ui.ButtonCommandAR[i], ui.ButtonValueAR[i]);
    // Four options in a panel 1000 wide get (1000 - 32 - 24) / 4 = 236 each. With no options the
    // divisor stays at 1.
    const double optionWidth = (pw - 32 - std::max(0, options - 1) * 8) / std::max(1, options);
    const double exitWidth = lobbyExitWidth(pw);
    int k = 0;
    // Exits fill from the right in button order. In a panel 1000 wide the first spans 796 to 996
    // and the next ends at 788.
    double exitRight = px + pw - 16;
    for (size_t i = 0; i < n; ++i) {
        const std::string& command = ui.ButtonCommandAR[i];
        const double value = ui.ButtonValueAR[i];
        double& x = ui.ButtonXAR[i];
        double& y = ui.ButtonYAR[i];
        double& w = ui.ButtonWidthAR[i];
        if (isOption(command, value)) {
            w = optionWidth;
            x = px + 16 + k++ * (optionWidth + 8);
            y = py + 53;
        } else if (command == "RetryHostPort") {
            // Beside the line that says why, where a directory lobby has its exits.
            w = exitWidth;
            x = px + pw - 16 - exitWidth;
            y = py + 94;
        } else if (command == "DirectoryLeave" || command == "DirectoryEraseLobby") {
            w = exitWidth;
            x = exitRight - exitWidth;
            y = py + 94;
            exitRight = x - 8;
        } else if (command == "DirectoryReady" || command == "ToggleLobbyReady") {
            // DirectoryReady takes half the column, and so does a host's Ready; a client's Ready
            // fills it.
            w = command == "DirectoryReady" || hosting ? half : controlWidth;
            x = controlX;
            // On the right plate's bottom edge, 8 above the strip: 36 above hung 2 past it.
            y = ui.LobbyDetailY - 38;
        } else if (command == "OpenColorSelect") {
            w = colourWidth;
            // The button's value, 0 to 2, is its slot in the row, so the order in which the
            // buttons were added does not matter.
            x = controlX + value * (colourWidth + 6);
            y = ui.LobbyColorButtonY;
        }
    }
}
