/*
 * Turns controller state into the GUI's geometry and its placed buttons, with the UI controller
 * holding nearly all results. At frame start the elapsed time is stored for the purchase drawer; a
 * pass then clears the button list, advances the drawer, lets the picked screen fill the list, and
 * measures those buttons to find the panel width. Window size, layout flags or that width changing
 * triggers new map, panel and camera geometry; the panel rectangle itself is rebuilt in each full
 * pass. Buttons are then placed on a generic grid and adjusted by table steps, whose order matters
 * because later ones overwrite earlier positions. Revision counters and the window size tell
 * callers when another pass is needed.
 */
#include "ui/layout_pass.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "client/camera_controller.h"
#include "client/directory_memberships.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "screens/dialogs/private_seat_panels.h"
#include "screens/ingame/overlays.h"
#include "screens/ingame/plan_your_turn.h"
#include "screens/lobby/colour_menu.h"
#include "screens/lobby/lobby_layout.h"
#include "screens/reader/reader_draw.h"
#include "screens/screen_table.h"
#include "screens/session/campaign_chooser.h"
#include "screens/title/title_menus.h"
#include "screens/tutorials/tutorial_popup.h"
#include "text/text.h"
#include "ui/layout_grid.h"
#include "ui/menu_reflow.h"
#include "ui/navigation_roles.h"
#include "ui/ui_fonts.h"

