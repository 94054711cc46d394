/*
 * Draws the lobby panel from the current game state, in one of two forms picked on each call by
 * lobbyDraw. The full form stacks a title, a status line, the race column, a right column that
 * shows either the colour menu or the race description, and the detail band; the plain form prints
 * a few text lines and a roster. Positions come from UIController fields that this code reads but
 * does not write, so they must be laid out before the draw. The drawing surface keeps font,
 * colour, alpha and alignment between calls, so the order of the helpers matters.
 */
#include "screens/lobby/lobby_screen.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/lobby/colour_menu.h"
#include "screens/lobby/lobby_layout.h"
#include "screens/panel_text.h"
#include "screens/reader/reader_geometry.h"
#include "screens/rules/rule_texts.h"
#include "text/text.h"
#include "ui/faction_paint.h"
#include "ui/layout_grid.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRaceTint{0x52, 0x9B, 0x74};
constexpr Rgb kRowBand{0x06, 0x24, 0x1B};
constexpr Rgb kHighlightBar{0x1C, 0x69, 0x4C};
constexpr Rgb kRowText{0xD8, 0xEC, 0xE0};
constexpr Rgb kPlateTint{255, 255, 255};
// Two races whose ability reads differently in the lobby than in the rule table.
constexpr int kUnityRaceId = 2, kCombineRaceId = 6;

std::string text(const Game& g, std::string_view key) {
    return std::string(scr_Text(g, key));
}

// All three flags are needed. The title reads the directory lobby's name, counts and player names
// only once the snapshot is marked ready; until then it uses the galaxy heading.
bool directoryLobby(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    return s.DirectoryClientActive && s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady;
}

std::string visibilitySentence(const Game& g) {
    const int mode = g.ServerController.OpponentVisibilityMode;
    // Modes other than 0 and 1 take the last sentence. plainLobbyDraw falls through to "Friendly"
    // in the same way, so its two lines agree for an out-of-range mode.
    if (mode == 0) return text(g, "Opponent names and human/NPC status stay hidden.");
    if (mode == 1) return text(g, "Opponent races show whether they are Human or NPC.");
    return text(g, "Human names appear with races; NPC races are labeled NPC.");
}

std::string galaxyHeading(const Game& g) {
    const std::string& name = g.ServerController.GalaxyName;
    // An empty name gives the bare heading, so no slash is left with nothing after it.
    return name.empty() ? text(g, "GAME LOBBY") : scr_TextFormat(g, "GAME LOBBY / {0}", name);
}

// Only a Friendly lobby names its members, and then no more than four.
std::string memberSummary(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    // With 2 ready, a roster of 5, visibility 2 and three stored names, the result is "2 ready of
    // 5 / A / B / C". With five stored names the fifth is left out, though the count still says 5.
    std::string out = scr_TextFormat(g, "{0} ready of {1}", s.DirectoryClientReadyCount,
                                     s.DirectoryClientRosterCount);
    if (s.DirectoryClientVisibility != 2) return out;
    // The roster count is raised to 0 before the cast: a negative count turned into size_t would
    // be huge and would no longer limit the loop. The third bound keeps the index inside the name
    // array when fewer names than members are held.
    const size_t n = std::min({size_t(4), size_t(std::max(0, s.DirectoryClientRosterCount)),
                               s.DirectoryClientPlayerNameAR.size()});
    for (size_t i = 0; i < n; ++i) out += text(g, " / ") + s.DirectoryClientPlayerNameAR[i];
    return out;
}

