/*
 * Draws one whole frame in a fixed order and reports how it ended. Views that own the window are
 * tried first, and each ends the frame early. Otherwise the layout and game state are copied into
 * f.v, the plate slots are reported, and then come backdrops, header, screen, buttons, reader and
 * overlays, with later drawing landing on top of earlier. The parts share the GuiFrame, whose
 * values and plate variants must be set before the backdrops use them. Steps run through a table
 * indexed by GuiFrameStep, and guiFrameCoversWorld tells whether a reader page hides the rest.
 */
#include "screens/gui_frame.h"

#include <algorithm>
#include <vector>

#include "client/star_selection.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/seat_proof_gate.h"
#include "screens/dialogs/private_seat_panels.h"
#include "screens/frame_header.h"
#include "screens/ingame/footer.h"
#include "screens/ingame/hud.h"
#include "screens/ingame/overlays.h"
#include "screens/ingame/plan_your_turn.h"
#include "screens/reader/reader_draw.h"
#include "screens/replay/turn_replay_draw.h"
#include "screens/screen_table.h"
#include "screens/title/startup_presentation.h"
#include "screens/tutorials/tutorial_popup.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/progress_drawing.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPointerRing{0xFF, 0xFF, 0x00};
constexpr Rgb kSeparator{0x43, 0x5B, 0x74};
constexpr double kTitleArtWidth = 1672, kTitleArtHeight = 941;
constexpr double kGraniteWidth = 1280, kGraniteHeight = 720;

// The title art scaled uniformly to fit the window and centred.
void drawTitleArt(const Game& g, Drawing& d, double w, double h) {
    const int art = uiArtSprite(g, "back_TitleScreen");
    // Without the sprite nothing is drawn, and the granite laid down before it stays visible.
    if (!d.spriteExists(art)) return;
    // The smaller ratio wins, so the art is never cropped. A window of 1672 by 1000 gives a scale
    // of 1 and a margin of 29.5 above and below.
    const double k = std::min(w / kTitleArtWidth, h / kTitleArtHeight);
    d.drawSprite(art, 0, (w - kTitleArtWidth * k) / 2, (h - kTitleArtHeight * k) / 2, k, k, 0,
                 kWhite, 1);
}

// Phases 0 and 1: the intro video, then the title with its prompt or menus.
bool startupPresentation(const GuiFrame& f) {
    return scr_DrawStartupPresentation(f.g, f.d);
}

// The viewer draws itself over the screens after the frame; here the screens only learn that
// it is open.
bool combatReplayOpen(const GuiFrame& f) {
    return f.g.CombatReplay.Exists;
}

// The turn replay owns the whole screen: its bars and controls stand in for every screen.
bool turnReplayOpen(const GuiFrame& f) {
    // True means the frame has been drawn completely, and scr_UIGuiDraw stops there; false lets
    // the next view try.
    if (!f.g.TurnReplay.Exists) return false;
    scr_TurnReplayDraw(f.g, f.d);
    return true;
}

// Rows must stand in the order of GuiFrameStep, because guiFrameRun uses the enum value as the
// index. The names are not checked against it, so a swapped pair would compile and run the wrong
// step.
const std::array<GuiFrameStepRow, static_cast<size_t>(GuiFrameStep::Count)> kSteps{{
    {"StartupPresentation", startupPresentation},
    {"TurnReplayOpen", turnReplayOpen},
    {"CombatReplayOpen", combatReplayOpen},
    {"StarFooter", starFooterDraw},
    {"ReaderPanel", scr_DrawReader},
    {"PurchaseRail", purchaseRailDraw},
    {"HudBalance", hudBalanceDraw},
    {"GalaxyOptionsHelp", galaxyOptionsHelpDraw},
    {"VictoryOverlay", victoryOverlayDraw},
    {"TutorialOverlay", tutorialOverlayDraw},
}};

