// The reader panel's record of obj_UIController, here because the client's commands open it.
#pragma once

struct ReaderPanelState {
    // The reader panel: its kind (0 closed, 8 in-game menu, 12 withdrawal confirmation ...),
    // scroll, the orders report's selected row, and a pointer it ignores until released.
    int ReaderKind = 0;
    int ReaderScroll = 0;
    int ReaderOrderSelection = -1;
    int ReaderStar = 0;
    int ReaderCount = 0;
    int ReaderSurface = -1;
    bool ReaderBlockRelease = false;
    bool ReaderMapDragging = false;
    double ReaderMapLastX = 0, ReaderMapLastY = 0;
    bool ReaderMapPinchActive = false;
    double ReaderMapPinchDistance = 0;
};