namespace {

// The purchase drawer's full slide, in microseconds of frame time.
constexpr double kDrawerSlideUs = 220000;
// The band below the map when the panel is not a side column.
constexpr double kPanelBandHeight = 380;

// The place of a step in the pass comes from where scr_UpdateLayout runs its phase, not from its
// row here. Row order would matter only between two rows of the same phase, and at present each
// phase has one row. A new phase does nothing until the pass calls runSteps for it.
const std::array kSteps{
    LayoutStep{LayoutPhase::ColorPickerButtons, "ColorPickerButtons", colorPickerButtonsStep},
    LayoutStep{LayoutPhase::ActionPlate, "ActionPlate", actionPlateStep},
    LayoutStep{LayoutPhase::InlineLobbyGeometry, "InlineLobbyGeometry", inlineLobbyGeometryStep},
    LayoutStep{LayoutPhase::ColorPickerGeometry, "ColorPickerGeometry", colorPickerGeometryStep},
    LayoutStep{LayoutPhase::ScreenPlacement, "CampaignChooserPreview", campaignChooserPreviewStep},
    LayoutStep{LayoutPhase::InlineLobbyPlacement, "InlineLobbyPlacement", inlineLobbyPlacementStep},
    LayoutStep{LayoutPhase::TitleMenus, "TitleMenus", titleMenusLayout},
    LayoutStep{LayoutPhase::LargeMenuReflow, "LargeMenuReflow", menuSizingLayoutStep},
    LayoutStep{LayoutPhase::BottomAlign, "BottomAlign", scr_MenuBottomAlign},
    LayoutStep{LayoutPhase::AfterCorners, "InlineLobbyEmblems", inlineLobbyEmblemStep},
    LayoutStep{LayoutPhase::TutorialTarget, "TutorialTarget", tutorialTargetStep},
};

// The table carries no conditions, so a step that should run in some states only is gated by the
// caller, as with the colour picker phases, or tests the state itself.
void runSteps(Game& g, LayoutPhase phase) {
    for (const LayoutStep& s : kSteps)
        if (s.phase == phase) s.run(g);
}

// The slide moves by the time the frame start handed over; later passes of the same frame
// find nothing left and keep it where it is.
void drawerSlide(Game& g) {
    obj_UIController& ui = g.UIController;
    const bool open = g.ClientController.PurchaseMenuOpen;
    // The share of the full slide that the elapsed time covers: 55000 microseconds give 0.25, so
    // four such frames open the drawer whatever the frame rate. The clamps below keep progress
    // within 0 to 1 when one long frame covers more than is left.
    const double step = static_cast<double>(ui.DrawerSlideDueUs) / kDrawerSlideUs;
    ui.DrawerSlideDueUs = 0;
    ui.PurchaseDrawerProgress = open ? std::min(1.0, ui.PurchaseDrawerProgress + step)
                                     : std::max(0.0, ui.PurchaseDrawerProgress - step);
    // A reader of kind 5 stays open while the drawer slides shut and closes when progress reaches
    // 0, so its content does not vanish during the slide.
    if (!open && ui.PurchaseDrawerProgress <= 0 && ui.ReaderKind == 5) {
        readerClose(ui);
        if (Drawing* d = g.platform.drawing(); d != nullptr && ui.ReaderSurface >= 0)
            d->freeSurface(ui.ReaderSurface);
        // The handle becomes -1 even with no drawing back end, so a later pass cannot free the
        // same surface again.
        ui.ReaderSurface = -1;
    }
    // True from the pass that opens the drawer, even at progress 0, until the closing slide has
    // finished. The panel therefore keeps its drawer width for the whole closing slide.
    ui.DrawerVisible = open || ui.PurchaseDrawerProgress > 0;
}

// Derives the flags that choose between layouts. Order matters: OrdersReaderLayout reads
// PlayingMapLayout, and TitleHierarchyLayout reads CompactLobbyHeader, so each must follow the
// flag it depends on. Four of them feed geometryDue; TitleHierarchyLayout does not, because
// titleHierarchyPanel applies it afresh in each full pass.
void layoutConditions(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    ui.PlayingMapLayout = c.SessionPhase == 1 && c.LocalPlayerID > 0;
    ui.OrdersReaderLayout = ui.PlayingMapLayout && ui.ReaderKind == 7;
    const bool seatInNewGalaxy = c.LocalPlayerID > 0 && c.CampaignIDHigh == 0;
    const bool directoryLobby =
        s.DirectoryClientActive && s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady;
    // An open text prompt turns the compact header off, and the title hierarchy can then take over
    // if its startup flag is set.
    ui.CompactLobbyHeader =
        c.SessionPhase == 0 && !textPromptShows(g) && (seatInNewGalaxy || directoryLobby);
    ui.LargeEntryLayout = ui.MenuSize == 2 && (c.AccountLoginOpen || textPromptShows(g));
    ui.TitleHierarchyLayout = g.global.StartupTitleHierarchyActive && !ui.CompactLobbyHeader;
}

// The chooser's "Load [Enter]" takes the bottom-right corner at the chooser's 78-unit height;
// a row reaching under it would take the taps meant for what is drawn on top. The panel is the
// one the last pass placed (the next pass follows a change of panel).
int campaignRowsClearOfLoad(Game& g, int rows) {
    const obj_UIController& ui = g.UIController;
    constexpr double kRowsTop = 186, kRowStep = 82, kRowHeight = 78, kRowInset = 10;
    // The label is measured in font 2, then font 1 is put back before either return, so later
    // measuring is not left in the wrong font.
    uiLayoutFont(g, 2);
    const double load =
        uiRoleButtonWidth(uiLabelWidth(g, scr_Text(g, "Load [Enter]")), kRowHeight, ui.GUIWidth);
    uiLayoutFont(g, 1);
    // The button's left edge lies at GUIWidth - 12 - load. Rows that end at or before it cannot
    // pass under the button, so all of them stay.
    if (ui.PanelX + ui.PanelWidth - kRowInset <= ui.GUIWidth - 12 - load) return rows;
    const double cornerTop = ui.GUIHeight - 12 - kRowHeight;
    // Drops rows until the last one ends above the button, but keeps at least one. With GUIHeight
    // 720 and PanelY 80 the corner starts at 630: five rows end at 672, four at 590, so four
    // remain.
    while (rows > 1 && ui.PanelY + kRowsTop + (rows - 1) * kRowStep + kRowHeight > cornerTop)
        --rows;
    return rows;
}

// Runs before the geometry is recomputed, so MapTop and GUIHeight are those the last full pass
// left.
void listPaging(Game& g) {
    obj_UIController& ui = g.UIController;
    obj_ServerController& s = g.ServerController;
    ui.ListPanelY = uiListPanelY(ui.MapTop, ui.GUIHeight);
    s.DirectoryClientRowsPerPage = uiListRowsPerPage(ui.GUIHeight, ui.ListPanelY, 170, 68);
    // 186 and 82 are the row top and row step that campaignRowsClearOfLoad also uses, and
    // gridDefaults uses the same 82 as its button step. Change them together.
    s.CampaignRowsPerPage = uiListRowsPerPage(ui.GUIHeight, ui.ListPanelY, 186, 82);
    if (s.CampaignSelectOpen)
        s.CampaignRowsPerPage = campaignRowsClearOfLoad(g, s.CampaignRowsPerPage);
    // The resume list pages its saved galaxies, not the lobby list.
    const int count = s.DirectoryClientPurpose == 2 && s.DirectoryClientActive
                          ? scr_ClientDirectoryCombinedCount(g)
                      : s.DirectoryClientPurpose == 3 ? s.DirectoryResumeCount
                                                      : s.DirectoryClientListCount;
    // A list that shrank, or a taller window with more rows per page, can leave the page number
    // past the end; this pulls it back to the last page.
    s.DirectoryClientPage =
        std::clamp(s.DirectoryClientPage, 0, uiListLastPage(count, s.DirectoryClientRowsPerPage));
    // Follows the row trimming above, so the selected choice is scrolled into the rows that really
    // fit. An empty list keeps its scroll value.
    if (s.CampaignSelectOpen && s.CampaignChoiceCount > 0)
        s.CampaignChoiceScroll = uiListScrollToVisible(
            s.CampaignChoiceScroll, s.CampaignChoiceIndex, s.CampaignRowsPerPage);
}

bool isSubmit(const std::string& command) {
    return command == "SubmitTurn" || command == "UndoSubmission";
}

// Finds the panel width that the action buttons ask for, so it must run after the screen has
// filled the button list. Submit and undo are left out of the measurement. The floor is 272
// normally and 64 with the drawer visible: a label 150 wide needs a 186 button, which leaves a
// normal panel at 272 but makes a drawer panel 218.
void desiredMainMapPanelWidth(Game& g) {
    obj_UIController& ui = g.UIController;
    double desired = ui.DrawerVisible ? 64 : 272;
    double widest = ui.DrawerVisible ? 32 : 240;
    if (ui.MainMapActions) {
        uiLayoutFont(g, 2);
        for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
            if (isSubmit(ui.ButtonCommandAR[i])) continue;
            double w = std::max(135.0, std::ceil(uiLabelWidth(g, ui.ButtonLabelAR[i]) + 36));
            // The purchase button cannot widen the panel past 165, however long its label is.
            if (ui.ButtonCommandAR[i] == "PurchaseUnit") w = std::min(w, 165.0);
            widest = std::max(widest, w);
        }
        desired = widest + 32;
        uiLayoutFont(g, 1);
    }
    ui.DesiredMainMapPanelWidth = desired;
}