std::string endpointLine(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    // The public address is shown only when the mapping is in state 2, is owned and has an
    // address. State 2 without one of the others also fails the state 1 test below and ends at the
    // "unavailable" line.
    if (s.PortMapperMappingState == 2 && s.PortMapperMappingOwned &&
        !s.PortMapperPublicAddress.empty())
        return scr_TextFormat(g, "Players connect to public endpoint: {0}:{1} (unverified).",
                              s.PortMapperPublicAddress, s.PortMapperMappingExternalPort);
    if (s.PortMapperMappingState == 1)
        return scr_TextFormat(g, "Public endpoint is opening; LAN fallback: {0}:{1}.",
                              s.HostAddress, s.HostPort);
    return scr_TextFormat(g, "Public endpoint unavailable; LAN fallback: {0}:{1}.", s.HostAddress,
                          s.HostPort);
}

// Why other computers cannot join, while the lobby's retry is offered.
std::string portRefusedLine(const Game& g) {
    return scr_TextFormat(
        g,
        "TCP port {0} is in use on this PC: other computers cannot join. Close what uses it, "
        "then retry.",
        g.ServerController.GameListenPort);
}

// Sets alpha and alignment along with the font, so text does not inherit a faint alpha from a fill
// drawn before it, such as the 0.34 of the race list's band.
void font(const GuiFrame& f, int role, Rgb colour) {
    scr_UIFont(f.g, f.d, role);
    f.d.setColour(colour);
    f.d.setAlpha(1);
    f.d.setAlign(HAlign::Left, VAlign::Top);
}

// Leaves alpha at 1 and the colour at kRaceTint, so a caller that writes text afterwards must set
// its own colour first.
void box(const GuiFrame& f, double left, double top, double right, double bottom) {
    f.d.setColour(kBlack);
    f.d.setAlpha(0.82);
    f.d.fillRect(left, top, right, bottom);
    f.d.setAlpha(1);
    f.d.setColour(kRaceTint);
    f.d.outlineRect(left, top, right, bottom);
}

// RaceChoiceIndex is a row of the race table, not a race id, and this turns one into the other. A
// row outside the table gives 0, which matches neither of the ids with a special text in
// detailBand.
int chosenRaceId(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const int row = c.RaceChoiceIndex;
    return row >= 0 && size_t(row) < c.RaceIDAR.size() ? c.RaceIDAR[size_t(row)] : 0;
}

std::string chosenRaceName(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const int row = c.RaceChoiceIndex;
    return row >= 0 && size_t(row) < c.RaceNameAR.size() ? text(g, c.RaceNameAR[size_t(row)])
                                                         : std::string();
}

// Wraps to fill `width` at the largest scale up to `most` that fits `height`; returns the scale.
double fittedParagraph(Drawing& d, std::string_view body, double width, double height, double most,
                       std::string& wrapped) {
    double scale = most;
    // The text is drawn scaled, so it has to be wrapped at the unscaled width: 440 at scale 0.88
    // wraps at 500, which covers 440 once drawn. Heights are measured unscaled too and are
    // multiplied by the scale before they are compared with the room.
    wrapped = uiWrapText(d, body, width / scale);
    const double h = d.textHeight(wrapped);
    if (h * scale > height && h > 0) {
        // Rewrapped wider at height / h, the text takes fewer lines and leaves the foot of the
        // area empty, often small enough to read no longer: search up from that scale for the
        // largest whose own wrap still fits.
        double fits = std::max(0.05, height / h), over = most;
        for (int step = 0; step < 5; ++step) {
            const double mid = (fits + over) / 2;
            if (d.textHeight(uiWrapText(d, body, width / mid)) * mid <= height)
                fits = mid;
            else
                over = mid;
        }
        // The last middle value tried may have been too tall, so the scale goes back to the
        // largest one accepted and the text is wrapped again to match it.
        scale = fits;
        wrapped = uiWrapText(d, body, width / scale);
    }
    return scale;
}