// Empty or inverted rectangles are skipped, as they would give a zero or negative scale. The
// sprite is stretched on each axis by itself: an area of 640 by 720 gets scales 0.5 and 1.
void granite(const GuiFrame& f, double left, double top, double right, double bottom) {
    if (!(right > left) || !(bottom > top)) return;
    f.d.drawSprite(uiArtSprite(f.g, "back_UIGranite"), 0, left, top, (right - left) / kGraniteWidth,
                   (bottom - top) / kGraniteHeight, 0, kWhite, 1);
}

// Takes the look stored for the slot by reportPlates, which therefore has to run earlier in the
// same frame.
void plate(const GuiFrame& f, int slot, double left, double top, double right, double bottom,
           bool openBottom = false) {
    scr_DrawMenuPlate(f.g, f.d, left, top, right, bottom, f.variant[size_t(slot)], openBottom,
                      kPlateTint);
}

void reportPlates(GuiFrame& f) {
    const GuiFrameValues& v = f.v;
    const bool quiet = v.ReaderKind == 0 && !v.GalaxyOptionsHelpOpen && !v.TestScenarioPanelShown;
    // Slot 6 is the fallback panel: it shows only when no other surface claims the place and no
    // reader, help or test panel is open.
    const bool side = !(v.TitleHierarchySurface || v.LobbyLayoutActive || v.ActionPlateShown ||
                        v.StarFooterShown) &&
                      quiet;
    const std::pair<int, bool> slots[] = {
        {0, v.StarFooterShown},
        {1, v.ActionPlateShown},
        {2, v.LobbyLayoutActive},
        {3, v.LobbyLayoutActive},
        {4, v.LobbyLayoutActive},
        {5, v.TitleHierarchySurface && quiet},
        {6, side},
        {7, v.TestScenarioPanelShown && !v.GalaxyOptionsHelpOpen},
        {9, v.GalaxyOptionsHelpOpen},
    };
    // Hidden slots are passed on as well, with shown false, so each listed slot is told its state
    // in every full frame. Slot 10 is missing because the overlays settle it at the end of
    // scr_UIGuiDraw.
    for (const auto& [slot, shown] : slots)
        f.variant[size_t(slot)] = scr_UIPlateVariant(f.g, f.plates, slot, shown);
}

void drawBackdrops(const GuiFrame& f) {
    const GuiFrameValues& v = f.v;
    const double W = v.GUIWidth, H = v.GUIHeight;
    const double panelRight = v.PanelX + v.PanelWidth;
    if (v.TitleHierarchySurface) {
        granite(f, 0, 0, W, H);
        drawTitleArt(f.g, f.d, W, H);
        const obj_ServerController& s = f.g.ServerController;
        // These two screens use the whole window, so a second granite layer covers the title art
        // and the plate spans the full area. Other title screens keep the art beside a plate on
        // the panel.
        if (s.CampaignSelectOpen || s.DirectoryClientActive) {
            granite(f, 0, 0, W, H);
            plate(f, 5, 0, 0, W, H);
        } else {
            plate(f, 5, v.PanelX, v.PanelY, panelRight, H - 12);
        }
        return;
    }
    if (v.MenuSize == 2 && v.MainMapActions) granite(f, v.PanelX, v.PanelY, panelRight, H);
    if (v.LobbyLayoutActive)
        granite(f, 0, 0, W, H);
    else if (f.plates.UIPlateVisibleAR[6])
        plate(f, 6, v.PanelX, v.PanelY, panelRight, H);
    // The plate is drawn with an open bottom and runs 8 past the window's lower edge.
    if (v.StarFooterShown) plate(f, 0, v.PanelX + 8, v.FooterY - 24, panelRight - 8, H + 8, true);
    if (v.ActionPlateShown)
        scr_DrawTallMenuPlate(f.g, f.d, v.ActionPlateLeft, v.ActionPlateTop, W, v.ActionPlateBottom,
                              f.variant[1]);
    // The action plate marks the panel's edge itself, so the separator line is drawn only without
    // it.
    if (v.SidePanel && !v.ActionPlateShown) {
        f.d.setColour(kSeparator);
        f.d.line(v.MapWidth, v.MapTop, v.MapWidth, H, 1);
        f.d.setColour(kWhite);
    }
}

