// State of obj_UIController: the button list, GUI geometry, interface settings, tutorials,
// and plate slots.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct Game;

inline constexpr int kUIPlateSlotCount = 32;

struct obj_UIController {
    // The race emblem frame the button ends show, or -1 for none (the lobby screen sets it).
    int SelectedRaceEmblemFrame = -1;
    // The sum of the lower layers' screen revisions the last layout pass ran for.
    uint64_t LayoutRevisionSeen = 0;
    // Set by the creation event; before it the plate operations change nothing.
    bool Created = false;
    // The packaged art by name, as the drawing back end knows it.
    std::unordered_map<std::string, int> ArtSprites;

    // Combat replay availability cache: the replay text last tested and its verdict.
    std::string ReplayValidationText;
    bool ReplayValidationResult = false;

    // The button list, rebuilt whole by every layout pass.
    int ButtonCount = 0;
    std::vector<std::string> ButtonCommandAR;
    std::vector<std::string> ButtonLabelAR;
    std::vector<double> ButtonValueAR;
    std::vector<double> ButtonXAR;
    std::vector<double> ButtonYAR;
    std::vector<double> ButtonWidthAR;
    double ButtonHeight = 30;
    std::vector<double> KeyboardRowAR;
    std::vector<double> KeyboardColumnAR;

    // Window and GUI; a PixelWidth of 0 makes the next pass recompute the geometry.
    int PixelWidth = 0;
    int PixelHeight = 0;
    double GUIWidth = 1280;
    double GUIHeight = 720;
    double MapTop = 56;
    double MapWidth = 720;
    double MapHeight = 484;
    double PurchaseDrawerProgress = 0;
    bool PreviousPurchaseLayout = false;
    bool PreviousPlayingMapLayout = false;
    bool PreviousOrdersReaderLayout = false;
    bool PreviousCompactLobbyHeader = false;
    bool PreviousLargeEntryLayout = false;
    double PreviousMainMapPanelWidth = 0;
    bool MainMapActions = false;
    double ActionPlateLeft = 0, ActionPlateTop = 0, ActionPlateBottom = 0;

    // Lobby geometry.
    bool LobbyLayoutActive = false;
    double LobbyRaceX = 0, LobbyRaceY = 0, LobbyRaceWidth = 0, LobbyRaceRowHeight = 0;
    double LobbyRaceNameWidth = 0, LobbyRaceTextRight = 0, LobbyRaceListBottom = 0;
    int LobbyRaceVisibleRows = 0, LobbyRaceFirstRow = 0, LobbyRaceRowCount = 0;
    bool LobbyRepresentativeVisible = false;
    double LobbyRepresentativeX = 0, LobbyRepresentativeWidth = 0;
    double LobbyAlternateX = 0, LobbyAlternateY = 0, LobbyAlternateWidth = 0;
    double LobbyAlternateHeight = 0;
    bool LobbyArtShowingCivilization = false;
    int LobbyArtRaceIndex = -1;
    double LobbyColorButtonY = 0, LobbyRightX = 0, LobbyRightWidth = 0, LobbyDetailY = 0;
    double LobbyEmblemX = 0, LobbyEmblemRightX = 0, LobbyEmblemY = 0, LobbyEmblemSize = 0;

    // The galaxy options help panel.
    bool GalaxyOptionsHelpOpen = false;
    bool GalaxyHelpAvailable = false;
    double GalaxyHelpX = 0, GalaxyHelpY = 0, GalaxyHelpWidth = 0, GalaxyHelpHeight = 0;

    // Interface settings: menu size 1 normal or 2 large, text size 0 to 2.
    int MenuSize = 2;
    int TextSize = 1;
    int MenuControlPage = 0;
    std::string MenuControlContext;

    // The tutorial pop-up and the topic waiting behind it.
    bool TutorialOpen = false;
    bool TutorialDismissAll = false;
    bool TutorialsEnabled = true;
    int TutorialTopicID = 0;
    int64_t TutorialSeenMask = 0;
    std::string TutorialTitle;
    std::string TutorialBody;
    std::string TutorialTargetCommand;
    double TutorialTargetValue = 0;
    double TutorialTargetX = 0, TutorialTargetY = 0, TutorialTargetWidth = 0;
    double TutorialTargetHeight = 0;
    int TutorialPendingTopicID = 0;
    std::string TutorialPendingTitle;
    std::string TutorialPendingBody;
    double TutorialPanelX = 0, TutorialPanelY = 0, TutorialPanelWidth = 0;
    double TutorialPanelHeight = 0, TutorialChoiceY = 0, TutorialChoiceWidth = 0;
    double TutorialButtonX = 0, TutorialButtonY = 0, TutorialButtonWidth = 0;

    // Plate slots: whether each showed at its last report and its art variant.
    int UIPlateSlotCount = kUIPlateSlotCount;
    int64_t UIPlateSeed = 13579;
    std::array<bool, kUIPlateSlotCount> UIPlateVisibleAR{};
    std::array<int, kUIPlateSlotCount> UIPlateVariantAR{};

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

    std::string GalaxyWelcomeCheckedKey;
    // The settings key of the galaxy welcome on show (campaign ids and seat joined by "-").
    std::string GalaxyWelcomeKey;

    int ShipyardSceneSprite = -1;
    int ShipyardSceneRaceID = 0;
    int ShipyardPreviewRaceID = 0;
    int ShipyardPreviewEra = 0;
    int ShipyardPreviewTurn = 0;
    // Movement, hit points, defence, attack, cards.
    std::array<int, 5> ShipyardAssignedAR{1, 1, 1, 1, 1};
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
