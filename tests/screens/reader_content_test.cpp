// The reader's content by kind: titles and rows built from the mirror, the queue and the
// result rows, the combat group's aligned route table, and the once-per-seat galaxy welcome.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/client_command.h"
#include "client/turn_report_texts.h"
#include "screens/reader/galaxy_welcome.h"
#include "screens/reader/reader_content.h"
#include "screens/reader/reader_reports.h"
#include "screens_fixture.h"
#include "ui/ui_fonts.h"

namespace {

// A game with the six-star mirror and helpers that write order and result rows directly, without
// the client's commands. A test can therefore also build rows that a command would refuse.
struct Reader : ScreensGame {
    Reader() { sixStarMirror(c()); }
    // Orders and results hold the ship's type id from the mirror, not its row, so the id is read
    // from row 0 and not assumed.
    int sc1() { return c().ShipTypeIDAR[0]; }
    void build(int kind) {
        ui().ReaderKind = kind;
        scr_ReaderContent(g);
    }
    const std::vector<std::string>& rows() { return ui().ReaderTextAR; }
    // Builds an attack along star ids that count from 1. The route {1, 2, 4} gives source 1,
    // destination 4, a route count of 3 and the three stars from kOrderRouteFirst on. The route
    // must not be empty, because front and back are read from it.
    OrderRow attack(std::vector<uint32_t> route, uint32_t group, uint32_t quantity = 1) {
        OrderRow o{};
        o[kOrderSource] = route.front();
        o[kOrderDestination] = route.back();
        o[kOrderQuantity] = quantity;
        o[kOrderRouteCount] = uint32_t(route.size());
        for (size_t k = 0; k < route.size(); ++k) o[kOrderRouteFirst + k] = route[k];
        o[kOrderCombat] = 1;
        o[kOrderShipType] = uint32_t(sc1());
        o[kOrderGroup] = group;
        return o;
    }
    // The code alone tells what is bought. In the orders report below, a ship's type id names the
    // ship, 2007 a Base Station, 1003 Era 3 and 3002 a custom design for Era 2, while an unknown
    // 777 is printed as it is. The payment goes in the group field.
    OrderRow purchase(uint32_t source, uint32_t code, uint32_t payment = 0) {
        OrderRow o{};
        o[kOrderSource] = source;
        o[kOrderQuantity] = 1;
        o[kOrderPurchaseCode] = code;
        o[kOrderGroup] = payment;
        return o;
    }
    void queue(const std::vector<OrderRow>& rows) {
        // Only the rows below PendingCount belong to the queue, so the count is set to match and
        // later rows are left as they were.
        c().PendingCount = int(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) c().PendingOrderAR[r] = rows[r];
    }
    // A fought battle of the local seat at result row `row`.
    void battle(int row, const std::string& replay, int group = 0) {
        obj_ClientController& m = c();
        // The count only grows, so battles may be added in any order. Adding row 1 first gives a
        // count of 2 and leaves row 0 for the test to fill.
        m.ResultCount = std::max(m.ResultCount, row + 1);
        m.ResultKindAR[size_t(row)] = 2;
        m.ResultCombatAttackerStartAR[size_t(row)] = 3;
        m.ResultCombatReplayTextAR[size_t(row)] = replay;
        m.ResultReasonAR[size_t(row)] = "Won";
        // Battles with the same nonzero group are listed as one group; 0 stands for a single
        // order.
        m.ResultMetaAR(row, 10) = group;
        m.ResultMetaAR(row, 12) = sc1();
        m.ResultMetaAR(row, 13) = 3;
        m.ResultMetaAR(row, 14) = 2;
        m.ResultMetaAR(row, 15) = 1;
        m.ResultMetaAR(row, 16) = 2;
        // The latest battle added becomes the one under review. A test that adds several has to
        // set ReviewIndex back itself.
        m.ReviewIndex = row;
    }
    double measured(const std::string& text) {
        // Text is measured in the font last selected, so font 5 has to be set first for the width
        // to match the reader's route table.
        scr_UIFont(g, d, 5);
        return d.textWidth(text);
    }
};

}  // namespace