bool isSubmitButton(std::string_view command) {
    return command == "SubmitTurn" || command == "UndoSubmission";
}

// The submit buttons come after the footer; the campaign chooser draws its own rows.
bool isPlainButton(std::string_view command) {
    // Together with isSubmitButton this splits the buttons into two passes with no overlap, so no
    // button is drawn twice. CampaignSelectRow belongs to neither.
    return !isSubmitButton(command) && command != "CampaignSelectRow";
}

// The plain pass while the current orders report covers the plan panel's actions.
bool isPlainUncoveredButton(std::string_view command) {
    return isPlainButton(command) && !mainMapActionCommand(command);
}

}  // namespace

// The viewer draws itself over the screens after the frame; here the screens only learn that
// it is open.
bool combatReplayOpen(const GuiFrame& f) {
    return f.g.CombatReplay.Exists;
}

const std::array<GuiFrameStepRow, static_cast<size_t>(GuiFrameStep::Count)>& guiFrameSteps() {
    return kSteps;
}

// The meaning of the result depends on the step: for the startup and turn replay steps true ends
// the frame, for the two overlays it says that they drew.
bool guiFrameRun(const GuiFrame& f, GuiFrameStep step) {
    return kSteps[static_cast<size_t>(step)].run(f);
}

GuiFrameValues guiFrameValues(const Game& g, bool combatReplayOpen) {
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    GuiFrameValues v;
    v.GUIWidth = ui.GUIWidth;
    v.GUIHeight = ui.GUIHeight;
    v.MapTop = ui.MapTop;
    v.MapWidth = ui.MapWidth;
    v.MapHeight = ui.MapHeight;
    v.PanelX = ui.PanelX;
    v.PanelY = ui.PanelY;
    v.PanelWidth = ui.PanelWidth;
    v.FooterY = ui.FooterY;
    v.SidePanel = ui.SidePanel;
    v.ActionPlateLeft = ui.ActionPlateLeft;
    v.ActionPlateTop = ui.ActionPlateTop;
    v.ActionPlateBottom = ui.ActionPlateBottom;
    v.MainMapActions = ui.MainMapActions;
    v.LobbyLayoutActive = ui.LobbyLayoutActive;
    v.MenuSize = ui.MenuSize;
    v.ReaderKind = ui.ReaderKind;
    v.PurchaseDrawerProgress = ui.PurchaseDrawerProgress;
    v.GalaxyOptionsHelpOpen = ui.GalaxyOptionsHelpOpen;
    v.TutorialOpen = ui.TutorialOpen;
    // The title surface and the lobby layout exclude each other here, so drawBackdrops can return
    // after the title branch without missing the lobby.
    v.TitleHierarchySurface = g.global.StartupTitleHierarchyActive && !ui.LobbyLayoutActive;
    v.CombatReplayOpen = combatReplayOpen;
    v.TestScenarioPanelShown = c.CheatMenuOpen && c.TestScenarioMenuOpen;

    v.DisplayedStarID = clientDisplayedStar(c);
    // Star ids count from 1. An id of 0 becomes index -1, which FooterStarValid rejects; with 40
    // stars, id 40 gives the last valid index, 39.
    v.DisplayedStarIndex = v.DisplayedStarID - 1;

    v.StarFooterShown = c.SessionPhase == 1 && !s.CampaignSelectOpen && !c.TextEntryOpen &&
                        !c.CheatMenuOpen && !c.TurnLogOpen && !c.PurchaseMenuOpen &&
                        !(ui.PurchaseDrawerProgress > 0) && ui.ReaderKind == 0 && !combatReplayOpen;
    v.FooterStarValid =
        v.DisplayedStarIndex >= 0 && v.DisplayedStarIndex < c.StarCount && !c.PurchaseMenuOpen;
    // The star footer has its own conditions, so both plates can be shown in one frame.
    v.ActionPlateShown = ui.MainMapActions && c.SessionPhase == 1 && c.LocalPlayerID > 0 &&
                         ui.ReaderKind == 0 && !combatReplayOpen;
    return v;
}

