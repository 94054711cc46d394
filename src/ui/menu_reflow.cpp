/*
 * Re-places the buttons that a screen has already put in the UI controller's parallel arrays, to
 * suit menu size 2. scr_MenuSizingLayout tests the open screens in a fixed order, and the first
 * match either leaves the list alone or picks a placement. The general placement measures the
 * labels, sets the exit button aside and passes the indexes of the other enabled buttons to a
 * title stack or a paged grid. Unwanted buttons are hidden, not removed, so those indexes stay
 * good.
 */
#include "ui/menu_reflow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/layout_grid.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

// Left of the GUI; scr_MenuBottomAlign takes a negative X or a width of 0 as the mark of a hidden
// button.
constexpr double kHiddenX = -10000;

// Size-2 measures.
constexpr double kDialogHeight = 56;
// A step less its height is the gap between rows, such as 70 - 60 = 10 in the grids, so change
// them together.
constexpr double kRowHeight = 60;
constexpr double kLobbyHeight = 42;
constexpr double kRowStep = 70;
constexpr double kCompactStep = 68;  // cheat menu and map actions
constexpr double kKeyStep = 60;
constexpr double kDialogActionStep = 64;

// Screens that size their rows themselves.
constexpr std::array<std::string_view, 8> kListRowCommands{
    "DirectoryJoinRow",  "DirectoryResumeRow", "DirectoryPendingRow",     "DirectoryOtherRow",
    "CampaignSelectRow", "ChoosePurchaseShip", "ChoosePurchaseStructure", "ChooseMoveShip"};

void hide(obj_UIController& ui, size_t i) {
    ui.ButtonXAR[i] = kHiddenX;
    ui.ButtonWidthAR[i] = 0;
}

void place(obj_UIController& ui, size_t i, double x, double y, double width) {
    ui.ButtonXAR[i] = x;
    ui.ButtonYAR[i] = y;
    ui.ButtonWidthAR[i] = width;
}

bool titlePhase(const Game& g) {
    return g.global.StartupPresentationPhase == 1;
}

bool textDialogOpen(const Game& g) {
    return g.ClientController.AccountLoginOpen || g.ClientController.TextEntryOpen;
}

bool titlePlayMenuShowing(const Game& g) {
    const StartupPresentationGlobals& t = g.global;
    return t.StartupTitleMenuOpen && t.StartupTitlePlayOpen && !t.StartupTitleOptionsOpen;
}

bool hasListRows(const obj_UIController& ui) {
    for (const std::string& c : ui.ButtonCommandAR)
        if (std::find(kListRowCommands.begin(), kListRowCommands.end(), c) !=
            kListRowCommands.end())
            return true;
    return false;
}

// The inline lobby keeps its places; only its two fixed rows move so that the taller buttons
// still end where the short ones did: the option row above the plates' top (90 below the
// panel's top at the highest) and the control row on the right plate, which ends 8 above the
// detail strip.
void inlineLobbyReflow(obj_UIController& ui) {
    ui.ButtonHeight = kLobbyHeight;
    for (size_t i = 0; i < ui.ButtonYAR.size(); ++i) {
        // Exact matches on computed positions: a row whose Y came from any other offset stays
        // where it is.
        if (ui.ButtonYAR[i] == ui.PanelY + 53)
            ui.ButtonYAR[i] = ui.PanelY + 48;
        else if (ui.ButtonYAR[i] == ui.LobbyDetailY - 38)
            ui.ButtonYAR[i] = ui.LobbyDetailY - 50;
    }
}

