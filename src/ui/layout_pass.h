// The layout pass: the one writer of the button list, run at the start of every frame and
// again right after any command that changes a screen; it sizes the GUI to the window, lays
// out the map and panel, and places every button of the one screen that shows.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct Game;

// Pixels per GUI unit for a window: min(w/640, h/360, max(1, min(w/1280, h/720))); on the
// playing map at most h/540, so the side panel keeps room for its actions.
double uiGuiScale(double width, double height, bool playingMap = false);
// The sum of the lower layers' screen revisions: it moves whenever what a screen shows may have.
uint64_t uiScreenRevision(const Game& g);
// The frame's start: hands the pass the time since the previous frame, once, for the drawer.
void uiLayoutFrameBegin(Game& g);
// True when the screens' state moved past what the last layout pass saw (`revision` sums the
// lower layers' screen revisions) or the window changed size.
bool uiLayoutDue(Game& g, uint64_t revision);
// Runs the layout pass again when it is due (a command just changed a screen), so later input
// of the same frame hit-tests the new list.
void uiRelayoutIfDue(Game& g);
// One whole pass; complete by itself, however many run in a frame.
void scr_UpdateLayout(Game& g);

// Where in the pass a frame step runs: the steps that are no single screen's (a screen's own
// body text and placement are members of its row in the screen table).
enum class LayoutPhase {
    ColorPickerButtons,  // after the chain, while the colour picker is open
    ActionPlate,         // after the panel rectangle
    InlineLobbyGeometry,
    ColorPickerGeometry,
    ScreenPlacement,       // after the generic grid, before the screen's own placement
    InlineLobbyPlacement,  // after the screen's placement, before a dialog's over the lobby
    TitleMenus,            // after every screen's placement: may replace the whole list
    LargeMenuReflow,
    BottomAlign,
    AfterCorners,    // after the navigation corners are placed
    TutorialTarget,  // last: it points at buttons in their final places
};

struct LayoutStep {
    LayoutPhase phase;
    std::string_view name;
    void (*run)(Game& g);
};

// The frame steps, in the order the pass runs them within each phase.
std::span<const LayoutStep> layoutSteps();