void guiFrameDrawButtons(const GuiFrame& f, bool (*keep)(std::string_view command)) {
    const obj_UIController& ui = f.g.UIController;
    // The shortest array limits the loops, and a negative ButtonCount is raised to 0 before the
    // cast, so the indexing below stays in range.
    const size_t n = std::min({size_t(std::max(0, ui.ButtonCount)), ui.ButtonCommandAR.size(),
                               ui.ButtonLabelAR.size(), ui.ButtonValueAR.size(),
                               ui.ButtonXAR.size(), ui.ButtonYAR.size(), ui.ButtonWidthAR.size()});
    auto drawn = [&](size_t k) { return ui.ButtonWidthAR[k] > 0 && keep(ui.ButtonCommandAR[k]); };
    // The directory's buttons side by side in a row (one top, one width) share one label scale,
    // the smallest any of them needs: one label shrunk alone reads as a different font.
    auto directory = [&](size_t k) { return ui.ButtonCommandAR[k].rfind("Directory", 0) == 0; };
    // A scale of 1 means no shrinking; only directory buttons that are drawn in this pass get a
    // measured value.
    std::vector<double> fit(n, 1);
    for (size_t k = 0; k < n; ++k)
        if (drawn(k) && directory(k))
            fit[k] = uiButtonLabelFit(f.g, f.d, ui.ButtonWidthAR[k], ui.ButtonHeight,
                                      ui.ButtonLabelAR[k], ui.ButtonCommandAR[k]);
    for (size_t k = 0; k < n; ++k) {
        if (!drawn(k)) continue;
        double most = 1;
        // Other buttons skip this loop and keep 1. If three directory buttons in a row need 1, 0.8
        // and 0.9, all three are drawn at 0.8 at most. Top and width are compared exactly, so a
        // row must be laid out with identical values.
        for (size_t j = 0; j < n && directory(k); ++j)
            if (drawn(j) && directory(j) && ui.ButtonYAR[j] == ui.ButtonYAR[k] &&
                ui.ButtonWidthAR[j] == ui.ButtonWidthAR[k])
                most = std::min(most, fit[j]);
        uiDrawButtonAtMost(f.g, f.d, ui.ButtonXAR[k], ui.ButtonYAR[k],
                           ui.ButtonXAR[k] + ui.ButtonWidthAR[k], ui.ButtonYAR[k] + ui.ButtonHeight,
                           ui.ButtonLabelAR[k], ui.ButtonCommandAR[k], ui.ButtonValueAR[k], most);
    }
}

bool guiFrameCoversWorld(const Game& g) {
    // The views that end the frame before the reader's step, in scr_UIGuiDraw's order.
    if (galaxyStartupProgress(g).visible || g.global.StartupPresentationPhase < 2 ||
        g.TurnReplay.Exists || scr_PrivateSeatApprovalRequest(g) != nullptr ||
        g.ServerController.PrivatePairPanel || g.ClientController.CheatMenuOpen)
        return false;
    // Past the checks above the reader step will run, so its own answer decides. The cheat menu is
    // among those checks because it suppresses that step without ending the frame.
    return readerCoversWindow(g);
}

