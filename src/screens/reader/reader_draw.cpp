/*
 * Fits the reader panel, draws it and lists its clickable controls, switching on ReaderKind
 * throughout. scr_ReaderLayout must run before drawing: it computes the rectangles in
 * UIController, and readerDrawExtras then makes the scroll surface that the rows need.
 * scr_DrawReader works from a const Game, reads those rectangles and hands the framed kinds to
 * drawPanel, which sends scrolling rows through a captured call list into the kept surface.
 * readerVisibleButtons walks the same rectangles and labels without drawing, so a control added,
 * moved or relabelled in drawPanel or its helpers needs the same change there.
 */
#include "screens/reader/reader_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/turn_report_texts.h"
#include "game.h"
#include "host/device_pairing.h"
#include "replay/combat_replay_format.h"
#include "screens/gui_frame.h"
#include "screens/reader/reader_geometry.h"
#include "screens/reader/reader_slots.h"
#include "sim/order_row.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/button_drawing.h"
#include "ui/kept_layer.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kDisabled{0x82, 0x8C, 0x91};
constexpr Rgb kHoverTint{0xD2, 0xEE, 0xF1};
constexpr Rgb kSelectedMarker{0xB4, 0xC8, 0xCD};
constexpr Rgb kSeparator{0x43, 0x5B, 0x74};
constexpr Rgb kFullWindowGround{0x10, 0x16, 0x1D};
constexpr double kGraniteWidth = 1280, kGraniteHeight = 720;
constexpr int kReaderPlateSlot = 8;

// What the drawing helpers share for one frame. It holds references only, so it must not outlive
// the GuiFrame it was built from. drawRows builds a second Pen whose `d` is a capture, which lets
// the row helpers run unchanged against either target.
struct Pen {
    const GuiFrame& f;
    const Game& g;
    Drawing& d;
    const obj_UIController& ui;
    int variant = 0;
    // Where texts are measured when `d` only takes the calls down: the real drawing, whose
    // measurements the reader's text cache holds.
    Drawing* measure = nullptr;

    // Row helpers that need text sizes ask here and not `d`, because `d` may be a capture that
    // only records calls.
    Drawing* metrics() const { return measure != nullptr ? measure : &d; }

    std::string text(std::string_view key) const { return std::string(scr_Text(g, key)); }
    void button(double x, double y, double w, double h, std::string_view label,
                std::string_view styledAs) const {
        scr_DrawButton(g, d, x, y, x + w, y + h, label, styledAs, 0);
    }
    void plate(double left, double top, double right, double bottom) const {
        scr_DrawMenuPlate(g, d, left, top, right, bottom, variant, false, kPlateTint);
    }
    void write(double x, double y, std::string_view s, Rgb colour, double alpha = 1) const {
        d.setColour(colour);
        d.setAlpha(alpha);
        d.drawText(x, y, s);
    }
};

// True when ReviewIndex points at an existing result of kind 2. Both the count and the array's
// real size are checked before indexing, so a count that runs ahead of the array cannot cause a
// read past its end.
bool validCombatReview(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    return c.ReviewIndex >= 0 && c.ReviewIndex < c.ResultCount &&
           c.ReviewIndex < static_cast<int>(c.ResultKindAR.size()) &&
           c.ResultKindAR[size_t(c.ReviewIndex)] == 2;
}

// Step 9: the title, its last characters dropped until it fits its room.
void drawTitle(const Pen& p) {
    const obj_UIController& ui = p.ui;
    const int kind = ui.ReaderKind;
    const bool drawer = kind == 5;
    // Kinds 5, 7 and 13 start the title at the body's left edge. The other kinds keep it clear of
    // the close button: with ReaderCloseX 20 and a width of 150 the title starts at 186 or further
    // right.
    double start = ui.ReaderBodyX;
    if (kind != 5 && kind != 7 && kind != 13)
        start = std::max(start, ui.ReaderCloseX + ui.ReaderCloseWidth + 16);
    // In the drawer the close button bounds the title on the right, so the room ends 8 before it.
    // Elsewhere it ends 20 inside the panel's right edge.
    const double room =
        drawer ? ui.ReaderCloseX - 8 - start : ui.ReaderLeft + ui.ReaderWidth - 20 - start;
    scr_UIFont(p.g, p.d, 3);
    const double top = ui.ReaderTop + (drawer ? 8 : 18);
    // Large text must not reach down into the tabs or the round's paging buttons.
    const bool tabs = (kind >= 1 && kind <= 5) || kind == 9 || kind == 10;
    // The drawer title is at most 0.75 of the font size, the others at most full size. With tabs
    // at 60 and the top at 18 there are 40 units of height, so a font 50 high is drawn at 0.8. The
    // floor of 0.1 keeps the scale positive when the tabs sit above the title's top.
    const double scale = std::min(
        drawer ? 0.75 : 1.0,
        tabs ? std::max(0.1, ui.ReaderTabsY - 2 - top) / std::max(1.0, p.d.textHeight("Mg")) : 1.0);
    std::string_view title = ui.ReaderTitle;
    // Shortening goes by whole UTF-8 characters, so no multi-byte character is split. At least one
    // character stays, even when it is wider than the room.
    size_t length = utf8Length(title);
    while (length > 1 && p.d.textWidth(title) * scale > room) title = utf8Prefix(title, --length);
    p.d.setColour(kWhite);
    p.d.setAlpha(1);
    p.d.drawText(start, top, title, scale, scale);

    if (!drawer) return;
    // Step 10: the selected star, beside the title on a wide drawer, else under it.
    const std::string line = scr_TextFormat(
        p.g, "Star {0}", scr_FormatStarLocation(p.g.ClientController.SelectedStarID));
    // Both sizes must be taken while font 3 is still set; the next call switches to font 0, which
    // would measure the title wrongly and misplace the star line.
    const double titleWidth = p.d.textWidth(title) * scale;
    const double titleHeight = p.d.textHeight("Mg") * scale;
    scr_UIFont(p.g, p.d, 0);
    p.d.setColour(kWhite);
    if (ui.ReaderWidth >= 400) {
        const double x = start + titleWidth + 12;
        scr_DrawTextFitLine(p.d, x, ui.ReaderTop + 10, line,
                            std::max(1.0, ui.ReaderCloseX - 8 - x));
    } else {
        // Under the title, ending above the tabs.
        const double y = ui.ReaderTop + 8 + titleHeight + 2;
        const double k = std::min(
            {1.0, std::max(1.0, ui.ReaderCloseX - 8 - start) / std::max(1.0, p.d.textWidth(line)),
             std::max(0.1, ui.ReaderTabsY - 2 - y) / std::max(1.0, p.d.textHeight(line))});
        p.d.drawText(start, y, line, k, k);
    }
}

