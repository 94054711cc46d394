/*
 * Runs the ship design screen, where five stats are stepped up and down within the Era's rules.
 * The input step stores the geometry, prepares the preview and the race's scene, and then handles
 * leaving, submitting and the stat controls. Drawing works on a const game and gets geometry and
 * preview from the same functions, so what is shown matches what a tap hits. The edited stats live
 * in the UI controller under a key of race, Era and turn, and a changed key replaces them with the
 * loaded design.
 */
#include "screens/shipyard/shipyard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game.h"
#include "platform/files.h"
#include "platform/input.h"
#include "screens/gui_frame.h"
#include "screens/rules/rule_texts.h"
#include "sim/order_row.h"
#include "text/text.h"
#include "ui/button_drawing.h"
#include "ui/input_step.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr int kStatCount = 5;
// Positions in the stats array, which follows the order of the labels: MOV, HP, DEF, ATK, CARD.
constexpr int kHP = 1, kCARD = 4;
constexpr int kPlayableRaces = 21;
constexpr int kEras = 5;
constexpr int kReaderPurchaseDrawer = 5;
// The reader's plate slot: the shipyard stands in the reader's place.
constexpr int kReaderPlateSlot = 8;
// The gap is measured from the minus control's left edge to the plus control's left edge, so 52 -
// 44 = 8 units lie between them.
constexpr double kControlHeight = 36, kControlWidth = 44, kControlGap = 52;
constexpr double kSceneWidth = 1280, kSceneHeight = 720;
constexpr double kPreviewWidth = 400, kPreviewHeight = 220;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kDisabledControl{0x5F, 0x6B, 0x6F};
constexpr Rgb kBelowBand{0xF5, 0xBD, 0x80};
constexpr Rgb kWithinBand{0x7E, 0xE0, 0xA9};
constexpr Rgb kSeparator{0x8C, 0x9A, 0xA4};
constexpr Rgb kTugHull{0xA8, 0xB4, 0xBE};
constexpr Rgb kTugCabin{0x5A, 0x68, 0x74};
constexpr Rgb kTugGlow{0xFF, 0xB0, 0x5A};

const char* const kStatLabels[kStatCount] = {"MOV", "HP", "DEF", "ATK", "CARD"};

// Turns the player number, which starts at 1, into a list index, or -1 when the number is out of
// range or either the race or the Era list has no entry for it. Callers can index both lists after
// testing for -1.
int localSeat(const obj_ClientController& c) {
    const int p = c.LocalPlayerID;
    return p >= 1 && p <= c.PlayerCount && p <= kMaxHumanPlayers &&
                   size_t(p) <= c.PlayerRaceIDAR.size() && size_t(p) <= c.PlayerEraAR.size()
               ? p - 1
               : -1;
}

// A design order shares the table with other orders and is told apart by zero source and
// destination and a purchase code of 3000 plus the Era, so 3003 for Era 3.
bool designOrderOf(const OrderRow& o, int era) {
    return o[kOrderSource] == 0 && o[kOrderDestination] == 0 &&
           o[kOrderPurchaseCode] == uint32_t(3000 + era);
}

bool designQueued(const obj_ClientController& c, int era) {
    // The loop stops at the table's row limit even if the pending count is larger.
    for (int r = 0; r < c.PendingCount && r < kMaxOrderRows; ++r)
        if (designOrderOf(c.PendingOrderAR[size_t(r)], era)) return true;
    return false;
}

// Eras start at 1 and the list at 0. An Era without an entry counts as unlocked.
bool eraLocked(const obj_ClientController& c, int era) {
    return era >= 1 && era <= kEras && size_t(era) <= c.HumanCustomLockedAR.size() &&
           c.HumanCustomLockedAR[size_t(era - 1)];
}

