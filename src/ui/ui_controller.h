// State of obj_UIController: its per-screen records (button list, GUI geometry, interface
// settings, plate slots here; those lower code touches below).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/galaxy_help_state.h"
#include "client/galaxy_welcome_state.h"
#include "client/reader_panel_state.h"
#include "client/shipyard_state.h"
#include "client/tutorial_state.h"
#include "replay/combat_replay_format.h"
#include "screens/reader/reader_geometry_state.h"
#include "screens/replay/combat_replay_still.h"

struct Game;

inline constexpr int kUIPlateSlotCount = 32;

struct UiArtState {
    // Set by the creation event; before it the plate operations change nothing.
    bool Created = false;
};

struct ButtonList {
    // The button list, rebuilt whole by every layout pass.
    int ButtonCount = 0;
    std::vector<std::string> ButtonCommandAR;
    std::vector<std::string> ButtonLabelAR;
    std::vector<double> ButtonValueAR;
    std::vector<double> ButtonXAR;
    std::vector<double> ButtonYAR;
    std::vector<double> ButtonWidthAR;
    double ButtonHeight = 30;
    // The on-screen keyboard's row and column of each key button (parallel to the list up to
    // KeyboardEndIndex, the index just past the last key).
    std::vector<double> KeyboardRowAR;
    std::vector<double> KeyboardColumnAR;
    int KeyboardEndIndex = 0;
};

struct GuiGeometry {
    // Window and GUI; a PixelWidth of 0 makes the next pass recompute the geometry.
    int PixelWidth = 0;
    int PixelHeight = 0;
    double GUIWidth = 1280;
    double GUIHeight = 720;
    double MapTop = 80;
    double MapWidth = 720;
    double MapHeight = 484;
    // The panel: a column right of the map (SidePanel) or a band below it.
    bool SidePanel = false;
    double PanelX = 0, PanelY = 0, PanelWidth = 0;
    double FooterY = 0;
    // The two-column grid the screens' buttons fall into.
    double ButtonWidth = 0, ButtonStep = 36, GridBaseY = 0;
    // Where a screen's body text pushed the grid down (0 where it did not): the large menus'
    // grid starts below it too.
    double BodyTextGridY = 0;
    double ListPanelY = 0;
    double DesiredMainMapPanelWidth = 272;
    double TutorialChoiceHeight = 34, TutorialDismissHeight = 32;
    // The layout conditions of the current pass.
    bool DrawerVisible = false;
    bool PlayingMapLayout = false;
    bool OrdersReaderLayout = false;
    bool CompactLobbyHeader = false;
    bool LargeEntryLayout = false;
    bool TitleHierarchyLayout = false;
    double PurchaseDrawerProgress = 0;
    bool PreviousPurchaseLayout = false;
    bool PreviousPlayingMapLayout = false;
    bool PreviousOrdersReaderLayout = false;
    bool PreviousCompactLobbyHeader = false;
    bool PreviousLargeEntryLayout = false;
    double PreviousMainMapPanelWidth = 0;
    bool MainMapActions = false;
    double ActionPlateLeft = 0, ActionPlateTop = 0, ActionPlateBottom = 0;
    // The screen of the chain that built this pass's buttons ("" when the pass ended early).
    std::string_view LayoutScreen;
    // The drawer slides by frame time, not per pass: the frame start hands the pass the time
    // since the previous frame, and the first pass of the frame uses it up.
    int64_t LayoutFrameTimerUs = -1;
    int64_t DrawerSlideDueUs = 0;
};

struct LobbyGeometry {
    bool LobbyLayoutActive = false;
    double LobbyRaceX = 0, LobbyRaceY = 0, LobbyRaceWidth = 0, LobbyRaceRowHeight = 0;
    double LobbyRaceNameWidth = 0, LobbyRaceTextRight = 0, LobbyRaceListBottom = 0;
    int LobbyRaceVisibleRows = 0, LobbyRaceFirstRow = 0, LobbyRaceRowCount = 0;
    // 2 when one column's rows would be too short for the names: the rows then run down the
    // first column and on down the second, LobbyRaceRowsPerColumn to a column.
    int LobbyRaceColumns = 1, LobbyRaceRowsPerColumn = 0;
    // The plain lobby's seat lines, one a step apart from PanelY + 116, and the lowest line's
    // bottom (0 with none): its buttons start below it at every text size.
    double LobbyRosterStep = 18, LobbyRosterBottom = 0;
    // The race index of each list row (the layout pass fills it).
    std::vector<int> LobbyRaceIndexAR;
    bool LobbyRepresentativeVisible = false;
    double LobbyRepresentativeX = 0, LobbyRepresentativeWidth = 0;
    double LobbyAlternateX = 0, LobbyAlternateY = 0, LobbyAlternateWidth = 0;
    double LobbyAlternateHeight = 0;
    bool LobbyArtShowingCivilization = false;
    int LobbyArtRaceIndex = -1;
    double LobbyColorButtonY = 0, LobbyRightX = 0, LobbyRightWidth = 0, LobbyDetailY = 0;
    double LobbyEmblemX = 0, LobbyEmblemRightX = 0, LobbyEmblemY = 0, LobbyEmblemSize = 0;
    // The colour picker: the preview's centre and the strip of nine swatches.
    double ColorPreviewX = 0, ColorPreviewY = 0;
    double ColorSwatchX = 0, ColorSwatchY = 0, ColorSwatchWidth = 0;
};