void largeTextDialog(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.PanelX = 12;
    ui.PanelWidth = ui.GUIWidth - 24;
    // The contents take 512 units. A GUI 720 high puts the panel at 104, and one lower than 528
    // keeps it at 8.
    ui.PanelY = std::max(8.0, (ui.GUIHeight - 512) / 2);
    ui.ButtonHeight = kDialogHeight;
    const double px = ui.PanelX, py = ui.PanelY, pw = ui.PanelWidth;
    const double key = (pw - 22) / 11;
    const double fields = pw - 24;
    uiLayoutFont(g, 2);
    int other = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const std::string& c = ui.ButtonCommandAR[i];
        // At pw = 1024 the name runs from 8 to 448, the password from 456 to 904 and the preview
        // button from 916 to 1016.
        if (c == "AccountLoginUsername") {
            place(ui, i, px + 8, py + 40, 0.44 * fields);
            // Must follow place(), since the text is cut to the width just stored, measured in the
            // font selected above.
            ui.ButtonLabelAR[i] = scr_MenuEntryText(g, ui.ButtonLabelAR[i], ui.ButtonWidthAR[i]);
        } else if (c == "AccountLoginPassword") {
            place(ui, i, px + 16 + 0.44 * fields, py + 40, 0.56 * fields - 112);
            ui.ButtonLabelAR[i] = scr_MenuEntryText(g, ui.ButtonLabelAR[i], ui.ButtonWidthAR[i]);
        } else if (c == "AccountLoginPreviewPassword") {
            place(ui, i, px + pw - 108, py + 40, 100);
        } else if (uiKeyboardKeyCommand(c) && i < ui.KeyboardRowAR.size() &&
                   i < ui.KeyboardColumnAR.size()) {
            // Row 3 ends at 104 + 180 + 56 = 340, above the actions at 352. A key command without
            // a row or column entry lands among the actions instead.
            place(ui, i, px + 11 + ui.KeyboardColumnAR[i] * key,
                  py + 104 + ui.KeyboardRowAR[i] * kKeyStep, key - 4);
        } else {
            // The fifth of these has other = 4 and goes to column 1 of row 1, at py + 416. That
            // row ends at 472, so six fit above the status line at 480.
            place(ui, i, px + 8 + (other % 3) * (pw - 16) / 3,
                  py + 352 + (other / 3) * kDialogActionStep, (pw - 16) / 3 - 8);
            ++other;
        }
    }
    ui.AccountLoginStatusY = py + 480;
}

void cheatMenu(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.ButtonHeight = kRowHeight;
    // The test-scenario submenu's long labels take the whole width, below its text.
    const bool scenarios = g.ClientController.TestScenarioMenuOpen;
    const double top = scenarios ? std::max(ui.PanelY + 112, ui.BodyTextGridY) : ui.PanelY + 112;
    // Disabled buttons keep their cells here. With two columns, button 5 stands on the right, two
    // steps (136) below top.
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        if (scenarios)
            place(ui, i, ui.PanelX + 12, top + static_cast<double>(i) * kCompactStep,
                  ui.PanelWidth - 24);
        else
            place(ui, i, ui.PanelX + 12 + (i % 2) * (ui.PanelWidth - 16) / 2,
                  top + static_cast<double>(i / 2) * kCompactStep, (ui.PanelWidth - 32) / 2);
    }
}

// An exit is known by its shown text, whatever its command, so the label must match what scr_Text
// gives for one of these keys.
bool isExitLabel(Game& g, const std::string& label) {
    for (std::string_view key : {"Close [Esc]", "Back [Esc]", "Cancel [Esc]", "Cancel"})
        if (label == scr_Text(g, key)) return true;
    return false;
}

