/*
 * Turns the reader's kind, the menu size and the window size into rectangles and row positions,
 * all written to the UI controller for drawing and input to read. The panel metrics come first,
 * then the content, then the row layout: rows wrap to the body width that the metrics set, and the
 * scroll bounds need the finished list of rows. The orders report measures its instruction text
 * during the metrics, because its panel starts below that strip. Text measurement goes through one
 * cache kept on the UI controller. Reconciliation is separate: it opens or closes kinds to follow
 * the client's purchase and log flags.
 */
#include "screens/reader/reader_geometry.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "screens/reader/reader_content.h"
#include "screens/reader/reader_slots.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_controller.h"
#include "ui/ui_fonts.h"

namespace {

// A cache grown past this many texts is emptied rather than searched for what to drop.
constexpr size_t kCacheLimit = 8192;

// Every measurement enters here, so a stale cache is noticed before it is read. Both maps are
// emptied together, as both are keyed by font handles. Emptying destroys the strings that earlier
// ReaderWrap results point to.
ReaderTextCache& textCache(const Game& g, const Drawing* d) {
    ReaderTextCache& c = g.UIController.ReaderTexts;
    // Fonts are reloaded for another text size and handles reused: start again then.
    if (c.drawing != d || c.textSize != g.UIController.TextSize || c.entries.size() > kCacheLimit) {
        c.entries.clear();
        c.lineHeights.clear();
        c.drawing = d;
        c.textSize = g.UIController.TextSize;
    }
    return c;
}

}  // namespace