// The design a fresh preview starts from: the Era's floor, its defined design, then the last
// design order of the Era queued this turn.
ShipyardStats loadedDesign(const obj_ClientController& c, int era) {
    // HP starts at the Era and the others at 1, which already meets the HP and spread rules. In
    // Era 3 that makes 7 points, still under the range's least of 14, so the player has points to
    // add.
    ShipyardStats s{1, era, 1, 1, 1};
    const size_t e = size_t(era - 1);
    // A design marked as legacy is passed over, and the preview then keeps the floor values.
    if (e < c.HumanCustomDefinedAR.size() && e < c.HumanCustomLegacyAR.size() &&
        c.HumanCustomDefinedAR[e] && !c.HumanCustomLegacyAR[e])
        for (int k = 0; k < kStatCount; ++k) s[size_t(k)] = c.HumanCustomStatAR.get(era - 1, k, 1);
    // Runs through all pending rows without stopping at a match, so a later design order of the
    // same Era overwrites an earlier one.
    for (int r = 0; r < c.PendingCount && r < kMaxOrderRows; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        if (!designOrderOf(o, era)) continue;
        for (int k = 0; k < kStatCount; ++k) s[size_t(k)] = int(o[size_t(kOrderRouteFirst + k)]);
    }
    return s;
}

// The final value shown beside an assigned one: the free Era bonus on HP, then the race's.
int finalStat(const obj_ClientController& c, int raceId, int era, int stat, int assigned) {
    const size_t r = size_t(raceId - 1);
    // A race without an entry in a bonus list gets 0.
    auto bonus = [&](const std::vector<int>& v) { return r < v.size() ? v[r] : 0; };
    switch (stat) {
        case 0:
            return assigned + bonus(c.RaceMovementBonusAR);
        case 1:
            // In Era 3 an assigned HP of 4 with a race bonus of 2 shows 4 + 3 - 1 + 2 = 8.
            return assigned + era - 1 + bonus(c.RaceHPBonusAR);
        case 2:
            return assigned + bonus(c.RaceDefenseBonusAR);
        case 3:
            return assigned + bonus(c.RaceAttackBonusAR);
        default:
            return assigned + bonus(c.RaceCARDBonusAR);
    }
}

