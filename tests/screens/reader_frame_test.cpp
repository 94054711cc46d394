// The reader panel's frame: geometry by kind through the real geometry pass, reconciliation,
// input through the real input step, and golden pieces of its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "accounts/text_entry_dialog.h"
#include "client/client_command.h"
#include "screens/gui_frame.h"
#include "screens/reader/reader_content.h"
#include "screens/reader/reader_draw.h"
#include "screens/reader/reader_geometry.h"
#include "screens_fixture.h"
#include "sim/order_row.h"
#include "sim/purchases.h"
#include "ui/input_fixture.h"
#include "ui/ui_art.h"

namespace {

struct Rect {
    double x, y, w, h;
};

// One panel to measure. A null setUp leaves the fixture's state alone, and the name goes into
// every failure message because all cases share one loop.
struct GeometryCase {
    const char* name;
    double W, H;
    int menuSize, kind;
    std::function<void(Game&)> setUp;
    Rect panel;
    double bodyY, bodyHeight;
};

TEST(ReaderGeometry, PanelsByKindAndSize) {
    // Progress 1 is the drawer fully in. The case without it, at 1278 wide, expects x 1214 and
    // width 460, so that panel reaches past the right edge, and it also stands 18 units lower (106
    // against 88).
    const auto drawerOpen = [](Game& g) { g.UIController.PurchaseDrawerProgress = 1; };
    // The expected boxes are exact numbers, so a changed margin shows up at once. The open
    // drawer's widths fit 36 percent of the GUI held between 340 and 460: 1100 gives 396, while
    // 944 gives 339.84 and shows 340, and 1278 gives 460.08 and shows 460. In each open case 72
    // units stay free on the right, as in 944 - 532 - 340. The help cases at 851 and 852 bracket
    // the width where the panel reaches 820.
    const GeometryCase cases[] = {
        {"order log", 1000, 700, 1, 9, nullptr, {90, 16, 820, 668}, 148, 478},
        {"help, narrow GUI", 851, 700, 1, 2, nullptr, {16, 16, 819, 668}, 108, 518},
        {"help, wide GUI", 852, 700, 1, 2, nullptr, {16, 16, 820, 668}, 108, 518},
        {"help, large menu", 1400, 800, 2, 2, nullptr, {60, 16, 1280, 768}, 172, 528},
        {"drawer up to 944", 944, 700, 1, 5, drawerOpen, {532, 88, 340, 604}, 228, 414},
        {"drawer between", 1100, 700, 1, 5, drawerOpen, {632, 88, 396, 604}, 228, 414},
        {"drawer from 1278", 1278, 700, 1, 5, drawerOpen, {746, 88, 460, 604}, 228, 414},
        {"drawer closed", 1278, 700, 1, 5, nullptr, {1214, 106, 460, 604}, 246, 414},
        {"menu", 1000, 700, 1, 8, nullptr, {300, 155, 400, 390}, 247, 240},
        {"withdraw", 1000, 700, 1, 12, nullptr, {190, 60, 620, 580}, 152, 430},
    };
    for (const GeometryCase& c : cases) {
        // A new game for each case, so no scroll, drawer progress or rows carry over from the
        // previous kind.
        ScreensGame t;
        obj_UIController& ui = t.ui();
        ui.GUIWidth = c.W;
        ui.GUIHeight = c.H;
        // The open drawer hangs from this value: its expected top of 88 is 8 below it, and its
        // height of 604 is what 700 leaves after 88 above and 8 below.
        ui.MapTop = 80;
        ui.MenuSize = c.menuSize;
        ui.ReaderKind = c.kind;
        // Calling an empty std::function throws, so the cases without a setUp must skip the call.
        if (c.setUp) c.setUp(t.g);
        scr_ReaderGeometry(t.g);
        EXPECT_EQ(ui.ReaderLeft, c.panel.x) << c.name;
        EXPECT_EQ(ui.ReaderTop, c.panel.y) << c.name;
        EXPECT_EQ(ui.ReaderWidth, c.panel.w) << c.name;
        EXPECT_EQ(ui.ReaderHeight, c.panel.h) << c.name;
        EXPECT_EQ(ui.ReaderBodyY, c.bodyY) << c.name;
        EXPECT_EQ(ui.ReaderBodyHeight, c.bodyHeight) << c.name;
        // A fresh panel opens at its top, whatever its content.
        EXPECT_GE(ui.ReaderMaxScroll, 0) << c.name;
        EXPECT_EQ(ui.ReaderScroll, 0) << c.name;
    }
}

TEST(ReaderGeometry, TheMenusFiveRowsFitALowGui) {
    for (int size : {1, 2}) {
        ScreensGame t;
        obj_UIController& ui = t.ui();
        ui.GUIWidth = 1000;
        ui.GUIHeight = 360;
        ui.MenuSize = size;
        ui.ReaderKind = 8;
        scr_ReaderGeometry(t.g);
        // In the 700-high menu case the body of 240 is five steps of 48. Here the GUI is 360 high,
        // so the step must come out smaller than that, and below 70 with large menus.
        EXPECT_LT(ui.ReaderMenuStep, size == 1 ? 48 : 70);
        // A row stays at least 4 units shorter than the step, which keeps a gap between
        // neighbours.
        EXPECT_LE(ui.ReaderMenuHeight, ui.ReaderMenuStep - 4);
        // Five rows have indexes 0 to 4, so the last one ends four steps plus one row height below
        // the first top. That end must not pass the panel's bottom.
        EXPECT_LE(ui.ReaderMenuY + 4 * ui.ReaderMenuStep + ui.ReaderMenuHeight,
                  ui.ReaderTop + ui.ReaderHeight)
            << size;
    }
}

// For race 2 the row is split: the era button takes the rounded-down half less 3, and the payment
// button ends flush with the body. A body 301 wide would give an era width of 150 - 3 = 147. For
// race 1 the era button takes the whole width and the payment width must be 0.
TEST(ReaderGeometry, ThePaymentButtonSharesTheEraRowOnlyForRaceTwo) {
    for (int race : {1, 2}) {
        ScreensGame t;
        t.inPlay();
        t.c().PlayerRaceIDAR[0] = race;
        t.ui().ReaderKind = 5;
        t.ui().PurchaseDrawerProgress = 1;
        scr_ReaderGeometry(t.g);
        const obj_UIController& ui = t.ui();
        if (race == 2) {
            EXPECT_EQ(ui.ReaderEraWidth, std::floor(ui.ReaderBodyWidth / 2) - 3);
            EXPECT_EQ(ui.ReaderPaymentX + ui.ReaderPaymentWidth,
                      ui.ReaderBodyX + ui.ReaderBodyWidth);
        } else {
            EXPECT_EQ(ui.ReaderEraWidth, ui.ReaderBodyWidth);
            EXPECT_EQ(ui.ReaderPaymentWidth, 0);
        }
    }
}

TEST(ReaderGeometry, QuickButtonsAndTheActionPlateBelowThem) {
    ScreensGame t;
    obj_UIController& ui = t.ui();
    ui.GUIWidth = 1280;
    ui.MenuSize = 1;
    ui.MainMapActions = false;
    scr_ReaderQuickGeometry(t.g);
    // A button 120 wide with a margin of 12 from the right edge, so x is 1148.
    EXPECT_EQ(ui.QuickMenuX, 1280 - 120 - 12);
    EXPECT_EQ(ui.QuickMenuY, 12);
    EXPECT_EQ(ui.QuickInventoryY, 12 + 26 + 8);
    // The Inventory button sits at 12 + 26 + 8 = 46 and is 26 high, so the plate below may start
    // from 72.
    EXPECT_EQ(readerQuickBottom(t.g), 72);
    // Large menus in the playing layout share the side panel's top row.
    ui.MenuSize = 2;
    ui.MainMapActions = true;
    ui.PanelX = 700;
    ui.PanelWidth = 560;
    scr_ReaderQuickGeometry(t.g);
    // The numbers fit two buttons side by side in the panel: 560 less 16 on each side and an 8 gap
    // leaves 520, or 260 each. Inventory takes the left place at 700 + 16 = 716.
    EXPECT_EQ(ui.QuickMenuWidth, 260);
    EXPECT_EQ(ui.QuickInventoryX, 716);
    EXPECT_EQ(ui.QuickInventoryY, 12);
    // With both buttons in one row the bottom is a single height below the margin, so it is lower
    // in value than the stacked 72 above.
    EXPECT_EQ(readerQuickBottom(t.g), 68);
}

// Rows set by hand (the kinds' own content is built elsewhere), laid out as they stand.
void addRows(Game& g, int count, const std::string& command = "") {
    // The numbered texts let the drawing tests look for a given row in the log, and the index
    // doubles as the row's value. Rows are appended, so a caller that wants only these must clear
    // first.
    for (int i = 0; i < count; ++i) scr_ReaderAdd(g, "Row " + std::to_string(i), command, i);
}

TEST(ReaderGeometry, RowLayoutHeightsRouteTablesAndScrollClamp) {
    ScreensGame t;
    obj_UIController& ui = t.ui();
    ui.GUIWidth = 1000;
    ui.GUIHeight = 700;
    ui.MenuSize = 1;
    ui.ReaderKind = 9;
    // The metrics come first because the row layout works within the panel's body. Clearing comes
    // before adding, since adding appends to what is there.
    readerPanelMetrics(t.g);
    readerClearRows(t.g);
    scr_ReaderAdd(t.g, "Plain");
    // A '#' breaks a row's text into lines, so this one counts as two. Carrying a command also
    // gives it the taller minimum of 34 and more padding.
    scr_ReaderAdd(t.g, "Two#lines", "OpenCombatLog", 3);
    scr_ReaderAdd(t.g, "Group", "SelectCombatGroup", 1);
    // Set after the rows exist, directly on row 2, to give the group row a three-line route table
    // without building a real combat.
    ui.ReaderRouteRowsAR[2] = 3;
    // Far past any possible end, so the layout has to clamp it. Three short rows fit the body, so
    // it must come back as 0.
    ui.ReaderScroll = 5000;
    readerRowLayout(t.g);
    // Taken from the same function the layout uses, so the expectations hold whatever the font
    // measures. With a spacing of 18, row 0 would be max(26, 28) = 28 high, row 1 would start at
    // 34 and be 50 high, and row 2 would be 38 + 72 + 12 = 122 high.
    const double spacing = readerRowSpacing(t.g, &t.d, 5);
    EXPECT_EQ(ui.ReaderRowTopAR[0], 0);
    EXPECT_EQ(ui.ReaderRowHeightAR[0], std::max(26.0, spacing + 10));
    EXPECT_EQ(ui.ReaderRowTopAR[1], ui.ReaderRowHeightAR[0] + 6);
    EXPECT_EQ(ui.ReaderRowHeightAR[1], std::max(34.0, 2 * spacing + 14));
    // Three route lines: 24 x 3 + 12 under the text's room and its 20-unit gap.
    EXPECT_EQ(ui.ReaderRowHeightAR[2], std::max(34.0, spacing + 20) + 24 * 3 + 12);
    EXPECT_EQ(ui.ReaderMaxScroll, 0);
    EXPECT_EQ(ui.ReaderScroll, 0);

    // Content past the body scrolls; shrinking content pulls the scroll back.
    addRows(t.g, 40);
    readerRowLayout(t.g);
    ASSERT_GT(ui.ReaderMaxScroll, 0);
    // Standing at the very end of the long list is the case where a shorter list leaves the scroll
    // out of range.
    ui.ReaderScroll = ui.ReaderMaxScroll;
    readerClearRows(t.g);
    addRows(t.g, 30);
    // Clearing and adding do not lay rows out, so this is still the old end. Only the layout call
    // that follows pulls it back.
    const int before = ui.ReaderScroll;
    readerRowLayout(t.g);
    EXPECT_LT(ui.ReaderScroll, before);
    EXPECT_EQ(ui.ReaderScroll, ui.ReaderMaxScroll);
}

TEST(ReaderGeometry, RacesHelpOpensARaceNameWithTenUnits) {
    ScreensGame t;
    t.ui().ReaderKind = 10;
    readerPanelMetrics(t.g);
    readerClearRows(t.g);
    scr_ReaderAdd(t.g, "Race");
    scr_ReaderAdd(t.g, "Ability");
    // The role is given to the row after it was added. Role 4 on the first row is what moves its
    // top from 0, as in the row layout test, to 10.
    t.ui().ReaderTextRoleAR[0] = 4;
    readerRowLayout(t.g);
    EXPECT_EQ(t.ui().ReaderRowTopAR[0], 10);
}

// The digit counts commands while the result is a row index. Here the commands sit in rows 1, 3
// and 4, so digit 3 answers 4, and digit 4, past the last command, answers -1.
TEST(ReaderGeometry, DigitsCountOnlyRowsThatCarryACommand) {
    ScreensGame t;
    readerClearRows(t.g);
    scr_ReaderAdd(t.g, "Heading");
    scr_ReaderAdd(t.g, "A", "ChoosePurchaseShip", 1);
    scr_ReaderAdd(t.g, "Note");
    scr_ReaderAdd(t.g, "B", "ChoosePurchaseShip", 2);
    scr_ReaderAdd(t.g, "C", "ChoosePurchaseStructure", 3);
    EXPECT_EQ(readerCommandRow(t.ui(), 3), 4);
    EXPECT_EQ(readerCommandRow(t.ui(), 1), 1);
    EXPECT_EQ(readerCommandRow(t.ui(), 4), -1);
}

// The kind the reader shows beforehand, the client's three panel flags, and the kind
// reconciliation must leave.
struct ReconcileCase {
    const char* name;
    int kind;
    bool purchase, log, detail;
    int expected;
};

TEST(ReaderGeometry, ReconciliationFollowsTheClientsPanels) {
    // The client's flags decide the kind for its own panels: with both log and detail open the
    // detail wins, and a closed detail falls back to the log if that is still open. Help, kind 2,
    // is left alone even while the purchase menu is open.
    const ReconcileCase cases[] = {
        {"purchase menu opens the drawer", 0, true, false, false, 5},
        {"detail closed with the log", 6, false, false, false, 0},
        {"detail closed, log open", 6, false, true, false, 9},
        {"log closed", 9, false, false, false, 0},
        {"log and detail open", 0, false, true, true, 6},
        {"drawer slid out", 5, false, false, false, 0},
        {"help from the drawer returns", 2, true, false, false, 2},
    };
    for (const ReconcileCase& c : cases) {
        ScreensGame t;
        t.ui().ReaderKind = c.kind;
        t.ui().ReaderScroll = 40;
        t.c().PurchaseMenuOpen = c.purchase;
        t.c().TurnLogOpen = c.log;
        t.c().LogDetailOpen = c.detail;
        // False means the frame's input is free to go on. The half-slid drawer at the end of this
        // test is the case that answers true.
        EXPECT_FALSE(readerReconcile(t.g, false)) << c.name;
        EXPECT_EQ(t.ui().ReaderKind, c.expected) << c.name;
    }
    // The drawer sliding out swallows input until it is gone.
    ScreensGame t;
    t.ui().ReaderKind = 5;
    // The purchase menu is closed but the drawer is halfway, so the kind must stay 5 for the slide
    // to finish. With the same flags and no progress set, the table above expects 0.
    t.ui().PurchaseDrawerProgress = 0.5;
    EXPECT_TRUE(readerReconcile(t.g, true));
    EXPECT_EQ(t.ui().ReaderKind, 5);
}

// ---- Input ----

struct ReaderInput : InputGame {
    obj_UIController& ui() { return g.UIController; }
    obj_ClientController& c() { return g.ClientController; }
    bool consumed() const { return g.InputController.ReaderConsumed; }
    // Press and release each get a frame of their own, because the input step sees only the
    // pointer state at each frame. A tap therefore runs two frames, which matters when a latch
    // lasts for one.
    void tap(double x, double y) {
        in.pointer(0, x, y, true);
        frame();
        in.pointer(0, x, y, false);
        frame();
    }
};

TEST(ReaderInputStep, F1OpensTheHelpAndConsumesTheFrame) {
    ReaderInput t;
    t.in.press(Key::F1);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 2);
    EXPECT_TRUE(t.consumed());
    // Opening the help is the reader's own affair and sends no client command.
    EXPECT_TRUE(t.sent.empty());
    // F1 does nothing in the withdrawal confirmation.
    t.ui().ReaderKind = 12;
    t.in.press(Key::F1);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 12);
}