GuiFrameReport scr_UIGuiDraw(const Game& g, Drawing& d, PlateSlots& plates) {
    GuiFrameReport report;
    GuiFrame f{g, d, plates};
    // The early views receive f before guiFrameValues has run, so the window size is the only part
    // of f.v set for them.
    f.v.GUIWidth = g.UIController.GUIWidth;
    f.v.GUIHeight = g.UIController.GUIHeight;
    // An early exit skips reportPlates, so the plates are hidden here instead of keeping their
    // state from the previous frame.
    auto exitWith = [&](std::string_view why) {
        scr_UIPlateHideAll(g, plates);
        report.exit = why;
        return report;
    };

    // 1-3: whole-window views own the frame.
    if (scr_GalaxyStartupDraw(g, d)) return exitWith("GalaxyStartup");
    if (guiFrameRun(f, GuiFrameStep::StartupPresentation)) return exitWith("StartupPresentation");
    if (guiFrameRun(f, GuiFrameStep::TurnReplayOpen)) return exitWith("TurnReplay");

    // 4-5: the host's private-seat panels hide every other screen.
    report.approvalStepReached = true;
    // A pending seat request is shown before the pairing panel if both are present, and the
    // pairing panel gets its turn once no request is returned.
    if (const PrivateSeatRequest* claim = scr_PrivateSeatApprovalRequest(g)) {
        scr_UIPlateHideAll(g, plates);
        privateSeatApprovalDraw(f, *claim);
        report.approvalPromptDrawn = true;
        report.exit = "SeatApproval";
        return report;
    }
    if (g.ServerController.PrivatePairPanel) {
        scr_UIPlateHideAll(g, plates);
        privatePairPanelDraw(f);
        report.exit = "PairingPanel";
        return report;
    }

    // 6: a clean drawing state, the frame values and the plate slots before anything else.
    d.setAlpha(1);
    d.setColour(kWhite);
    d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(g, d, 1);
    // Replaces the whole of f.v, including the size set at the start. It must come before
    // reportPlates and drawBackdrops, which take their decisions from it.
    f.v = guiFrameValues(g, guiFrameRun(f, GuiFrameStep::CombatReplayOpen));
    reportPlates(f);

    drawBackdrops(f);
    frameHeaderDraw(f);
    report.panel = screenDraw(f);
    // A full-window page takes every tap, so the buttons it hides are not drawn beneath it; the
    // victory panel draws the list (its own two buttons) itself.
    const bool page = guiFrameCoversWorld(g) || victoryOverlayShows(g);
    const bool covered = planPanelUnderSidePage(g);
    // While a side page covers the plan panel, this pass leaves out the map actions and the submit
    // pass below is skipped, so no covered button shows through.
    if (!page) guiFrameDrawButtons(f, covered ? isPlainUncoveredButton : isPlainButton);
    if (f.v.StarFooterShown) guiFrameRun(f, GuiFrameStep::StarFooter);
    if (!covered && !page) guiFrameDrawButtons(f, isSubmitButton);
    if (!g.ClientController.CheatMenuOpen) guiFrameRun(f, GuiFrameStep::ReaderPanel);
    guiFrameRun(f, GuiFrameStep::PurchaseRail);
    guiFrameRun(f, GuiFrameStep::HudBalance);
    guiFrameRun(f, GuiFrameStep::GalaxyOptionsHelp);
    // Both overlays run and their results are kept, because the slot they share may be released
    // only after both have answered.
    const bool victory = guiFrameRun(f, GuiFrameStep::VictoryOverlay);
    const bool tutorial = guiFrameRun(f, GuiFrameStep::TutorialOverlay);
    // The two overlays share a slot: hidden only in a frame that draws neither.
    if (!victory && !tutorial) scr_UIPlateVariant(g, plates, 10, false);

    // 15: the pointer ring, leaving the colour white.
    d.setAlpha(1);
    // Drawn last so that the ring lies over everything else in this frame; the early exits return
    // without it.
    d.setColour(kPointerRing);
    d.circleOutline(g.InputController.PointerX, g.InputController.PointerY, 3);
    d.setColour(kWhite);
    return report;
}