// The window's pixel size, at least 1 each; a back end that draws nothing keeps the size
// last laid out.
std::pair<int, int> windowPixels(Game& g) {
    const obj_UIController& ui = g.UIController;
    if (Drawing* d = g.platform.drawing())
        return {std::max(1, d->windowWidth()), std::max(1, d->windowHeight())};
    // The GUI size serves as pixels only while no pass has stored a pixel size, which amounts to a
    // scale near 1.
    if (ui.PixelWidth > 0 && ui.PixelHeight > 0) return {ui.PixelWidth, ui.PixelHeight};
    return {static_cast<int>(ui.GUIWidth), static_cast<int>(ui.GUIHeight)};
}

// Guards recomputeGeometry, which moves the camera and ends a map drag and so must not run on
// unchanged input. The drawer is not compared directly; it takes part through the desired width,
// whose floor it changes.
bool geometryDue(const obj_UIController& ui, int pw, int ph) {
    return pw != ui.PixelWidth || ph != ui.PixelHeight ||
           ui.PlayingMapLayout != ui.PreviousPlayingMapLayout ||
           ui.OrdersReaderLayout != ui.PreviousOrdersReaderLayout ||
           ui.LargeEntryLayout != ui.PreviousLargeEntryLayout ||
           ui.CompactLobbyHeader != ui.PreviousCompactLobbyHeader ||
           ui.DesiredMainMapPanelWidth != ui.PreviousMainMapPanelWidth;
}