namespace {

struct PanelRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// The panel's rectangle by kind: the drawer slides in from the right under the header, the
// menu and the withdrawal box are centred, every other kind stands full height.
PanelRect readerPanelRect(const obj_UIController& ui, int kind) {
    const bool large = ui.MenuSize == 2;
    const double W = ui.GUIWidth, H = ui.GUIHeight;
    // Progress outside 0 to 1 would carry the drawer past its open or closed place.
    const double p = std::clamp(ui.PurchaseDrawerProgress, 0.0, 1.0);
    PanelRect r;
    if (kind == 5) {
        // A window 1000 wide gives 360, one 800 wide gives 340 by the lower limit, and one 1280
        // wide gives 460.
        r.width = std::min(460.0, std::max(340.0, std::floor(0.36 * W)));
        r.height = H - ui.MapTop - 16;
        // Adding 0.5 before the floor rounds to a whole pixel. With W 1280 and width 460 the left
        // edge is 1216 at progress 0, 982 at 0.5 and 748 at 1.
        r.left = std::floor(W - 72 - r.width + (1 - p) * (r.width + 8) + 0.5);
        r.top = std::floor(ui.MapTop + 8 + (1 - p) * 18 + 0.5);
    } else if (kind == 8) {
        // Taking 32 off the window leaves at least 16 on either side once the box is centred.
        r.width = std::min(large ? 800.0 : 400.0, W - 32);
        r.height = std::min(large ? 530.0 : 390.0, H - 32);
    } else if (kind == 12) {
        r.width = std::min(large ? 800.0 : 620.0, W - 32);
        r.height = std::min(580.0, H - 32);
    } else {
        r.width = std::min(large ? 1280.0 : 820.0, W - 32);
        r.height = H - 32;
        r.top = 16;
    }
    // Centring waits until the width is final. The orders report later replaces this whole
    // rectangle with its own side panel.
    if (kind != 5) r.left = (W - r.width) / 2;
    if (kind == 8 || kind == 12) r.top = (H - r.height) / 2;
    return r;
}

// The body, the close button, tabs, page buttons and menu rows every kind starts from; the
// result is the extra height a body gives to controls above it.
double readerBaseMetrics(obj_UIController& ui, const PanelRect& r) {
    const bool large = ui.MenuSize == 2;
    ui.ReaderLeft = r.left;
    ui.ReaderTop = r.top;
    ui.ReaderWidth = r.width;
    ui.ReaderHeight = r.height;
    ui.ReaderBodyX = r.left + 20;
    ui.ReaderBodyWidth = std::floor(r.width - 40);
    ui.ReaderBodyY = r.top + (large ? 156 : 92);
    // What is taken off covers the offset above the body and room for the page buttons below. At
    // the small size the body ends 58 above the panel's foot and the page buttons start 42 above
    // it, leaving 16 between; at the large size the gap is 14.
    ui.ReaderBodyHeight = large ? r.height - 240 : std::floor(r.height - 150);
    ui.ReaderCloseWidth = large ? 220 : 100;
    ui.ReaderCloseHeight = large ? 60 : 30;
    ui.ReaderTabsY = r.top + (large ? 84 : 48);
    ui.ReaderTabsHeight = large ? 60 : 32;
    ui.ReaderMergeY = r.top + (large ? 152 : 84);
    ui.ReaderGroupY = ui.ReaderMergeY;
    ui.ReaderPageWidth = large ? 220 : 110;
    ui.ReaderPageHeight = large ? 60 : 32;
    ui.ReaderMenuY = r.top + (large ? 126 : 94);
    ui.ReaderMenuStep = large ? 70 : 48;
    ui.ReaderMenuHeight = large ? 60 : 38;
    ui.ReaderPurchaseControlHeight = large ? 56 : 28;
    ui.ReaderPurchaseItemHeight = large ? 88 : 84;
    // The extra lets a body start below a control at ReaderMergeY: small menus have that control
    // from 84 to 116 and move the body from 92 to 132.
    return large ? 76 : 40;
}

// The drawer keeps its compact controls at every menu size.
double readerDrawerMetrics(obj_UIController& ui, const PanelRect& r) {
    // These values replace the base ones, so this has to run after readerBaseMetrics. The body's
    // height is left to readerDrawerBody, which knows the final top.
    ui.ReaderBodyY = r.top + 96;
    ui.ReaderCloseWidth = 92;
    ui.ReaderCloseHeight = 32;
    ui.ReaderTabsY = r.top + 50;
    ui.ReaderTabsHeight = 32;
    ui.ReaderMergeY = r.top + 88;
    // Two buttons share the width left after 20 at each side and 10 between them.
    ui.ReaderPageWidth = std::floor((r.width - 50) / 2);
    ui.ReaderPageHeight = 32;
    ui.ReaderPurchaseControlHeight = 32;
    ui.ReaderPurchaseItemHeight = 48;
    return 44;
}

// The menu's five rows fit its box; the withdrawal box's two rows stand at its foot.
void readerMenuRows(obj_UIController& ui, int kind, const PanelRect& r) {
    if (kind == 8) {
        // The step shrinks only when the box is short. A box 300 high at the small size leaves
        // (300 - 94 - 20) / 5 = 37.2 for each step, and the row height then drops from 38 to 33.2,
        // so neighbouring rows keep a gap of 4.
        ui.ReaderMenuStep =
            std::min(ui.ReaderMenuStep, (r.height - (ui.ReaderMenuY - r.top) - 20) / 5);
        ui.ReaderMenuHeight = std::min(ui.ReaderMenuHeight, ui.ReaderMenuStep - 4);
    } else if (kind == 12) {
        // Two steps and a margin of 12 are measured up from the foot, so the rows stay there
        // whatever the box's height.
        ui.ReaderMenuY = r.top + r.height - 2 * ui.ReaderMenuStep - 12;
    }
}

// Kind 5 keeps the button in the panel's own corner, kind 13 puts it at the window's lower right,
// and the others start at the window's upper left.
void readerCloseButton(obj_UIController& ui, int kind, const PanelRect& r) {
    // "Resume Game [Esc]" is longer than any other close label: at its own width it would
    // shrink past reading.
    if (kind == 8) ui.ReaderCloseWidth = std::max(ui.ReaderCloseWidth, 160.0);
    if (kind == 5) {
        ui.ReaderCloseX = r.left + r.width - ui.ReaderCloseWidth - 10;
        ui.ReaderCloseY = r.top + 10;
    } else if (kind == 13) {
        ui.ReaderCloseX = ui.GUIWidth - 12 - ui.ReaderCloseWidth;
        ui.ReaderCloseY = ui.GUIHeight - 12 - ui.ReaderCloseHeight;
    } else {
        ui.ReaderCloseX = 12;
        ui.ReaderCloseY = 12;
        // In the corner it would stand across the frame of a full-window page that reaches it
        // (large menus, or a narrow window): it moves onto the page, 8 in from its corner.
        const bool page = (kind >= 1 && kind <= 4) || kind == 6 || kind == 9 || kind == 10;
        const double right = ui.ReaderCloseX + ui.ReaderCloseWidth;
        const double bottom = ui.ReaderCloseY + ui.ReaderCloseHeight;
        // Both edges must pass the page's corner before the button moves. At the small size a
        // window 1280 wide has its page at 230, clear of the button's right edge at 112; a window
        // 1024 wide has it at 102, so the button goes to 110, 24.
        if (page && right > r.left && bottom > r.top) {
            ui.ReaderCloseX = r.left + 8;
            ui.ReaderCloseY = r.top + 8;
        }
    }
}

// The current orders report: an instruction strip across the top, and under it a side
// panel at the right with its tab, group and merge rows above the body.
void readerOrdersReportMetrics(const Game& g, obj_UIController& ui) {
    const bool large = ui.MenuSize == 2;
    const double W = ui.GUIWidth, H = ui.GUIHeight;
    Drawing* d = g.platform.drawing();
    ui.ReaderInstructionsText =
        std::string(scr_Text(g,
                             "Select combat groups, then Merge combat orders. Groups must share "
                             "a planned destination. Ungroup separates their components. "
                             "Routes and submission priority are preserved."));
    // The strip is measured first because the panel's top hangs from its height. Both measuring
    // calls accept a null drawing and then use fixed estimates.
    ui.ReaderInstructionsLineSpacing = std::max(26.0, readerLineHeight(g, d, 0) + 8);
    ui.ReaderInstructionsX = 8;
    ui.ReaderInstructionsY = ui.MapTop + 6;
    ui.ReaderInstructionsWidth = W - 16;
    const ReaderWrap wrap =
        readerWrap(g, d, 0, ui.ReaderInstructionsText, ui.ReaderInstructionsWidth - 36);
    // One line at spacing 26 would need 48, which is also the minimum; two lines need 74.
    ui.ReaderInstructionsHeight =
        std::max(48.0, wrap.lines * ui.ReaderInstructionsLineSpacing + 22);

    const double rowHeight = large ? 50 : 34;
    ui.ReaderWidth = std::min(W - 16, std::max(280.0, std::floor(W / 3)));
    ui.ReaderLeft = W - 8 - ui.ReaderWidth;
    ui.ReaderTop = ui.ReaderInstructionsY + ui.ReaderInstructionsHeight + 8;
    ui.ReaderHeight = H - 8 - ui.ReaderTop;
    ui.ReaderBodyX = ui.ReaderLeft + 16;
    ui.ReaderBodyWidth = std::floor(ui.ReaderWidth - 32);
    // Each row's place follows from the one before. At the small size the tabs start 52 below the
    // panel's top, the groups 92, the merge row 132 and the body 178.
    ui.ReaderTabsY = ui.ReaderTop + 52;
    ui.ReaderTabsHeight = rowHeight;
    ui.ReaderGroupY = ui.ReaderTabsY + rowHeight + 6;
    ui.ReaderMergeY = ui.ReaderGroupY + rowHeight + 6;
    ui.ReaderBodyY = ui.ReaderMergeY + rowHeight + 12;
    ui.ReaderPageWidth = std::floor((ui.ReaderBodyWidth - 10) / 2);
    ui.ReaderPageHeight = large ? 48 : 32;
    ui.ReaderPageY = ui.ReaderTop + ui.ReaderHeight - ui.ReaderPageHeight - 10;
    // The page buttons are placed first and the body fills what is left above them. The lower
    // limit of 1 keeps the height positive when a short window leaves nothing.
    ui.ReaderBodyHeight = std::max(1.0, std::floor(ui.ReaderPageY - ui.ReaderBodyY - 8));
}

// The confirmation at the window's lower right, and the order log's watch button above its
// body.
void readerConfirmAndWatch(obj_UIController& ui, int kind, double extra) {
    const double W = ui.GUIWidth, H = ui.GUIHeight;
    ui.ReaderConfirmWidth = std::min(440.0, W - 24);
    // This takes the menu row height after readerMenuRows may have reduced it, so that step has to
    // come first.
    ui.ReaderConfirmHeight = ui.ReaderMenuHeight;
    ui.ReaderConfirmX = W - 12 - ui.ReaderConfirmWidth;
    ui.ReaderConfirmY = H - 12 - ui.ReaderConfirmHeight;

    ui.ReaderWatchX = ui.ReaderBodyX;
    ui.ReaderWatchWidth = ui.ReaderBodyWidth;
    if (kind != 9) return;
    // The top moves down and the height shrinks by the same amount, so the body's lower edge stays
    // where it was.
    ui.ReaderBodyY += extra;
    ui.ReaderBodyHeight -= extra;
    // Large menus make the panel as wide as the window: one button across it all would
    // stand out from the halves above it, so it takes a half's width, centred under them.
    if (ui.MenuSize == 2) {
        // A body 1240 wide gives a button of 616, set in by 312.
        ui.ReaderWatchWidth = std::floor((ui.ReaderBodyWidth - 8) / 2);
        ui.ReaderWatchX =
            ui.ReaderBodyX + std::floor((ui.ReaderBodyWidth - ui.ReaderWatchWidth) / 2);
    }
}

// The drawer's era button, halved beside the payment toggle for the race that has one, and
// its body below them.
void readerDrawerBody(Game& g, obj_UIController& ui, const PanelRect& r, double extra) {
    ui.ReaderEraX = ui.ReaderBodyX;
    ui.ReaderEraY = ui.ReaderMergeY;
    ui.ReaderEraWidth = ui.ReaderBodyWidth;
    ui.ReaderEraHeight = ui.ReaderTabsHeight;
    // A zero width marks the absence of a payment toggle: readerHit uses half-open bounds, so no
    // point falls inside it.
    ui.ReaderPaymentX = 0;
    ui.ReaderPaymentY = ui.ReaderMergeY;
    ui.ReaderPaymentWidth = 0;
    const obj_ClientController& c = g.ClientController;
    // Player numbers start at 1 and the race list at 0. A local player of 0 gives -1, which the
    // range check rejects.
    const int seat = c.LocalPlayerID - 1;
    if (seat >= 0 && seat < static_cast<int>(c.PlayerRaceIDAR.size()) &&
        c.PlayerRaceIDAR[size_t(seat)] == 2) {
        // The halves keep 6 between them: a body 420 wide gives two buttons of 207, the second
        // starting 213 in.
        const double half = std::floor(ui.ReaderBodyWidth / 2);
        ui.ReaderEraWidth = half - 3;
        ui.ReaderPaymentX = ui.ReaderBodyX + half + 3;
        ui.ReaderPaymentWidth = ui.ReaderBodyX + ui.ReaderBodyWidth - ui.ReaderPaymentX;
    }
    ui.ReaderBodyY += extra;
    // The height is worked out anew from the panel's foot, leaving 8 between the body and the page
    // buttons, and stays at least 1.
    ui.ReaderBodyHeight =
        std::max(1.0, r.top + r.height - ui.ReaderPageHeight - 18 - ui.ReaderBodyY);
    // The hook is optional and runs last, when the era button's rectangle and the body are already
    // in place.
    if (const auto era = readerKindSlots().purchaseEraButton; era != nullptr) era(g);
}

}  // namespace

