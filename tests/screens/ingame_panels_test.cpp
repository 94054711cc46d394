// The in-game screens through the real layout pass (the main map actions and their plate, the
// fleet and destination drafts, the turn log, the drawer, the dedicated host) and their panels
// drawn by the GUI frame on the recording back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "screens/reader/reader_draw.h"
#include "screens/reader/reader_geometry.h"
#include "screens_fixture.h"
#include "sim/rule_tables.h"
#include "ui/layout_pass.h"
#include "ui/ui_fonts.h"
#include "ui/ui_startup.h"

namespace {

// One entry of the button list, gathered from the UI controller's parallel arrays so that a test
// can compare a whole button at once. The defaulted comparison covers all six fields and is exact
// for the doubles, with no tolerance.
struct Placed {
    std::string command, label;
    double value = 0;
    double x = 0, y = 0, width = 0;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// Lets GoogleTest print a readable button when a comparison fails. It has to stay in the namespace
// of Placed, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Placed& b) {
    return os << b.command << " \"" << b.label << "\" v" << b.value << " @" << b.x << "," << b.y
              << " w" << b.width;
}

// Source star 1 holds the fleet; the local seat is player 1.
struct InGame : ScreensGame {
    // Star index 0 is held by player 1 and index 1 by player 2, and every ship count starts at
    // zero, so a test sees just the ships it adds with draft().
    InGame() {
        ui().MenuSize = 1;
        inPlay();
        scr_InitShipLibrary(g, c());
        c().StarCount = 2;
        c().StarUnitOwnerAR = {1, 2};
        c().StarShipCountAR.resize(2, kShipTypeCount, 0);
        c().PlayerRaceIDAR[0] = 1;
    }
    // The pass runs twice, so what the first run leaves in the UI controller is already in place
    // for the second, and tests read the settled result.
    void layout() {
        scr_UpdateLayout(g);
        scr_UpdateLayout(g);
    }
    std::vector<Placed> placed() {
        std::vector<Placed> out;
        const obj_UIController& u = ui();
        // The command array sets the length; the other five are indexed without a check and must
        // be at least as long.
        for (size_t i = 0; i < u.ButtonCommandAR.size(); ++i)
            out.push_back({u.ButtonCommandAR[i], u.ButtonLabelAR[i], u.ButtonValueAR[i],
                           u.ButtonXAR[i], u.ButtonYAR[i], u.ButtonWidthAR[i]});
        return out;
    }
    std::vector<std::string> commands() { return ui().ButtonCommandAR; }
    // Drafts `quantity` of the ship row at the source, holding `held`.
    void draft(int row, int quantity, int held) {
        // The row is a row of the ship table, not a ship type id, and the count goes to star index
        // 0, which is star id 1. Nothing is clamped here: a quantity above what is held is stored
        // as given.
        c().StarShipCountAR(0, row) = held;
        c().MoveQuantityDraftAR[size_t(row)] = quantity;
    }
    void buildingFleet() {
        c().MoveShipMenuOpen = true;
        c().MoveSourceID = 1;
    }
    // The frame's first `n` text log lines from the panel's heading on.
    std::vector<std::string> panelTexts(const std::string& heading, size_t n) {
        // Draws a new frame itself, so state has to be set and laid out before the call.
        // Collecting starts at the text that equals the heading and doesn't stop at the panel's
        // end: if the panel has fewer than n texts, later ones from the same frame fill the rest.
        // A heading that isn't drawn gives an empty list.
        frame();
        std::vector<std::string> out;
        bool on = false;
        for (const std::string& l : d.log) {
            if (l.rfind("text \"" + heading + "\"", 0) == 0) on = true;
            if (on && l.rfind("text ", 0) == 0 && out.size() < n) out.push_back(l);
        }
        return out;
    }
};

// Finds the table row of a ship code, or -1 if the table has none. Callers assert that the result
// isn't negative before they cast it to size_t for indexing.
int rowOf(const obj_ClientController& c, const std::string& code) {
    for (int r = 0; r < c.ShipTypeCount; ++r)
        if (c.ShipCodeAR[size_t(r)] == code) return r;
    return -1;
}

TEST(InGamePanels, MainMapActionsStandRightAlignedOnThePlateWithSubmitInTheCorner) {
    InGame t;
    t.layout();
    const obj_UIController& u = t.ui();
    EXPECT_EQ(u.LayoutScreen, "PlanYourTurn");
    EXPECT_TRUE(u.MainMapActions);
    EXPECT_EQ(u.ActionPlateTop, 80);
    EXPECT_EQ(u.ButtonStep, 33);
    EXPECT_EQ(u.ButtonHeight, 30);
    // The fifth action starts at 144 + 4 * 33 = 276 and ends at 306; the plate goes on for 8 more
    // units, and the footer begins 16 below it.
    EXPECT_EQ(u.ActionPlateBottom, 314);
    EXPECT_EQ(u.FooterY, 330);
    const std::vector<std::string> commands = {"BeginMove",    "BeginCombat",   "PurchaseUnit",
                                               "ToggleOrders", "ToggleTurnLog", "SubmitTurn"};
    ASSERT_EQ(t.commands(), commands);
    // Starts at the far right, so the first button already lowers it. The loop leaves out the
    // sixth button, submit, which stands in the corner and has no part in the plate's width.
    double leftmost = u.GUIWidth;
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(commands[k]);
        EXPECT_EQ(u.ButtonYAR[k], 144 + 33 * double(k));
        EXPECT_EQ(u.ButtonXAR[k] + u.ButtonWidthAR[k], 1264);
        EXPECT_GE(u.ButtonWidthAR[k], 135);
        leftmost = std::min(leftmost, u.ButtonXAR[k]);
    }
    // The plate is as wide as the buttons, or as its line needs at three quarters of its size.
    scr_UIFont(t.g, t.d, 1);
    // Measured in the font chosen on the line before; with another font selected the width, and so
    // the expected plate edge, would differ.
    const double line = t.d.textWidth("Select one of your stars to begin");
    // The content begins at the leftmost button or where the line at three quarters of its size
    // begins, whichever is further left. The plate adds 16 units of padding to that, but doesn't
    // reach left of the side panel.
    EXPECT_DOUBLE_EQ(u.ActionPlateLeft,
                     std::max(u.PanelX, std::min(leftmost, u.GUIWidth - 16 - 0.75 * line) - 16));
    EXPECT_EQ(t.placed()[5], (Placed{"SubmitTurn", "Submit Orders [Enter]", 0, 1024, 678, 240}));
}