TEST(ReaderInputStep, TheMenuButtonOpensTheMenuAndCloseLatchesTheNextFrame) {
    ReaderInput t;
    // The button's place is worked out here, so the tap below aims at real coordinates and not at
    // fields nobody has filled yet.
    scr_ReaderQuickGeometry(t.g);
    t.tap(t.ui().QuickMenuX + 5, t.ui().QuickMenuY + 5);
    EXPECT_EQ(t.ui().ReaderKind, 8);
    // A tap on the close button closes it, and the frame after is swallowed.
    t.in.pointer(0, 20, 20, true);
    t.frame();
    t.in.pointer(0, 20, 20, false);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 0);
    // Still set after the release frame, so the latch has not been used up by the tap that closed
    // the menu.
    EXPECT_TRUE(t.ui().ReaderBlockRelease);
    // F1 would normally open the help. In the latched frame it is consumed without effect, and
    // that same frame clears the latch.
    t.in.press(Key::F1);
    t.frame();
    EXPECT_TRUE(t.consumed());
    EXPECT_EQ(t.ui().ReaderKind, 0);
    EXPECT_FALSE(t.ui().ReaderBlockRelease);
}

TEST(ReaderInputStep, EscFromTheCombatDetailReturnsToTheLogThenClosesIt) {
    ReaderInput t;
    // Both flags must agree with kind 6. Otherwise reconciliation would change the kind before Esc
    // is looked at.
    t.c().TurnLogOpen = true;
    t.c().LogDetailOpen = true;
    t.ui().ReaderKind = 6;
    t.in.press(Key::Esc);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 9);
    EXPECT_FALSE(t.c().LogDetailOpen);
    t.frame();  // the latch
    // Without the idle frame above, this Esc would fall into the latched frame and the log would
    // stay open.
    t.in.press(Key::Esc);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 0);
    EXPECT_FALSE(t.c().TurnLogOpen);
}