// Steps 1 to 9 of the panel: rectangle, body, buttons, by kind and menu size.
void readerPanelMetrics(Game& g) {
    obj_UIController& ui = g.UIController;
    const int kind = ui.ReaderKind;
    const PanelRect r = readerPanelRect(ui, kind);
    // The base metrics fill in the defaults for every kind, and the later steps override or shrink
    // them, so the order matters.
    double extra = readerBaseMetrics(ui, r);
    if (kind == 5) extra = readerDrawerMetrics(ui, r);
    readerMenuRows(ui, kind, r);
    readerCloseButton(ui, kind, r);
    // The orders report places its own page buttons, since its body height depends on them.
    if (kind == 7)
        readerOrdersReportMetrics(g, ui);
    else
        ui.ReaderPageY = r.top + r.height - ui.ReaderPageHeight - 10;
    readerConfirmAndWatch(ui, kind, extra);
    if (kind == 5) readerDrawerBody(g, ui, r, extra);
}

// Step 11: every row's place in content coordinates, then the scroll bounds.
void readerRowLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    Drawing* d = g.platform.drawing();
    const int kind = ui.ReaderKind;
    const int n = ui.ReaderCount;
    const bool drawer = kind == 5;
    // The per-row lists are rebuilt at the current count on each pass, so nothing from a longer
    // list remains. The text and command lists are indexed directly below and must hold at least
    // this many entries; the role, ship and route lists may be shorter.
    ui.ReaderRowTopAR.assign(size_t(n), 0);
    ui.ReaderRowHeightAR.assign(size_t(n), 0);
    ui.ReaderRowTextHeightAR.assign(size_t(n), 0);
    ui.ReaderPurchaseControlXAR.assign(size_t(n), {});
    ui.ReaderPurchaseControlYAR.assign(size_t(n), 0);

    double shipRowHeight = 124;
    double drawerSpacing = 21;
    if (drawer) {
        if (n > 0)
            shipRowHeight =
                std::clamp(std::floor((ui.ReaderBodyHeight - 6.0 * n) / n), 102.0, 124.0);
        drawerSpacing = std::max(21.0, readerLineHeight(g, d, 0) + 2);
        // Room is kept for three text lines at the font's real spacing. At spacing 21 the item
        // takes 23 + 63 + 2 = 88, and the row then needs 88 + 32 + 6 = 126.
        ui.ReaderPurchaseItemHeight =
            std::max(ui.ReaderPurchaseItemHeight, 23 + 3 * drawerSpacing + 2);
        shipRowHeight = std::max(shipRowHeight,
                                 ui.ReaderPurchaseItemHeight + ui.ReaderPurchaseControlHeight + 6);
    }
    // Four quantity buttons and an add button two units wide share the row. A body 420 wide gives
    // units of 59; the add button starts at 276 and ends at 402, inside the body.
    ui.ReaderPurchaseControlWidth =
        std::min(96.0 * ui.MenuSize, std::floor((ui.ReaderBodyWidth - 64) / 6));
    ui.ReaderPurchaseAddX = 8 + 4 * (ui.ReaderPurchaseControlWidth + 8);
    ui.ReaderPurchaseAddWidth = 2 * ui.ReaderPurchaseControlWidth + 8;

    // Reads optional lists that may be shorter than the row count, giving the fallback past their
    // end.
    auto at = [](const auto& v, int i, auto fallback) {
        return i < static_cast<int>(v.size()) ? v[size_t(i)] : fallback;
    };
    double position = 0;
    for (int i = 0; i < n; ++i) {
        const int role = at(ui.ReaderTextRoleAR, i, 5);
        const std::string& text = ui.ReaderTextAR[size_t(i)];
        const std::string& command = ui.ReaderCommandAR[size_t(i)];
        // The gap is added before the row's top is stored, so it stands above the row and is not
        // part of its height.
        if (kind == 10 && role == 4) position += 10;
        const double spacing = readerRowSpacing(g, d, role);
        const double h = readerWrap(g, d, role, text, ui.ReaderBodyWidth - 32).lines * spacing;
        double height = std::max(26.0, h + 10);
        if (!command.empty()) {
            height = std::max(34.0, h + 14);
            if (ui.MenuSize == 2) height = std::max(height, 56.0);
        }
        if (drawer) {
            // Ship index 0 is valid, so only a negative value means that the row is no ship.
            if (at(ui.ReaderPurchaseShipAR, i, -1) >= 0) {
                height = shipRowHeight;
                ui.ReaderPurchaseControlYAR[size_t(i)] =
                    position + shipRowHeight - ui.ReaderPurchaseControlHeight - 2;
                std::vector<double>& xs = ui.ReaderPurchaseControlXAR[size_t(i)];
                for (int b = 0; b < 4; ++b)
                    xs.push_back(8 + b * (ui.ReaderPurchaseControlWidth + 8));
            } else if (command == "ChoosePurchaseStructure") {
                // Two lines are covered by the base height, and each break past the first adds one
                // more. At spacing 21, three breaks give 54 + 42 = 96.
                const auto breaks = std::count(text.begin(), text.end(), '#');
                height = std::max(53.0, 2 * drawerSpacing + 12) +
                         std::max(21.0, drawerSpacing) * double(std::max<long>(0, breaks - 1));
            } else {
                height = std::max(24.0, h + 6);
            }
        }
        const int routeLines = at(ui.ReaderRouteRowsAR, i, 0);
        // The table's room is added below the text. A plain row with text 19 high and two route
        // lines becomes max(29, 39) + 48 + 12 = 99.
        if (routeLines > 0) height = std::max(height, h + 20) + 24.0 * routeLines + 12;
        ui.ReaderRowTopAR[size_t(i)] = position;
        ui.ReaderRowHeightAR[size_t(i)] = height;
        ui.ReaderRowTextHeightAR[size_t(i)] = h;
        position += height + 6;
    }
    // The position includes the gap of 6 after the last row, so the scroll range does too. Three
    // rows of 29 end at 105, and a body of 80 can then scroll by 25.
    ui.ReaderMaxScroll = static_cast<int>(std::max(0.0, std::ceil(position - ui.ReaderBodyHeight)));
    // Fewer rows or a taller body can leave the old scroll beyond the new end.
    ui.ReaderScroll = std::clamp(ui.ReaderScroll, 0, ui.ReaderMaxScroll);
}