TEST(InGamePanels, SubmitButtonFollowsSubmissionAndConnection) {
    struct Case {
        bool submitted;
        int mode;
        std::string command, label;
    };
    // Mode 4 wins over the submitted state: a submitted turn offers an undo in mode 2, but in mode
    // 4 the button is SubmitTurn again and just its label tells the two cases apart.
    const std::vector<Case> cases = {
        {false, 1, "SubmitTurn", "Submit Orders [Enter]"},
        {true, 2, "UndoSubmission", "Undo Submission"},
        {true, 4, "SubmitTurn", "Reconnect & Sync"},
        {false, 4, "SubmitTurn", "Reconnect & Submit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InGame t;
        t.c().SubmittedTurn = c.submitted;
        t.s().NetworkMode = c.mode;
        // The pending count goes into the orders button's label, \"Orders 3 [O]\"; with nothing
        // pending it reads \"Orders [O]\", as the orders report test below expects.
        t.c().PendingCount = 3;
        t.layout();
        const std::vector<Placed> b = t.placed();
        ASSERT_EQ(b.size(), 6u);
        EXPECT_EQ(b[3].label, "Orders 3 [O]");
        EXPECT_EQ(b[5], (Placed{c.command, c.label, 0, 1024, 678, 240}));
    }
}

TEST(InGamePanels, BuildFleetListsAtMostNineOwnShipTypesThenTheFixedButtons) {
    const std::vector<std::string> fixed = {"AdjustMoveQuantity", "AdjustMoveQuantity",
                                            "SetMoveQuantityAll", "ConfirmMoveFleet",
                                            "CancelDraft"};
    InGame t;
    t.buildingFleet();
    // Ten types at the source, every other row of the table.
    for (int n = 0; n < 10; ++n) t.draft(2 * n, n == 0 ? 2 : 0, 5);
    t.layout();
    const std::vector<Placed> b = t.placed();
    ASSERT_EQ(b.size(), 9u + fixed.size());
    const obj_ClientController& c = t.c();
    for (size_t n = 0; n < 9; ++n) {
        EXPECT_EQ(b[n].command, "ChooseMoveShip");
        EXPECT_EQ(b[n].value, c.ShipTypeIDAR[2 * n]);
        // The label is the code, drafted over held, and the number key: the first one ends in \"
        // 2/5 [1]\", the second in \" 0/5 [2]\".
        EXPECT_EQ(b[n].label, c.ShipCodeAR[2 * n] + (n == 0 ? " 2" : " 0") + "/5 [" +
                                  std::to_string(n + 1) + "]");
    }
    // The grid from panel y + 112, rows 34 apart; the confirm and cancel go to the corners.
    EXPECT_EQ(b[0].y, 192);
    // The third button opens the second row, 192 + 34 = 226, so the ship grid is two columns wide.
    EXPECT_EQ(b[2].y, 226);
    EXPECT_EQ(t.ui().ButtonHeight, 30);
    EXPECT_EQ(b[9].label, "Less  [");
    // Both quantity buttons share one command, and the value -1 or 1 tells less from more. After
    // the nine ship buttons the fixed ones take indices 9 to 13, which makes 12 the confirm and 13
    // the cancel.
    EXPECT_EQ(b[9].value, -1);
    EXPECT_EQ(b[10].value, 1);
    EXPECT_EQ(b[12].y, 678);
    EXPECT_EQ(b[13].x, 12);
    EXPECT_EQ(b[13].y, 12);

    // Another seat's units at the source: no ship buttons.
    t.c().StarUnitOwnerAR[0] = 2;
    // The ships and the draft are still there; the changed owner alone removes the nine buttons.
    t.layout();
    EXPECT_EQ(t.commands(), fixed);
}

TEST(InGamePanels, BuildFleetPanelCountsTheDraft) {
    InGame t;
    t.buildingFleet();
    t.layout();
    EXPECT_EQ(t.frame().panel, "BuildFleet");
    EXPECT_TRUE(t.drew("From Star 1/1"));
    EXPECT_TRUE(t.drew("Select a type, then adjust its quantity."));
    EXPECT_TRUE(t.drew("You may combine multiple ship types."));

    // Looked up by code, so the test doesn't depend on where the two types stand in the table.
    const int sc = rowOf(t.c(), "SC1"), dr = rowOf(t.c(), "DR1");
    ASSERT_GE(sc, 0);
    ASSERT_GE(dr, 0);
    t.draft(sc, 3, 4);
    t.draft(dr, 2, 2);
    // The draft stores the ship type id, while draft() takes the table row. The panel should then
    // name DR1 as the type being edited and count 3 + 2 = 5 units over both types.
    t.c().MoveShipTypeIDDraft = t.c().ShipTypeIDAR[size_t(dr)];
    // Fitted, never wrapped: the editing line is shrunk into the 240-unit column.
    const std::vector<std::string> golden = {
        "text \"BUILD FLEET\" at 1024,92 s1,1 Rajdhani-SemiBold.ttf@23 left,top #FFFFFF a1",
        "text \"From Star 1/1\" at 1024,114 s1,1 NotoSans-Regular.ttf@18 left,top #FFFFFF a1",
        "text \"Selected: 2 ship types\" at 1024,136 s1,1 NotoSans-Regular.ttf@18 left,top "
        "#FFFFFF a1",
        "text \"Editing DR1 / 5 total units\" at 1024,158 s0.988,0.988 NotoSans-Regular.ttf@18 "
        "left,top #FFFFFF a1"};
    EXPECT_EQ(t.panelTexts("BUILD FLEET", 4), golden);
}

TEST(InGamePanels, ChooseDestinationAdvisesBySpeedAndKind) {
    InGame t;
    const obj_ClientController& c = t.c();
    // A first type, another of its speed and one of a different speed, by the table's stats.
    int first = -1, same = -1, other = -1;
    // Row 0 becomes the first type. After that the earliest row of equal speed and the earliest of
    // another speed are kept, and the loop ends once both are found. Both lie after the first in
    // the table, so the fleet line names the first type ahead of the second.
    for (int r = 0; r < c.ShipTypeCount && (same < 0 || other < 0); ++r) {
        if (first < 0) {
            first = r;
            continue;
        }
        if (c.ShipMovementAR[size_t(r)] == c.ShipMovementAR[size_t(first)])
            same = same < 0 ? r : same;
        else
            other = other < 0 ? r : other;
    }
    ASSERT_GE(same, 0);
    ASSERT_GE(other, 0);
    struct Case {
        bool combat;
        int second;
        std::string advice;
        std::string colour;
    };
    // Mixed speeds give a warning for a move and for combat, in different words. With equal
    // speeds, or a single type (-1), a move shows the plain hint in white, while combat still
    // warns about interception.
    const std::vector<Case> cases = {
        {false, other, "WARNING: mixed speeds; fleet may split en route.", "#FFBE5A"},
        {false, same, "Click destination / Esc cancel", "#FFFFFF"},
        {false, -1, "Click destination / Esc cancel", "#FFFFFF"},
        {true, other, "WARNING: speeds may split; enemies intercept en route.", "#FFBE5A"},
        {true, same, "Enemy-held route stars will intercept this fleet.", "#FFBE5A"},
    };
    for (const Case& k : cases) {
        // Two of the cases expect the same advice, so the suffix tells them apart in a failure
        // message.
        SCOPED_TRACE(k.advice + (k.second == same ? " same" : ""));
        InGame u;
        u.c().ChoosingTarget = true;
        u.c().MoveSourceID = 2;
        u.c().MoveKindDraft = k.combat;
        u.draft(first, 1, 1);
        if (k.second >= 0) u.draft(k.second, 4, 4);
        u.layout();
        // Five lines leave room for the heading, the origin, the fleet and up to two rows of
        // advice. One row is enough for a pass, hence the minimum of four below.
        const std::vector<std::string> log = u.panelTexts("CHOOSE DESTINATION", 5);
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[1].substr(0, log[1].find(" at ")),
                  std::string("text \"") + (k.combat ? "Combat" : "Move") + " from Star 1/2\"");
        std::string fleet = "text \"Fleet: " + c.ShipCodeAR[size_t(first)] + " x1";
        if (k.second >= 0) fleet += " " + c.ShipCodeAR[size_t(k.second)] + " x4";
        EXPECT_EQ(log[2].substr(0, log[2].find(" at ")), fleet + "\"");
        // Too long to stay readable on one row, the advice takes two, broken at a word.
        auto shown = [](const std::string& l) { return l.substr(6, l.find("\" at ") - 6); };
        std::string advice = shown(log[3]);
        // A second row is taken when the first is not the whole advice and a fifth line exists.
        // The two are joined with a space, the one lost at the break, and each row must have the
        // expected colour.
        const size_t rows = advice != k.advice && log.size() > 4 ? 2 : 1;
        if (rows == 2) advice += " " + shown(log[4]);
        EXPECT_EQ(advice, k.advice);
        for (size_t i = 3; i < 3 + rows; ++i)
            EXPECT_NE(log[i].find(k.colour), std::string::npos) << log[i];
    }
}