struct CloseLabel {
    const char* label;
    const char* style;
};

// Gives the close button's text key and style name for a kind. drawCloseButton uses both, while
// readerVisibleButtons takes the label alone, so the listed and the drawn wording come from one
// place.
CloseLabel closeLabel(int kind) {
    switch (kind) {
        case 6:
            return {"Back [Esc]", ""};
        case 13:
            return {"Continue", "AcknowledgeGalaxyWelcome"};
        case 8:
            return {"Resume Game [Esc]", ""};
        case 12:
            return {"Cancel [Esc]", "CancelWithdrawControl"};
        default:
            return {"Close [Esc]", ""};
    }
}

void drawCloseButton(const Pen& p) {
    const obj_UIController& ui = p.ui;
    const CloseLabel close = closeLabel(ui.ReaderKind);
    p.button(ui.ReaderCloseX, ui.ReaderCloseY, ui.ReaderCloseWidth, ui.ReaderCloseHeight,
             p.text(close.label), close.style);
}

// Describes the connection for the menu by NetworkMode. In mode 1 an address is shown only while
// ServerSocket is 0 or above, and in mode 2 the wording stays "Connecting" until the registration
// is confirmed. Modes other than 0, 1 and 2 show the last host as an offline draft.
std::string connectionLine(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    const std::string port = std::to_string(s.HostPort);
    switch (s.NetworkMode) {
        case 0:
            return std::string(scr_Text(g, "Not connected"));
        case 1:
            return s.ServerSocket >= 0
                       ? scr_TextFormat(g, "Hosting on {0}:{1}", s.HostAddress, port)
                       : std::string(scr_Text(g, "Local host; remote joining is unavailable"));
        case 2:
            return scr_TextFormat(
                g, s.ClientRegistrationConfirmed ? "Connected to {0}:{1}" : "Connecting to {0}:{1}",
                s.HostAddress, port);
        default:
            return scr_TextFormat(g, "Offline draft; last host {0}:{1}", s.HostAddress, port);
    }
}