// Three tries: no star at all, star 11 in a mirror of 10, then star 4. The first two must leave
// the key unconsumed, so that other handlers may still take it.
TEST(ReaderInputStep, InventoryNeedsAStarAndAStarInTheMirror) {
    ReaderInput t;
    t.in.press(Key::I);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 0);
    EXPECT_FALSE(t.consumed());
    t.c().StarCount = 10;
    t.c().SelectedStarID = 11;
    t.in.press(Key::I);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 0);
    EXPECT_FALSE(t.consumed());
    t.c().SelectedStarID = 4;
    t.in.press(Key::I);
    t.frame();
    EXPECT_EQ(t.ui().ReaderKind, 1);
    EXPECT_EQ(t.ui().ReaderStar, 4);
    EXPECT_TRUE(t.consumed());
}

// While a name is being typed, the keys and taps that would open a panel are left to the
// prompt, which keeps its text and confirms on Enter.
TEST(ReaderInputStep, AnOpenPromptKeepsTheReaderShutAndTakesTypingAndEnter) {
    ReaderInput t;
    t.c().StarCount = 10;
    t.c().SelectedStarID = 4;
    scr_ReaderQuickGeometry(t.g);
    textEntryOpen(t.g, "JoinName", "Enter a distinct player name (3-24 characters; not NPC):", "");
    t.in.press(Key::F1);
    t.frame();
    t.in.press(Key::I);
    t.frame();
    // The place of the Menu button, which outside a prompt opens kind 8.
    t.tap(t.ui().QuickMenuX + 5, t.ui().QuickMenuY + 5);
    EXPECT_EQ(t.ui().ReaderKind, 0);
    EXPECT_TRUE(t.c().TextEntryOpen);
    t.in.type("Bob");
    t.frame();
    EXPECT_EQ(t.c().TextEntryText, "Bob");
    t.in.press(Key::Enter);
    t.frame();
    EXPECT_FALSE(t.c().TextEntryOpen);
    EXPECT_EQ(t.c().LocalPlayerName, "Bob");
    EXPECT_EQ(t.ui().ReaderKind, 0);
}