// The count rises only on rows whose command is not empty. With commands on rows 1 and 3, n = 2
// returns 3; an n below 1 returns -1.
int readerCommandRow(const obj_UIController& ui, int n) {
    int seen = 0;
    for (int i = 0; i < ui.ReaderCount && i < static_cast<int>(ui.ReaderCommandAR.size()); ++i)
        if (!ui.ReaderCommandAR[size_t(i)].empty() && ++seen == n) return i;
    return -1;
}

ReaderQuickRects readerQuickRectsFor(const obj_UIController& ui) {
    ReaderQuickRects r;
    const bool large = ui.MenuSize == 2;
    r.width = large ? 260 : 120;
    r.height = large ? 56 : 26;
    r.menuX = ui.GUIWidth - r.width - 12;
    r.menuY = 12;
    r.inventoryX = r.menuX;
    r.inventoryY = r.menuY + r.height + 8;
    // Here the buttons stand side by side instead of stacked. A panel 480 wide that ends at the
    // window's right edge gives two buttons of 220 with 12 between them.
    if (large && ui.MainMapActions) {
        r.width = (ui.PanelWidth - 40) / 2;
        r.menuX = ui.GUIWidth - r.width - 12;
        r.inventoryX = ui.PanelX + 16;
        r.inventoryY = 12;
    }
    return r;
}