struct InterfaceSettings {
    // Interface settings: menu size 1 normal or 2 large, text size 0 to 2.
    int MenuSize = 2;
    int TextSize = 1;
    int MenuControlPage = 0;
    std::string MenuControlContext;
    // Where the large sign-in dialog's status line stands (the reflow sets it each pass).
    double AccountLoginStatusY = 0;
};

struct VictoryGeometry {
    // The victory overlay's panel and buttons, set by scr_VictoryGeometry.
    double VictoryPanelX = 0, VictoryPanelY = 0, VictoryPanelWidth = 0, VictoryPanelHeight = 0;
    double VictoryButtonX = 0, VictoryButtonWidth = 0, VictoryButtonHeight = 0;
    double VictoryReportY = 0, VictoryMenuY = 0;
};

struct ShipyardGeometry {
    // The shipyard's rules panel, its stat rows and controls, and its two buttons.
    double ShipyardPanelX = 0, ShipyardPanelWidth = 0;
    double ShipyardInnerX = 0, ShipyardInnerWidth = 0;
    double ShipyardRowsY = 0, ShipyardRowStep = 0;
    double ShipyardControlX = 0, ShipyardControlWidth = 0;
    double ShipyardBackX = 0, ShipyardBackY = 0, ShipyardBackWidth = 0, ShipyardBackHeight = 0;
    double ShipyardSubmitX = 0, ShipyardSubmitY = 0, ShipyardSubmitWidth = 0;
    double ShipyardSubmitHeight = 0;
};

struct PlateSlots {
    // Plate slots: whether each showed at its last report and its art variant.
    int UIPlateSlotCount = kUIPlateSlotCount;
    int64_t UIPlateSeed = 13579;
    std::array<bool, kUIPlateSlotCount> UIPlateVisibleAR{};
    std::array<int, kUIPlateSlotCount> UIPlateVariantAR{};
    // The campaign chooser's preview, drawn once into a surface and shown from it until what
    // it shows changes (the frame's other write besides the plates); -1 when none is kept.
    int PreviewSurface = -1;
    std::string PreviewSurfaceKey;
};

// Each record is declared in the lowest layer whose code touches it (the screens' records
// that client commands open live in client/, the replay check's cache in replay/), so every
// field keeps its name: g.UIController.X.
struct obj_UIController : UiArtState,
                          ReplayValidationCache,
                          ButtonList,
                          GuiGeometry,
                          LobbyGeometry,
                          GalaxyHelpPanel,
                          InterfaceSettings,
                          TutorialState,
                          VictoryGeometry,
                          ShipyardGeometry,
                          PlateSlots,
                          ReaderPanelState,
                          ReaderGeometry,
                          GalaxyWelcomeState,
                          ShipyardState,
                          CombatReplayStill {
    // The local race's emblem frame the button ends and the victory overlay show, or -1 for
    // none; every layout pass takes it from the race the seat, the lobby or the directory names.
    int SelectedRaceEmblemFrame = -1;
    // The sum of the lower layers' screen revisions the last layout pass ran for.
    uint64_t LayoutRevisionSeen = 0;
};

// Appends one button to the list (the layout pass's only way of writing it).
void uiButtonAdd(obj_UIController& ui, std::string command, std::string label, double value,
                 double x, double y, double width);
// Empties the list for a new pass.
void uiButtonClear(obj_UIController& ui);
// The first button, in list order, whose half-open rectangle holds the point; -1 for none.
// A hidden button (width 0) is never hit.
int uiButtonHit(const obj_UIController& ui, double x, double y);

// Creation event of obj_UIController: defaults, the settings file, then the text size fonts.
void scr_UIControllerCreate(Game& g);