TEST(ReaderInputStep, MenuRowsWithdrawConfirmAndTheWelcome) {
    ReaderInput t;
    t.ui().ReaderKind = 8;
    scr_ReaderGeometry(t.g);
    const double x = t.ui().ReaderBodyX + 10;
    // Rows are counted from 0 and the tap lands 4 units below the row's top. Help, row 1, is
    // tapped last because it replaces the menu, while the other two taps leave it standing.
    t.tap(x, t.ui().ReaderMenuY + 3 * t.ui().ReaderMenuStep + 4);
    // Row 4 without a local seat does nothing.
    t.tap(x, t.ui().ReaderMenuY + 4 * t.ui().ReaderMenuStep + 4);
    t.tap(x, t.ui().ReaderMenuY + 1 * t.ui().ReaderMenuStep + 4);
    EXPECT_EQ(t.ui().ReaderKind, 2);
    // One entry for three taps: quitting sends its command, help only changes the kind, and the
    // withdraw row is silent without a seat.
    EXPECT_EQ(t.log(), (std::vector<std::string>{"CloseGame"}));

    t.clear();
    // The kind is set directly to reach each dialog. Enter confirms the withdrawal, while Esc on
    // the welcome acknowledges it and does not merely close it.
    t.ui().ReaderKind = 12;
    t.in.press(Key::Enter);
    t.frame();
    t.ui().ReaderKind = 13;
    t.in.press(Key::Esc);
    t.frame();
    EXPECT_EQ(t.log(),
              (std::vector<std::string>{"ConfirmWithdrawControl", "AcknowledgeGalaxyWelcome"}));
}

TEST(ReaderInputStep, TheDrawerLeavesTheMapBesideItItsInputButTakesE) {
    ReaderInput t;
    // The menu flag has to be open, or reconciliation would treat the drawer as sliding out.
    t.c().PurchaseMenuOpen = true;
    t.ui().ReaderKind = 5;
    t.ui().PurchaseDrawerProgress = 0.5;
    // A point left of the drawer. The pointer stays here for the whole test, so what changes
    // between the frames is the slide and the key.
    t.in.pointer(0, 100, 300, false);
    t.frame();
    EXPECT_TRUE(t.consumed());  // still sliding in
    t.ui().PurchaseDrawerProgress = 1;
    t.ui().DrawerSlideDueUs = 0;
    // With the drawer fully in and the pointer beside it, D must pass through to the map. E is
    // taken by the reader even from here.
    t.in.press(Key::D);
    t.frame();
    EXPECT_FALSE(t.consumed());
    t.in.press(Key::E);
    t.frame();
    EXPECT_TRUE(t.consumed());
}

// A seat's small mirror: six known stars, star 1 its own with a Shipyard, era 1.
void seatMirror(Game& g) {
    obj_ClientController& m = g.ClientController;
    sixStarMirror(m);
    m.StarOwnerAR[0] = 1;
    // Arrays start at 0 while star and player numbers start at 1, so index 0 is star 1.
    m.StarStructureAR(0, kStructureShipyard) = true;
    m.PlayerEraAR[0] = m.PlayerEraAR[1] = 1;
}

// The purchase drawer fully in at the seat's own star 1.
void openDrawer(ReaderInput& t) {
    seatMirror(t.g);
    // The star is chosen before the purchase command is run, so the purchase is opened for the
    // seat's own star.
    t.c().SelectedStarID = 1;
    scr_ClientCommand(t.g, "PurchaseUnit");
    // Kind, progress and slide timer are set directly to skip the slide, since a drawer still
    // moving consumes all input and would spoil the taps and keys that follow.
    t.ui().ReaderKind = 5;
    t.ui().PurchaseDrawerProgress = 1;
    t.ui().DrawerSlideDueUs = 0;
}

// What a tap on a listed control must do: the commands it sends and, unless -1, the kind
// the reader shows afterwards.
struct TapEffect {
    std::string label;
    std::vector<std::string> sent;
    int kind = -1;
};

// The setUp runs once on a probe game and again on a new game for every control, so it must give
// the same state each time. The effects are read from the probe after its buttons were listed,
// when labels, rows and scroll are filled.
struct ListedCase {
    const char* name;
    std::function<void(ReaderInput&)> setUp;
    // The controls in listing order; a row's label is its first line.
    std::function<std::vector<TapEffect>(ReaderInput&)> effects;
};

std::string firstLine(const std::string& text) {
    // Without a '#', find gives npos and substr returns the whole text, so one-line labels pass
    // unchanged.
    return text.substr(0, text.find('#'));
}