// At GUIWidth 1280 a screen off the playing map gets min(360, 512) = 360. On the playing map a
// desired 272 stays 272, or becomes 480 with menu size 2 and no drawer, where the cap is 55 % of
// the GUI.
double sidePanelWidth(const obj_UIController& ui) {
    double width = std::min(360.0, ui.GUIWidth * 0.4);
    if (ui.PlayingMapLayout)
        width = ui.MenuSize == 2 && !ui.DrawerVisible
                    ? std::min(ui.GUIWidth * 0.55, std::max(480.0, ui.DesiredMainMapPanelWidth))
                    : std::min(360.0, ui.DesiredMainMapPanelWidth);
    // The orders reader can narrow the panel but not widen it. At GUIWidth 960 the limit is 320 +
    // 8 = 328, so a 480 panel shrinks to 328 while a 272 panel stays.
    if (ui.OrdersReaderLayout)
        width = std::min(
            width, std::min(ui.GUIWidth - 16, std::max(280.0, std::floor(ui.GUIWidth / 3))) + 8);
    return width;
}

void recomputeGeometry(Game& g, int pw, int ph) {
    obj_UIController& ui = g.UIController;
    obj_CameraController& cam = g.CameraController;
    // Opening the drawer keeps the camera's corner, so the map does not slide under the
    // pointer; any other change keeps the map's centre.
    const bool drawerChanged = ui.DrawerVisible != ui.PreviousPurchaseLayout;
    // The old corner and centre must be read before the camera's map size is overwritten below.
    // The centre is in world units: half the map's GUI size times WorldScale.
    const double oldX = cam.CameraX, oldY = cam.CameraY;
    const double centreX = cam.CameraX + cam.MapWidth * cam.WorldScale / 2;
    const double centreY = cam.CameraY + cam.MapHeight * cam.WorldScale / 2;
    // Recording the flags here makes geometryDue false until one of them changes again.
    ui.PreviousPurchaseLayout = ui.DrawerVisible;
    ui.PreviousPlayingMapLayout = ui.PlayingMapLayout;
    ui.PreviousOrdersReaderLayout = ui.OrdersReaderLayout;
    ui.PreviousLargeEntryLayout = ui.LargeEntryLayout;
    ui.PreviousCompactLobbyHeader = ui.CompactLobbyHeader;
    ui.PreviousMainMapPanelWidth = ui.DesiredMainMapPanelWidth;

    ui.PixelWidth = pw;
    ui.PixelHeight = ph;
    const double scale = uiGuiScale(pw, ph, ui.PlayingMapLayout);
    ui.GUIWidth = pw / scale;
    ui.GUIHeight = ph / scale;
    if (Drawing* d = g.platform.drawing()) d->setGuiScale(scale);

    ui.MapTop = ui.CompactLobbyHeader ? 36 : 80;
    // Off the playing map, a side column needs enough width, enough height and a wide shape: 1280
    // by 720 qualifies, while 900 by 720 has a ratio of 1.25 and gets the band below the map.
    ui.SidePanel = ui.PlayingMapLayout ||
                   (ui.GUIWidth >= 900 && ui.GUIHeight >= 540 && ui.GUIWidth / ui.GUIHeight >= 1.3);
    if (ui.SidePanel) {
        ui.PanelWidth = sidePanelWidth(ui);
        ui.MapWidth = ui.GUIWidth - ui.PanelWidth;
        ui.MapHeight = ui.GUIHeight - ui.MapTop;
        ui.PanelX = ui.MapWidth;
        ui.PanelY = ui.MapTop;
    } else {
        ui.MapWidth = ui.GUIWidth;
        // A GUI shorter than the header and band leaves no map at all, never a negative one.
        ui.MapHeight = std::max(0.0, ui.GUIHeight - ui.MapTop - kPanelBandHeight);
        ui.PanelX = 0;
        ui.PanelY = ui.MapTop + ui.MapHeight;
        ui.PanelWidth = ui.GUIWidth;
    }
    ui.FooterY = ui.PanelY + 316;

    cam.MapWidth = ui.MapWidth;
    cam.MapHeight = ui.MapHeight;
    cam.MapTop = ui.MapTop;
    cam.GUIWidth = ui.GUIWidth;
    cam.GUIHeight = ui.GUIHeight;
    // Keeping the centre means shifting the corner by half the size change. If the map narrows
    // from 1000 to 800 at WorldScale 2, CameraX grows by 200.
    cam.CameraX = drawerChanged ? oldX : centreX - ui.MapWidth * cam.WorldScale / 2;
    cam.CameraY = drawerChanged ? oldY : centreY - ui.MapHeight * cam.WorldScale / 2;
    // Comes after the camera has its new map size and corner, so the command works on the new
    // layout.
    scr_CameraCommand(g, "Layout", 0, 0);
    // A drag that began on the old map ends with it.
    g.InputController.MapCaptured = false;
}

