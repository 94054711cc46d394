// The layout's shared helpers for screens: the two-column button grid, list paging and the
// width of a label as the buttons measure it.
#pragma once
#include <string_view>

struct Game;
struct GuiGeometry;

struct GridCell {
    double x = 0, y = 0;
};

// Cell n of the two-column grid: columns ButtonWidth wide with a 16-unit gutter from panel
// x + 16, rows ButtonStep apart from GridBaseY.
GridCell uiGridCell(const GuiGeometry& geo, int n);
// The column width that fits two buttons and three gutters into a panel.
double uiGridButtonWidth(double panelWidth);
// Places every button of the list: campaign rows by their index below the chooser's head, the
// submit button in the bottom-right corner (lowering the footer above it), and every other
// button in the next grid cell.
void uiGridPlaceButtons(Game& g);
// Re-places the grid's buttons in one column across the panel when a label would not fit its
// half of it in the control font (a narrow side panel), so that no label shrinks past reading.
void uiGridOneColumnWhereLabelsShrink(Game& g);

// Top of a centred list panel (the directory lists, the campaign chooser).
double uiListPanelY(double mapTop, double guiHeight);
// Rows that fit below a list panel's head of `reserved` units, one per `rowHeight`; 1 to 6.
int uiListRowsPerPage(double guiHeight, double listPanelY, double reserved, double rowHeight);
// The last page of `count` rows shown `rowsPerPage` at a time (0 for an empty list).
int uiListLastPage(int count, int rowsPerPage);
// The first shown row after moving just enough for `index` to be on screen.
int uiListScrollToVisible(int scroll, int index, int rowsPerPage);

// One visible row of the lobby's race list: its cell in the name column(s).
struct LobbyRaceCell {
    double x = 0, y = 0, width = 0, height = 0;
};
struct LobbyGeometry;
LobbyRaceCell uiLobbyRaceCell(const LobbyGeometry& ui, int row);
// The visible row whose cell holds the point, or -1.
int uiLobbyRaceRowAt(const LobbyGeometry& ui, double x, double y);

// The label's width in the current font ("#" breaks lines); 0 where nothing draws.
double uiLabelWidth(Game& g, std::string_view label);
// Whether a button is a key of the on-screen keyboard (either dialog's prefix).
bool uiKeyboardKeyCommand(std::string_view command);
// Makes a font role current for the measures that follow (nothing without a drawing).
void uiLayoutFont(Game& g, int role);