// "shipyard-race-05" for race 5; the file adds "-v1.png".
std::string sceneName(int raceId) {
    char name[24];
    std::snprintf(name, sizeof name, "shipyard-race-%02d", raceId);
    return name;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so two
// touching rectangles cannot both claim a point.
bool inside(double x, double y, double left, double top, double width, double height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

double rowTop(const ShipyardGeometry& geo, int stat) {
    return geo.ShipyardRowsY + stat * geo.ShipyardRowStep;
}

void fillRect(Drawing& d, Rgb colour, double alpha, double l, double t, double r, double b) {
    d.setColour(colour);
    d.setAlpha(alpha);
    d.fillRect(l, t, r, b);
}

void text(const Game& g, Drawing& d, int role, Rgb colour, double x, double y, std::string_view s,
          double maxWidth) {
    scr_UIFont(g, d, role);
    d.setColour(colour);
    d.setAlpha(1);
    d.setAlign(HAlign::Left, VAlign::Top);
    scr_DrawTextFitLine(d, x, y, s, maxWidth);
}

// The race's own scene, else its lobby preview art, stretched over the whole GUI.
void drawScene(const Game& g, Drawing& d, int raceId, double w, double h) {
    const obj_UIController& ui = g.UIController;
    // The race is checked as well as the sprite, so a scene loaded for another race is not shown.
    if (ui.ShipyardSceneRaceID == raceId && d.spriteExists(ui.ShipyardSceneSprite)) {
        d.drawSpritePart(ui.ShipyardSceneSprite, 0, 0, 0, kSceneWidth, kSceneHeight, 0, 0, w, h,
                         kWhite, 1);
        return;
    }
    const int frame = scr_RaceArtFrame(raceId - 1);
    // With no art either, the black ground laid by the caller stays.
    if (frame < 0) return;
    d.drawSpritePart(uiArtSprite(g, "spr_RaceLobbyPreview"), frame, 0, 0, kPreviewWidth,
                     kPreviewHeight, 0, 0, w, h, kWhite, 1);
}

// Two small tugs crossing the open left part of the scene, again and again.
void drawTugs(const Game& g, Drawing& d, const ShipyardGeometry& geo, double h) {
    const double t = static_cast<double>(g.platform.clock().runMs()) / 1000;
    // At a GUI width of 1280 the panel starts at 822, so the span is 737 and the tugs run from x
    // 30 to 767 before they wrap. The minimum of 100 keeps the divisor positive when the panel
    // lies far left.
    const double span = std::max(100.0, geo.ShipyardPanelX - 85);
    for (int k = 0; k < 2; ++k) {
        // The position comes from the clock alone, so nothing is stored between frames. The tugs
        // move 17 and 22 units a second, and the second starts 230 ahead.
        const double x = 30 + std::fmod((17 + 5 * k) * t + 230 * k, span);
        const double y = h * (0.67 + 0.09 * k) + 7 * std::sin(1.2 * t + 2 * k);
        fillRect(d, kTugHull, 1, x - 7, y - 2.5, x + 7, y + 2.5);
        fillRect(d, kTugCabin, 1, x + 1, y - 4.5, x + 5, y - 2.5);
        d.setBlendMode(BlendMode::Add);
        d.setColour(kTugGlow);
        d.setAlpha(0.85);
        d.fillCircle(x - 8, y, 2.5 + 0.5 * std::sin(37 * t + 3 * k));
        // Blending has to go back to normal here, or the next tug and the panel would be added
        // onto the scene.
        d.setBlendMode(BlendMode::Normal);
    }
    d.setAlpha(1);
}

// A minus or plus control: its skin and sign, white when the step is allowed.
void drawControl(const Game& g, Drawing& d, double left, double top, bool plus, bool allowed) {
    const Rgb tint = allowed ? kWhite : kDisabledControl;
    scr_DrawButtonSkin(g, d, left, top, left + kControlWidth, top + kControlHeight, tint, 1);
    const double cx = left + kControlWidth / 2, cy = top + kControlHeight / 2;
    d.setColour(tint);
    d.setAlpha(1);
    d.line(cx - 7, cy, cx + 7, cy, 4);
    if (plus) d.line(cx, cy - 7, cx, cy + 7, 4);
}

}  // namespace

// Works out the preview without changing the game, so drawing and the step check can call it
// freely. Without a valid seat or a playable race the result stays not ready, and callers have to
// test that before using race, Era or stats.
ShipyardPreview shipyardPreview(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const obj_UIController& ui = g.UIController;
    ShipyardPreview v;
    const int seat = localSeat(c);
    if (seat < 0) return v;
    const int race = c.PlayerRaceIDAR[size_t(seat)];
    if (race < 1 || race > kPlayableRaces) return v;
    v.ready = true;
    v.raceId = race;
    // Keeping the Era within 1 to 5 makes the lookups by Era minus 1 start from zero or above.
    v.era = std::clamp(c.PlayerEraAR[size_t(seat)], 1, kEras);
    // Edits count only for the race, Era and turn they were made under. When a turn passes, the
    // key no longer matches and the design is loaded anew.
    const bool sameKey = ui.ShipyardPreviewRaceID == race && ui.ShipyardPreviewEra == v.era &&
                         ui.ShipyardPreviewTurn == c.TurnNumber;
    v.assigned = sameKey ? ui.ShipyardAssignedAR : loadedDesign(c, v.era);
    return v;
}

// Stores the preview with its key, after which shipyardPreview returns the stored stats and steps
// add up from frame to frame. Under an unchanged key it writes the same values back, so calling it
// each frame loses no edits.
bool scr_ShipyardPrepare(Game& g) {
    const ShipyardPreview v = shipyardPreview(g);
    if (!v.ready) return false;
    obj_UIController& ui = g.UIController;
    ui.ShipyardAssignedAR = v.assigned;
    ui.ShipyardPreviewRaceID = v.raceId;
    ui.ShipyardPreviewEra = v.era;
    ui.ShipyardPreviewTurn = g.ClientController.TurnNumber;
    if (ui.ShipyardSceneRaceID != v.raceId) {
        // The release has to come before the new race is noted, because it sets the noted race
        // back to 0.
        scr_ShipyardReleaseScene(g);
        // Remembered even without a file, so the folder is not searched every frame.
        ui.ShipyardSceneRaceID = v.raceId;
        const std::string name = sceneName(v.raceId);
        const std::string path = pathJoin(uiArtFolder(g), name + "-v1.png");
        Drawing* d = g.platform.drawing();
        if (d != nullptr && g.platform.files().exists(path)) {
            const SpriteSpec spec{name, path, int(kSceneWidth), int(kSceneHeight), 1, 0, 0};
            const int id = d->addSprite(spec);
            // A sprite that could not be made is kept as -1, and drawing then falls back to the
            // lobby preview art.
            ui.ShipyardSceneSprite = d->spriteExists(id) ? id : -1;
        }
    }
    return true;
}

// At 1280 by 720 the panel is 448 wide at x 822, the rows start at 244 and stand 55 apart, and the
// submit button begins at 244 + 275 + 10 = 529. The controls run from 1154 to 1250, which is also
// the inner right edge.
ShipyardGeometry shipyardGeometryOf(const Game& g) {
    const obj_UIController& ui = g.UIController;
    const double w = ui.GUIWidth, h = ui.GUIHeight;
    ShipyardGeometry geo;
    geo.ShipyardPanelWidth = std::clamp(std::floor(0.35 * w), 360.0, 540.0);
    geo.ShipyardPanelX = w - 10 - geo.ShipyardPanelWidth;
    geo.ShipyardInnerX = geo.ShipyardPanelX + 20;
    geo.ShipyardInnerWidth = geo.ShipyardPanelWidth - 40;
    geo.ShipyardRowsY = std::max(230.0, std::floor(0.34 * h));
    // Even the smallest step of 42 is more than the control height of 36, so the rows of controls
    // cannot overlap.
    geo.ShipyardRowStep = std::clamp(std::floor((h - geo.ShipyardRowsY - 130) / 5), 42.0, 55.0);
    geo.ShipyardControlX = geo.ShipyardPanelX + geo.ShipyardPanelWidth - 116;
    geo.ShipyardControlWidth = kControlGap + kControlWidth;
    geo.ShipyardBackX = 12;
    geo.ShipyardBackY = 12;
    geo.ShipyardBackWidth = std::min(300.0, w - 24);
    geo.ShipyardBackHeight = ui.MenuSize == 2 ? 56 : 44;
    geo.ShipyardSubmitX = geo.ShipyardInnerX;
    geo.ShipyardSubmitY = geo.ShipyardRowsY + 5 * geo.ShipyardRowStep + 10;
    geo.ShipyardSubmitWidth = geo.ShipyardInnerWidth;
    geo.ShipyardSubmitHeight = 44;
    return geo;
}

void scr_ShipyardGeometry(Game& g) {
    // The UI controller derives from the geometry type, so the cast assigns just those fields and
    // leaves the rest of the controller alone.
    static_cast<ShipyardGeometry&>(g.UIController) = shipyardGeometryOf(g);
}

// Gives the least and most points of an Era. The most is a limit on each step, while the least
// only colours the total on the panel.
std::pair<int, int> scr_ShipyardPointRange(int era) {
    switch (era) {
        case 1:
            return {7, 9};
        case 2:
            return {10, 14};
        case 3:
            return {14, 20};
        case 4:
            return {19, 27};
        default:
            return {25, 35};
    }
}

int scr_ShipyardPointTotal(const ShipyardStats& stats) {
    int total = 0;
    for (int v : stats) total += v;
    return total;
}

// Tries the step on a copy and accepts it when the whole resulting design keeps the rules. In Era
// 2, raising HP from 2 to 3 over ones gives a spread of 2 and passes; raising it to 4 gives 3 and
// is refused.
bool scr_ShipyardCanAdjust(const Game& g, int stat, int step) {
    const obj_ClientController& c = g.ClientController;
    if (stat < 0 || stat >= kStatCount || (step != 1 && step != -1)) return false;
    const ShipyardPreview v = shipyardPreview(g);
    if (!v.ready || !c.HumanCustomEnabled || eraLocked(c, v.era)) return false;
    ShipyardStats s = v.assigned;
    s[size_t(stat)] += step;
    for (int x : s)
        if (x < 1) return false;
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    // CARD may not pass HP, so lowering HP is refused while both are equal. The least total is not
    // tested here, since a fresh design has to be built up from below it.
    return s[kHP] >= v.era && s[kCARD] <= s[kHP] && *hi - *lo <= v.era &&
           scr_ShipyardPointTotal(s) <= scr_ShipyardPointRange(v.era).second;
}

// Clearing the sprite number makes a second call free nothing, and clearing the race makes the
// next prepare look for the scene again.
void scr_ShipyardReleaseScene(Game& g) {
    obj_UIController& ui = g.UIController;
    if (Drawing* d = g.platform.drawing(); d != nullptr && ui.ShipyardSceneSprite >= 0)
        d->freeSprite(ui.ShipyardSceneSprite);
    ui.ShipyardSceneSprite = -1;
    ui.ShipyardSceneRaceID = 0;
}

// Lists both controls of each row, allowed or not, with positions and sizes multiplied by k. The
// geometry is computed afresh, so the list does not depend on an earlier input step.
void scr_ShipyardVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    const ShipyardGeometry geo = shipyardGeometryOf(g);
    for (int stat = 0; stat < kStatCount; ++stat) {
        const double top = rowTop(geo, stat);
        const std::string name = std::string(scr_Text(g, kStatLabels[stat]));
        out.push_back({"-\n" + name + " -", geo.ShipyardControlX * k, top * k, kControlWidth * k,
                       kControlHeight * k});
        out.push_back({"+\n" + name + " +", (geo.ShipyardControlX + kControlGap) * k, top * k,
                       kControlWidth * k, kControlHeight * k});
    }
}