TEST(InGamePanels, ChooseDestinationButtonsFollowTheRouteEdit) {
    InGame t;
    t.c().ChoosingTarget = true;
    t.layout();
    EXPECT_EQ(t.commands(),
              (std::vector<std::string>{"BeginMove", "BeginManualRoute", "CancelDraft"}));
    EXPECT_EQ(t.ui().ButtonStep, 36);
    t.c().RouteEditActive = true;
    t.layout();
    // Editing a route adds a fourth button, the commit at index 2, which stands in the bottom
    // corner rather than in the column with the others.
    const std::vector<Placed> b = t.placed();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[2].command, "CommitManualRoute");
    EXPECT_EQ(b[2].y, 678);
}

TEST(InGamePanels, TurnLogPacksItsButtonsAboveTheRows) {
    InGame t;
    t.c().TurnLogOpen = true;
    t.c().ReviewIndex = 0;
    t.layout();
    const obj_UIController& u = t.ui();
    ASSERT_EQ(u.ButtonCount, 7);
    EXPECT_EQ(u.ButtonStep, 24);
    EXPECT_EQ(u.ButtonHeight, 20);
    // Two columns share the panel: 16 units of margin on each side and 16 between them make the
    // 48. A panel 280 wide would give (280 - 48) / 2 = 116 for each button, with the right column
    // starting at 16 + 116 + 16 = 148, the 32 + w used below.
    const double w = (u.PanelWidth - 48) / 2;
    const std::vector<Placed> b = t.placed();
    EXPECT_EQ(b[0], (Placed{"ToggleTurnLog", "Close log [L]", 0, u.PanelX + 16, 162, w}));
    EXPECT_EQ(b[3], (Placed{"MoveListSelection", "Next [Down]", 1, u.PanelX + 32 + w, 186, w}));
    EXPECT_EQ(b[5].y, 210);
    // The details open from the confirm corner.
    EXPECT_EQ(b[6].command, "OpenLogDetail");
    EXPECT_EQ(b[6].x + b[6].width, 1268);

    // With no row selected there is nothing to open, so the details button goes and the other six
    // return to the wider step.
    t.c().ReviewIndex = -1;
    t.layout();
    EXPECT_EQ(u.ButtonCount, 6);
    EXPECT_EQ(u.ButtonStep, 32);

    t.c().LogDetailOpen = true;
    t.layout();
    // The open details replace the whole list: a single close button in the top left corner is all
    // that remains.
    ASSERT_EQ(t.commands(), std::vector<std::string>{"CloseLogDetail"});
    EXPECT_EQ(u.ButtonHeight, 28);
    EXPECT_EQ(u.ButtonXAR[0], 12);
    EXPECT_EQ(u.ButtonYAR[0], 12);
}