double readerQuickBottom(const Game& g) {
    const ReaderQuickRects r = readerQuickRectsFor(g.UIController);
    // The maximum serves both arrangements: stacked small buttons end at 46 + 26 = 72, side by
    // side large ones at 12 + 56 = 68.
    return std::max(r.menuY, r.inventoryY) + r.height;
}

void scr_ReaderQuickGeometry(Game& g) {
    obj_UIController& ui = g.UIController;
    const ReaderQuickRects r = readerQuickRectsFor(ui);
    ui.QuickMenuX = r.menuX;
    ui.QuickMenuY = r.menuY;
    ui.QuickMenuWidth = r.width;
    ui.QuickMenuHeight = r.height;
    ui.QuickInventoryX = r.inventoryX;
    ui.QuickInventoryY = r.inventoryY;
}

void scr_ReaderGeometry(Game& g) {
    readerPanelMetrics(g);
    scr_ReaderContent(g);
    readerRowLayout(g);
}

bool readerReconcile(Game& g, bool forInput) {
    obj_UIController& ui = g.UIController;
    obj_ClientController& c = g.ClientController;
    // A reference, because the tests below must see the kind as readerClose and readerOpen leave
    // it; a copy would go stale after the first call.
    const int& kind = ui.ReaderKind;
    // The drawer outlives its flag until the closing slide has reached 0. The surface is freed
    // only on the drawing pass.
    if (kind == 5 && !c.PurchaseMenuOpen && ui.PurchaseDrawerProgress <= 0) {
        readerClose(ui);
        if (!forInput) readerFreeSurface(g);
    }
    // While the drawer slides shut it still takes the input, so a tap does not reach what lies
    // behind it.
    if (forInput && kind == 5 && !c.PurchaseMenuOpen) return true;
    if (kind == 11 && !c.PurchaseMenuOpen) {
        // The release hook runs before the kind is closed. Input stops here, while drawing goes on
        // and may open another kind below.
        if (const auto release = readerKindSlots().shipyardRelease; release != nullptr) release(g);
        readerClose(ui);
        if (forInput) return true;
    }
    if (kind == 6 && (!c.TurnLogOpen || !c.LogDetailOpen)) readerClose(ui);
    if (kind == 9 && !c.TurnLogOpen) readerClose(ui);
    // The purchase menu goes before the log, and the log's detail before its list. A detail view
    // closed above can thus give way to the list in the same call.
    if (kind == 0) {
        if (c.PurchaseMenuOpen)
            readerOpen(ui, 5);
        else if (c.TurnLogOpen && c.LogDetailOpen)
            readerOpen(ui, 6);
        else if (c.TurnLogOpen)
            readerOpen(ui, 9);
        if (kind != 0) ui.ReaderScroll = 0;
    }
    return false;
}

