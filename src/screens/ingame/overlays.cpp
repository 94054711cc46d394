/*
 * Lays out and paints two layers that cover the window with a dark veil: a help page of text lines
 * with a close button, and a victory panel with two buttons. A draw step whose layer is closed
 * returns false and paints nothing. The victory rectangles come from one pure function of the
 * window size, which both the layout pass and the draw step call, so registered and painted
 * buttons agree as long as both see the same size. The help shares its close rectangle in the same
 * way between drawing, line spacing and the visible-button list.
 */
#include "screens/ingame/overlays.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "screens/gui_frame.h"
#include "text/text.h"
#include "ui/button_drawing.h"
#include "ui/input_step.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kHelpText{0xDE, 0xE7, 0xE6};
constexpr Rgb kVictoryTitle{0xE6, 0xF0, 0xF3};
constexpr Rgb kVictoryGalaxy{0x71, 0xD6, 0xE1};
constexpr double kVeilAlpha = 0.78;
constexpr int kHelpSlot = 9;
constexpr int kOverlaySlot = 10;
constexpr double kEmblemScale = 0.32;

// The first six lines explain a new galaxy's settings; the rest a server directory's lobby.
constexpr const char* kHelpLines[] = {
    "Time: 1-7 days per turn; a missed turn passes at the next hour.",
    "NPCs: fill open faction seats. With NPCs off, at least two humans must play.",
    "Anonymous: opponent names and Human/NPC status are hidden.",
    "Casual: shows Human or NPC with the race, but hides player names.",
    "Friendly: shows human names with races and labels NPC races.",
    "Galaxy Size: 3x3 through 10x10; up to 5 through 50 factions.",
    "Lobby open: 1-7 days; blocked lobbies need creator attention, then close after 48 hours.",
    "Only human may start: allow one human when NPCs are on.",
    "Start below capacity: allow two or more humans with NPCs off.",
    ("Auto-Start: when eligible, wait twelve hours for last-call joining, then recheck all "
     "joined humans are Ready."),
    "Auto-Start min humans: defaults to full capacity; manual Start ignores it.",
    "At the deadline, Auto-Start ignores that minimum with 2+ Ready humans if other rules pass.",
    "With one Ready human, the creator gets 48 hours to play with NPCs or erase the lobby.",
    "Publish Galaxy: creator Ready lists the lobby and locks its settings.",
};
// Counts entries from the start of kHelpLines, so the order of that table matters: a line inserted
// among the first six pushes the sixth out of the new galaxy's help unless this number grows too.
constexpr int kNewGalaxyLines = 6;

// The victory panel's buttons, top to bottom.
struct VictoryButton {
    const char* command;
    const char* label;
    // A pointer to member, so one table row can read its y from the controller during layout and
    // from a local VictoryGeometry while drawing.
    double VictoryGeometry::*y;
};
constexpr VictoryButton kVictoryButtons[] = {
    {"VictoryFinalReport", "Final report [Enter]", &VictoryGeometry::VictoryReportY},
    {"VictoryMainMenu", "Main Menu [Esc]", &VictoryGeometry::VictoryMenuY},
};

// Leaves full alpha and white behind, so what is drawn next does not inherit the veil's black or
// its transparency.
void veil(const GuiFrame& f) {
    f.d.setColour(kBlack);
    f.d.setAlpha(kVeilAlpha);
    f.d.fillRect(0, 0, f.v.GUIWidth, f.v.GUIHeight);
    f.d.setAlpha(1);
    f.d.setColour(kWhite);
}

// The help's close button: centred, its bottom 11 units above the help's.
struct HelpClose {
    double x, y, width, height;
};
// In a help page 600 wide at x 100, the normal button is 164 wide and starts at 100 + (600 - 164)
// / 2 = 318.
HelpClose helpClose(const obj_UIController& ui) {
    const bool large = ui.MenuSize == 2;
    const double bw = large ? 328 : 164, bh = large ? 64 : 32;
    return {ui.GalaxyHelpX + (ui.GalaxyHelpWidth - bw) / 2,
            ui.GalaxyHelpY + ui.GalaxyHelpHeight - 11 - bh, bw, bh};
}

}  // namespace