// Paints from back to front: the plate, the dark band behind the list, the headings, the rows and
// then the two picture boxes. Without the representative picture only the list part is drawn.
void raceColumn(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    Drawing& d = f.d;
    scr_DrawMenuPlate(g, d, ui.LobbyRaceX, ui.LobbyRaceY - 36, ui.LobbyRaceX + ui.LobbyRaceWidth,
                      ui.LobbyDetailY - 8, f.variant[2], false, kRaceTint);
    d.setColour(kRowBand);
    d.setAlpha(0.34);
    d.fillRect(ui.LobbyRaceX, ui.LobbyRaceY, ui.LobbyRaceTextRight, ui.LobbyRaceListBottom);
    font(f, 3, kWhite);
    d.drawText(ui.LobbyRaceX + 8, ui.LobbyRaceY - 28, scr_Text(g, "RACE"));
    // This flag, which the LobbySwapArt verb flips, decides which sheet fills the large box and
    // which the small one. The headings and sprite names below all follow it, so each picture
    // keeps its own caption.
    const bool civ = ui.LobbyArtShowingCivilization;
    if (ui.LobbyRepresentativeVisible)
        d.drawText(ui.LobbyRepresentativeX, ui.LobbyRaceY - 28,
                   scr_Text(g, civ ? "CIVILIZATION" : "REPRESENTATIVE"));

    font(f, 0, kRowText);
    const double rowH = ui.LobbyRaceRowHeight;
    const double line = std::max(1.0, d.textHeight("M"));
    for (int r = 0; r < ui.LobbyRaceVisibleRows; ++r) {
        // A visible row goes through two lookups: with first row 5, r = 2 reads entry 7 of
        // LobbyRaceIndexAR, and the value there is the race table row. A negative sum becomes a
        // huge size_t and ends the loop at the next test.
        const size_t at = size_t(ui.LobbyRaceFirstRow + r);
        if (at >= ui.LobbyRaceIndexAR.size()) break;
        const int index = ui.LobbyRaceIndexAR[at];
        // A bad table row leaves its cell blank and the loop goes on, while running off the end of
        // the index list stops it, as later rows would be past the end too.
        if (index < 0 || size_t(index) >= c.RaceNameAR.size()) continue;
        const LobbyRaceCell cell = uiLobbyRaceCell(ui, r);
        const double y = cell.y;
        const bool chosen = index == c.RaceChoiceIndex;
        if (chosen) {
            d.setColour(kHighlightBar);
            d.fillRect(cell.x, y, cell.x + cell.width, y + rowH);
        }
        const std::string_view name = scr_Text(g, c.RaceNameAR[size_t(index)]);
        const double tw = std::max(1.0, d.textWidth(name));
        // The name shrinks to the tighter of two limits and is not enlarged. In a row 19 high with
        // a line of 24 the height allows 0.75; in a cell 114 wide with a name of 200 the width
        // allows 0.5, so 0.5 is used. The 14 covers the left inset of 8 and leaves 6 on the right.
        const double s = std::max(0.05, std::min({1.0, (rowH - 1) / line, (cell.width - 14) / tw}));
        d.setColour(chosen ? kWhite : kRowText);
        d.drawText(cell.x + 8, y + (rowH - line * s) / 2, name, s, s);
    }

    if (!ui.LobbyRepresentativeVisible) return;
    // The frame may be -1 for a row without art; the boxes and the caption are still drawn then.
    const int frame = lobbyRaceArtFrame(c.RaceChoiceIndex);
    const double top = ui.LobbyRaceY, bottom = ui.LobbyDetailY - 32;
    const double left = ui.LobbyRepresentativeX, right = left + ui.LobbyRepresentativeWidth;
    box(f, left, top, right, bottom);
    const char* main = civ ? "spr_RaceCivilizations" : "spr_RaceRepresentatives";
    const char* other = civ ? "spr_RaceRepresentatives" : "spr_RaceCivilizations";
    lobbyDrawArtFitted(g, d, main, frame, left + 4, top + 4, right - 4, bottom - 4);
    const double ax = ui.LobbyAlternateX, ay = ui.LobbyAlternateY;
    const double ar = ax + ui.LobbyAlternateWidth, ab = ay + ui.LobbyAlternateHeight;
    box(f, ax, ay, ar, ab);
    lobbyDrawArtFitted(g, d, other, frame, ax + 4, ay + 4, ar - 4, ab - 4);
    font(f, 0, kWhite);
    d.drawText(ax, ay - 20, scr_Text(g, civ ? "REPRESENTATIVE" : "CIVILIZATION"));
}

