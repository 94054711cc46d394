/*
 * Runs the faction colour menu: turns keys and taps into commands, and draws the race picture, the
 * preview ship and the nine swatches. Input and drawing share the choice kept in ClientController
 * (the open flag, the role being edited and one colour for each of three roles) and the strip's
 * place kept in UIController, which the layout steps must set first. The input code changes no
 * colour itself; it sends commands and leaves the choice to whatever carries them out. The emblem
 * frame lookup and the fitted drawing of art also serve callers outside the menu.
 */
#include "screens/lobby/colour_menu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/screen_table.h"
#include "sim/player_colours.h"
#include "text/text.h"
#include "ui/faction_paint.h"
#include "ui/input_step.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr double kSwatchHeight = 26;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr std::string_view kShipArt = "spr_Ship_SC1";

// Linear search by name; null when the catalogue has no such art, which both callers test before
// using the size.
const SpriteSpec* artSpec(std::string_view name) {
    for (const SpriteSpec& s : uiArtCatalogue())
        if (s.name == name) return &s;
    return nullptr;
}

bool directoryLobby(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    return s.DirectoryClientActive && s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady;
}

// Entry 0 is the main colour, 1 and 2 the minor ones. While the menu is open its own picks are
// returned, so the preview ship follows ColorChoiceAR and not the player's present palette.
std::array<int, 3> shownColours(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    if (c.ColorSelectOpen) return c.ColorChoiceAR;
    if (directoryLobby(g)) return {0, 0, 0};
    return {scr_PlayerPaletteIndex(&c, c.LocalPlayerID),
            scr_PlayerAccentIndex(&c, c.LocalPlayerID, 1),
            scr_PlayerAccentIndex(&c, c.LocalPlayerID, 2)};
}

// The role is clamped to 0..2 before it indexes, so a stray value cannot read outside the three
// choices.
int currentChoice(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    return c.ColorChoiceAR[size_t(std::clamp(c.ColorChoiceRole, 0, 2))];
}

// The identity area's top: below any button standing across it (a directory lobby's exits
// reach past it with large menus), so that no picture is drawn under a button.
double identityTop(const obj_UIController& ui, double top, double left, double right) {
    const size_t n = std::min({ui.ButtonXAR.size(), ui.ButtonYAR.size(), ui.ButtonWidthAR.size()});
    for (size_t i = 0; i < n; ++i) {
        const double x = ui.ButtonXAR[i], y = ui.ButtonYAR[i], w = ui.ButtonWidthAR[i];
        // Edges that just touch do not count as overlap. With top 100, a button at y 90 and 30
        // high reaches 120, so top becomes 124.
        if (w > 0 && x < right && x + w > left && y < top && y + ui.ButtonHeight > top)
            top = y + ui.ButtonHeight + 4;
    }
    return top;
}

// Half open on the right and bottom: a point on the far edge is outside, which keeps the swatch
// number worked out from x within 0..8.
bool inSwatchStrip(const obj_UIController& ui, double x, double y) {
    return x >= ui.ColorSwatchX && x < ui.ColorSwatchX + 9 * ui.ColorSwatchWidth &&
           y >= ui.ColorSwatchY && y < ui.ColorSwatchY + kSwatchHeight;
}

}  // namespace

// The smaller of the two ratios is the scale, so the art keeps its proportions: 100x50 art in a
// 200x200 box is drawn at scale 2 as 200x100, centred. The returned box is that drawn area, not
// the box asked for.
FittedArt lobbyDrawArtFitted(const Game& g, Drawing& d, std::string_view art, int frame,
                             double left, double top, double right, double bottom) {
    const SpriteSpec* spec = artSpec(art);
    const int sprite = uiArtSprite(g, art);
    if (spec == nullptr || sprite < 0 || frame < 0 || frame >= spec->frames) return {};
    const double w = right - left, h = bottom - top;
    // Written as a negated test so that NaN is turned away along with an empty or inverted box.
    if (!(w > 0) || !(h > 0)) return {};
    const double scale = std::min(w / spec->width, h / spec->height);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // The sprite is placed by its origin, so the origin's distance from the art's middle is scaled
    // and taken off. Art with its origin in the middle lands on cx itself.
    const double x = cx - (spec->width / 2.0 - spec->originX) * scale;
    const double y = cy - (spec->height / 2.0 - spec->originY) * scale;
    d.drawSprite(sprite, frame, x, y, scale, scale, 0, kWhite, 1);
    const double hw = spec->width * scale / 2, hh = spec->height * scale / 2;
    return {true, cx - hw, cy - hh, cx + hw, cy + hh};
}

