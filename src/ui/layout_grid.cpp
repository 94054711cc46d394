/*
 * Works out where buttons, list rows and lobby race cells go, mostly as plain arithmetic on panel
 * and window sizes. uiGridPlaceButtons gives the controller's button list its first positions, and
 * uiGridOneColumnWhereLabelsShrink can then override them once the labels are measured. The race
 * list's drawing cell and its hit test share the same column helpers, so both agree on where a row
 * lies.
 */
#include "ui/layout_grid.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

// Fills left to right, then down. With PanelX 0 and ButtonWidth 136, cell 3 is the right column of
// the second row, at x 16 + 152 = 168.
GridCell uiGridCell(const GuiGeometry& geo, int n) {
    return {geo.PanelX + 16 + (n % 2) * (geo.ButtonWidth + 16),
            geo.GridBaseY + (n / 2) * geo.ButtonStep};
}

double uiGridButtonWidth(double panelWidth) {
    return (panelWidth - 48) / 2;
}

// Centres a panel 520 high but keeps it at least 8 below the map's top: a height of 720 gives 100.
double uiListPanelY(double mapTop, double guiHeight) {
    return std::max(mapTop + 8, (guiHeight - 520) / 2);
}

int uiListRowsPerPage(double guiHeight, double listPanelY, double reserved, double rowHeight) {
    const double rows = std::floor((guiHeight - listPanelY - reserved) / rowHeight);
    // At least one row is reported even when the window is too short for it, so paging has
    // something to divide by.
    return static_cast<int>(std::clamp(rows, 1.0, 6.0));
}

int uiListLastPage(int count, int rowsPerPage) {
    const int rows = std::max(1, rowsPerPage);
    // Rounds up to whole pages: 13 rows at 6 a page give 18 / 6 - 1 = 2, counting from 0. An empty
    // list would give -1 and is held at 0.
    return std::max(0, (count + rows - 1) / rows - 1);
}

int uiListScrollToVisible(int scroll, int index, int rowsPerPage) {
    if (index < scroll) return index;
    // With scroll 2 and 5 rows, rows 2 to 6 show; index 8 moves the scroll to 4, which makes it
    // the last one visible.
    if (index >= scroll + rowsPerPage) return index - rowsPerPage + 1;
    return scroll;
}

bool uiKeyboardKeyCommand(std::string_view c) {
    return c == "AccountLoginKey" || c == "AccountLoginCase" || c == "AccountLoginSymbols" ||
           c == "TextKey" || c == "TextCase" || c == "TextSymbols";
}

namespace {

// A list laid out before the columns were counted runs in one column of its visible rows.
int raceRowsPerColumn(const LobbyGeometry& ui) {
    return std::max(
        1, ui.LobbyRaceRowsPerColumn > 0 ? ui.LobbyRaceRowsPerColumn : ui.LobbyRaceVisibleRows);
}

double raceColumnWidth(const LobbyGeometry& ui) {
    const double names =
        ui.LobbyRaceNameWidth > 0 ? ui.LobbyRaceNameWidth : ui.LobbyRaceTextRight - ui.LobbyRaceX;
    return names / std::max(1, ui.LobbyRaceColumns);
}

}  // namespace

// Rows run down a column before the next begins: with 5 per column, row 7 is the third cell of the
// second column.
LobbyRaceCell uiLobbyRaceCell(const LobbyGeometry& ui, int row) {
    const int perColumn = raceRowsPerColumn(ui);
    const double width = raceColumnWidth(ui);
    return {ui.LobbyRaceX + (row / perColumn) * width,
            ui.LobbyRaceY + (row % perColumn) * ui.LobbyRaceRowHeight, width,
            ui.LobbyRaceRowHeight};
}

int uiLobbyRaceRowAt(const LobbyGeometry& ui, double x, double y) {
    const double width = raceColumnWidth(ui);
    if (ui.LobbyRaceRowHeight <= 0 || width <= 0) return -1;
    const int perColumn = raceRowsPerColumn(ui);
    // floor, not a plain cast: a point just above or left of the list must give -1, where a cast
    // would round it to 0.
    const int row = int(std::floor((y - ui.LobbyRaceY) / ui.LobbyRaceRowHeight));
    const int column = int(std::floor((x - ui.LobbyRaceX) / width));
    if (row < 0 || row >= perColumn || column < 0 || column >= std::max(1, ui.LobbyRaceColumns))
        return -1;
    const int at = column * perColumn + row;
    // The last column may be part empty. With 5 per column and 8 visible rows, its fifth cell
    // would be row 9 and gives -1.
    return at < ui.LobbyRaceVisibleRows ? at : -1;
}

void uiLayoutFont(Game& g, int role) {
    if (Drawing* d = g.platform.drawing()) scr_UIFont(g, *d, role);
}

// Measures in whatever font is current, so uiLayoutFont must come first.
double uiLabelWidth(Game& g, std::string_view label) {
    Drawing* d = g.platform.drawing();
    return d == nullptr ? 0 : d->textWidth(uiDisplayText(label));
}

void uiGridPlaceButtons(Game& g) {
    obj_UIController& ui = g.UIController;
    const double scroll = g.ServerController.CampaignChoiceScroll;
    // Advances only for plain grid buttons, so campaign rows and the submit button leave no gaps
    // in the grid.
    int cell = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const std::string& command = ui.ButtonCommandAR[i];
        if (command == "CampaignSelectRow") {
            ui.ButtonXAR[i] = ui.PanelX + 10;
            // The row whose value equals the scroll sits at the top; earlier rows get positions
            // above it.
            ui.ButtonYAR[i] = ui.PanelY + 186 + (ui.ButtonValueAR[i] - scroll) * 82;
            ui.ButtonWidthAR[i] = ui.PanelWidth - 20;
        } else if (command == "SubmitTurn" || command == "UndoSubmission") {
            const double width = std::min(240.0, ui.GUIWidth - 32);
            ui.ButtonXAR[i] = ui.GUIWidth - 16 - width;
            ui.ButtonYAR[i] = ui.GUIHeight - 12 - ui.ButtonHeight;
            ui.ButtonWidthAR[i] = width;
            // The minimum keeps a footer that is already higher up where it is.
            ui.FooterY = std::min(ui.FooterY, ui.GUIHeight - (ui.SidePanel ? 184 : 112));
        } else {
            const GridCell at = uiGridCell(ui, cell++);
            ui.ButtonXAR[i] = at.x;
            ui.ButtonYAR[i] = at.y;
            ui.ButtonWidthAR[i] = ui.ButtonWidth;
        }
    }
}

// One label that is too wide moves the whole list, so columns are never mixed. Without a drawing
// the widths are 0 and the grid stays.
void uiGridOneColumnWhereLabelsShrink(Game& g) {
    obj_UIController& ui = g.UIController;
    // The label's margins inside a plain button.
    constexpr double kLabelInset = 12;
    uiLayoutFont(g, 2);
    bool shrinks = false;
    for (const std::string& label : ui.ButtonLabelAR)
        shrinks = shrinks || uiLabelWidth(g, label) > ui.ButtonWidth - 2 * kLabelInset;
    // Font role 1 is made current again before the early return, so later measures do not use the
    // button font.
    uiLayoutFont(g, 1);
    if (!shrinks) return;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        ui.ButtonXAR[i] = ui.PanelX + 16;
        // Rows follow the list index, so every button in the list is moved, whatever its command.
        ui.ButtonYAR[i] = ui.GridBaseY + static_cast<double>(i) * ui.ButtonStep;
        ui.ButtonWidthAR[i] = ui.PanelWidth - 32;
    }
}