// Menu size 2 gets a larger panel and taller buttons; both sizes shrink to leave 12 units at each
// side of a small GUI. At 1280 by 720 the large panel is 980 by 380 at (150, 170), with choices
// 462 wide starting at y 390.
void tutorialPanelBase(obj_UIController& ui) {
    const bool large = ui.MenuSize == 2;
    const double w = std::min(large ? 980.0 : 620.0, ui.GUIWidth - 24);
    const double h = std::min(large ? 380.0 : 280.0, ui.GUIHeight - 24);
    ui.TutorialChoiceHeight = large ? 64 : 34;
    ui.TutorialDismissHeight = large ? 60 : 32;
    ui.TutorialPanelWidth = w;
    ui.TutorialPanelHeight = h;
    ui.TutorialPanelX = (ui.GUIWidth - w) / 2;
    ui.TutorialPanelY = (ui.GUIHeight - h) / 2;
    ui.TutorialChoiceWidth = (w - 56) / 2;
    ui.TutorialChoiceY = ui.TutorialPanelY + h - (large ? 160 : 92);
    ui.TutorialButtonWidth = std::min(large ? 360.0 : 220.0, w - 32);
}

// Needed even when the geometry was not recomputed, because titleHierarchyPanel overwrites these
// fields. Without it, leaving the title would keep the centred panel until the next resize or
// layout change.
void panelRectangle(obj_UIController& ui) {
    if (ui.SidePanel) {
        ui.PanelWidth = ui.GUIWidth - ui.MapWidth;
        ui.PanelX = ui.MapWidth;
        ui.PanelY = ui.MapTop;
    } else {
        ui.PanelWidth = ui.GUIWidth;
        ui.PanelX = 0;
        ui.PanelY = ui.MapTop + ui.MapHeight;
    }
}

void titleHierarchyPanel(obj_UIController& ui) {
    if (!ui.TitleHierarchyLayout) return;
    // At GUIWidth 1280 the panel is 760 wide at x 260. The 240 minimum wins on a very narrow GUI.
    ui.PanelWidth = std::max(240.0, std::min(760.0, ui.GUIWidth - 24));
    ui.PanelX = (ui.GUIWidth - ui.PanelWidth) / 2;
    ui.PanelY = uiListPanelY(ui.MapTop, ui.GUIHeight);
}

// The plain lobby lists one line per seat of the mirror under its panel texts.
void lobbyRoster(Game& g, const ScreenRow& screen, double lines) {
    obj_UIController& ui = g.UIController;
    // These defaults stand for screens without a roster; gridDefaults reads a bottom of 0 as no
    // roster.
    ui.LobbyRosterStep = 18;
    ui.LobbyRosterBottom = 0;
    if (std::string_view(screen.name) != "Lobby" || ui.CompactLobbyHeader || lines <= 0) return;
    uiLayoutFont(g, 0);
    Drawing* d = g.platform.drawing();
    const double line = d != nullptr ? d->textHeight("Ag") : 0;
    uiLayoutFont(g, 1);
    ui.LobbyRosterStep = std::max(18.0, line + 2);
    // Only the gaps between lines use the step, and the last line adds its own height. Four lines
    // of height 22 give a step of 24 and end at PanelY + 210.
    ui.LobbyRosterBottom = ui.PanelY + 116 + (lines - 1) * ui.LobbyRosterStep + line;
}