std::vector<VisibleButton> listed(ReaderInput& t) {
    // The frame lets the real input step settle the panel first. The layout after it gives the
    // button list current rows and positions.
    t.frame();
    scr_ReaderLayout(t.g);
    std::vector<VisibleButton> out;
    readerVisibleButtons(t.g, 1, out);
    return out;
}

TEST(ReaderInputStep, EveryListedControlDoesWhatItsButtonDoesWhenTappedAtItsCentre) {
    using V = std::vector<std::string>;
    auto queued = [](ReaderInput& t) {
        seatMirror(t.g);
        OrderRow o{};
        o[kOrderSource] = 1;
        o[kOrderQuantity] = 1;
        o[kOrderPurchaseCode] = uint32_t(t.c().ShipTypeIDAR[0]);
        // Both orders are copies of one, so the report lists two rows that differ only in their
        // index.
        for (size_t r = 0; r < 2; ++r) t.c().PendingOrderAR[r] = o;
        t.c().PendingCount = 2;
    };
    auto fought = [](ReaderInput& t) {
        seatMirror(t.g);
        obj_ClientController& m = t.c();
        m.ResultCount = 1;
        m.ResultKindAR[0] = 2;
        m.ResultReasonAR[0] = "Won";
        // One result needs one entry in both the order list and the hidden list: entry 0 shows
        // result 0, and it is not hidden.
        m.ResultLogOrderAR = {0};
        m.ResultLogHiddenAR = {false};
        m.ReviewIndex = 0;
        // Kinds 9 and 6 both live on this flag. Without it reconciliation would close the panel
        // before its buttons are listed.
        m.TurnLogOpen = true;
    };
    // The expected commands are written as the log shows them. Arguments appear when one of them
    // is not 0, so row 0 gives a bare SelectDraftOrder and row 1 gives "SelectDraftOrder 1 0".
    // Controls whose kind is left at -1 have only their commands checked.
    const ListedCase cases[] = {
        {"menu",
         [](ReaderInput& t) {
             // A local seat brings in the fifth row, Withdraw control.
             t.c().LocalPlayerID = 1;
             t.ui().ReaderKind = 8;
         },
         [](ReaderInput&) {
             return std::vector<TapEffect>{{"Resume Game [Esc]", {}, 0},
                                           {"Help [F1]", {}, 2},
                                           {"Return to Main Menu [F11]", {"RestartGame"}, 8},
                                           {"Quit Game [Ctrl+Q]", {"CloseGame"}, 8},
                                           {"Withdraw control", {"WithdrawControl"}, 8}};
         }},
        {"withdraw control", [](ReaderInput& t) { t.ui().ReaderKind = 12; },
         [](ReaderInput&) {
             return std::vector<TapEffect>{{"Cancel [Esc]", {"CancelWithdrawControl"}},
                                           {"Withdraw control", {"ConfirmWithdrawControl"}}};
         }},
        {"galaxy welcome", [](ReaderInput& t) { t.ui().ReaderKind = 13; },
         [](ReaderInput&) {
             return std::vector<TapEffect>{{"Continue", {"AcknowledgeGalaxyWelcome"}}};
         }},
        {"help tabs", [](ReaderInput& t) { t.ui().ReaderKind = 3; },
         [](ReaderInput&) {
             return std::vector<TapEffect>{{"Close [Esc]", {}, 0}, {"Stats and rules", {}, 2},
                                           {"Combat deck", {}, 3}, {"Full reference", {}, 4},
                                           {"Races", {}, 10},      {"Page up", {}, 3},
                                           {"Page down", {}, 3}};
         }},
        {"orders report",
         [&](ReaderInput& t) {
             queued(t);
             t.ui().ReaderKind = 7;
         },
         [](ReaderInput& t) {
             return std::vector<TapEffect>{
                 {"Close [Esc]", {}, 0},
                 {"Merge combat orders", {"MergeCombatOrders"}, 7},
                 {"Ungroup selected", {"MergeCombatOrders 1 0"}, 7},
                 {"Clear selection", {}, 7},
                 {"Remove order [Delete]", {"ReportRemoveOrder"}, 7},
                 {"Change route", {"ReportCycleRoute"}, 7},
                 {firstLine(t.ui().ReaderTextAR[0]), {"SelectDraftOrder"}, 7},
                 {firstLine(t.ui().ReaderTextAR[1]), {"SelectDraftOrder 1 0"}, 7},
                 {"Page up", {}, 7},
                 {"Page down", {}, 7}};
         }},
        {"order log",
         [&](ReaderInput& t) {
             fought(t);
             t.ui().ReaderKind = 9;
         },
         [](ReaderInput& t) {
             return std::vector<TapEffect>{
                 {"Close [Esc]", {}, 0},
                 {"Watch round [W]", {"WatchRound"}, 9},
                 {"Older round [Left]", {"PreviousTurnLog"}},
                 {"Newer round [Right]", {"NextTurnLog"}},
                 {firstLine(t.ui().ReaderTextAR[0]), {"OpenCombatLog"}, 6},
                 {"Page up", {}, 9},
                 {"Page down", {}, 9}};
         }},
        {"combat detail",
         [&](ReaderInput& t) {
             fought(t);
             t.c().LogDetailOpen = true;
             t.ui().ReaderKind = 6;
         },
         [](ReaderInput&) {
             return std::vector<TapEffect>{
                 {"Back [Esc]", {}, 9},
                 {"Visual replay unavailable for this record", {"WatchCombat"}, 6},
                 {"Page up", {}, 6},
                 {"Page down", {}, 6}};
         }},
        {"purchase drawer",
         [](ReaderInput& t) {
             openDrawer(t);
             // A draft of two of the first ship type, so that exactly one strip has an add control
             // that acts.
             scr_ClientCommand(t.g, "AdjustPurchaseShip", t.c().ShipTypeIDAR[0], 2);
         },
         [](ReaderInput& t) {
             std::vector<TapEffect> e{{"Close [Esc]", {"CancelDraft"}},
                                      {t.ui().ReaderEraLabel, {"PurchaseEra"}, 5},
                                      {"Ships", {}, 5},
                                      {"Structures", {}, 5},
                                      {"Help", {}, 2},
                                      {"Shipyard [Y]", {}, 11}};
             const obj_UIController& ui = t.ui();
             // What the body shows of the list: a strip scrolled out of it is not offered.
             auto shown = [&](double top) { return top - ui.ReaderScroll < ui.ReaderBodyHeight; };
             // Rows run downwards, so the first one outside the body ends the list. A strip starts
             // 2 below its row's top: in a body 414 high with no scroll, a row at 411 is still
             // offered and one at 412 is not.
             for (int i = 0; i < ui.ReaderCount; ++i) {
                 const std::string id = std::to_string(ui.ReaderValueAR[size_t(i)]);
                 if (!shown(ui.ReaderRowTopAR[size_t(i)] + 2)) break;
                 e.push_back(
                     {firstLine(ui.ReaderTextAR[size_t(i)]), {"ChoosePurchaseShip " + id + " 0"}});
                 // The strip's name may show while its quantity controls lie below the edge. Then
                 // only the name is expected.
                 if (!shown(ui.ReaderPurchaseControlYAR[size_t(i)])) break;
                 // The label carries a plus sign for the positive steps, but the command sends the
                 // bare number.
                 for (const char* step : {"-10", "-1", "1", "10"})
                     e.push_back({step[0] == '-' ? step : std::string("+") + step,
                                  {"AdjustPurchaseShip " + id + " " + step}});
                 // Only a drafted ship's add control acts.
                 const bool drafted = i == 0;
                 // An undrafted ship still lists its add control, with x0, and a tap on it must
                 // send nothing.
                 e.push_back({drafted ? "Add order x2" : "Add order x0",
                              drafted ? V{"CommitPurchaseShip " + id + " 0"} : V{}});
             }
             e.push_back({"Page up", {}, 5});
             e.push_back({"Page down", {}, 5});
             return e;
         }},
    };
    for (const ListedCase& k : cases) {
        SCOPED_TRACE(k.name);
        ReaderInput probe;
        k.setUp(probe);
        const std::vector<VisibleButton> buttons = listed(probe);
        const std::vector<TapEffect> effects = k.effects(probe);
        std::vector<std::string> labels, expected;
        for (const VisibleButton& b : buttons)
            labels.push_back(b.label.substr(0, b.label.find('\n')));
        for (const TapEffect& e : effects) expected.push_back(e.label);
        // An assertion and not an expectation, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(labels, expected);
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(labels[i]);
            ReaderInput t;
            // A new game for each control, since one tap may close the panel or change the rows
            // the next would need.
            k.setUp(t);
            (void)listed(t);
            // Drops what setting up has logged, so the comparison sees the tap's commands alone.
            t.clear();
            const VisibleButton& b = buttons[i];
            t.tap(b.x + b.width / 2, b.y + b.height / 2);
            EXPECT_EQ(t.log(), effects[i].sent);
            if (effects[i].kind >= 0) {
                EXPECT_EQ(t.ui().ReaderKind, effects[i].kind);
            }
        }
    }
}

