// The screen table: one row per screen, from which the layout pass picks the screen that builds
// and places its buttons, the GUI frame picks the one main panel it draws, and the input chain
// takes the layers the screens own. Adding a screen is its own files and one row here.
#pragma once
#include <span>
#include <string_view>

struct Game;
struct GuiFrame;

// The input chain's places, first tested first. The frame's own layers (no screen's) and the
// screens' layers share this one order; each place holds at most one layer.
enum class InputPlace {
    EliminationReturn,
    AltEnter,
    CtrlQ,
    GalaxyStartup,
    IntroAndTitle,
    CombatReplay,
    TurnReplay,
    Victory,
    GalaxyWelcome,
    LobbyTutorial,
    SeatApproval,
    PairingPanel,
    TutorialPopup,
    // Reads the wheel for the map half; takes nothing.
    Wheel,
    SignInDialog,
    CheatMenuToggle,
    CheatMenu,
    ReaderPanel,
    TextEntry,
    ColourMenu,
    GalaxyOptionsHelp,
};

// An input layer a screen owns.
struct ScreenInput {
    // Reported as the layer that took the frame.
    std::string_view name;
    InputPlace place;
    // Whether it is offered the frame; only asks. Null asks the owning row's `shows`.
    bool (*active)(const Game& g);
    // Acts on the input; null for a layer that only swallows it.
    void (*handle)(Game& g);
    // Lets go of a map press before it handles the input.
    bool releasesMap;
    bool endsStep;
    // For a layer that may decline what it is offered: acts, and true when it took the frame;
    // false lets the chain go on.
    bool (*take)(Game& g) = nullptr;
};

struct ScreenRow {
    std::string_view name;
    // The one condition the layout, the drawing and the input layer all ask; the first row that
    // shows is the screen (the last row always shows).
    bool (*shows)(const Game& g);
    // Builds the screen's buttons; null for a screen that has none.
    void (*layout)(Game& g);
    // Before the generic grid: may push the grid below the screen's body text.
    void (*bodyText)(Game& g) = nullptr;
    // After the generic grid: re-places the screen's buttons.
    void (*place)(Game& g) = nullptr;
    // A dialog drawn over the inline lobby is placed after the lobby is.
    bool placeOverLobby = false;
    // Draws its main panel; null for a screen the reader panel draws later in the frame.
    void (*draw)(const GuiFrame& f) = nullptr;
    // The input layer that takes the frame while the screen shows; null when its buttons and
    // keys reach it through the map and keyboard half of the step. Rows the reader panel draws
    // share its one layer.
    const ScreenInput* input = nullptr;
    // The layer of a panel inside the screen that has its own open flag (the lobby's colour
    // menu); its condition is its own.
    const ScreenInput* panelInput = nullptr;
    // The reader panel kinds that belong to this screen (opened from it, closed with it).
    std::span<const int> readerKinds = {};
};

std::span<const ScreenRow> screenTable();
// The screen that shows: the first row whose condition holds.
const ScreenRow& screenPick(const Game& g);
// Draws the picked screen's main panel and returns its name.
std::string_view screenDraw(const GuiFrame& f);

// The text prompt is open: the one place every screen asks.
bool textPromptShows(const Game& g);