// Esc is tested before Enter, and each returns at once, so a pass that sees both cancels and sends
// nothing else.
void scr_ColorMenuInput(Game& g) {
    const obj_InputController& in = g.InputController;
    const double x = in.PointerX, y = in.PointerY;
    if (inputPressed(g, Key::Esc)) {
        inputCommand(g, "ColorCancel");
        return;
    }
    if (inputPressed(g, Key::Enter) && !inputHeld(g, Key::Alt)) {
        inputCommand(g, "ColorApply");
        return;
    }
    // The arrows move one colour at a time and stop at 0 and 8 without wrapping round. At an end
    // the command is still sent, with the same colour.
    if (inputPressed(g, Key::Left))
        inputCommand(g, "ColorChoose", std::max(0, currentChoice(g) - 1));
    if (inputPressed(g, Key::Right))
        inputCommand(g, "ColorChoose", std::min(8, currentChoice(g) + 1));
    if (!in.UITapActivated) return;
    const obj_UIController& ui = g.UIController;
    // With the strip at x 100 and swatches 20 wide, a tap at 145 gives floor(2.25), colour 2. The
    // width test keeps an unset strip from dividing by zero.
    if (ui.ColorSwatchWidth > 0 && inSwatchStrip(ui, x, y))
        inputCommand(g, "ColorChoose", std::floor((x - ui.ColorSwatchX) / ui.ColorSwatchWidth));
    // Only the menu's own buttons answer; the first one under the pointer decides.
    const int hit = uiButtonHit(g.UIController, x, y);
    if (hit < 0) return;
    const std::string command = g.UIController.ButtonCommandAR[size_t(hit)];
    const double value = g.UIController.ButtonValueAR[size_t(hit)];
    // The value goes along because OpenColorSelect carries the role, 0 to 2, so a tap on another
    // role button switches roles while the menu is open.
    if (command == "OpenColorSelect" || command == "ColorApply" || command == "ColorCancel")
        inputCommand(g, command, value);
}

// Finds the race, then its row in the race table, and returns twice the row since each race has
// two frames: row 5 gives 10. No seat, an unknown or unselectable race, or a row past 20 gives -1.
int scr_SelectedRaceEmblemFrame(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    int race = -1;
    if (directoryLobby(g)) {
        const int seat = s.DirectoryClientViewerSeat;
        if (seat >= 0 && size_t(seat) < s.DirectoryClientRaceAR.size())
            race = s.DirectoryClientRaceAR[size_t(seat)];
    } else {
        if (c.LocalPlayerID <= 0) return -1;
        const size_t own = size_t(c.LocalPlayerID - 1);
        race = c.LocalPlayerID <= c.PlayerCount && own < c.PlayerRaceIDAR.size()
                   ? c.PlayerRaceIDAR[own]
                   : 0;
        // A seat with no race recorded yet falls back on the race chosen in the lobby.
        if (race <= 0) race = c.LobbyRaceID;
    }
    int row = -1;
    // A negative RaceCount is raised to 0 before the cast, which would otherwise make it huge; the
    // shortest array then bounds the loop.
    const size_t n =
        std::min({size_t(std::max(0, c.RaceCount)), c.RaceIDAR.size(), c.RaceSelectableAR.size()});
    for (size_t i = 0; i < n; ++i)
        if (c.RaceIDAR[i] == race && c.RaceSelectableAR[i]) row = int(i);
    return row < 0 || row > 20 ? -1 : row * 2;
}