// Rows of the title menus, standing on the GUI's bottom edge; never paged.
void titlePlacement(Game& g, const std::vector<size_t>& active, double widest) {
    obj_UIController& ui = g.UIController;
    const int columns = g.global.StartupTitleOptionsOpen ? 2 : 1;
    const int count = static_cast<int>(active.size());
    const int rows = (count + columns - 1) / columns;
    double width = std::min(ui.GUIWidth - 32, 1080.0);
    if (columns == 1) width = std::min(width, std::max(360.0, std::min(760.0, widest)));
    const double x = (ui.GUIWidth - width) / 2;
    // Three rows take 2 * 70 + 60 = 200, so the first starts 208 above the bottom edge and the
    // last ends 8 above it, where scr_MenuBottomAlign finds nothing left to shift.
    const double y = ui.GUIHeight - 8 - ((rows - 1) * kRowStep + kRowHeight);
    for (int k = 0; k < count; ++k)
        place(ui, active[static_cast<size_t>(k)], x + (k % columns) * (width + 10) / columns,
              y + (k / columns) * kRowStep, (width + 10) / columns - 10);
    ui.ButtonHeight = kRowHeight;
    // An index into the full button list, not into active. It is checked after the placing, when
    // hidden buttons have width 0; active must not be empty, which generalReflow ensures.
    int& selection = g.global.StartupTitleSelection;
    if (selection < 0 || selection >= ui.ButtonCount ||
        ui.ButtonWidthAR[static_cast<size_t>(selection)] <= 0)
        selection = static_cast<int>(active.front());
}

void pagedGrid(Game& g, const std::vector<size_t>& active, double widest, bool exitButton,
               bool inlineLobby) {
    obj_UIController& ui = g.UIController;
    // Below a screen's body text where that ends lower (the size-1 grid starts 4 units higher),
    // and below the plain lobby's seat lines where it lists them.
    const double x = ui.PanelX + 12, w = ui.PanelWidth - 24;
    const double y = std::max({ui.PanelY + 116, ui.BodyTextGridY + 4, ui.LobbyRosterBottom + 4});
    // The added 10 stands for the gap the last column does not need. With w = 1000 and widest =
    // 300, 1010 / 310 gives 3 columns; a label wider than w counts as w and gives 1.
    const int columns = std::max(
        1, std::min(3, static_cast<int>(std::floor((w + 10) / (std::min(w, widest) + 10)))));
    // Room for the pager row, and for the exit row if there is one. At GUIHeight 720 and y = 200
    // with an exit, 352 / 70 gives 5 rows; the pager would end at 610 and the exit starts at 648.
    const double reserve = exitButton ? 168 : 100;
    const int rows =
        std::max(1, static_cast<int>(std::floor((ui.GUIHeight - y - reserve) / kRowStep)));
    const int perPage = columns * rows;
    const int count = static_cast<int>(active.size());

    // A different screen, or the same one with other buttons, starts on its first page.
    const std::string key = std::string(titlePhase(g) ? "1" : "0") + "|" +
                            (inlineLobby ? "1" : "0") + "|" + std::to_string(ui.ButtonCount) + "|" +
                            ui.ButtonCommandAR[active.front()];
    // ButtonCount went into the key before the pager buttons are added below, so they do not alter
    // it.
    if (key != ui.MenuControlContext) {
        ui.MenuControlContext = key;
        ui.MenuControlPage = 0;
    }
    const int lastPage = std::max(0, (count + perPage - 1) / perPage - 1);
    // The key holds no page size, so after a resize the stored page can lie past the end. 13
    // buttons at 6 a page give lastPage 2.
    ui.MenuControlPage = std::clamp(ui.MenuControlPage, 0, lastPage);
    // A tutorial shows the page of the button it points at.
    if (ui.TutorialOpen && !ui.TutorialTargetCommand.empty()) {
        // Overrides the stored page while a target is set. The search runs backwards, so the last
        // of several matches counts; k = 7 at 6 a page gives page 1.
        for (int k = count - 1; k >= 0; --k) {
            const size_t i = active[static_cast<size_t>(k)];
            if (ui.ButtonCommandAR[i] == ui.TutorialTargetCommand &&
                ui.ButtonValueAR[i] == ui.TutorialTargetValue) {
                ui.MenuControlPage = k / perPage;
                break;
            }
        }
    }

    ui.ButtonHeight = kRowHeight;
    const int first = ui.MenuControlPage * perPage;
    for (int k = 0; k < count; ++k) {
        const size_t i = active[static_cast<size_t>(k)];
        if (k < first || k >= first + perPage) {
            hide(ui, i);
            continue;
        }
        const int at = k - first;
        place(ui, i, x + (at % columns) * (w + 10) / columns, y + (at / columns) * kRowStep,
              (w + 10) / columns - 10);
    }
    if (count > perPage) {
        // Placed below a full page's rows even when the last page is short, so the pager stays put
        // while paging. At either end its button turns Disabled but, being added after the scan
        // for disabled ones, stays visible.
        const double rowY = y + rows * kRowStep;
        const double half = (w - 10) / 2;
        uiButtonAdd(ui, first == 0 ? "Disabled" : "MenuControlPage",
                    std::string(scr_Text(g, "Previous")), -1, x, rowY, half);
        uiButtonAdd(ui, first + perPage >= count ? "Disabled" : "MenuControlPage",
                    std::string(scr_Text(g, "Next")), 1, x + (w + 10) / 2, rowY, half);
    }
}