TEST(ReaderInputStep, WatchRoundStandsLikeTheHalvesAboveIt) {
    // With large menus the order log is as wide as the window; its watch button takes a half's
    // width, centred, and only a tap on it watches the round.
    auto orderLog = [](ReaderInput& t, int size) {
        seatMirror(t.g);
        t.ui().MenuSize = size;
        t.c().TurnLogOpen = true;
        t.ui().ReaderKind = 9;
        return listed(t);
    };
    for (int size : {1, 2}) {
        SCOPED_TRACE(size);
        ReaderInput probe;
        const std::vector<VisibleButton> buttons = orderLog(probe, size);
        auto find = [&](const char* label) {
            const auto b = std::find_if(buttons.begin(), buttons.end(),
                                        [&](const VisibleButton& v) { return v.label == label; });
            // A label not found gives an empty button of zero width, which the width assertion
            // below turns into a clear failure for the watch button.
            return b == buttons.end() ? VisibleButton{} : *b;
        };
        const VisibleButton watch = find("Watch round [W]"), older = find("Older round [Left]"),
                            newer = find("Newer round [Right]");
        const obj_UIController& ui = probe.ui();
        ASSERT_GT(watch.width, 0);
        // With small menus the button fills the body. With large ones it takes one half's width,
        // rounded down, and that rounding is why the centre is compared with a tolerance of 1.
        EXPECT_EQ(watch.width, size == 2 ? std::floor(older.width) : ui.ReaderBodyWidth);
        EXPECT_NEAR(watch.x + watch.width / 2, (older.x + newer.x + newer.width) / 2, 1);
        EXPECT_GE(watch.y, older.y + older.height);
        EXPECT_LE(watch.y + watch.height, ui.ReaderBodyY);

        const double y = watch.y + watch.height / 2;
        // The first point is near the body's left edge: on the button when it fills the body,
        // beside it when it is a centred half. The second is on the button at either size.
        for (const double x : {ui.ReaderBodyX + 4, watch.x + watch.width / 2}) {
            ReaderInput t;
            (void)orderLog(t, size);
            t.clear();
            t.tap(x, y);
            const bool on = x >= watch.x && x < watch.x + watch.width;
            EXPECT_EQ(t.log(),
                      on ? std::vector<std::string>{"WatchRound"} : std::vector<std::string>{})
                << x;
        }
    }
}

TEST(ReaderInputStep, DigitsPickTheSameDrawerRowWhereverThePointerStands) {
    // Over the drawer the reader takes the digit; over the map beside it the map's keys do.
    // Both count the rows as the drawer lists them.
    struct Outcome {
        // A digit may show itself as a drafted quantity or as a queued order, so both are kept.
        // The defaulted comparison checks the two lists element by element.
        std::vector<int> drafts;
        std::vector<uint32_t> codes;
        bool operator==(const Outcome&) const = default;
    };
    for (int tab : {0, 1})
        for (int digit : {1, 2, 3}) {
            SCOPED_TRACE("tab " + std::to_string(tab) + " digit " + std::to_string(digit));
            std::vector<Outcome> seen;
            for (bool overMap : {false, true}) {
                ReaderInput t;
                openDrawer(t);
                t.c().PurchaseCategory = tab;
                (void)listed(t);
                // Either beside the drawer or 10 units inside its body. The frame run before the
                // key is pressed confirms which side handles the input.
                const double x = overMap ? 100 : t.ui().ReaderBodyX + 10;
                t.in.pointer(0, x, t.ui().ReaderBodyY + 10, false);
                t.frame();
                EXPECT_EQ(t.consumed(), !overMap);
                t.in.press(keyDigit(digit));
                t.frame();
                Outcome o{t.c().PurchaseQuantityDraftAR, {}};
                for (int r = 0; r < t.c().PendingCount; ++r)
                    o.codes.push_back(t.c().PendingOrderAR[size_t(r)][kOrderPurchaseCode]);
                seen.push_back(o);
            }
            EXPECT_EQ(seen[0], seen[1]);
            // Two runs in which nothing happened would also compare equal, so at least one draft
            // or order has to exist.
            const bool acted = std::any_of(seen[0].drafts.begin(), seen[0].drafts.end(),
                                           [](int q) { return q > 0; }) ||
                               !seen[0].codes.empty();
            EXPECT_TRUE(acted);
        }
}