bool scr_ShipyardInput(Game& g) {
    // Geometry and preview come first, because the hit tests below read the stored places and the
    // step changes the stored stats.
    scr_ShipyardGeometry(g);
    const bool ready = scr_ShipyardPrepare(g);
    obj_InputController& in = g.InputController;
    obj_UIController& ui = g.UIController;
    in.MapCaptured = false;
    const bool tap = in.UITapActivated;
    const double x = in.PointerX, y = in.PointerY;

    // Leaving is handled before the ready test, so a player without a playable race can still get
    // out.
    if (inputPressed(g, Key::Esc) || (tap && inside(x, y, ui.ShipyardBackX, ui.ShipyardBackY,
                                                    ui.ShipyardBackWidth, ui.ShipyardBackHeight))) {
        scr_ShipyardReleaseScene(g);
        readerOpen(ui, kReaderPurchaseDrawer);
        ui.ReaderScroll = 0;
        ui.ReaderBlockRelease = true;
        return true;
    }
    if (!ready) return true;
    if (inputPressed(g, Key::Enter) ||
        (tap && inside(x, y, ui.ShipyardSubmitX, ui.ShipyardSubmitY, ui.ShipyardSubmitWidth,
                       ui.ShipyardSubmitHeight))) {
        // The design is not checked here; even one below the least total is passed on to the
        // command.
        inputCommand(g, "SubmitShipDesign", 0);
        return true;
    }
    if (!tap || x < ui.ShipyardControlX || x >= ui.ShipyardControlX + ui.ShipyardControlWidth)
        return true;
    const ShipyardGeometry& geo = ui;
    for (int stat = 0; stat < kStatCount; ++stat) {
        const double top = rowTop(geo, stat);
        // With rows 55 apart and controls 36 high, a tap in the 19 units between two rows changes
        // nothing.
        if (y < top || y >= top + kControlHeight) continue;
        // The step stays 0 for a tap in the 8 units between minus and plus.
        int step = 0;
        if (x < ui.ShipyardControlX + kControlWidth)
            step = -1;
        else if (x >= ui.ShipyardControlX + kControlGap)
            step = 1;
        // The check sees the stats this line changes, because the prepare above stored them under
        // the current key. Without that, a step would be judged on another design.
        if (step != 0 && scr_ShipyardCanAdjust(g, stat, step))
            ui.ShipyardAssignedAR[size_t(stat)] += step;
        break;
    }
    return true;
}