TEST(InGamePanels, PurchaseDrawerKeepsScrapPaymentToItsRace) {
    for (int race : {1, 2}) {
        SCOPED_TRACE(race);
        InGame t;
        t.c().PurchaseMenuOpen = true;
        // Scrap payment is preset for both races. The layout pass itself puts the mode back to 0
        // for race 1 and leaves it for race 2, so a layout changes client state here and not just
        // positions.
        t.c().PurchasePaymentMode = 1;
        t.c().PlayerRaceIDAR[0] = race;
        t.layout();
        EXPECT_EQ(t.ui().LayoutScreen, "PurchaseDrawer");
        EXPECT_EQ(t.ui().ButtonCount, 0);
        EXPECT_EQ(t.c().PurchasePaymentMode, race == 2 ? 1 : 0);
    }
}

TEST(InGamePanels, PlanYourTurnHeadsTheActionPlate) {
    InGame t;
    t.layout();
    EXPECT_EQ(t.frame().panel, "PlanYourTurn");
    const std::vector<std::string> log = t.panelTexts("PLAN YOUR TURN", 2);
    ASSERT_EQ(log.size(), 2u);
    // Formatted with drawNum so that the number is spelled as it is in the log; the heading and
    // the line below it both start 16 units inside the plate.
    const std::string x = drawNum(t.ui().ActionPlateLeft + 16);
    EXPECT_NE(log[0].find("at " + x + ",92 "), std::string::npos) << log[0];
    EXPECT_EQ(log[1].substr(0, log[1].find(" at ")), "text \"Select one of your stars to begin\"");
    EXPECT_NE(log[1].find("at " + x + ",114 "), std::string::npos) << log[1];
}