void generalReflow(Game& g, bool inlineLobby) {
    obj_UIController& ui = g.UIController;
    const bool title = titlePhase(g);
    uiLayoutFont(g, 2);
    std::vector<size_t> active;
    int exitIndex = -1;
    double widest = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        // Tested before the exit labels, so a disabled Cancel is hidden and does not claim the
        // exit row.
        if (ui.ButtonCommandAR[i] == "Disabled") {
            hide(ui, i);
        } else if (!title && isExitLabel(g, ui.ButtonLabelAR[i])) {
            // The last exit wins; earlier ones keep their size-1 places.
            exitIndex = static_cast<int>(i);
        } else {
            active.push_back(i);
            widest = std::max(widest, uiLabelWidth(g, ui.ButtonLabelAR[i]));
        }
    }
    widest = std::max(220.0, widest + 40);
    if (exitIndex >= 0) {
        // Set here too, because neither placement below runs when the exit is the only button
        // left.
        ui.ButtonHeight = kRowHeight;
        place(ui, static_cast<size_t>(exitIndex), ui.PanelX + 12, ui.GUIHeight - kRowHeight - 12,
              ui.PanelWidth - 24);
    }
    if (!active.empty()) {
        if (title)
            titlePlacement(g, active, widest);
        else
            pagedGrid(g, active, widest, exitIndex >= 0, inlineLobby);
    }
    uiLayoutFont(g, 1);
}

}  // namespace

double menuControlLabelWidth(Game& g, std::string_view label) {
    uiLayoutFont(g, 2);
    const double width = uiLabelWidth(g, label);
    uiLayoutFont(g, 1);
    return width;
}

void scr_MenuSizingLayout(Game& g, bool inlineLobby, bool titleHierarchyLayout) {
    obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    // If several flags are set, the first test below that applies ends the function, so their
    // order matters: an open text dialog wins over a reader or the map, but not over list rows.
    if (ui.MenuSize != 2 || ui.ButtonCount == 0) return;
    if (inlineLobby) {
        inlineLobbyReflow(ui);
        return;
    }
    if (hasListRows(ui)) return;
    if (textDialogOpen(g)) {
        largeTextDialog(g);
        return;
    }
    if (ui.ReaderKind != 0) return;
    if (ui.MainMapActions) {
        scr_LargeMapActionLayout(g);
        return;
    }
    const bool title = titlePhase(g);
    // Screens with a size-2 placement of their own.
    if (s.JoinModeSelectOpen || s.CampaignSelectOpen ||
        (s.DirectoryClientActive && !s.DirectoryClientInLobby) ||
        (title && titlePlayMenuShowing(g)))
        return;
    if (!title && (titleHierarchyLayout || c.TurnLogOpen || c.MoveShipMenuOpen ||
                   c.ChoosingTarget || c.PurchaseMenuOpen || c.ColorSelectOpen ||
                   s.CampaignSelectOpen || s.DirectoryDestinationOpen || s.DirectoryClientActive ||
                   s.JoinModeSelectOpen || s.HostConnectionSetupOpen || s.HostActionSelectOpen))
        return;
    if (c.CheatMenuOpen) {
        cheatMenu(g);
        return;
    }
    generalReflow(g, inlineLobby);
}