void readerFreeSurface(Game& g) {
    obj_UIController& ui = g.UIController;
    if (Drawing* d = g.platform.drawing(); d != nullptr && ui.ReaderSurface >= 0)
        d->freeSurface(ui.ReaderSurface);
    // Resetting the handle means a second call frees nothing.
    ui.ReaderSurface = -1;
}

double readerLineHeight(const Game& g, Drawing* d, int role) {
    if (d == nullptr) return 17;
    ReaderTextCache& c = textCache(g, d);
    const int font = uiFontForRole(g, *d, role);
    if (auto it = c.lineHeights.find(font); it != c.lineHeights.end()) return it->second;
    // The current font is state shared with all other drawing, so it is put back after measuring.
    const int previous = d->font();
    d->setFont(font);
    const double h = d->textHeight("Mg");
    d->setFont(previous);
    c.lineHeights.emplace(font, h);
    return h;
}

double readerRowSpacing(const Game& g, Drawing* d, int role) {
    return std::max(17.0, readerLineHeight(g, d, role) + 2);
}

ReaderWrap readerWrap(const Game& g, Drawing* d, int role, std::string_view text, double width) {
    // Static, so that the result without a drawing still points to a string that outlives the
    // call. Its line count then comes from the "#" breaks alone.
    static const std::string kNone;
    if (d == nullptr)
        return {&kNone, 1 + static_cast<int>(std::count(text.begin(), text.end(), '#'))};
    ReaderTextCache& c = textCache(g, d);
    const int font = uiFontForRole(g, *d, role);
    // The width is keyed in eighths of a unit, so 100 and 100.04 share an entry. The text comes
    // last, so a "|" inside it cannot be mistaken for a separator.
    std::string key = std::to_string(font) + '|' + std::to_string(std::lround(width * 8)) + '|';
    key.append(text);
    auto it = c.entries.find(key);
    if (it == c.entries.end()) {
        const int previous = d->font();
        d->setFont(font);
        ReaderTextCache::Entry e;
        size_t start = 0;
        while (true) {
            const size_t end = text.find('#', start);
            const std::string_view part = text.substr(
                start, end == std::string_view::npos ? std::string_view::npos : end - start);
            // A start above 0 means that a "#" came before this part. Empty parts still get their
            // break, so "A##B" has at least three lines.
            if (start > 0) e.wrapped += '\n';
            e.wrapped += uiWrapText(*d, part, width);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        // Counting after the wrap includes both the "#" breaks and those the wrapping added.
        e.lines = 1 + static_cast<int>(std::count(e.wrapped.begin(), e.wrapped.end(), '\n'));
        d->setFont(previous);
        it = c.entries.emplace(std::move(key), std::move(e)).first;
    }
    // The pointer leads into the cache and lasts until the cache is next emptied. Adding entries
    // does not move it, since an unordered_map keeps its elements in place when it grows.
    return {&it->second.wrapped, it->second.lines};
}