// The panel keeps 16 units free on each side of a small window and stops growing at 720 by 420. A
// 1280 by 720 window puts it at (280, 150) with 340 wide buttons at x 470, the report at y 454 and
// the menu at 510: 48 high each, 8 apart, the lower one ending 12 above the panel's bottom. A 400
// by 300 window gives a 368 by 268 panel and buttons 328 wide.
VictoryGeometry victoryGeometryFor(double guiWidth, double guiHeight) {
    VictoryGeometry v;
    v.VictoryPanelWidth = std::min(720.0, guiWidth - 32);
    v.VictoryPanelHeight = std::min(420.0, guiHeight - 32);
    v.VictoryPanelX = (guiWidth - v.VictoryPanelWidth) / 2;
    v.VictoryPanelY = (guiHeight - v.VictoryPanelHeight) / 2;
    v.VictoryButtonWidth = std::min(340.0, v.VictoryPanelWidth - 40);
    v.VictoryButtonHeight = 48;
    v.VictoryButtonX = v.VictoryPanelX + (v.VictoryPanelWidth - v.VictoryButtonWidth) / 2;
    const double bottom = v.VictoryPanelY + v.VictoryPanelHeight;
    v.VictoryReportY = bottom - 116;
    v.VictoryMenuY = bottom - 60;
    return v;
}

VictoryButtons scr_VictoryGeometry(Game& g) {
    obj_UIController& ui = g.UIController;
    // The cast assigns only the controller's VictoryGeometry part; its other fields keep their
    // values.
    static_cast<VictoryGeometry&>(ui) = victoryGeometryFor(ui.GUIWidth, ui.GUIHeight);
    return {ui.VictoryButtonX, ui.VictoryButtonWidth, ui.VictoryReportY, ui.VictoryMenuY,
            ui.VictoryButtonHeight};
}

bool victoryOverlayShows(const Game& g) {
    return g.ClientController.VictoryOpen && !g.ClientController.VictoryReportOpen;
}

void victoryLayout(Game& g) {
    if (!victoryOverlayShows(g)) return;
    scr_VictoryGeometry(g);
    obj_UIController& ui = g.UIController;
    // Drops what earlier layout steps registered. A step that ran after this one could add buttons
    // again beside the victory pair.
    uiButtonClear(ui);
    // uiButtonAdd is given no height, so the shared button height is set to the one the panel
    // draws with.
    ui.ButtonHeight = ui.VictoryButtonHeight;
    for (const VictoryButton& b : kVictoryButtons)
        uiButtonAdd(ui, b.command, std::string(scr_Text(g, b.label)), 0, ui.VictoryButtonX, ui.*b.y,
                    ui.VictoryButtonWidth);
}

bool galaxyOptionsHelpDraw(const GuiFrame& f) {
    const obj_UIController& ui = f.g.UIController;
    if (!ui.GalaxyOptionsHelpOpen) return false;
    const double x = ui.GalaxyHelpX, y = ui.GalaxyHelpY;
    const double w = ui.GalaxyHelpWidth, h = ui.GalaxyHelpHeight;
    veil(f);
    scr_DrawMenuPlate(f.g, f.d, x, y, x + w, y + h, f.variant[kHelpSlot], false, kPlateTint);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, f.d, 3);
    f.d.drawText(x + 20, y + 14, scr_Text(f.g, "GALAXY OPTIONS"));

    // The count also sets the spacing. With a help height of 500 and the normal button, 14 lines
    // stand (500 - 104) / 14, about 28.3 units apart; with the large button the step falls to 26.
    const int lines =
        f.g.ServerController.DirectoryClientActive ? int(std::size(kHelpLines)) : kNewGalaxyLines;
    // The lines share what the heading and the close button leave: 104 units with the normal
    // button, more with the large one, whose top would otherwise cover the last line.
    const double step = (h - 72 - helpClose(ui).height) / lines;
    scr_UIFont(f.g, f.d, 0);
    f.d.setColour(kHelpText);
    // The floor of 1 here and on the text width keeps the scale's divisions away from zero.
    const double lineHeight = std::max(1.0, f.d.textHeight("Ag"));
    for (int i = 0; i < lines; ++i) {
        const std::string_view text = scr_Text(f.g, kHelpLines[i]);
        const double width = std::max(1.0, f.d.textWidth(text));
        // The tightest limit wins: full size, the row height less a 2 unit gap, or the width less
        // 20 on each side. With a step of 26, a line height of 30 and a text 800 wide in a help
        // 640 wide, the limits are 1, 0.8 and 0.75, so the line is drawn at 0.75. The outer floor
        // stops a very low window, where the step drops under 2, from giving a negative scale.
        const double k = std::max(0.0, std::min({1.0, (step - 2) / lineHeight, (w - 40) / width}));
        f.d.drawText(x + 20, y + 51 + i * step, text, k, k);
    }

    const HelpClose c = helpClose(ui);
    f.d.setColour(kWhite);
    scr_DrawButton(f.g, f.d, c.x, c.y, c.x + c.width, c.y + c.height, scr_Text(f.g, "Close [Esc]"),
                   "CloseGalaxyOptionsHelp", 0);
    return true;
}