void scr_DrawShipyard(const GuiFrame& f) {
    const Game& g = f.g;
    Drawing& d = f.d;
    const obj_ClientController& c = g.ClientController;
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    const ShipyardGeometry geo = shipyardGeometryOf(g);
    const ShipyardPreview v = shipyardPreview(g);
    // Black goes down first, then scene, tugs and panel, each over the one before.
    fillRect(d, kBlack, 1, 0, 0, w, h);

    const double backBottom = geo.ShipyardBackY + geo.ShipyardBackHeight;
    if (v.ready) {
        drawScene(g, d, v.raceId, w, h);
        drawTugs(g, d, geo, h);
        const std::string race = size_t(v.raceId) <= c.RaceNameAR.size()
                                     ? c.RaceNameAR[size_t(v.raceId - 1)]
                                     : std::string();
        // The title begins at 12 and may run to 12 short of the panel, with a minimum width of 1.
        const double titleWidth = std::max(1.0, geo.ShipyardPanelX - 24);
        text(g, d, 3, kWhite, 12, backBottom + 14, scr_Text(g, "SHIPYARD"), titleWidth);
        text(g, d, 1, kWhite, 12, backBottom + 50,
             scr_TextFormat(g, "{0} / Era {1} / Preview", race, v.era), titleWidth);
    }

    // The rules panel.
    const double panelLeft = geo.ShipyardPanelX, panelRight = panelLeft + geo.ShipyardPanelWidth;
    const double panelTop = 10;
    // The 44 below the submit button hold its explaining line. At 1280 by 720 the plate ends at
    // 529 + 44 + 44 = 617, and on a low window it stops 10 above the foot.
    const double panelBottom =
        std::min(h - 10, geo.ShipyardSubmitY + geo.ShipyardSubmitHeight + 44);
    const int variant = f.plates.UIPlateVariantAR[kReaderPlateSlot];
    scr_DrawMenuPlate(g, d, panelLeft, panelTop, panelRight, panelBottom, variant, false,
                      kPlateTint);
    const double ix = geo.ShipyardInnerX, iw = geo.ShipyardInnerWidth;
    text(g, d, 3, kWhite, ix, panelTop + 16, scr_Text(g, "BUILD RULES"), iw);
    const char* const rules[3] = {"All assigned stats must be at least 1.",
                                  "Assigned HP >= Era; CARD <= assigned HP.",
                                  "Highest - lowest assigned stat <= Era."};
    for (int i = 0; i < 3; ++i)
        text(g, d, 0, kWhite, ix, panelTop + 54 + 22 * i, scr_Text(g, rules[i]), iw);
    const double noticeY = panelTop + 126;
    // Without a ready preview there is no Era or design to show, so just the notice and the way
    // back are drawn, which matches what the input step accepts.
    if (!v.ready) {
        text(g, d, 1, kWhite, ix, noticeY, scr_Text(g, "No playable race is selected."), iw);
        scr_DrawButton(g, d, geo.ShipyardBackX, geo.ShipyardBackY,
                       geo.ShipyardBackX + geo.ShipyardBackWidth, backBottom,
                       scr_Text(g, "Back to Purchase [Esc]"), "", 0);
        return;
    }
    const auto [least, most] = scr_ShipyardPointRange(v.era);
    const int total = scr_ShipyardPointTotal(v.assigned);
    // In Era 3 a total of 13 takes the below colour and 14 the within colour.
    text(g, d, 1, total < least ? kBelowBand : kWithinBand, ix, noticeY,
         scr_TextFormat(g, "Assigned points: {0} / {1}-{2}", total, least, most), iw);
    text(g, d, 0, kWhite, ix, noticeY + 28,
         scr_Text(g, "Free Era and racial bonuses apply after assignment."), iw);

    // The stat rows.
    const double valuesX = ix + 72;
    const double valuesWidth = std::max(1.0, geo.ShipyardControlX - 8 - valuesX);
    text(g, d, 0, kWhite, valuesX, geo.ShipyardRowsY - 28, scr_Text(g, "ASSIGNED  /  FINAL"),
         std::max(1.0, ix + iw - valuesX));
    for (int stat = 0; stat < kStatCount; ++stat) {
        const double top = rowTop(geo, stat);
        // The separator lies halfway up the free space above the row: with a step of 55 it is (55
        // - 36) / 2 = 9.5 over the controls.
        const double sep = top - std::max(0.0, geo.ShipyardRowStep - kControlHeight) / 2;
        d.setColour(kSeparator);
        d.setAlpha(0.45);
        d.line(ix, sep, ix + iw, sep, 1);
        const int assigned = v.assigned[size_t(stat)];
        text(g, d, 1, kWhite, ix, top + 6, scr_Text(g, kStatLabels[stat]), valuesX - ix - 6);
        text(g, d, 1, kWhite, valuesX, top + 6,
             std::to_string(assigned) + "  /  " +
                 std::to_string(finalStat(c, v.raceId, v.era, stat, assigned)),
             valuesWidth);
        // This is the same check that the input step makes, so a white control is one whose tap
        // will change the stat.
        drawControl(g, d, geo.ShipyardControlX, top, false, scr_ShipyardCanAdjust(g, stat, -1));
        drawControl(g, d, geo.ShipyardControlX + kControlGap, top, true,
                    scr_ShipyardCanAdjust(g, stat, 1));
    }

    // The submit button says what submitting would do; the command states any refusal.
    const char* label = "Submit design [Enter]";
    const char* line = "Submit for next turn. The price is revealed next turn.";
    // The first case that holds wins: a Galaxy without these rules comes before a locked Era, and
    // a locked Era before a queued design, so a locked one reads as locked even with an order
    // pending.
    if (!c.HumanCustomEnabled) {
        label = "Original Custom rules";
        line = "This Galaxy keeps its original Custom ship rules.";
    } else if (eraLocked(c, v.era)) {
        label = "Design locked";
        line = "Purchased Custom ships lock this Era's design.";
    } else if (designQueued(c, v.era)) {
        label = "Update queued design [Enter]";
        line = "Design queued for next turn. Price remains unknown.";
    }
    const double submitBottom = geo.ShipyardSubmitY + geo.ShipyardSubmitHeight;
    scr_DrawButton(g, d, geo.ShipyardSubmitX, geo.ShipyardSubmitY,
                   geo.ShipyardSubmitX + geo.ShipyardSubmitWidth, submitBottom, scr_Text(g, label),
                   "SubmitShipDesign", 0);
    text(g, d, 0, kWhite, ix, submitBottom + 10, scr_Text(g, line), iw);
    scr_DrawButton(g, d, geo.ShipyardBackX, geo.ShipyardBackY,
                   geo.ShipyardBackX + geo.ShipyardBackWidth, backBottom,
                   scr_Text(g, "Back to Purchase [Esc]"), "", 0);
}