// Sets the grid's start, step and button size through successive overrides, so a later case wins
// over an earlier one. The list must already be filled, since ButtonCount decides how tightly the
// rows are packed.
void gridDefaults(Game& g, const ScreenRow& screen) {
    obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    ui.ButtonWidth = uiGridButtonWidth(ui.PanelWidth);
    ui.ButtonHeight = 30;
    ui.ButtonStep = 36;
    ui.GridBaseY = ui.PanelY + 112;
    if (screen.bodyText != nullptr) screen.bodyText(g);
    // Records where body text pushed the grid down; 0 means that it did not move the start.
    ui.BodyTextGridY = ui.GridBaseY > ui.PanelY + 112 ? ui.GridBaseY : 0;
    if (ui.MainMapActions && ui.PlayingMapLayout) ui.GridBaseY = ui.ActionPlateTop + 64;
    // One roster line of 18 per seat above the lobby's buttons, further apart where the text
    // size makes the lines taller, and the buttons below the last line's letters.
    const double rosterLines = std::max(0, std::min(s.NetworkSeatCapacity, c.PlayerCount));
    lobbyRoster(g, screen, rosterLines);
    if (c.SessionPhase == 0 && s.NetworkMode == 1 && !c.ColorSelectOpen)
        ui.GridBaseY = ui.PanelY + 116 + rosterLines * 18;
    if (ui.LobbyRosterBottom > 0) ui.GridBaseY = std::max(ui.GridBaseY, ui.LobbyRosterBottom + 4);
    ui.FooterY = ui.PanelY + 316;
    // Replaces the starts chosen above. Eight roster lines need 94 + 144 = 238, so the 258 minimum
    // holds; ten need 274.
    if (ui.CompactLobbyHeader)
        ui.GridBaseY = std::max(ui.PanelY + 258, ui.PanelY + 94 + rosterLines * 18);
    if (c.SessionPhase == 0) {
        // Two buttons share a row and an odd one takes a row of its own. Ten buttons with 136
        // units left give a step of 27.2 and a height of 23.2; the step stays between 24 and 36.
        const double rows = std::max(1, (ui.ButtonCount + 1) / 2);
        ui.ButtonStep = std::min(36.0, std::max(24.0, (ui.GUIHeight - 24 - ui.GridBaseY) / rows));
        ui.ButtonHeight = std::min(30.0, ui.ButtonStep - 4);
    }
    if (ui.CompactLobbyHeader) ui.ButtonHeight = 30;
    if (s.CampaignSelectOpen) {
        ui.ButtonStep = 82;
        ui.ButtonHeight = 78;
    }
    if (c.MoveShipMenuOpen && !c.CheatMenuOpen) {
        ui.ButtonHeight = 30;
        ui.ButtonStep = 34;
    }
}

}  // namespace

// Sizes below 1 are raised to 1, so the scale stays positive and callers can divide by it. A 1920
// by 1080 window gives 1.5, 800 by 600 gives 1, and 480 by 270 gives 0.75. The playing map limit
// keeps the GUI at least 540 units tall: 1280 by 500 drops from 1 to about 0.93.
double uiGuiScale(double width, double height, bool playingMap) {
    const double w = std::max(1.0, width), h = std::max(1.0, height);
    const double scale = std::min({w / 640, h / 360, std::max(1.0, std::min(w / 1280, h / 720))});
    return playingMap ? std::min(scale, h / 540) : scale;
}

// Callers compare the sum for inequality, which works while the counters only grow; one falling as
// another rises could cancel out.
uint64_t uiScreenRevision(const Game& g) {
    return g.ClientController.ScreenRevision.value +
           g.ServerController.AccountScreenRevision.value +
           g.ServerController.NetworkScreenRevision.value;
}

void uiLayoutFrameBegin(Game& g) {
    obj_UIController& ui = g.UIController;
    const int64_t now = g.platform.clock().timerUs();
    // The time is assigned, not added, so time no pass used is dropped. A negative stored time or
    // a clock that has not advanced gives 0, and the drawer stays still.
    ui.DrawerSlideDueUs =
        ui.LayoutFrameTimerUs >= 0 && now > ui.LayoutFrameTimerUs ? now - ui.LayoutFrameTimerUs : 0;
    ui.LayoutFrameTimerUs = now;
}

bool uiLayoutDue(Game& g, uint64_t revision) {
    const obj_UIController& ui = g.UIController;
    if (revision != ui.LayoutRevisionSeen) return true;
    Drawing* d = g.platform.drawing();
    // Without a drawing back end there is no window to compare, so the revision alone decides.
    return d != nullptr &&
           (d->windowWidth() != ui.PixelWidth || d->windowHeight() != ui.PixelHeight);
}

void uiRelayoutIfDue(Game& g) {
    if (uiLayoutDue(g, uiScreenRevision(g))) scr_UpdateLayout(g);
}

std::span<const LayoutStep> layoutSteps() {
    return kSteps;
}

