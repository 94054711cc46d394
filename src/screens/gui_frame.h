// The GUI layer's frame: early exits, the frame values, plates and backdrops, the header, the
// main panel, the button passes and the overlays drawn after them.
#pragma once
#include <array>
#include <string_view>

#include "ui/ui_controller.h"

struct Game;
class Drawing;

// The values every part of one frame reads, computed once from the layout's fields and the
// client's and server's state.
struct GuiFrameValues {
    double GUIWidth = 0, GUIHeight = 0, MapTop = 0, MapWidth = 0, MapHeight = 0;
    double PanelX = 0, PanelY = 0, PanelWidth = 0, FooterY = 0;
    bool SidePanel = false;
    double ActionPlateLeft = 0, ActionPlateTop = 0, ActionPlateBottom = 0;
    bool MainMapActions = false;
    bool LobbyLayoutActive = false;
    int MenuSize = 1;
    int ReaderKind = 0;
    double PurchaseDrawerProgress = 0;
    bool GalaxyOptionsHelpOpen = false;
    bool TutorialOpen = false;
    bool TitleHierarchySurface = false;
    bool CombatReplayOpen = false;
    bool TestScenarioPanelShown = false;
    int DisplayedStarID = 0;
    int DisplayedStarIndex = -1;
    bool StarFooterShown = false;
    bool FooterStarValid = false;
    bool ActionPlateShown = false;
};

// `combatReplayOpen`: a combat replay viewer exists this frame.
GuiFrameValues guiFrameValues(const Game& g, bool combatReplayOpen);

// One frame's drawing context. Drawing never changes game state: the only state it writes is
// the plate slots, reached through `plates`.
struct GuiFrame {
    const Game& g;
    Drawing& d;
    PlateSlots& plates;
    GuiFrameValues v{};
    // The art variant of each plate slot as reported this frame.
    std::array<int, kUIPlateSlotCount> variant{};
};

// A step of the frame that its own screen draws: true when it drew (or, for the two replay
// rows, when that viewer exists).
using GuiFrameStepFn = bool (*)(const GuiFrame&);
struct GuiFrameStepRow {
    std::string_view name;
    GuiFrameStepFn run;
};
enum class GuiFrameStep {
    StartupPresentation,
    TurnReplayOpen,
    CombatReplayOpen,
    StarFooter,
    ReaderPanel,
    PurchaseRail,
    HudBalance,
    GalaxyOptionsHelp,
    VictoryOverlay,
    TutorialOverlay,
    Count
};
const std::array<GuiFrameStepRow, static_cast<size_t>(GuiFrameStep::Count)>& guiFrameSteps();
// Runs the step's row.
bool guiFrameRun(const GuiFrame& f, GuiFrameStep step);

// What the frame drew, for its caller and for tests.
struct GuiFrameReport {
    // The early exit that ended the frame ("GalaxyStartup", "StartupPresentation",
    // "TurnReplay", "SeatApproval", "PairingPanel"), or "" when the frame ran whole.
    std::string_view exit;
    // The screen whose main panel was drawn ("" after an early exit).
    std::string_view panel;
    // The frame came as far as the seat approval step, so a waiting claim is shown.
    bool approvalStepReached = false;
    bool approvalPromptDrawn = false;
};

// The GUI draw event of obj_UIController.
GuiFrameReport scr_UIGuiDraw(const Game& g, Drawing& d, PlateSlots& plates);
// True when that frame will lay an opaque backdrop over the whole window, so the world layer
// under it need not be drawn: it reaches the reader's step and the reader covers the window.
bool guiFrameCoversWorld(const Game& g);

// Draws, in list order, the buttons whose command passes the filter (hidden ones, width 0 or
// less, never).
void guiFrameDrawButtons(const GuiFrame& f, bool (*keep)(std::string_view command));