void scr_DrawColorMenu(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_ClientController& c = g.ClientController;
    const obj_UIController& ui = g.UIController;
    Drawing& d = f.d;
    const std::array<int, 3> colours = shownColours(g);

    const double left = ui.LobbyRightX + 24, right = ui.LobbyRightX + ui.LobbyRightWidth - 24;
    // The picture's area starts 4 above the race list's top, or lower if buttons stand there, and
    // ends 6 above the role buttons.
    const double top = identityTop(ui, ui.LobbyRaceY - 4, left, right);
    const double bottom = ui.LobbyColorButtonY - 6;
    const FittedArt picture =
        lobbyDrawArtFitted(g, d, "spr_RaceLobbyPreview", lobbyRaceArtFrame(c.RaceChoiceIndex), left,
                           top, right, bottom);
    if (!c.ColorSelectOpen) return;

    const SpriteSpec* ship = artSpec(kShipArt);
    const double aw = right - left, ah = bottom - top;
    // An area under 48 units either way gets no ship and no dark box; the swatches are still
    // drawn.
    if (ship != nullptr && aw >= 48 && ah >= 48) {
        // Leaves 24 units spare each way and holds the scale between 0.5 and 5. A 32x32 ship in a
        // 200x150 area gets min(5, 5.5, 3.94), so 3.94.
        const double scale =
            std::max(0.5, std::min({5.0, (aw - 24) / ship->width, (ah - 24) / ship->height}));
        const double sw = ship->width * scale, sh = ship->height * scale;
        const double cx = (left + right) / 2, cy = (top + bottom) / 2;
        // The box takes in the whole race picture: a box over part of it cut the emblem in two.
        double bl = cx - sw / 2 - 8, bt = cy - sh / 2 - 8, br = cx + sw / 2 + 8,
               bb = cy + sh / 2 + 8;
        if (picture.drawn) {
            bl = std::min(bl, picture.left);
            bt = std::min(bt, picture.top);
            br = std::max(br, picture.right);
            bb = std::max(bb, picture.bottom);
        }
        d.setColour(kBlack);
        d.setAlpha(0.86);
        d.fillRect(bl, bt, br, bb);
        // Back to full opacity, or the drawing that follows would inherit the box's 0.86.
        d.setAlpha(1);
        d.setColour(kWhite);
        scr_DrawFactionSprite(g, d, kShipArt, cx - (ship->width / 2.0 - ship->originX) * scale,
                              cy - (ship->height / 2.0 - ship->originY) * scale, scale, scale, 0,
                              scr_PaletteColor(colours[0]), scr_PaletteColor(colours[1]),
                              scr_PaletteColor(colours[2]), 1, 4);
    }

    const double sx = ui.ColorSwatchX, sy = ui.ColorSwatchY, w = ui.ColorSwatchWidth;
    const int chosen = currentChoice(g);
    for (int s = 0; s < 9; ++s) {
        const double x = sx + s * w;
        d.setColour(scr_PaletteColor(s));
        // The fill is inset by 3 on each side, which leaves room for the white outline round the
        // chosen swatch.
        d.fillRect(x + 3, sy + 3, x + w - 3, sy + 23);
        if (s == chosen) {
            d.setColour(kWhite);
            d.outlineRect(x, sy, x + w, sy + kSwatchHeight);
        }
    }
    static constexpr std::string_view kRoles[] = {"Main color", "Minor color 1", "Minor color 2"};
    scr_UIFont(g, d, 1);
    d.setColour(kWhite);
    d.setAlign(HAlign::Left, VAlign::Top);
    scr_DrawTextFitLine(d, sx, sy - 22, scr_Text(g, kRoles[std::clamp(c.ColorChoiceRole, 0, 2)]),
                        std::max(1.0, 9 * w));
}

namespace {

bool colourMenuOpen(const Game& g) {
    return g.ClientController.ColorSelectOpen;
}

}  // namespace

// Constant initialisation makes the layer ready before any run-time initialiser in another source
// file can read it.
constinit const ScreenInput colourMenuInput{
    "colour menu", InputPlace::ColourMenu, colourMenuOpen, scr_ColorMenuInput, true, true};