namespace {

// The star footer's plate starts 24 above FooterY. A panel button that reaches below that line
// (large menus make them taller) would stand across the plate's edge: the footer moves down
// until its plate clears the button by 8.
void footerClearOfPanelButtons(obj_UIController& ui) {
    const double plateTop = ui.FooterY - 24;
    double bottom = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size() && i < ui.ButtonYAR.size(); ++i) {
        const double top = ui.ButtonYAR[i];
        // Counts a button only if it has width, reaches into the panel and straddles the plate's
        // top line. Buttons wholly above the line or starting at or below it do not move the
        // footer.
        if (ui.ButtonWidthAR[i] <= 0 || ui.ButtonXAR[i] + ui.ButtonWidthAR[i] <= ui.PanelX ||
            top >= plateTop || top + ui.ButtonHeight <= plateTop)
            continue;
        bottom = std::max(bottom, top + ui.ButtonHeight);
    }
    // With FooterY 396 the plate starts at 372. A button from 350 to 410 crosses it, so the footer
    // moves to 442 and the plate to 418, 8 below the button.
    if (bottom > 0) ui.FooterY = bottom + 24 + 8;
}

}  // namespace

void scr_UpdateLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    // Stored before the early returns, so a pass that ends early still counts as having seen this
    // revision. A revision bumped during the pass leaves another one due.
    ui.LayoutRevisionSeen = uiScreenRevision(g);
    ui.SelectedRaceEmblemFrame = scr_SelectedRaceEmblemFrame(g);
    // Clearing ahead of the early returns keeps the previous screen's buttons from staying
    // clickable under a startup or private seat panel.
    uiButtonClear(ui);
    ui.LayoutScreen = {};
    drawerSlide(g);
    // Passes that end early keep the last geometry; the next full pass applies any resize.
    if (scr_GalaxyStartupActive(g)) return;
    if (privateSeatApprovalLayout(g) || privatePairPanelLayout(g)) return;
    listPaging(g);
    layoutConditions(g);

    // Reset before the screen's layout runs, so a value left by the previous screen cannot widen
    // this panel.
    ui.MainMapActions = false;
    const ScreenRow& screen = screenPick(g);
    ui.LayoutScreen = screen.name;
    if (screen.layout != nullptr) screen.layout(g);
    if (g.ClientController.ColorSelectOpen) runSteps(g, LayoutPhase::ColorPickerButtons);

    // Depends on the button list just filled, and geometryDue depends on its result, so it belongs
    // between the two.
    desiredMainMapPanelWidth(g);
    const auto [pw, ph] = windowPixels(g);
    if (geometryDue(ui, pw, ph)) recomputeGeometry(g, pw, ph);
    tutorialPanelBase(ui);
    panelRectangle(ui);
    runSteps(g, LayoutPhase::ActionPlate);
    ui.LobbyLayoutActive = ui.CompactLobbyHeader;
    if (ui.LobbyLayoutActive) runSteps(g, LayoutPhase::InlineLobbyGeometry);
    titleHierarchyPanel(ui);
    if (g.ClientController.ColorSelectOpen) runSteps(g, LayoutPhase::ColorPickerGeometry);
    gridDefaults(g, screen);
    uiGridPlaceButtons(g);
    runSteps(g, LayoutPhase::ScreenPlacement);
    // A screen's placement runs once, either here or after the inline lobby has placed its parts.
    // placeOverLobby picks the later slot, so such a screen has the last word on positions.
    if (screen.place != nullptr && !screen.placeOverLobby) screen.place(g);
    runSteps(g, LayoutPhase::InlineLobbyPlacement);
    if (screen.place != nullptr && screen.placeOverLobby) screen.place(g);
    runSteps(g, LayoutPhase::TitleMenus);
    uiPlaceBackButtons(g);
    runSteps(g, LayoutPhase::LargeMenuReflow);
    runSteps(g, LayoutPhase::BottomAlign);
    // Waits for the reflow and bottom alignment, because it compares the footer with the buttons'
    // positions after those steps.
    footerClearOfPanelButtons(ui);
    uiGalaxyOptionsHelpStep(g, ui.LobbyLayoutActive);
    uiPlaceNavigationRoles(g);
    runSteps(g, LayoutPhase::AfterCorners);
    runSteps(g, LayoutPhase::TutorialTarget);
    // The reader's panel from the geometry above, so that drawing only reads it.
    scr_ReaderLayout(g);
    victoryLayout(g);
    // The program draws straight to the window: there is no main render surface to resize.
}
