// The reader panel's record of obj_UIController, here because the client's commands open it.
#pragma once

#include <string>
#include <vector>

struct ReaderPanelState {
    // The reader panel: its kind (0 closed, 8 in-game menu, 12 withdrawal confirmation ...),
    // scroll, the orders report's selected row, and a pointer it ignores until released.
    int ReaderKind = 0;
    int ReaderScroll = 0;
    int ReaderMaxScroll = 0;
    int ReaderOrderSelection = -1;
    int ReaderStar = 0;
    int ReaderCount = 0;
    int ReaderSurface = -1;
    bool ReaderBlockRelease = false;
    bool ReaderMapDragging = false;
    double ReaderMapLastX = 0, ReaderMapLastY = 0;
    bool ReaderMapPinchActive = false;
    double ReaderMapPinchDistance = 0;
    std::string ReaderTitle;
    // The purchase drawer's era button, recomputed by every geometry pass of the drawer.
    std::string ReaderEraLabel;
    std::string ReaderEraCommand;

    // The rows of the current kind, rebuilt by every geometry pass: parallel arrays indexed
    // 0 .. ReaderCount - 1 in display order. "#" in a text is a line break.
    std::vector<std::string> ReaderTextAR;
    std::vector<int> ReaderTextRoleAR;
    std::vector<std::string> ReaderCommandAR;
    std::vector<int> ReaderValueAR;
    std::vector<int> ReaderPurchaseShipAR;
    // A combat group's route table, carried by its heading row: lines x columns.
    std::vector<int> ReaderRouteRowsAR;
    std::vector<int> ReaderRouteColsAR;
    std::vector<double> ReaderRouteLabelWidthAR;
    std::vector<double> ReaderRouteCellWidthAR;
    // [row][line] the line's label; [row][line][column - 1] the cell, "" for a gap.
    std::vector<std::vector<std::string>> ReaderRouteLabelsAR;
    std::vector<std::vector<std::vector<std::string>>> ReaderRouteCellsAR;
    // Laid out by the geometry pass, in body content coordinates.
    std::vector<double> ReaderRowTopAR;
    std::vector<double> ReaderRowHeightAR;
};

// The reader panel opens, switches kind and closes only through these, so one file writes its
// kind.
void readerOpen(ReaderPanelState& r, int kind);
void readerClose(ReaderPanelState& r);