// Wrapped text at a line spacing of its own, line by line.
void drawLines(const Pen& p, double x, double y, const std::string& wrapped, double spacing) {
    // Splits at each newline and moves down by `spacing`, so "a\nb" at y 100 with spacing 18 puts
    // a at 100 and b at 118. An empty string still makes one drawText call, and a blank line keeps
    // its height. Font, colour and alpha must be set by the caller.
    size_t start = 0;
    double top = y;
    while (true) {
        const size_t end = wrapped.find('\n', start);
        p.d.drawText(x, top,
                     std::string_view(wrapped).substr(
                         start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
        top += spacing;
    }
}

void drawMenu(const Pen& p) {
    const obj_UIController& ui = p.ui;
    Drawing* d = &p.d;
    const ReaderWrap line = readerWrap(p.g, d, 1, connectionLine(p.g), ui.ReaderBodyWidth);
    scr_UIFont(p.g, p.d, 1);
    p.d.setColour(kWhite);
    p.d.setAlpha(1);
    drawLines(p, ui.ReaderBodyX, ui.ReaderTop + 54, *line.wrapped, 18);
    // Each row has a fixed slot, so leaving out row 0 or row 4 leaves a gap and does not shift the
    // others. With ReaderMenuY 200 and a step of 50, row 3 is at 350 in either case.
    auto row = [&](int i, const char* label, const char* style) {
        p.button(ui.ReaderBodyX, ui.ReaderMenuY + i * ui.ReaderMenuStep, ui.ReaderBodyWidth,
                 ui.ReaderMenuHeight, p.text(label), style);
    };
    if (ui.ReaderPairCanIssue) row(0, "Device pairing", "PrivatePairOpen");
    row(1, "Help [F1]", "");
    row(2, "Return to Main Menu [F11]", "RestartGame");
    row(3, "Quit Game [Ctrl+Q]", "CloseGame");
    if (p.g.ClientController.LocalPlayerID > 0) row(4, "Withdraw control", "WithdrawControl");
}

void drawWithdraw(const Pen& p) {
    const obj_UIController& ui = p.ui;
    const obj_ClientController& c = p.g.ClientController;
    const ReaderWrap line = readerWrap(
        p.g, &p.d, 1,
        p.text("An NPC will permanently take over your faction and replace your current orders. "
               "You cannot resume control. If no humans remain, the Galaxy stops advancing."),
        ui.ReaderBodyWidth);
    scr_UIFont(p.g, p.d, 1);
    p.d.setColour(kWhite);
    p.d.setAlpha(1);
    drawLines(p, ui.ReaderBodyX, ui.ReaderTop + 82, *line.wrapped, readerRowSpacing(p.g, &p.d, 1));
    // The status text appears only once there is one. It starts 100 above ReaderMenuY, in the same
    // font as the warning, which is set again after wrapping so that the lines do not depend on
    // the font the wrapping left behind.
    if (!c.ControlReleaseStatus.empty()) {
        const ReaderWrap status =
            readerWrap(p.g, &p.d, 1, c.ControlReleaseStatus, ui.ReaderBodyWidth);
        scr_UIFont(p.g, p.d, 1);
        drawLines(p, ui.ReaderBodyX, ui.ReaderMenuY - 100, *status.wrapped,
                  readerRowSpacing(p.g, &p.d, 1));
    }
    // While the release is pending only the label changes; the rectangle and the style name stay
    // the same.
    p.button(
        ui.ReaderConfirmX, ui.ReaderConfirmY, ui.ReaderConfirmWidth, ui.ReaderConfirmHeight,
        p.text(c.ControlReleasePending ? "Transferring control to an NPC..." : "Withdraw control"),
        "ConfirmWithdrawControl");
}

// The two halves of a button row across the body, 8 apart.
void halves(const Pen& p, double y, double h, const std::string& left, const char* leftStyle,
            const std::string& right, const char* rightStyle) {
    const obj_UIController& ui = p.ui;
    // A body 408 wide gives two buttons of 200, the second starting 208 from the body's left edge.
    const double w = (ui.ReaderBodyWidth - 8) / 2;
    p.button(ui.ReaderBodyX, y, w, h, left, leftStyle);
    p.button(ui.ReaderBodyX + w + 8, y, w, h, right, rightStyle);
}

// The four tabs of the help pages, or of the purchase drawer.
const char* const* tabLabels(int kind) {
    static const char* const kHelp[] = {"Stats and rules", "Combat deck", "Full reference",
                                        "Races"};
    static const char* const kDrawer[] = {"Ships", "Structures", "Help", "Shipyard [Y]"};
    // Kind 5 alone has the drawer's labels; every other kind gets the help labels, so callers must
    // first check that the kind has tabs at all. The arrays are static, which keeps the returned
    // pointer valid after the call.
    return kind == 5 ? kDrawer : kHelp;
}

void drawTabs(const Pen& p) {
    const obj_UIController& ui = p.ui;
    const char* const* labels = tabLabels(ui.ReaderKind);
    // Each tab takes a quarter of the body less a gap of 8. At width 400 the tabs start at 0, 100,
    // 200 and 300 and are 92 wide, so the last one ends 8 short of the body's edge.
    const double quarter = ui.ReaderBodyWidth / 4;
    for (int q = 0; q < 4; ++q)
        p.button(ui.ReaderBodyX + q * quarter, ui.ReaderTabsY, quarter - 8, ui.ReaderTabsHeight,
                 p.text(labels[q]), "");
}

// A purchase drawer row's icon: the ship's or the structure's art fitted to 28 by 28.
void drawIcon(const Pen& p, int row, double top) {
    const obj_ClientController& c = p.g.ClientController;
    const int ship = p.ui.ReaderPurchaseShipAR[size_t(row)];
    std::string_view name;
    // The divisor for the art's scale: 28 / 32 gives 0.875 for a ship and 28 / 64 gives 0.4375 for
    // a structure. Changing it without changing the art makes the icon miss its 28-unit box.
    double size = 32;
    if (ship >= 0 && ship < static_cast<int>(c.ShipSpriteAR.size())) {
        name = c.ShipSpriteAR[size_t(ship)];
    } else {
        // A structure row stores its number counted from one, so value 1 reads sprite 0. A value
        // of 0 or one past the list leaves the row without an icon.
        const int structure = p.ui.ReaderValueAR[size_t(row)] - 1;
        if (structure < 0 || structure >= static_cast<int>(c.StructureSpriteAR.size())) return;
        name = c.StructureSpriteAR[size_t(structure)];
        size = 64;
    }
    const int sprite = uiArtSprite(p.g, name);
    if (sprite < 0) return;
    p.d.drawSprite(sprite, 0, 4 + 14, top + 6 + 14, 28 / size, 28 / size, 0, kWhite, 1);
}

// A drawer ship or structure row: icon, main line, stat lines, separator; a ship row also
// its quantity buttons and add button. Surface coordinates.
void drawPurchaseRow(const Pen& p, int row, double top) {
    const obj_UIController& ui = p.ui;
    const obj_ClientController& c = p.g.ClientController;
    const std::string& text = ui.ReaderTextAR[size_t(row)];
    // Text starts at 44 to clear the icon, so this width ends it 22 before the body's right edge.
    // Longer lines are handed to scr_DrawTextFitLine with this limit.
    const double width = ui.ReaderBodyWidth - 66;
    drawIcon(p, row, top);
    scr_UIFont(p.g, p.d, 0);
    const double spacing = std::max(21.0, readerLineHeight(p.g, p.metrics(), 0) + 2);
    p.d.setColour(kWhite);
    p.d.setAlpha(1);
    size_t start = 0;
    int line = 0;
    double y = top + 4;
    // The row's text holds its lines separated by "#", and whatever follows the fourth line is not
    // drawn. The first line gets 2 more units below it: with spacing 21 the lines stand at 4, 27,
    // 48 and 69 under the row's top.
    while (line < 4) {
        const size_t end = text.find('#', start);
        const std::string_view part = std::string_view(text).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        scr_DrawTextFitLine(p.d, 44, y, part, width);
        y += line == 0 ? spacing + 2 : spacing;
        ++line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const double bottom = top + ui.ReaderRowHeightAR[size_t(row)];
    p.d.setColour(kSeparator);
    p.d.setAlpha(0.45);
    p.d.line(4, bottom - 1, ui.ReaderBodyWidth - 4, bottom - 1, 1);
    p.d.setAlpha(1);

    const int ship = ui.ReaderPurchaseShipAR[size_t(row)];
    // Structure rows carry no ship and end here, after the separator. Everything below belongs to
    // a ship's quantity strip.
    if (ship < 0) return;
    // Strip positions are stored in content coordinates, so the scroll is taken off here to reach
    // surface coordinates, as rowCalls does for the row tops.
    const double stripY = ui.ReaderPurchaseControlYAR[size_t(row)] - ui.ReaderScroll;
    const double h = ui.ReaderPurchaseControlHeight, w = ui.ReaderPurchaseControlWidth;
    // The pointer in surface coordinates, for the hover tints.
    const double px = p.g.InputController.PointerX - ui.ReaderBodyX;
    const double py = p.g.InputController.PointerY - ui.ReaderBodyY;
    // A strip partly scrolled out still has a rectangle beyond the body. Without this test the
    // pointer over the page buttons or the title could tint a button that is cut off there.
    const bool inBody = readerHit(px, py, 0, 0, ui.ReaderBodyWidth, ui.ReaderBodyHeight);
    static const char* const kSteps[] = {"-10", "-1", "+1", "+10"};
    const std::vector<double>& xs = ui.ReaderPurchaseControlXAR[size_t(row)];
    // The limit of 4 keeps the index inside kSteps even if the geometry stored more positions.
    for (size_t b = 0; b < xs.size() && b < 4; ++b) {
        const bool hover = inBody && readerHit(px, py, xs[b], stripY, w, h);
        scr_DrawButtonSkin(p.g, p.d, xs[b], stripY, xs[b] + w, stripY + h,
                           hover ? kHoverTint : kWhite, 1);
        scr_UIFont(p.g, p.d, 6);
        p.d.setColour(kWhite);
        p.d.setAlign(HAlign::Center, VAlign::Middle);
        p.d.drawText(xs[b] + w / 2, stripY + h / 2, p.text(kSteps[b]));
        // Alignment is drawing state that outlasts the call, and the rows that follow place their
        // text from the top left.
        p.d.setAlign(HAlign::Left, VAlign::Top);
    }
    const int quantity = ship < static_cast<int>(c.PurchaseQuantityDraftAR.size())
                             ? c.PurchaseQuantityDraftAR[size_t(ship)]
                             : 0;
    // An order can be added only with a positive quantity, a free order row, and a turn neither
    // submitted nor being submitted. A ship past the end of the draft quantities counts as 0 and
    // is therefore drawn disabled.
    const bool enabled =
        quantity > 0 && c.PendingCount < kMaxOrderRows && !c.SubmittedTurn && !c.SubmissionPending;
    const double ax = ui.ReaderPurchaseAddX, aw = ui.ReaderPurchaseAddWidth;
    const bool hover = enabled && inBody && readerHit(px, py, ax, stripY, aw, h);
    const Rgb colour = !enabled ? kDisabled : hover ? kHoverTint : kWhite;
    scr_DrawButtonSkin(p.g, p.d, ax, stripY, ax + aw, stripY + h, colour, 1);
    scr_UIFont(p.g, p.d, 0);
    const std::string label = scr_TextFormat(p.g, "Add order x{0}", quantity);
    // Capping the width at the button less 16 keeps the centring sum sensible for long labels. In
    // a button 120 wide a label of 60 starts 30 in, while one of 200 counts as 104, starts 8 in
    // and is fitted to 104.
    const double labelWidth = std::min(p.d.textWidth(label), aw - 16);
    p.d.setColour(enabled ? kWhite : kDisabled);
    p.d.setAlign(HAlign::Left, VAlign::Middle);
    scr_DrawTextFitLine(p.d, ax + std::max(8.0, (aw - labelWidth) / 2), stripY + h / 2, label,
                        aw - 16);
    p.d.setAlign(HAlign::Left, VAlign::Top);
}

// A route table under a combat-group row, in the row's colour.
void drawRouteTable(const Pen& p, int row, double top, Rgb colour) {
    const obj_UIController& ui = p.ui;
    const int lines = ui.ReaderRouteRowsAR[size_t(row)];
    const int columns = ui.ReaderRouteColsAR[size_t(row)];
    const double labelWidth = ui.ReaderRouteLabelWidthAR[size_t(row)];
    const double cellWidth = ui.ReaderRouteCellWidthAR[size_t(row)];
    const auto& labels = ui.ReaderRouteLabelsAR[size_t(row)];
    const auto& cells = ui.ReaderRouteCellsAR[size_t(row)];
    const double y0 = top + ui.ReaderRowTextHeightAR[size_t(row)] + 20;
    const double total = labelWidth + columns * cellWidth;
    // Shrinks a wide table to the body less 30 on the left and 20 on the right, and never enlarges
    // it. A label column of 100 and five cells of 80 make 500; in a body 400 wide the scale is
    // 0.7. Cell offsets use the same factor, so the columns stay aligned, while the line pitch
    // stays 24.
    const double scale = total > 0 ? std::min(1.0, (ui.ReaderBodyWidth - 50) / total) : 1;
    const double x0 = 30;
    p.d.setColour(colour);
    p.d.setAlpha(1);
    // A bracket at the left joins the lines of a table, so a single line has none. Three lines
    // span 24 * 2 + 18 = 66 units from the first line's top.
    if (lines > 1) {
        const double bottom = y0 + 24.0 * (lines - 1) + 18;
        p.d.line(22, y0, 22, bottom, 1);
        p.d.line(22, y0, 27, y0, 1);
        p.d.line(22, bottom, 27, bottom, 1);
    }
    for (int l = 0; l < lines; ++l) {
        const double y = y0 + 24.0 * l;
        // Lines below the body end the loop because all later ones are lower still; lines above it
        // are only skipped, since later ones may be in view.
        if (y > ui.ReaderBodyHeight) break;
        if (y + 24 < 0) continue;
        if (l < static_cast<int>(labels.size()))
            p.d.drawText(x0, y, labels[size_t(l)], scale, scale);
        if (l >= static_cast<int>(cells.size())) continue;
        const auto& line = cells[size_t(l)];
        // Columns count from 1 while the cells count from 0, so column 1 reads cell 0 and stands
        // directly after the label. A line with fewer cells than columns simply ends early, and an
        // empty cell keeps its column's place.
        for (int col = 1; col <= columns && col <= static_cast<int>(line.size()); ++col) {
            const std::string& cell = line[size_t(col - 1)];
            if (cell.empty()) continue;
            p.d.drawText(x0 + (labelWidth + (col - 1) * cellWidth) * scale, y, cell, scale, scale);
        }
    }
}

// The rows' calls in surface coordinates, taken down by `p.d`.
void rowCalls(const Pen& p) {
    const obj_UIController& ui = p.ui;
    const Game& g = p.g;
    Drawing& d = p.d;
    Drawing* m = p.metrics();
    const int kind = ui.ReaderKind;
    const bool drawer = kind == 5;
    // The drawer composes its rows with this mode and drawRows then shows the surface as
    // Premultiplied. The two modes belong together and have to be changed as a pair.
    if (drawer) d.setBlendMode(BlendMode::SurfaceOver);
    const Rgb reviewColour =
        kind == 6 ? scr_CombatReportTextColor(g, g.ClientController.ReviewIndex) : kWhite;
    for (int i = 0; i < ui.ReaderCount; ++i) {
        const double top = ui.ReaderRowTopAR[size_t(i)] - ui.ReaderScroll;
        const double height = ui.ReaderRowHeightAR[size_t(i)];
        // Rows outside the body are left out. With scroll 100 and a body 300 high, a row at 80
        // that is 20 high ends at 0 and is skipped, and one at 400 lands on 300 and stops the
        // loop. Stopping there relies on the row tops being in ascending order.
        if (top + height <= 0) continue;
        if (top >= ui.ReaderBodyHeight) break;
        const std::string& command = ui.ReaderCommandAR[size_t(i)];
        const int role = ui.ReaderTextRoleAR[size_t(i)];
        if (drawer && (command == "ChoosePurchaseShip" || command == "ChoosePurchaseStructure")) {
            drawPurchaseRow(p, i, top);
            continue;
        }
        Rgb colour = kWhite;
        if (kind == 6) colour = reviewColour;
        if (kind == 9 && command == "OpenCombatLog") {
            // For these rows the value is the index of a combat result, which picks the colour of
            // both the bar and the text.
            colour = scr_CombatReportTextColor(g, ui.ReaderValueAR[size_t(i)]);
            d.setColour(colour);
            d.setAlpha(0.55);
            d.fillRect(0, top + 2, 4, top + height - 2);
        }
        // The command is checked as well as the value because scr_ReaderAdd gives rows without a
        // command the value 0, and a selection of 0 would otherwise mark those too.
        if (kind == 7 && ui.ReaderValueAR[size_t(i)] == ui.ReaderOrderSelection &&
            (command == "SelectDraftOrder" || command == "SelectCombatGroup")) {
            d.setColour(kSelectedMarker);
            d.setAlpha(1);
            d.fillRect(0, top, 4, top + height);
        }
        // Text is inset by 16 on both sides, hence the 32. The width, role and spacing have to
        // agree with those the geometry used for the row heights, or the text runs into the next
        // row.
        const ReaderWrap wrap =
            readerWrap(g, m, role, ui.ReaderTextAR[size_t(i)], ui.ReaderBodyWidth - 32);
        scr_UIFont(g, d, role);
        d.setColour(colour);
        d.setAlpha(1);
        drawLines(p, 16, top + 6, *wrap.wrapped, readerRowSpacing(g, m, role));
        if (ui.ReaderRouteRowsAR[size_t(i)] > 0) {
            scr_UIFont(g, d, role);
            drawRouteTable(p, i, top, colour);
        }
        if (kind == 9) {
            d.setColour(kSeparator);
            d.setAlpha(0.45);
            d.line(4, top + height + 2, ui.ReaderBodyWidth - 4, top + height + 2, 1);
        }
    }
    d.setBlendMode(BlendMode::Normal);
}

// Step 19: the rows into the scroll surface, then the surface in the body's place. The rows
// are taken down first and drawn into the surface only when they differ from what it holds:
// most frames show the same rows, and a surface kept as it was is far cheaper to show than
// one drawn again (the software renderer keeps it as a ready piece).
void drawRows(const Pen& p) {
    const obj_UIController& ui = p.ui;
    Drawing& d = p.d;
    // Without a surface there is nowhere to scroll the rows, so the panel appears without them for
    // this frame.
    if (ui.ReaderSurface < 0) return;
    KeptLayerCapture capture(d);
    // The second Pen records into the capture but measures with the real drawing, passed last as
    // `measure`. Passing no `measure` here would make the row helpers measure on the capture.
    rowCalls(Pen{p.f, p.g, capture, ui, p.variant, &d});
    KeptCalls& calls = capture.finish();
    ReaderSurfaceKept& kept = ui.ReaderSurfaceDrawn;
    // The kept picture counts as current only if nothing it depends on has moved: the surface
    // handle, the drawing, the GUI scale, the count of surface losses and the calls themselves.
    // The loss count matters because the pixels can be gone while the handle stays the same. Calls
    // marked unstable force a redraw every frame.
    const bool same = kept.valid && kept.surface == ui.ReaderSurface && kept.drawing == &d &&
                      kept.scale == d.guiScale() && kept.losses == d.surfaceLosses() &&
                      !calls.unstable && kept.calls == calls;
    if (same) {
        // The window still lists the texts it shows.
        for (const std::string& t : calls.texts) d.noteShownText(t);
        KeptLayerCapture::leaveState(calls, d);
    } else {
        // Cleared before the surface is touched, so a failed setTarget leaves the record invalid
        // and the next frame tries again without trusting half-finished content.
        kept.valid = false;
        if (!d.setTarget(ui.ReaderSurface)) return;
        d.clearTarget();
        KeptLayerCapture::replay(calls, d);
        // The target must be switched back before drawSurface below, or the surface would be drawn
        // into itself and not into the window.
        d.setTarget(-1);
        kept.valid = true;
        kept.surface = ui.ReaderSurface;
        kept.drawing = &d;
        kept.scale = d.guiScale();
        kept.losses = d.surfaceLosses();
        // Moved last because replay reads the calls; nothing below may use them again.
        kept.calls = std::move(calls);
    }
    const bool drawer = ui.ReaderKind == 5;
    d.setAlpha(1);
    if (drawer) d.setBlendMode(BlendMode::Premultiplied);
    d.drawSurface(ui.ReaderSurface, ui.ReaderBodyX, ui.ReaderBodyY, 1);
    if (drawer) d.setBlendMode(BlendMode::Normal);
}

// Draws a framed kind from back to front: backdrop, title and close button, the kind's own
// buttons, then rows, page buttons and thumb. Kinds 8 and 12 return before the rows, in step with
// readerDrawExtras, which makes no surface for them.
void drawPanel(const Pen& p) {
    const obj_UIController& ui = p.ui;
    const Game& g = p.g;
    Drawing& d = p.d;
    const int kind = ui.ReaderKind;
    const double W = ui.GUIWidth, H = ui.GUIHeight;
    const double right = ui.ReaderLeft + ui.ReaderWidth, bottom = ui.ReaderTop + ui.ReaderHeight;

    // 8. The backdrop.
    if (kind == 7) {
        p.plate(ui.ReaderInstructionsX, ui.ReaderInstructionsY,
                ui.ReaderInstructionsX + ui.ReaderInstructionsWidth,
                ui.ReaderInstructionsY + ui.ReaderInstructionsHeight);
        const ReaderWrap wrap =
            readerWrap(g, &d, 0, ui.ReaderInstructionsText, ui.ReaderInstructionsWidth - 36);
        scr_UIFont(g, d, 0);
        d.setColour(kWhite);
        d.setAlpha(1);
        drawLines(p, ui.ReaderInstructionsX + 18, ui.ReaderInstructionsY + 11, *wrap.wrapped,
                  ui.ReaderInstructionsLineSpacing);
        p.plate(ui.ReaderLeft, ui.ReaderTop, right, bottom);
    } else if (kind == 5) {
        p.plate(ui.ReaderLeft, ui.ReaderTop, right, bottom);
    } else if (kind == 8 || kind == 12) {
        // Kinds 8 and 12 have no plate of their own; black at 0.8 dims the whole window and lets a
        // fifth of what lies beneath show through.
        d.setColour(kBlack);
        d.setAlpha(0.8);
        d.fillRect(0, 0, W, H);
        d.setAlpha(1);
    } else {
        // An opaque ground first: the full-window kinds hide the map and the panels beneath
        // even where the granite art is missing.
        d.setColour(kFullWindowGround);
        d.setAlpha(1);
        d.fillRect(0, 0, W, H);
        d.setColour(kWhite);
        // Width and height are scaled separately so that the art fills any window: at 2560 by 1080
        // the factors are 2 and 1.5, which stretches it sideways and leaves no bars.
        d.drawSprite(uiArtSprite(g, "back_UIGranite"), 0, 0, 0, W / kGraniteWidth,
                     H / kGraniteHeight, 0, kWhite, 1);
        p.plate(ui.ReaderLeft, ui.ReaderTop, right, bottom);
    }

    drawTitle(p);
    drawCloseButton(p);

    if (kind == 5) {
        p.button(ui.ReaderEraX, ui.ReaderEraY, ui.ReaderEraWidth, ui.ReaderEraHeight,
                 ui.ReaderEraLabel, ui.ReaderEraCommand);
        // A width of 0 means there is no payment button. ControlList::add drops empty rectangles,
        // so the listing agrees without a check of its own.
        if (ui.ReaderPaymentWidth > 0)
            p.button(
                ui.ReaderPaymentX, ui.ReaderPaymentY, ui.ReaderPaymentWidth, ui.ReaderEraHeight,
                p.text(g.ClientController.PurchasePaymentMode == 1 ? "Pay Scrap" : "Pay Credits"),
                "TogglePurchasePayment");
    }
    if (kind == 6 && validCombatReview(g)) {
        // Only a value above 0 allows watching. The button keeps its place otherwise, with another
        // label and the "Disabled" style, so the layout does not depend on the replay.
        const bool watch = ui.ReaderWatchCombat > 0;
        p.button(ui.ReaderBodyX, ui.ReaderTabsY, ui.ReaderBodyWidth, ui.ReaderTabsHeight,
                 p.text(watch ? "Watch combat [W]" : "Visual replay unavailable for this record"),
                 watch ? "WatchCombat" : "Disabled");
    }
    if (kind == 12) {
        drawWithdraw(p);
        return;
    }
    if (kind == 8) {
        drawMenu(p);
        return;
    }
    if (kind == 9) {
        p.button(ui.ReaderWatchX, ui.ReaderMergeY, ui.ReaderWatchWidth, ui.ReaderTabsHeight,
                 p.text("Watch round [W]"), "WatchRound");
        halves(p, ui.ReaderTabsY, ui.ReaderTabsHeight, p.text("Older round [Left]"),
               "PreviousTurnLog", p.text("Newer round [Right]"), "NextTurnLog");
    }
    if (kind == 7) {
        p.button(ui.ReaderBodyX, ui.ReaderTabsY, ui.ReaderBodyWidth, ui.ReaderTabsHeight,
                 p.text("Merge combat orders"), "MergeCombatOrders");
        halves(p, ui.ReaderGroupY, ui.ReaderTabsHeight, p.text("Ungroup selected"),
               "MergeCombatOrders", p.text("Clear selection"), "");
        halves(p, ui.ReaderMergeY, ui.ReaderTabsHeight, p.text("Remove order [Delete]"),
               "ReportRemoveOrder", p.text("Change route"), "ReportCycleRoute");
    }
    // Kinds 6, 7 and 9 use the strip at ReaderTabsY for buttons of their own, which is why they
    // are absent here.
    if ((kind >= 1 && kind <= 5) || kind == 10) drawTabs(p);

    drawRows(p);

    // 20. The page buttons and, beside them, the scrolling hint.
    p.button(ui.ReaderBodyX, ui.ReaderPageY, ui.ReaderPageWidth, ui.ReaderPageHeight,
             p.text("Page up"), "");
    p.button(ui.ReaderBodyX + ui.ReaderPageWidth + 10, ui.ReaderPageY, ui.ReaderPageWidth,
             ui.ReaderPageHeight, p.text("Page down"), "");
    if (kind != 5 && kind != 7) {
        scr_UIFont(g, d, 1);
        d.setColour(kWhite);
        d.setAlpha(1);
        d.setAlign(HAlign::Left, VAlign::Middle);
        d.drawText(ui.ReaderBodyX + 2 * ui.ReaderPageWidth + 24,
                   ui.ReaderPageY + ui.ReaderPageHeight / 2,
                   p.text("Wheel / arrows / PgUp / PgDn"));
        d.setAlign(HAlign::Left, VAlign::Top);
    }
    // 21. The thumb.
    if (ui.ReaderMaxScroll > 0) {
        // The thumb is 30 high and travels over the body height less 30. With a body of 330 and
        // the scroll at 50 of 100 it stands 150 below the body's top. The check above also keeps a
        // maximum of 0 out of the division.
        const double x = ui.ReaderBodyX + ui.ReaderBodyWidth;
        const double y =
            ui.ReaderBodyY + (ui.ReaderBodyHeight - 30) * ui.ReaderScroll / ui.ReaderMaxScroll;
        d.setColour(kWhite);
        d.setAlpha(0.7);
        d.fillRect(x - 6, y, x - 2, y + 30);
        d.setAlpha(1);
    }
}

}  // namespace

void scr_ReaderLayout(Game& g) {
    // A program that draws nothing has no panel to fit (a dedicated host keeps its flags).
    if (g.platform.drawing() == nullptr) return;
    // Runs before the text entry check, so the quick buttons' geometry is refreshed even while
    // text entry holds back the rest of the layout.
    scr_ReaderQuickGeometry(g);
    if (g.ClientController.TextEntryOpen) return;
    (void)readerReconcile(g, false);
    obj_UIController& ui = g.UIController;
    // The kind is read only after readerReconcile, so a change made there takes effect in this
    // same pass. Kinds 0 and 11 have no framed panel to measure.
    if (ui.ReaderKind == 0 || ui.ReaderKind == 11) return;
    // Geometry comes first because readerDrawExtras sizes the surface from the body's width and
    // height.
    scr_ReaderGeometry(g);
    readerDrawExtras(g);
}

void readerDrawExtras(Game& g) {
    obj_UIController& ui = g.UIController;
    // Reset on every pass, so that an answer for an earlier review or kind cannot linger.
    ui.ReaderWatchCombat = -1;
    if (ui.ReaderKind == 6 && validCombatReview(g))
        ui.ReaderWatchCombat = scr_CombatReplayAvailable(
            g, g.ClientController.ResultCombatReplayTextAR[size_t(g.ClientController.ReviewIndex)]);
    ui.ReaderPairCanIssue = ui.ReaderKind == 8 && scr_PrivatePairCanIssue(g);

    // Rows are drawn only by kinds with a body; a surface that no longer fits is made anew.
    if (ui.ReaderKind == 8 || ui.ReaderKind == 12) return;
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return;
    // Rounded up so that a fractional body is fully covered: 400.2 gives 401. The floor of 1
    // avoids asking for an empty surface.
    const int w = std::max(1, static_cast<int>(std::ceil(ui.ReaderBodyWidth)));
    const int h = std::max(1, static_cast<int>(std::ceil(ui.ReaderBodyHeight)));
    // The recorded size is compared with the rounded one, so a change of the body within the same
    // whole unit keeps the surface. The creation below depends on readerFreeSurface leaving the
    // handle below 0.
    if (ui.ReaderSurface >= 0 && (d->surfaceLost(ui.ReaderSurface) || ui.ReaderSurfaceWidth != w ||
                                  ui.ReaderSurfaceHeight != h))
        readerFreeSurface(g);
    if (ui.ReaderSurface < 0) {
        // A new surface holds none of the rows drawn before, whatever its handle.
        ui.ReaderSurfaceDrawn.valid = false;
        ui.ReaderSurface = d->createSurface(w, h);
        // A failed creation records the size 0 and leaves the handle below 0, so the next layout
        // pass tries again.
        ui.ReaderSurfaceWidth = ui.ReaderSurface >= 0 ? w : 0;
        ui.ReaderSurfaceHeight = ui.ReaderSurface >= 0 ? h : 0;
    }
}

// Draws the reader for one frame and returns false only while text entry is open, when nothing is
// drawn. The shipyard kind returns true even if no draw function is registered for it.
bool scr_DrawReader(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_UIController& ui = g.UIController;
    if (g.ClientController.TextEntryOpen) {
        (void)scr_UIPlateVariant(g, f.plates, kReaderPlateSlot, false);
        return false;
    }
    if (ui.ReaderKind == 11) {
        if (const auto draw = readerKindSlots().shipyardDraw; draw != nullptr) draw(f);
        return true;
    }
    const int kind = ui.ReaderKind;
    Pen p{f, g, f.d, ui};
    // The last argument is true for exactly those kinds here whose drawPanel branch draws a plate;
    // a kind that gains or loses its plate has to be changed in this condition too.
    p.variant =
        scr_UIPlateVariant(g, f.plates, kReaderPlateSlot, kind != 0 && kind != 8 && kind != 12);
    if (kind == 0) {
        scr_UIFont(g, f.d, 1);
        const obj_ClientController& c = g.ClientController;
        const ReaderQuickRects q = readerQuickRectsFor(ui);
        p.button(q.menuX, q.menuY, q.width, q.height, p.text("Menu"), "");
        // The inventory button needs a star, either selected or inspected in planning.
        // readerVisibleButtons repeats this condition.
        if (c.SelectedStarID > 0 || c.PlanningInspectStarID > 0)
            p.button(q.inventoryX, q.inventoryY, q.width, q.height, p.text("Inventory [I]"), "");
        return true;
    }
    drawPanel(p);
    // Leaves full alpha and white behind, so later drawing does not inherit the state of the last
    // panel part, such as a font colour.
    f.d.setAlpha(1);
    f.d.setColour(kWhite);
    return true;
}

bool readerCoversWindow(const Game& g) {
    // The kinds drawPanel lays its opaque ground under; the others leave the map in sight.
    const int kind = g.UIController.ReaderKind;
    // Text entry comes first because scr_DrawReader then draws nothing, whatever the kind, and the
    // map must not be taken for hidden.
    return !g.ClientController.TextEntryOpen && kind != 0 && kind != 5 && kind != 7 && kind != 8 &&
           kind != 11 && kind != 12;
}

namespace {

// The reader's controls as the panel of the current kind draws them, in GUI units; rows are
// listed with their text (each "#" a line) where they stand in the body, cut at its edges.
struct ControlList {
    const Game& g;
    const obj_UIController& ui;
    std::vector<VisibleButton>& out;
    // Factor from GUI units to the units of the listed rectangles; `add` applies it once, so
    // callers pass plain GUI units.
    double k;

    std::string text(std::string_view key) const { return std::string(scr_Text(g, key)); }
    void add(std::string label, double x, double y, double w, double h) const {
        // Drops empty rectangles, including the negative sizes that addInBody produces for rows
        // scrolled out of view. Written as a negation, the test also rejects a NaN size.
        if (!(w > 0) || !(h > 0)) return;
        out.push_back({std::move(label), x * k, y * k, w * k, h * k});
    }
    // Two halves of a button row across the body, 8 apart.
    void halves(double y, std::string left, std::string right) const {
        const double w = (ui.ReaderBodyWidth - 8) / 2;
        add(std::move(left), ui.ReaderBodyX, y, w, ui.ReaderTabsHeight);
        add(std::move(right), ui.ReaderBodyX + w + 8, y, w, ui.ReaderTabsHeight);
    }
    // A rectangle of body content coordinates, cut to the body as the scroll shows it.
    void addInBody(std::string label, double x, double top, double w, double h) const {
        // With scroll 50, a row at 30 that is 40 high spans -20 to 20 and is listed as 0 to 20. A
        // row ending above the body gets a bottom edge smaller than its top and is then dropped by
        // `add`.
        const double y0 = std::max(top - ui.ReaderScroll, 0.0);
        const double y1 = std::min(top + h - ui.ReaderScroll, double(ui.ReaderBodyHeight));
        const double x0 = std::max(x, 0.0), x1 = std::min(x + w, double(ui.ReaderBodyWidth));
        add(std::move(label), ui.ReaderBodyX + x0, ui.ReaderBodyY + y0, x1 - x0, y1 - y0);
    }
};

std::string rowLabel(std::string text) {
    std::replace(text.begin(), text.end(), '#', '\n');
    return text;
}

// Mirrors drawMenu: the slot numbers, labels and both conditions have to match it, or a listed
// button would stand where none is drawn.
void listMenu(const ControlList& l) {
    const obj_UIController& ui = l.ui;
    auto row = [&](int i, const char* label) {
        l.add(l.text(label), ui.ReaderBodyX, ui.ReaderMenuY + i * ui.ReaderMenuStep,
              ui.ReaderBodyWidth, ui.ReaderMenuHeight);
    };
    if (ui.ReaderPairCanIssue) row(0, "Device pairing");
    row(1, "Help [F1]");
    row(2, "Return to Main Menu [F11]");
    row(3, "Quit Game [Ctrl+Q]");
    if (l.g.ClientController.LocalPlayerID > 0) row(4, "Withdraw control");
}

// The rows that carry a command, and a purchase ship row's item area and strip buttons.
void listRows(const ControlList& l) {
    const obj_UIController& ui = l.ui;
    const obj_ClientController& c = l.g.ClientController;
    static const char* const kSteps[] = {"-10", "-1", "+1", "+10"};
    // The row count is limited to the shortest of the arrays read for every row, so a count ahead
    // of any of them ends the list early. The arrays used only for ship rows are checked
    // separately further down.
    const size_t n =
        std::min({size_t(std::max(0, ui.ReaderCount)), ui.ReaderCommandAR.size(),
                  ui.ReaderTextAR.size(), ui.ReaderRowTopAR.size(), ui.ReaderRowHeightAR.size()});
    for (size_t i = 0; i < n; ++i) {
        if (ui.ReaderCommandAR[i].empty()) continue;
        const double top = ui.ReaderRowTopAR[i];
        // Only the drawer's rows carry a ship; the logs' rows need not fill that array.
        const int ship = ui.ReaderKind == 5 && i < ui.ReaderPurchaseShipAR.size()
                             ? ui.ReaderPurchaseShipAR[i]
                             : -1;
        if (ship < 0) {
            l.addInBody(rowLabel(ui.ReaderTextAR[i]), 0, top, ui.ReaderBodyWidth,
                        ui.ReaderRowHeightAR[i]);
            continue;
        }
        // A ship row is split: its item area, slightly inset, is one button, and the strip's
        // buttons follow as separate entries. A row without a ship is listed above as a single
        // button over its full width and height.
        l.addInBody(rowLabel(ui.ReaderTextAR[i]), 4, top + 2, ui.ReaderBodyWidth - 20,
                    ui.ReaderPurchaseItemHeight - 2);
        if (i >= ui.ReaderPurchaseControlYAR.size() || i >= ui.ReaderPurchaseControlXAR.size())
            continue;
        const double strip = ui.ReaderPurchaseControlYAR[i];
        const std::vector<double>& xs = ui.ReaderPurchaseControlXAR[i];
        for (size_t b = 0; b < xs.size() && b < 4; ++b)
            l.addInBody(l.text(kSteps[b]), xs[b], strip, ui.ReaderPurchaseControlWidth,
                        ui.ReaderPurchaseControlHeight);
        const int quantity = size_t(ship) < c.PurchaseQuantityDraftAR.size()
                                 ? c.PurchaseQuantityDraftAR[size_t(ship)]
                                 : 0;
        // Uses the same text and the same fallback quantity of 0 as drawPurchaseRow. The entry is
        // made whether or not that function would draw the button as enabled.
        l.addInBody(scr_TextFormat(l.g, "Add order x{0}", quantity), ui.ReaderPurchaseAddX, strip,
                    ui.ReaderPurchaseAddWidth, ui.ReaderPurchaseControlHeight);
    }
}

}  // namespace

// Appends the reader's controls to `out`, scaled by `k`, and keeps whatever the list already
// holds. Nothing is added before startup presentation phase 2 or while text entry or the cheat
// menu is open.
void readerVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    if (g.global.StartupPresentationPhase < 2 || c.TextEntryOpen || c.CheatMenuOpen) return;
    auto add = [&](std::string label, double x, double y, double w, double h) {
        out.push_back({std::move(label), x * k, y * k, w * k, h * k});
    };
    if (ui.ReaderKind == 0) {
        const ReaderQuickRects q = readerQuickRectsFor(ui);
        add(std::string(scr_Text(g, "Menu")), q.menuX, q.menuY, q.width, q.height);
        if (c.SelectedStarID > 0 || c.PlanningInspectStarID > 0)
            add(std::string(scr_Text(g, "Inventory [I]")), q.inventoryX, q.inventoryY, q.width,
                q.height);
        return;
    }
    if (ui.ReaderKind == 11) return;
    const ControlList l{g, ui, out, k};
    const int kind = ui.ReaderKind;
    l.add(l.text(closeLabel(kind).label), ui.ReaderCloseX, ui.ReaderCloseY, ui.ReaderCloseWidth,
          ui.ReaderCloseHeight);
    if (kind == 8) return listMenu(l);
    if (kind == 12) {
        l.add(l.text(c.ControlReleasePending ? "Transferring control to an NPC..."
                                             : "Withdraw control"),
              ui.ReaderConfirmX, ui.ReaderConfirmY, ui.ReaderConfirmWidth, ui.ReaderConfirmHeight);
        return;
    }
    if (kind == 13) return;
    if (kind == 5) {
        l.add(ui.ReaderEraLabel, ui.ReaderEraX, ui.ReaderEraY, ui.ReaderEraWidth,
              ui.ReaderEraHeight);
        l.add(l.text(c.PurchasePaymentMode == 1 ? "Pay Scrap" : "Pay Credits"), ui.ReaderPaymentX,
              ui.ReaderPaymentY, ui.ReaderPaymentWidth, ui.ReaderEraHeight);
    }
    // Listed for any valid combat review, with the label that tells whether a replay can be
    // watched, just as drawPanel draws it in both cases.
    if (kind == 6 && validCombatReview(g))
        l.add(l.text(ui.ReaderWatchCombat > 0 ? "Watch combat [W]"
                                              : "Visual replay unavailable for this record"),
              ui.ReaderBodyX, ui.ReaderTabsY, ui.ReaderBodyWidth, ui.ReaderTabsHeight);
    if (kind == 9) {
        l.add(l.text("Watch round [W]"), ui.ReaderWatchX, ui.ReaderMergeY, ui.ReaderWatchWidth,
              ui.ReaderTabsHeight);
        l.halves(ui.ReaderTabsY, l.text("Older round [Left]"), l.text("Newer round [Right]"));
    }
    if (kind == 7) {
        l.add(l.text("Merge combat orders"), ui.ReaderBodyX, ui.ReaderTabsY, ui.ReaderBodyWidth,
              ui.ReaderTabsHeight);
        l.halves(ui.ReaderGroupY, l.text("Ungroup selected"), l.text("Clear selection"));
        l.halves(ui.ReaderMergeY, l.text("Remove order [Delete]"), l.text("Change route"));
    }
    if ((kind >= 1 && kind <= 5) || kind == 10) {
        const char* const* labels = tabLabels(kind);
        const double quarter = ui.ReaderBodyWidth / 4;
        for (int q = 0; q < 4; ++q)
            l.add(l.text(labels[q]), ui.ReaderBodyX + q * quarter, ui.ReaderTabsY, quarter - 8,
                  ui.ReaderTabsHeight);
    }
    // Rows are listed for these three kinds alone, and listRows passes over those without a
    // command, since they cannot be clicked.
    if (kind == 5 || kind == 7 || kind == 9) listRows(l);
    l.add(l.text("Page up"), ui.ReaderBodyX, ui.ReaderPageY, ui.ReaderPageWidth,
          ui.ReaderPageHeight);
    l.add(l.text("Page down"), ui.ReaderBodyX + ui.ReaderPageWidth + 10, ui.ReaderPageY,
          ui.ReaderPageWidth, ui.ReaderPageHeight);
}