TEST(InGamePanels, DedicatedHostSeesTheAdministratorsView) {
    InGame t;
    t.s().HostPlayerSlot = -1;
    // Together with the host slot of -1 this leaves the local side without a seat, so no button
    // that plans or submits a turn is listed.
    t.c().LocalPlayerID = 0;
    t.layout();
    EXPECT_EQ(t.commands(), (std::vector<std::string>{"ZoomIn", "ZoomOut", "RestartGame"}));
    EXPECT_EQ(t.frame().panel, "DedicatedHostView");
    const std::vector<std::string> log = t.panelTexts("DEDICATED HOST VIEW", 3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].substr(0, log[1].find(" at ")),
              "text \"The server is administering this game, not taking a turn.\"");
}

}  // namespace

// Stands after the end of the unnamed namespace but can still use InGame, whose name stays visible
// to the rest of the file.
TEST(InGamePanels, TheOrdersReportTakesThePlanPanelsPlace) {
    // The report covers the side panel and takes every tap: the plan panel's heading and its
    // actions are neither drawn under it nor offered to a scripted click.
    InGame t;
    auto shown = [&] {
        std::vector<VisibleButton> out;
        uiVisibleButtons(t.g, 1, out);
        std::vector<std::string> labels;
        for (const VisibleButton& b : out) labels.push_back(b.label);
        return labels;
    };
    auto has = [](const std::vector<std::string>& v, const char* s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    // Kind 0 goes first as the control: the same texts and buttons must be present without the
    // report, otherwise their absence under kind 7 would prove nothing.
    for (int kind : {0, 7}) {
        SCOPED_TRACE(kind);
        t.ui().ReaderKind = kind;
        t.layout();
        // Holds for both kinds: the layout keeps listing the plan's actions even under the report,
        // and it is the drawing and uiVisibleButtons that leave them out.
        ASSERT_TRUE(t.ui().MainMapActions);
        // Runs after the main layout and before the frame, so the report's own controls, such as
        // the remove button checked below, are placed by the time the frame and the visible list
        // are read.
        scr_ReaderLayout(t.g);
        t.frame();
        const bool open = kind == 7;
        EXPECT_EQ(t.drew("PLAN YOUR TURN"), !open);
        EXPECT_EQ(t.drew("Select one of your stars to begin"), !open);
        EXPECT_EQ(t.drew("Move [M]"), !open);
        EXPECT_EQ(t.drew("Submit Orders [Enter]"), !open);
        const std::vector<std::string> labels = shown();
        EXPECT_EQ(has(labels, "Orders [O]"), !open);
        EXPECT_EQ(has(labels, "Submit Orders [Enter]"), !open);
        EXPECT_EQ(has(labels, "Remove order [Delete]"), open);
    }
}

TEST(InGamePanels, PagesOverTheMapHideTheButtonsTheyCover) {
    // A full-window page takes every tap: the main screen's buttons under it are neither
    // drawn nor offered to a scripted click, while the page's own controls are.
    struct Case {
        int kind;
        const char* page;  // a control of the page itself
        std::function<void(obj_ClientController&)> state;
    } cases[] = {
        {1, "Stats and rules", nullptr},  // help
        {9, "Watch round [W]", [](obj_ClientController& c) { c.TurnLogOpen = true; }},
        {13, "Continue", nullptr},  // the welcome
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        InGame t;
        // A case without a state holds an empty std::function, and calling that would throw.
        if (k.state) k.state(t.c());
        auto listed = [&t](const std::string& label) {
            std::vector<VisibleButton> out;
            uiVisibleButtons(t.g, 1, out);
            return std::any_of(out.begin(), out.end(),
                               [&](const VisibleButton& b) { return b.label == label; });
        };
        // What the layout lists for the main screen in this state (beneath an order log the
        // turn log's own block; else the plan panel's actions).
        t.layout();
        // Gathered before the page is opened, so it holds what the main screen lists by itself.
        // Entries of zero width are left out.
        std::vector<std::string> under;
        for (size_t b = 0; b < t.ui().ButtonLabelAR.size(); ++b)
            if (t.ui().ButtonWidthAR[b] > 0) under.push_back(t.ui().ButtonLabelAR[b]);
        // With an empty list the loop further down would check nothing and the test would pass for
        // no reason.
        ASSERT_FALSE(under.empty());

        t.ui().ReaderKind = k.kind;
        t.layout();
        scr_ReaderLayout(t.g);
        // Makes sure that the page is still open after both layout passes; if one of them had
        // closed it, the checks below would be about the bare main screen.
        ASSERT_EQ(t.ui().ReaderKind, k.kind);
        t.frame();
        for (const std::string& label : under) {
            EXPECT_FALSE(t.drew(label)) << label;
            EXPECT_FALSE(listed(label)) << label;
        }
        EXPECT_TRUE(listed(k.page));
    }
}

TEST(InGamePanels, PanelTextsEndBeforeTheQuickButtons) {
    // The quick Menu and Inventory buttons are drawn over the panel column's top right; with
    // large menus they reach down past the panel's heading, which must end before them.
    struct Case {
        const char* heading;
        std::function<void(InGame&)> setUp;
    } cases[] = {
        {"CHOOSE DESTINATION",
         [](InGame& t) {
             t.c().ChoosingTarget = true;
             t.c().MoveSourceID = 1;
             t.c().PlanningInspectStarID = 2;
         }},
        {"BUILD FLEET",
         [](InGame& t) {
             t.buildingFleet();
             t.c().SelectedStarID = 1;
         }},
    };
    // Every heading is tried at both menu sizes, each time in a new game; the size replaces the 1
    // set by the InGame constructor and must be in place before the layout.
    for (int size : {1, 2})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.heading) + " at menu size " + std::to_string(size));
            InGame t;
            t.ui().MenuSize = size;
            k.setUp(t);
            t.layout();
            scr_ReaderLayout(t.g);
            const std::vector<std::string> log = t.panelTexts(k.heading, 4);
            ASSERT_EQ(log.size(), 4u);
            const ReaderQuickRects q = readerQuickRectsFor(t.ui());
            for (size_t i = 0; i < log.size(); ++i) {
                const std::string& l = log[i];
                // The log line starts with the six characters of text, a space and a quote, so the
                // wording runs from there to the next quote.
                const std::string text = l.substr(6, l.find('"', 6) - 6);
                double x = 0, y = 0, sx = 0, sy = 0;
                ASSERT_EQ(std::sscanf(l.c_str() + l.find(" at "), " at %lf,%lf s%lf,%lf", &x, &y,
                                      &sx, &sy),
                          4)
                    << l;
                // The heading uses font 3 and the lines under it font 1. Measuring gives the
                // unscaled size, so the logged scale is applied to get the extent on screen.
                scr_UIFont(t.g, t.d, i == 0 ? 3 : 1);
                const double right = x + t.d.textWidth(text) * sx;
                const double bottom = y + t.d.textHeight(text) * sy;
                // The two quick buttons share their x and width and differ in their top. A text
                // overlaps one if they cross in both directions; the comparisons are strict, so a
                // text that ends exactly at inventoryX passes.
                for (const double top : {q.menuY, q.inventoryY})
                    EXPECT_FALSE(x < q.inventoryX + q.width && right > q.inventoryX &&
                                 y < top + q.height && bottom > top)
                        << l;
            }
        }
}