void description(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_UIController& ui = g.UIController;
    const double top = ui.LobbyColorButtonY + ui.ButtonHeight + 8;
    const double left = ui.LobbyRightX + 24, width = std::max(1.0, ui.LobbyRightWidth - 48);
    // Down to 44 above the detail strip, or 4 above the control row where large menus raise
    // its taller buttons into that gap.
    double bottom = ui.LobbyDetailY - 44;
    for (size_t i = 0; i < ui.ButtonYAR.size() && i < ui.ButtonXAR.size(); ++i) {
        const double y = ui.ButtonYAR[i], x = ui.ButtonXAR[i], w = ui.ButtonWidthAR[i];
        // A button counts only if it has width, overlaps the text column and lies below the text's
        // top. The limit can only move up: with bottom at 500, a button at 480 sets it to 476, and
        // one at 490 then changes nothing. The result is the same for any order of the buttons.
        if (w > 0 && x < left + width && x + w > left && y > top && y < bottom + 4) bottom = y - 4;
    }
    const double height = bottom - top;
    // Too little height gives no description at all, instead of one shrunk until it cannot be
    // read.
    if (height < 54) return;
    const std::string body = scr_RaceLobbyDescription(g, g.ClientController.RaceChoiceIndex);
    font(f, 5, kWhite);
    std::string wrapped;
    const double s = fittedParagraph(f.d, body, width, height, 0.88, wrapped);
    f.d.drawText(left, top, wrapped, s, s);
}

void detailBand(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    Drawing& d = f.d;
    const double W = f.v.GUIWidth, H = f.v.GUIHeight;
    scr_DrawMenuPlate(g, d, 12, ui.LobbyDetailY, W - 12, H - 12, f.variant[4], false, kPlateTint);

    int frame = scr_SelectedRaceEmblemFrame(g);
    // Emblems are stored in pairs, the left one at an even frame and the right one just after it,
    // so row 3 uses frames 6 and 7. This fallback applies only when the lookup gave -1 and the row
    // lies within 0 to 20.
    if (frame == -1 && c.RaceChoiceIndex >= 0 && c.RaceChoiceIndex <= 20)
        frame = c.RaceChoiceIndex * 2;
    const double size = ui.LobbyEmblemSize;
    if (frame >= 0 && size > 8) {
        const int sprite = uiArtSprite(g, "spr_RaceMenuEmblems");
        // The test above for a size over 8 keeps this scale positive; a size of 136 gives 0.5.
        const double s = (size - 8) / 256;
        const double cy = ui.LobbyEmblemY + size / 2;
        d.drawSprite(sprite, frame, ui.LobbyEmblemX + size / 2, cy, s, s, 0, kWhite, 1);
        d.drawSprite(sprite, frame + 1, ui.LobbyEmblemRightX + size / 2, cy, s, s, 0, kWhite, 1);
    }

    const double x = ui.LobbyEmblemX + size + 16;
    // The text runs between the two emblems with a gap of 16 on each side, and the minimum of 1
    // keeps the width positive on a narrow screen.
    const double span = std::max(1.0, ui.LobbyEmblemRightX - 16 - x);
    font(f, 0, kWhite);
    scr_DrawTextFitLine(d, x, ui.LobbyDetailY + 12, scr_Text(g, "SELECTED RACE"), span);
    std::string name = chosenRaceName(g);
    name += text(g, " / ") + scr_RaceAbilityLabel(g, c.RaceChoiceIndex);
    scr_DrawTextFitLine(d, x, ui.LobbyDetailY + 32, name, span);

    // The two special texts are chosen by race id, because rows can be ordered differently from
    // ids. They are written out here, so a change to either race's rule must be made here as well.
    const int id = chosenRaceId(g);
    std::string ability;
    if (id == kUnityRaceId)
        ability =
            text(g,
                 "Active: All Unity ships Scout. Won battles earn pending Scrap equal to half "
                 "the full HP destroyed on both sides, rounded up. If Unity survives, spend "
                 "it next Round on ships or structures at 4x Cost, not Era.");
    else if (id == kCombineRaceId)
        ability = text(g,
                       "Active: Owned stars earn 50% extra income, rounded up. At Round end, steal "
                       "half the total income from each neighboring enemy star once, rounded up. "
                       "Multiple Combines steal in outgoing Turn Order.");
    else
        ability = scr_RaceAbilityText(g, c.RaceChoiceIndex);
    if (ability.empty()) return;
    font(f, 5, kWhite);
    // The paragraph starts 56 below the band's top, so taking off 82 ends it 26 above the screen's
    // bottom, which is 14 inside the plate's lower edge.
    const double available = std::max(1.0, H - ui.LobbyDetailY - 82);
    std::string wrapped;
    const double s = fittedParagraph(d, ability, span, available, 1.0, wrapped);
    d.drawText(x, ui.LobbyDetailY + 56, wrapped, s, s);
}