TEST(ReaderContent, EachKindBuildsItsTitleAndRows) {
    struct Case {
        const char* name;
        int kind;
        std::function<void(Reader&)> setUp;
        std::string title;
        int rows;
    };
    // The counts include heading and note rows: two fleets and one structure make 1 + 2 + 1 = 4,
    // the reference has 22 ships, one note and 9 structures, and the races page has one row and
    // then 4 for each of 21 races. Kinds that build nothing here keep the title they found but
    // still lose the old rows.
    const std::vector<Case> cases = {
        {"unknown star", 1, [](Reader& r) { r.c().StarKnownAR[1] = false; }, "Star inventory", 1},
        {"star outside the mirror", 1, [](Reader& r) { r.ui().ReaderStar = 7; }, "Star inventory",
         1},
        {"known star without intel", 1, [](Reader& r) { r.c().StarIntelAR[1] = false; },
         "Star inventory - Star 1/2", 1},
        {"star with nothing visible", 1, [](Reader&) {}, "Star inventory - Star 1/2", 2},
        {"star with two fleets and a structure", 1,
         [](Reader& r) {
             r.c().StarShipCountAR(1, 0) = 4;
             r.c().StarShipCountAR(1, 2) = 1;
             r.c().StarStructureAR(1, 6) = true;
         },
         "Star inventory - Star 1/2", 4},
        {"stats and rules", 2, [](Reader&) {}, "Help - stats and basic rules", 14},
        {"combat deck", 3, [](Reader&) {}, "Help - the combat deck", 7},
        {"full reference", 4, [](Reader&) {}, "Help - ship and structure reference", 22 + 1 + 9},
        {"combat log without a review row", 6, [](Reader& r) { r.c().ReviewIndex = 3; },
         "Detailed combat log", 0},
        {"empty queue", 7, [](Reader&) {}, "Current orders report", 0},
        {"empty round", 9, [](Reader& r) { r.c().ResultTurn = 4; }, "Complete order log - Round 4",
         1},
        {"races", 10, [](Reader&) {}, "Help - races", 1 + 4 * 21},
        {"withdraw control", 12, [](Reader&) {}, "Withdraw control", 0},
        {"galaxy welcome", 13, [](Reader&) {}, "Command authorization", 6},
        {"closed", 0, [](Reader&) {}, "kept", 0},
        {"shipyard", 11, [](Reader&) {}, "kept", 0},
        {"unknown kind", 99, [](Reader&) {}, "kept", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reader r;
        // The defaults go in before setUp, so that a case can replace them, as the one with star 7
        // does.
        r.ui().ReaderStar = 2;
        r.ui().ReaderTitle = "kept";
        // A row from an earlier build. It would raise the count by one for a kind that forgot to
        // clear the list, even one with no content of its own.
        scr_ReaderAdd(r.g, "stale row");
        k.setUp(r);
        r.build(k.kind);
        EXPECT_EQ(r.ui().ReaderTitle, k.title);
        EXPECT_EQ(r.ui().ReaderCount, k.rows);
        EXPECT_EQ(int(r.rows().size()), k.rows);
        // Rows without routes also get an entry here, so one row index fits the whole set of
        // arrays.
        EXPECT_EQ(int(r.ui().ReaderRouteCellsAR.size()), k.rows);
    }
}

TEST(ReaderContent, StarInventoryListsShipsThenStructuresWithTheirStats) {
    Reader r;
    r.ui().ReaderStar = 2;
    // Array row 1 is star 2, the star that ReaderStar names.
    r.c().StarShipCountAR(1, 0) = 4;
    r.c().StarStructureAR(1, 6) = true;
    r.build(1);
    ASSERT_EQ(r.rows().size(), 3u);
    // rfind with position 0 tests only whether the row starts with this text, so the stats after
    // it may change freely.
    EXPECT_EQ(r.rows()[1].rfind("4 x Scout 1 (SC1)#MOV 2   HP 1", 0), 0u) << r.rows()[1];
    EXPECT_EQ(r.rows()[2].rfind("Base Station (BS)#Era 1: HP 3", 0), 0u) << r.rows()[2];
}

TEST(ReaderContent, RacesPageMarksNamesAndLabelsAndLeavesOutTheTestRace) {
    Reader r;
    r.build(10);
    const obj_UIController& ui = r.ui();
    EXPECT_EQ(ui.ReaderTextAR[1], "Bastari (" + r.c().RaceCodeAR[0] + ")");
    // A race takes four rows, name, label, bonuses and description, and the role number tells the
    // drawing which kind a row is. The first race starts at row 1, after the page's opening row.
    EXPECT_EQ(ui.ReaderTextRoleAR[1], 4);
    EXPECT_EQ(ui.ReaderTextRoleAR[2], 5);
    EXPECT_EQ(ui.ReaderTextAR[3], "DEF +2, CARD +1");
    EXPECT_EQ(ui.ReaderTextRoleAR[3], 3);
    EXPECT_EQ(ui.ReaderTextAR[4], "Active: +2 DEF and +1 CARD on ships.");
    // This text would come from the test race, so its absence from all rows shows that the race is
    // left out.
    for (const std::string& text : ui.ReaderTextAR)
        EXPECT_NE(text, "No implemented racial ability");
}

TEST(ReaderContent, FullReferenceNamesCostsAndMissingDesigns) {
    Reader r;
    // The feature is on and no design is defined, so the custom ship at row 3 has neither a price
    // nor stats to show.
    r.c().HumanCustomEnabled = true;
    r.build(4);
    EXPECT_EQ(r.rows()[0].rfind("Scout 1 (SC1) - Era 1, Cost ", 0), 0u) << r.rows()[0];
    EXPECT_EQ(r.rows()[3], "Custom 1 (CS1) - Era 1, Cost unknown#Design required");
    // The ships fill rows 0 to 21, which puts the note at 22 and the first structure at 23.
    EXPECT_EQ(r.rows()[22],
              "Structure stats use Era 1 values; additions apply once per later Era.");
    EXPECT_EQ(r.rows()[23].rfind("Shipyard (SY) - Cost 10#Era 1: HP 0", 0), 0u) << r.rows()[23];
}

TEST(ReaderContent, OrdersReportListsEachGroupOnceThenTheOtherOrders) {
    Reader r;
    OrderRow move = r.attack({1, 2, 3}, 0, 2);
    // With the combat mark cleared, the same route becomes a movement order.
    move[kOrderCombat] = 0;
    // Row 0 is a scrap purchase: its field 22 is a payment mode, not group 1.
    r.queue({r.purchase(1, 2007, 1), r.attack({1, 2, 4}, 1), move, r.attack({1, 4}, 0, 5),
             r.attack({5, 4}, 1), r.purchase(0, 1003), r.purchase(0, 3002),
             r.purchase(2, uint32_t(r.sc1())), r.purchase(2, 777)});
    // The mark is stored under the group's number, 1, not under a queue row or a reader row.
    r.c().CombatMergeSelectedAR[1] = true;
    r.build(7);
    const obj_UIController& ui = r.ui();
    // Attacks come first: queue rows 1 and 4 share group 1 and make one row, and row 3 stands
    // alone. The others follow in queue order, rows 0, 2, 5, 6, 7 and 8. The movement's route is
    // written as its star count followed by the stars, {3, 1, 2, 3}. An order without a source
    // star shows a dash for the place.
    const std::vector<std::string> expected = {
        "[x] Combat group - 2 components",
        "[ ] Combat order",
        "Purchase: 1 Base Station @ 1/1",
        "Movement: 2 SC1 @ " + scr_FormatMoveRoute(r.g, {3, 1, 2, 3}),
        "Purchase: 1 Era 3 @ -",
        "Custom design: Era 2 (price next turn)",
        "Purchase: 1 SC1 @ 1/2",
        "Purchase: 1 777 @ 1/2",
    };
    EXPECT_EQ(ui.ReaderTextAR, expected);
    EXPECT_EQ(ui.ReaderCommandAR[0], "SelectCombatGroup");
    // The value is the queue row of the group's first member, here 1, and for the single attack it
    // is row 3. The group number itself isn't passed on.
    EXPECT_EQ(ui.ReaderValueAR[0], 1);
    EXPECT_EQ(ui.ReaderRouteRowsAR[0], 2);
    EXPECT_EQ(ui.ReaderValueAR[1], 3);
    EXPECT_EQ(ui.ReaderRouteRowsAR[1], 1);
    EXPECT_EQ(ui.ReaderRouteLabelsAR[1][0], "5 SC1 @");
    EXPECT_EQ(ui.ReaderCommandAR[2], "SelectDraftOrder");
    // The remaining orders carry their own queue rows, 0 for the scrap purchase and 2 for the
    // movement.
    EXPECT_EQ(ui.ReaderValueAR[2], 0);
    EXPECT_EQ(ui.ReaderValueAR[3], 2);
}

TEST(ReaderContent, GroupRoutesLineUpUnderSharedStars) {
    Reader r;
    // The three routes share stars 1 and 4 and differ between them. Stars 3 and 5 never occur in
    // one route, so nothing settles which of their columns comes first.
    r.queue({r.attack({1, 2, 3, 4}, 2, 12), r.attack({1, 3, 4}, 2), r.attack({1, 2, 5, 4}, 2)});
    // The result is the number of component lines, the same number that ReaderRouteRowsAR holds
    // for the row added.
    EXPECT_EQ(scr_ReaderCombatGroup(r.g, 0, 0), 3);
    const obj_UIController& ui = r.ui();
    ASSERT_EQ(ui.ReaderCount, 1);
    EXPECT_EQ(ui.ReaderRouteRowsAR[0], 3);
    const int cols = ui.ReaderRouteColsAR[0];
    // Five different stars need five columns. A route leaves the cell of a star it doesn't visit
    // empty, which keeps the shared stars under each other.
    ASSERT_EQ(cols, 5);
    const std::vector<std::vector<std::string>> cells = {
        {"1/1 ->", "1/2 ->", "1/3 ->", "", "1/4"},
        {"1/1 ->", "", "1/3 ->", "", "1/4"},
        {"1/1 ->", "1/2 ->", "", "1/5 ->", "1/4"},
    };
    // Either order of the two optional stars is a valid alignment; compare the one built.
    const bool fiveFirst = ui.ReaderRouteCellsAR[0][2][2] == "1/5 ->";
    std::vector<std::vector<std::string>> want = cells;
    if (fiveFirst)
        for (auto& line : want) std::swap(line[2], line[3]);
    EXPECT_EQ(ui.ReaderRouteCellsAR[0], want);
    EXPECT_EQ(ui.ReaderRouteLabelsAR[0][0], "12 SC1 @");
    // One width serves all labels in the row: the longest, "12 SC1 @", plus 12 units of space. The
    // cells share one width in the same way.
    EXPECT_DOUBLE_EQ(ui.ReaderRouteLabelWidthAR[0], r.measured("12 SC1 @") + 12);
    EXPECT_DOUBLE_EQ(ui.ReaderRouteCellWidthAR[0], r.measured("1/1 ->") + 12);
}

TEST(ReaderContent, GroupLeavesOutUnknownShipsAndEmptyRoutes) {
    Reader r;
    OrderRow unknown = r.attack({1, 2}, 3);
    unknown[kOrderShipType] = 9999;
    OrderRow noRoute = r.attack({1, 2}, 3);
    // The route count stays at 2 but the first star is 0, which makes the route empty for the
    // reader.
    noRoute[kOrderRouteFirst] = 0;
    r.queue({unknown, noRoute});
    // With no usable member left the call returns 0 and adds no row, not a group with no lines.
    EXPECT_EQ(scr_ReaderCombatGroup(r.g, 0, 0), 0);
    EXPECT_EQ(r.ui().ReaderCount, 0);
    EXPECT_EQ(scr_ReaderCombatGroup(r.g, 0, 5), 0);
    EXPECT_EQ(scr_ReaderCombatGroup(r.g, 2, 0), 0);
}

TEST(ReaderContent, AFullQueueGroupBuildsOneRowWith256Lines) {
    Reader r;
    std::vector<OrderRow> rows;
    // The sources run through stars 1 to 5 and all routes end at 6, so 256 orders need only 6
    // columns. The quantity is k + 1, which makes the last label "256 SC1 @" and shows that no
    // line was lost or moved.
    for (int k = 0; k < kMaxOrderRows; ++k)
        rows.push_back(r.attack({uint32_t(1 + k % 5), 6}, 9, uint32_t(k + 1)));
    r.queue(rows);
    r.build(7);
    const obj_UIController& ui = r.ui();
    ASSERT_EQ(ui.ReaderCount, 1);
    EXPECT_EQ(ui.ReaderTextAR[0], "[ ] Combat group - 256 components");
    EXPECT_EQ(ui.ReaderRouteRowsAR[0], 256);
    EXPECT_EQ(ui.ReaderRouteLabelsAR[0].size(), 256u);
    EXPECT_EQ(ui.ReaderRouteCellsAR[0].size(), 256u);
    EXPECT_EQ(ui.ReaderRouteColsAR[0], 6);
    EXPECT_EQ(ui.ReaderRouteLabelsAR[0][255], "256 SC1 @");
}

TEST(ReaderContent, CombatDetailShowsTheGroupSurvivorsAndVolleys) {
    Reader r;
    // The first part becomes round 2 with 5 shots and 3 hits against 4 and 1, then losses of 0 and
    // 1. The second ends in 1 and is titled as a first strike. "3|1" is cut short and its absent
    // numbers read as 0. The empty part between the semicolons adds no row, and neither does what
    // follows the ~ sign.
    r.battle(0, "2|5|3|4|1|0|1|0;;1|2|2|2|2|0|0|1;3|1;~HX2;Z;", 4);
    r.battle(1, "", 4);
    r.ui().ReaderKind = 6;
    // The second battle has moved the review to row 1, whose replay is empty, so it is set back to
    // the one with volleys.
    r.c().ReviewIndex = 0;
    scr_ReaderContent(r.g);
    const std::vector<std::string>& rows = r.rows();
    // One group row, the reason, two survivor rows and three volleys make 7.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "Combat group - 2 components");
    EXPECT_EQ(r.ui().ReaderCommandAR[0], "");
    EXPECT_EQ(r.ui().ReaderRouteRowsAR[0], 2);
    EXPECT_EQ(rows[1], "Won");
    EXPECT_EQ(rows[2].rfind("Attacker survivors: ", 0), 0u);
    EXPECT_EQ(rows[3].rfind("Defender survivors: ", 0), 0u);
    EXPECT_EQ(rows[4],
              "Round 2: attacker 5 shots / 3 hits; defender 4 shots / 1 hits#Losses this volley: "
              "attacker 0; defender 1");
    EXPECT_EQ(rows[5].rfind("First strike: attacker 2 shots", 0), 0u) << rows[5];
    EXPECT_EQ(rows[6],
              "Round 3: attacker 1 shots / 0 hits; defender 0 shots / 0 hits#Losses this volley: "
              "attacker 0; defender 0");
}

TEST(ReaderContent, CombatDetailWithoutAVolleySummary) {
    struct Case {
        std::string replay;
        std::string last;
        size_t rows;
    };
    // Only an empty replay brings the notice about older logs, as a fifth row. A replay that holds
    // text but no volley numbers ends with the survivors, in 4 rows.
    for (const Case& k : std::vector<Case>{
             {"", "Volley history is unavailable for this older combat log.", 5},
             {"HX2;A;Z;~GV1;Z;", "Defender survivors: ", 4},
             {"~HX2;A;Z;", "Defender survivors: ", 4},
         }) {
        SCOPED_TRACE(k.replay);
        Reader r;
        r.battle(0, k.replay);
        r.build(6);
        ASSERT_EQ(r.rows().size(), k.rows);
        EXPECT_EQ(r.rows()[0], "Combat order");
        EXPECT_EQ(r.rows().back().rfind(k.last, 0), 0u) << r.rows().back();
    }
    // A defence report lists no group; a non-combat row shows its reason alone.
    Reader r;
    r.battle(0, "");
    r.c().ResultDefenseReportAR[0] = true;
    r.build(6);
    EXPECT_EQ(r.rows().front(), "Won");
    // The same row turned into a result that isn't a battle: its survivor and replay data are
    // still there but must no longer show.
    r.c().ResultKindAR[0] = 0;
    r.build(6);
    EXPECT_EQ(r.rows(), std::vector<std::string>{"Won"});
}

TEST(ReaderContent, OrderLogFollowsTheDisplayOrderAndSkipsHiddenRows) {
    Reader r;
    r.battle(1, "");
    r.c().ResultCount = 3;
    r.c().ResultKindAR[0] = 1;
    // The order lists result rows, while the hidden marks are looked up by result row and not by
    // display position. Row 2 comes first and is skipped, which leaves 1 and then 0. Read by
    // position, the marks would hide row 0 instead.
    r.c().ResultLogOrderAR = {2, 1, 0};
    r.c().ResultLogHiddenAR = {false, false, true};
    r.build(9);
    ASSERT_EQ(r.ui().ReaderCount, 2);
    EXPECT_EQ(r.rows()[0], scr_FormatMasterLogEntry(r.g, 1));
    EXPECT_EQ(r.ui().ReaderCommandAR[0], "OpenCombatLog");
    // The value is the result row to open, not the line in the log: the first line carries 1.
    EXPECT_EQ(r.ui().ReaderValueAR[0], 1);
    EXPECT_EQ(r.rows()[1], scr_FormatMasterLogEntry(r.g, 0));
    // Row 0 isn't a battle and so has no combat log to open.
    EXPECT_EQ(r.ui().ReaderCommandAR[1], "");
}

TEST(GalaxyWelcome, OpensOncePerSeatOnTurnOneAndIsRememberedAcrossRuns) {
    Reader r;
    r.c().CampaignIDHigh = 7;
    r.c().CampaignIDLow = 9;
    r.c().LocalPlayerID = 3;
    r.c().TurnNumber = 2;
    EXPECT_FALSE(scr_GalaxyWelcomeCheck(r.g));
    r.c().TurnNumber = 1;
    r.ui().TutorialOpen = true;
    EXPECT_FALSE(scr_GalaxyWelcomeCheck(r.g));
    // A check refused because of the tutorial must not be recorded, or the welcome would never
    // open once the tutorial closes.
    EXPECT_EQ(r.ui().GalaxyWelcomeCheckedKey, "");
    r.ui().TutorialOpen = false;
    EXPECT_TRUE(scr_GalaxyWelcomeCheck(r.g));
    EXPECT_EQ(r.ui().ReaderKind, 13);
    // The key joins the campaign's high part, its low part and the seat, so another seat in the
    // same galaxy has a key of its own.
    EXPECT_EQ(r.ui().GalaxyWelcomeKey, "7-9-3");
    EXPECT_TRUE(r.ui().ReaderBlockRelease);
    // The acknowledgement closes the reader and is also what makes the welcome stay away in later
    // runs.
    scr_ClientCommand(r.g, "AcknowledgeGalaxyWelcome");
    EXPECT_EQ(r.ui().ReaderKind, 0);
    EXPECT_FALSE(scr_GalaxyWelcomeCheck(r.g));

    // A second run of the program on the same settings: seat 3 has seen it, seat 4 has not.
    Game second{r.t->platform};
    // The second game shares only the platform with the first, and so its stored settings.
    // Whatever it knows about the welcome must come from there, since the rest of its state is set
    // by hand below.
    scr_ApplicationCreate(second);
    obj_ClientController& c = second.ClientController;
    c.SessionPhase = 1;
    c.TurnNumber = 1;
    c.CampaignIDHigh = 7;
    c.CampaignIDLow = 9;
    c.LocalPlayerID = 3;
    // The campaign, seat and turn match the acknowledged ones, so only the remembered key can
    // refuse it.
    EXPECT_FALSE(scr_GalaxyWelcomeCheck(second));
    EXPECT_EQ(second.UIController.ReaderKind, 0);
    c.LocalPlayerID = 4;
    EXPECT_TRUE(scr_GalaxyWelcomeCheck(second));
}

TEST(GalaxyWelcome, AWelcomeLeftOpenShowsAgainNextRunButNotTwiceInOne) {
    Reader r;
    r.c().TurnNumber = 1;
    r.c().CampaignIDHigh = 1;
    EXPECT_TRUE(scr_GalaxyWelcomeCheck(r.g));
    r.ui().ReaderKind = 0;  // closed without the acknowledgement
    // Within a run the checked key prevents a second showing, even without an acknowledgement.
    EXPECT_FALSE(scr_GalaxyWelcomeCheck(r.g));
    r.ui().GalaxyWelcomeCheckedKey.clear();  // what a new run starts with
    // Nothing was acknowledged, so clearing the checked key is enough to bring the welcome back
    // for the same seat.
    EXPECT_TRUE(scr_GalaxyWelcomeCheck(r.g));
}