void menuSizingLayoutStep(Game& g) {
    scr_MenuSizingLayout(g, g.UIController.LobbyLayoutActive, g.UIController.TitleHierarchyLayout);
}

void scr_MenuBottomAlign(Game& g) {
    obj_UIController& ui = g.UIController;
    if (!titlePhase(g) || textDialogOpen(g)) return;
    bool any = false;
    double lowest = 0;
    for (size_t i = 0; i < ui.ButtonXAR.size(); ++i) {
        if (ui.ButtonWidthAR[i] <= 0 || ui.ButtonXAR[i] < 0) continue;
        // The first visible button sets the value outright, so the starting 0 does not compete
        // with it.
        lowest = any ? std::max(lowest, ui.ButtonYAR[i] + ui.ButtonHeight)
                     : ui.ButtonYAR[i] + ui.ButtonHeight;
        any = true;
    }
    if (!any) return;
    // With a GUI 720 high, a lowest end at 640 shifts the list by 72, while one at 715 gives -3
    // and so no shift. One shared shift keeps the spacing.
    const double shift = std::max(0.0, ui.GUIHeight - 8 - lowest);
    for (size_t i = 0; i < ui.ButtonXAR.size(); ++i)
        if (ui.ButtonWidthAR[i] > 0 && ui.ButtonXAR[i] >= 0) ui.ButtonYAR[i] += shift;
}

void scr_LargeMapActionLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    const double x = ui.PanelX + 16, w = ui.PanelWidth - 32, y = ui.ActionPlateTop + 68;
    const double cell = (w - 8) / 2;
    ui.ButtonHeight = kRowHeight;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const std::string& c = ui.ButtonCommandAR[i];
        // The cell number, row by row: 2 is the left cell of the second row.
        const int at = c == "BeginMove"      ? 0
                       : c == "BeginCombat"  ? 1
                       : c == "PurchaseUnit" ? 2
                       : c == "ToggleOrders" ? 3
                                             : -1;
        if (at >= 0)
            place(ui, i, x + (at % 2) * (cell + 8), y + (at / 2) * kCompactStep, cell);
        else if (c == "SubmitTurn" || c == "UndoSubmission")
            place(ui, i, x, ui.GUIHeight - 72, w);
        else if (c == "ToggleTurnLog")
            place(ui, i, x, y + 136, w);
        else
            place(ui, i, x, y + 136, (w - 16) / 3);
    }
    ui.ActionPlateLeft = ui.PanelX;
    // The log row starts at 136, after two steps of 68, and ends at 196; the plate closes 8 below
    // that.
    ui.ActionPlateBottom = y + 204;
    ui.FooterY = ui.ActionPlateBottom + 28;
    // MenuControlContext is not touched here, so without this a paged screen with the same key
    // before and after the map would reopen on its old page.
    ui.MenuControlPage = 0;
}

std::string scr_MenuEntryText(const Game& g, std::string_view entryText, double fitWidth) {
    Drawing* d = g.platform.drawing();
    const double limit = fitWidth - 32;
    if (d == nullptr || entryText.empty() || d->textWidth(entryText) <= limit)
        return std::string(entryText);
    // Measured again after each character taken off the front. With characters 10 wide, dots 30
    // together and a limit of 60, "abcdefgh" becomes "...fgh". The last character stays even if it
    // does not fit.
    std::string rest(entryText);
    // Whole characters go, never half of one.
    while (utf8Length(rest) > 1 && d->textWidth("..." + rest) > limit)
        rest.erase(0, utf8Prefix(rest, 1).size());
    return "..." + rest;
}