// ---- Drawing ----

struct ReaderDraw : ScreensGame {
    // The panel of `kind` with `rows` rows set by hand, prepared and drawn as one frame.
    void drawWith(int kind, int rows, const std::string& command = "") {
        // The order matters: kind, metrics, rows, row layout, extras, then the frame. The scroll
        // is not reset here, so a test may set it beforehand and the layout will clamp it.
        ui().ReaderKind = kind;
        readerPanelMetrics(g);
        readerClearRows(g);
        addRows(g, rows, command);
        readerRowLayout(g);
        readerDrawExtras(g);
        frame();
    }
    std::vector<std::string> matching(const std::string& prefix) const { return lines(prefix); }
};

TEST(ReaderDrawing, TheThumbRunsFromTheBodyTopTo30AboveItsBottom) {
    ReaderDraw t;
    t.ui().GUIWidth = 1000;
    t.ui().GUIHeight = 700;
    t.ui().MenuSize = 1;
    t.c().TurnLogOpen = true;
    t.drawWith(9, 60);
    ASSERT_GT(t.ui().ReaderMaxScroll, 0);
    const double right = t.ui().ReaderBodyX + t.ui().ReaderBodyWidth;
    auto thumbAt = [&](double top) {
        // Only the start of the log line is compared, which leaves the colour out. The thumb is 4
        // wide, 2 in from the body's right edge, and 30 high.
        const std::string want = "fill " + drawNum(right - 6) + "," + drawNum(top) + " " +
                                 drawNum(right - 2) + "," + drawNum(top + 30);
        for (const std::string& l : t.d.log)
            if (l.rfind(want, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(thumbAt(148));
    t.ui().ReaderScroll = t.ui().ReaderMaxScroll;
    t.drawWith(9, 60);
    // At full scroll the thumb's top is 596 and its bottom 626, the body's end for the order log
    // at 1000 x 700.
    EXPECT_TRUE(thumbAt(148 + 478 - 30));
    // Content that fits draws no thumb.
    t.ui().ReaderScroll = 0;
    t.drawWith(9, 2);
    EXPECT_FALSE(thumbAt(148));
}

TEST(ReaderDrawing, TheDrawerBlendsIntoItsSurfaceThenCompositesPremultiplied) {
    ReaderDraw t;
    t.c().PurchaseMenuOpen = true;
    t.ui().PurchaseDrawerProgress = 1;
    t.drawWith(5, 3, "ChoosePurchaseStructure");
    const std::string surface = std::to_string(t.ui().ReaderSurface);
    const auto target = std::find(t.d.log.begin(), t.d.log.end(), "target " + surface);
    ASSERT_NE(target, t.d.log.end());
    // The surface is cleared before anything is painted, so nothing of an earlier frame shines
    // through.
    EXPECT_EQ(*(target + 1), "clear");
    const auto shown = std::find_if(target, t.d.log.end(), [&](const std::string& l) {
        return l.rfind("draw surface " + surface, 0) == 0;
    });
    ASSERT_NE(shown, t.d.log.end());
    EXPECT_EQ(*(shown + 1), "blend normal");
    std::vector<std::string> blends;
    // The range runs from the switch to the surface up to the line just after it is drawn.
    // Painting onto a cleared surface leaves colours already multiplied by alpha. A normal blend
    // would multiply them again and darken soft edges, hence the premultiplied one, and each
    // special blend is set back to normal.
    for (auto it = target; it != shown + 2; ++it)
        if (it->rfind("blend ", 0) == 0) blends.push_back(*it);
    EXPECT_EQ(blends, (std::vector<std::string>{"blend surface-over", "blend normal",
                                                "blend premultiplied", "blend normal"}));
}

TEST(ReaderDrawing, TheSurfaceIsDrawnAgainOnlyWhenItsRowsChange) {
    ReaderDraw t;
    t.ui().GUIWidth = 1000;
    t.ui().GUIHeight = 700;
    t.c().TurnLogOpen = true;
    // The handle is read at every call, so the count follows the surface even after it was
    // replaced. The log holds the latest frame only, as the 0 for a repeated draw relies on.
    auto filled = [&t] {
        const std::string target = "target " + std::to_string(t.ui().ReaderSurface);
        return std::count(t.d.log.begin(), t.d.log.end(), target);
    };
    auto shown = [&t] {
        return !t.matching("draw surface " + std::to_string(t.ui().ReaderSurface)).empty();
    };
    t.drawWith(9, 60);
    EXPECT_EQ(filled(), 1);
    EXPECT_TRUE(t.drew("Row 0"));
    // The same rows: the surface keeps them and is only shown.
    t.drawWith(9, 60);
    EXPECT_EQ(filled(), 0);
    EXPECT_FALSE(t.drew("Row 0"));
    EXPECT_TRUE(shown());
    // A scroll moves every row; fewer rows change the content.
    t.ui().ReaderScroll = 40;
    t.drawWith(9, 60);
    EXPECT_EQ(filled(), 1);
    // Going from 60 rows to 2 also pulls the scroll back to 0, so the later draws of two rows are
    // true repeats. Their refills can come only from the surface.
    t.drawWith(9, 2);
    EXPECT_EQ(filled(), 1);
    // A surface made anew holds nothing, even under a handle used before.
    readerFreeSurface(t.g);
    t.drawWith(9, 2);
    EXPECT_EQ(filled(), 1);
    EXPECT_TRUE(shown());
    // So does one the display lost.
    t.d.lostSurfaces.insert(t.ui().ReaderSurface);
    t.drawWith(9, 2);
    EXPECT_EQ(filled(), 1);
}

TEST(ReaderDrawing, WithoutASurfaceTheRowsGoButTitleAndButtonsStay) {
    ReaderDraw t;
    t.d.surfacesFail = true;
    t.ui().ReaderTitle = "Turn log";
    t.c().TurnLogOpen = true;
    t.drawWith(9, 5);
    EXPECT_TRUE(t.drew("Turn log"));
    EXPECT_TRUE(t.drew("Close [Esc]"));
    EXPECT_TRUE(t.drew("Page down"));
    EXPECT_FALSE(t.drew("Row 0"));
    // The next frame tries again, and a surface the display lost is made anew.
    t.d.surfacesFail = false;
    t.drawWith(9, 5);
    EXPECT_TRUE(t.drew("Row 0"));
    const int kept = t.ui().ReaderSurface;
    t.d.lostSurfaces.insert(kept);
    t.drawWith(9, 5);
    // A lost surface gets a new handle and not a refill of the old one.
    EXPECT_NE(t.ui().ReaderSurface, kept);
    EXPECT_TRUE(t.drew("Row 0"));
}

TEST(ReaderDrawing, FullWindowKindsHideWhatIsBeneathEvenWithoutTheGraniteArt) {
    ReaderDraw t;
    t.inPlay();
    // Takes away the background art, so the plain fill has to cover what lies beneath.
    t.d.freeSprite(uiArtSprite(t.g, "back_UIGranite"));
    t.c().TurnLogOpen = true;
    for (int kind : {13, 9, 2}) {
        SCOPED_TRACE(kind);
        t.drawWith(kind, 2);
        // An opaque fill of the whole GUI, after the plan panel and before the reader's texts.
        int fill = -1;
        const std::string whole = "fill 0,0 " + drawNum(t.ui().GUIWidth) + "," +
                                  drawNum(t.ui().GUIHeight) + " #10161D a1";
        // No break here: the last matching fill is kept, and the order checks below are made
        // against that one.
        for (size_t i = 0; i < t.d.log.size(); ++i)
            if (t.d.log[i] == whole) fill = int(i);
        // With -1 the order checks would mean nothing, so the test stops for this kind set if the
        // fill is missing.
        ASSERT_GE(fill, 0);
        EXPECT_LT(t.position("PLAN YOUR TURN"), fill);
        EXPECT_GT(t.position("Page up"), fill);
    }
}

TEST(ReaderDrawing, ALongTitleLosesCharactersUntilItFits) {
    ReaderDraw t;
    t.ui().GUIWidth = 400;
    t.ui().ReaderTitle = std::string(200, 'W');
    t.drawWith(2, 0);
    const std::vector<std::string> shown = t.texts();
    ASSERT_FALSE(shown.empty());
    const auto title = std::find_if(shown.begin(), shown.end(),
                                    [](const std::string& s) { return s.rfind("WWW", 0) == 0; });
    ASSERT_NE(title, shown.end());
    // Strictly shorter than the 200 given, yet more than one letter, so cutting all the way down
    // does not pass.
    EXPECT_LT(title->size(), 200u);
    EXPECT_GT(title->size(), 1u);
}

TEST(ReaderDrawing, TextEntryHidesEverythingAndTheMenuShowsItsRowsByState) {
    ReaderDraw t;
    textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "");
    t.ui().ReaderKind = 8;
    t.frame();
    EXPECT_FALSE(t.drew("Resume Game [Esc]"));
    EXPECT_FALSE(t.drew("Menu"));

    // The prompt has to be closed first, as it would go on hiding the menu drawn next.
    scr_TextEntryCommand(t.g, "Cancel", 0);
    t.drawWith(8, 0);
    EXPECT_TRUE(t.drew("Resume Game [Esc]"));
    EXPECT_TRUE(t.drew("Not connected"));
    EXPECT_TRUE(t.drew("Help [F1]"));
    EXPECT_FALSE(t.drew("Withdraw control"));
    EXPECT_FALSE(t.drew("Device pairing"));
    // The seat decides the row: the same menu is drawn again with only this changed.
    t.c().LocalPlayerID = 1;
    t.drawWith(8, 0);
    EXPECT_TRUE(t.drew("Withdraw control"));
}

TEST(ReaderDrawing, ClosedItDrawsTheQuickButtons) {
    ReaderDraw t;
    t.inPlay();
    t.frame();
    EXPECT_TRUE(t.drew("Menu"));
    EXPECT_FALSE(t.drew("Inventory [I]"));
    t.c().SelectedStarID = 3;
    t.frame();
    EXPECT_TRUE(t.drew("Inventory [I]"));
}

}  // namespace

// The I key opens the star the footer shows, in every planning state: the inspected star only
// while a fleet is planned from it, the route being clicked included, or with none selected.
TEST(ReaderInputStep, InventoryOpensTheStarTheFooterShows) {
    struct Case {
        const char* name;
        bool moveMenu, choosingTarget, routeEditActive;
        int selected, star;
    };
    // Star 4 is selected and star 7 inspected, so the expected number tells which source was used.
    // The move menu or a target choice gives 7, a route flag alone stays with 4, and with no
    // selection it falls back to 7.
    const Case cases[] = {
        {"nothing planned", false, false, false, 4, 4},
        {"move menu", true, false, false, 4, 7},
        {"target choice", false, true, false, 4, 7},
        {"manual route", false, true, true, 4, 7},
        // What a new round used to leave behind: a route flag with no target choice.
        {"route flag without a target choice", false, false, true, 4, 4},
        {"no star selected", false, false, false, 0, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ReaderInput t;
        // Ten stars make both 4 and 7 valid, so a refusal for an unknown star cannot decide the
        // result.
        t.c().StarCount = 10;
        t.c().SelectedStarID = k.selected;
        t.c().PlanningInspectStarID = 7;
        t.c().MoveShipMenuOpen = k.moveMenu;
        t.c().ChoosingTarget = k.choosingTarget;
        t.c().RouteEditActive = k.routeEditActive;
        t.in.press(Key::I);
        t.frame();
        EXPECT_EQ(t.ui().ReaderKind, 1);
        EXPECT_EQ(t.ui().ReaderStar, k.star);
        // The footer's own value is checked next to the reader's, so the two cannot drift apart
        // while one of them still matches the table.
        EXPECT_EQ(guiFrameValues(t.g, false).DisplayedStarID, k.star);
    }
}