// The title's line runs from 28 to 88 short of the panel's right, less whatever stands in its
// band: the back corner on the left ("Cancel [Esc]", "Back [Esc]"), the "?" and the quick Menu
// on the right, all of which grow with large menus.
std::pair<double, double> titleSpan(const GuiFrame& f, double top, double bottom) {
    const obj_UIController& ui = f.g.UIController;
    const double mid = ui.GUIWidth / 2;
    double left = 28, right = 28 + std::max(1.0, ui.GUIWidth - 24 - 88);
    // Narrows the span for a rectangle that crosses the title's band; one that only touches its
    // edge is ignored. The rectangle's centre decides which end moves. On a screen 1000 wide the
    // span starts as 28 to 916; a button at x 12, 120 wide, moves the left end to 144, and a menu
    // at x 860 moves the right end to 848.
    auto clear = [&](double x, double y, double w, double h) {
        if (w <= 0 || y >= bottom || y + h <= top) return;
        if (x + w / 2 < mid)
            left = std::max(left, x + w + 12);
        else
            right = std::min(right, x - 12);
    };
    for (size_t i = 0; i < ui.ButtonXAR.size(); ++i)
        clear(ui.ButtonXAR[i], ui.ButtonYAR[i], ui.ButtonWidthAR[i], ui.ButtonHeight);
    const ReaderQuickRects quick = readerQuickRectsFor(ui);
    clear(quick.menuX, quick.menuY, quick.width, quick.height);
    // The width stays at least 1 even if the obstacles from both sides meet.
    return {left, std::max(1.0, right - left)};
}

void inlineLobbyDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_UIController& ui = g.UIController;
    const obj_ServerController& s = g.ServerController;
    const double pw = f.v.GUIWidth - 24, py = f.v.MapTop;
    font(f, 3, kWhite);
    // The title font must be set before this line, since the band's height is measured with
    // whatever font is current.
    const auto [titleX, titleWidth] = titleSpan(f, py + 10, py + 10 + f.d.textHeight("M"));
    scr_DrawTextFitLine(f.d, titleX, py + 10, lobbyTitleLine(g), titleWidth);
    // The two status lines share one position, so the refused port takes precedence over the
    // endpoint. Its width is also cut by lobbyExitWidth.
    if (lobbyPortRefused(g)) {
        font(f, 0, kWhite);
        scr_DrawTextFitLine(f.d, 28, ui.LobbyRaceY - 60, portRefusedLine(g),
                            std::max(1.0, pw - 48 - lobbyExitWidth(pw)));
    } else if (s.NetworkMode == 1 && s.HostModeChoice == 1 && s.HostUPnPEnabled) {
        font(f, 0, kWhite);
        scr_DrawTextFitLine(f.d, 28, ui.LobbyRaceY - 60, endpointLine(g), std::max(1.0, pw - 32));
    }
    raceColumn(f);
    scr_DrawMenuPlate(g, f.d, ui.LobbyRightX, ui.LobbyRaceY - 36,
                      ui.LobbyRightX + ui.LobbyRightWidth, ui.LobbyDetailY - 8, f.variant[3], false,
                      kPlateTint);
    // The right plate has to be down before this, or it would cover the menu. The description uses
    // the same column and so is drawn only while the menu is closed.
    scr_DrawColorMenu(f);
    if (!g.ClientController.ColorSelectOpen) description(f);
    detailBand(f);
}