// A false result leaves `out` untouched; a true one appends a single entry after whatever it
// already held.
bool galaxyOptionsHelpVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    const obj_UIController& ui = g.UIController;
    if (!ui.GalaxyOptionsHelpOpen) return false;
    const HelpClose c = helpClose(ui);
    out.push_back(
        {std::string(scr_Text(g, "Close [Esc]")), c.x * k, c.y * k, c.width * k, c.height * k});
    return true;
}

bool victoryOverlayDraw(const GuiFrame& f) {
    if (!victoryOverlayShows(f.g)) return false;
    const obj_ClientController& c = f.g.ClientController;
    // Computed afresh from the frame's window size, so drawing does not depend on the stored
    // rectangles. victoryLayout works from the controller's size, and the two must match for a tap
    // to land on the button it sees.
    const VictoryGeometry v = victoryGeometryFor(f.v.GUIWidth, f.v.GUIHeight);
    const double x = v.VictoryPanelX, y = v.VictoryPanelY, w = v.VictoryPanelWidth;
    veil(f);
    const int variant = scr_UIPlateVariant(f.g, f.plates, kOverlaySlot, true);
    scr_DrawMenuPlate(f.g, f.d, x, y, x + w, y + v.VictoryPanelHeight, variant, false, kPlateTint);

    const int emblem = f.g.UIController.SelectedRaceEmblemFrame;
    // A negative frame means there is no emblem to show. The texts below have fixed offsets from
    // the panel's top, so they do not move when it is absent.
    if (emblem >= 0)
        f.d.drawSprite(uiArtSprite(f.g, "spr_RaceMenuEmblems"), emblem, x + w / 2, y + 76,
                       kEmblemScale, kEmblemScale, 0, kWhite, 1);

    f.d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, f.d, 3);
    f.d.setColour(kVictoryTitle);
    scr_DrawTextFitLine(f.d, x + 22, y + 138, scr_Text(f.g, "GALAXY SECURED"), w - 44);
    scr_UIFont(f.g, f.d, 1);
    f.d.setColour(kVictoryGalaxy);
    scr_DrawTextFitLine(
        f.d, x + 22, y + 194,
        f.g.ServerController.GalaxyName + " / " + scr_TextFormat(f.g, "Round {0}", c.VictoryRound),
        w - 44);
    scr_UIFont(f.g, f.d, 0);
    f.d.setColour(kWhite);
    scr_DrawTextFitLine(f.d, x + 22, y + 238,
                        c.VictoryPeakKnown
                            ? scr_TextFormat(f.g, "Most Stars Controlled: {0}", c.VictoryPeakStars)
                            : std::string(scr_Text(f.g, "Most Stars Controlled: unavailable")),
                        w - 44);

    const double bx = v.VictoryButtonX, bw = v.VictoryButtonWidth, bh = v.VictoryButtonHeight;
    // The same table as in victoryLayout supplies commands, labels and positions, so a button
    // added there appears in both, but it also needs its own y in VictoryGeometry.
    for (const VictoryButton& b : kVictoryButtons)
        scr_DrawButton(f.g, f.d, bx, v.*b.y, bx + bw, v.*b.y + bh, scr_Text(f.g, b.label),
                       b.command, 0);
    return true;
}