std::string daysText(const Game& g, int days) {
    // One day reads "24 Hours" and 3 reads "3 Days"; 0 takes the plural form too.
    return days == 1 ? text(g, "24 Hours") : scr_TextFormat(g, "{0} Days", days);
}

void plainLobbyDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    const PanelText t{f};
    t.heading(galaxyHeading(g));
    t.line(kPanelFirstLineY,
           scr_Text(g, s.NetworkMode == 1 ? "When every connected player is Ready, select Start."
                                          : "Choose a race, then select Ready."),
           0);
    const int mode = s.OpponentVisibilityMode;
    t.line(kPanelFirstLineY + kPanelLineStep,
           scr_TextFormat(g, "Time: {0}  /  NPCs: {1}  /  Visibility: {2}",
                          daysText(g, s.TurnTimeLimitDays), text(g, s.NPCsEnabled ? "ON" : "OFF"),
                          text(g, mode == 0   ? "Anonymous"
                                  : mode == 1 ? "Casual"
                                              : "Friendly")),
           0);
    t.line(kPanelFirstLineY + 2 * kPanelLineStep, visibilitySentence(g), 0);
    if (lobbyPortRefused(g)) t.line(kPanelFirstLineY + 3 * kPanelLineStep, portRefusedLine(g), 0);
    // One line per seat of the mirror, in the seat's colour, where the grid leaves room.
    const int seats = std::clamp(c.PlayerCount, 0, kMaxHumanPlayers);
    font(f, 0, kWhite);
    const double span = std::max(1.0, f.v.PanelWidth - 32);
    for (int i = 0; i < seats; ++i) {
        const size_t k = size_t(i);
        // Seats count from 1 and the arrays from 0: entry 0 is drawn in the colour of player 1.
        f.d.setColour(scr_PlayerColor(g, i + 1));
        const std::string line =
            c.PlayerNameAR[k] + text(g, c.SubmittedAR[k] ? " / READY" : " / CHOOSING");
        scr_DrawTextFitLine(f.d, f.v.PanelX + 16,
                            f.v.PanelY + 116 + g.UIController.LobbyRosterStep * i, line, span);
    }
    // Puts the colour back to white so that later drawing does not take on the last seat's colour.
    f.d.setColour(kWhite);
}

}  // namespace

int lobbyRaceArtFrame(int row) {
    const int frame = scr_RaceArtFrame(row);
    // Frames outside 0 to 20 become -1, so callers have one value to test for a race without art.
    return frame >= 0 && frame <= 20 ? frame : -1;
}

std::string lobbyTitleLine(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (directoryLobby(g))
        return scr_TextFormat(g, "GAME LOBBY / {0}", s.DirectoryClientLobbyName) + text(g, " / ") +
               memberSummary(g);
    return galaxyHeading(g) + text(g, " / ") + visibilitySentence(g);
}

void lobbyDraw(const GuiFrame& f) {
    if (f.v.LobbyLayoutActive)
        inlineLobbyDraw(f);
    else
        plainLobbyDraw(f);
}
