/*
 * Checks the texts and colours that the turn log derives from stored result rows. The fixture's
 * helpers write straight into the client's parallel result arrays: row() claims an index, and
 * fleet(), battle() and direct writes to the numbered meta fields fill in the rest before a
 * formatter is called with that index. The formatters also need the ship and structure libraries
 * and the players' races, which SetUp provides. In the expected texts '#' separates the parts of
 * an entry.
 */
#include "client/turn_report_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/result_log_groups.h"
#include "client/result_rows.h"
#include "game.h"
#include "sim/rule_tables.h"
#include "test_support.h"

namespace {

// Ship rows 0 SC1 (id 1), 1 DR1 (id 2), 2 FR1 (id 3); structure row 1 WP; race 1 BAS.
constexpr int SC1 = 0, DR1 = 1, FR1 = 2;
// Blue marks a battle won or a star held, red a battle or star lost, and white a result that
// favours neither side.
constexpr Rgb kWhite{255, 255, 255}, kRed{255, 112, 122}, kBlue{105, 190, 255};

struct TurnReportTextsTest : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_ClientController& c = g.ClientController;

    void SetUp() override {
        scr_InitShipLibrary(g, c);
        scr_InitStructureLibrary(g, c);
        c.PlayerCount = 2;
        // Races are stored by player id minus one, so player 2 is the BAS player that the defence
        // reports name.
        c.PlayerRaceIDAR[0] = 3;
        c.PlayerRaceIDAR[1] = 1;
    }
    // Must run before the other helpers, since it supplies the index they write to. Rows pile up
    // within a test and are numbered from 0 in call order, and columns that are not set here keep
    // their initial values.
    int row(int kind, int source, int target, int quantity, int arrival) {
        const int r = c.ResultCount++;
        const size_t i = size_t(r);
        c.ResultKindAR[i] = kind;
        c.ResultSourceAR[i] = source;
        c.ResultTargetAR[i] = target;
        c.ResultQuantityAR[i] = quantity;
        c.ResultArrivalAR[i] = arrival;
        return r;
    }
    // Fleet counts of one ship row: attacker start/left, defender start/left.
    void fleet(int r, int ship, int as, int al, int ds, int dl) {
        c.ResultCombatAttackerFleetStartAR(r, ship) = as;
        c.ResultCombatAttackerFleetLeftAR(r, ship) = al;
        c.ResultCombatDefenderFleetStartAR(r, ship) = ds;
        c.ResultCombatDefenderFleetLeftAR(r, ship) = dl;
    }
    // Types are ship ids, one higher than the ship rows that fleet() takes, and 0 stands for a
    // mixed side. The attackers left are not a parameter because the row's quantity holds them.
    // Defender totals include structures.
    void battle(int r, int atype, int astart, int dtype, int dstart, int dleft) {
        c.ResultCombatAttackerTypeAR[size_t(r)] = atype;
        c.ResultCombatAttackerStartAR[size_t(r)] = astart;
        c.ResultCombatDefenderTypeAR[size_t(r)] = dtype;
        c.ResultCombatDefenderStartAR[size_t(r)] = dstart;
        c.ResultCombatDefenderLeftAR[size_t(r)] = dleft;
    }
    // Takes every argument from the stored row, so a test describes a battle once. The row index
    // goes along as well, because the ship and structure details are looked up through it.
    std::string combat(int r) {
        const size_t i = size_t(r);
        return scr_FormatCombatResult(g, c.ResultTargetAR[i], c.ResultCombatAttackerTypeAR[i],
                                      c.ResultCombatAttackerStartAR[i], c.ResultQuantityAR[i],
                                      c.ResultCombatDefenderTypeAR[i],
                                      c.ResultCombatDefenderStartAR[i],
                                      c.ResultCombatDefenderLeftAR[i], r);
    }
    // 2 SC1 and 3 DR1 fall against 3 FR1 and a WP; 2 FR1 and the WP remain.
    int mixedBattle(bool defence) {
        const int r = row(kResultKindCombat, 9, 10, 0, 10);
        c.ResultDefenseReportAR[size_t(r)] = defence;
        // The defender total of 4 is 3 FR1 and the WP, and the 3 left are 2 FR1 and the WP.
        battle(r, 0, 5, 0, 4, 3);
        fleet(r, SC1, 2, 0, 0, 0);
        fleet(r, DR1, 3, 0, 0, 0);
        fleet(r, FR1, 0, 0, 3, 2);
        // Field 26 is the mask of structures at the start and field 27 the mask at the end. Bit n
        // stands for structure row n, so 1 << 1 is WP, present before and after.
        c.ResultMetaAR(r, 26) = c.ResultMetaAR(r, 27) = 1 << 1;
        // The attacking player's id, from which a defence report finds the race.
        c.ResultMetaAR(r, 29) = 2;
        return r;
    }
};

TEST_F(TurnReportTextsTest, BattleOutcomes) {
    const int single = row(kResultKindCombat, 9, 10, 3, 10);
    // Quantity 3 of 5 starters means 2 lost. All 4 defenders fall, so the battle is won.
    battle(single, 2, 5, 1, 4, 0);
    fleet(single, DR1, 5, 3, 0, 0);
    fleet(single, SC1, 0, 0, 4, 0);
    EXPECT_EQ(combat(single),
              "Combat at Star 2/2: Won - Lost 2 DR1#Your ships destroyed: 2 DR1. Enemy ships "
              "destroyed: 4 SC1.");
    EXPECT_EQ(scr_CombatReportTextColor(g, single), kBlue);

    const int mixed = mixedBattle(false);
    EXPECT_EQ(combat(mixed),
              "Combat at Star 2/2: Lost - Lost 5 ships; Destroyed 1; Remaining 2 FR1 & 1 "
              "defensive structures#Your ships destroyed: 2 SC1, 3 DR1. Enemy ships destroyed: 1 "
              "FR1.#Structures: WP");
    EXPECT_EQ(scr_CombatReportTextColor(g, mixed), kRed);

    // Both sides fall; the defender's WP falls with its ships and is counted apart.
    const int mutual = row(kResultKindCombat, 9, 11, 0, 11);
    // The total of 3 defenders is one more than the 2 FR1 in the fleet rows. That difference is
    // the structure reported as destroyed.
    battle(mutual, 2, 2, 3, 3, 0);
    fleet(mutual, DR1, 2, 0, 0, 0);
    fleet(mutual, FR1, 0, 0, 2, 0);
    // Field 27 stays 0, so no structure is left at the end.
    c.ResultMetaAR(mutual, 26) = 1 << 1;
    EXPECT_EQ(combat(mutual),
              "Combat at Star 2/3: Mutual destruction - Lost 2 DR1; Destroyed 3 FR1#Your ships "
              "destroyed: 2 DR1. Enemy ships destroyed: 2 FR1.#Defensive structures destroyed: "
              "1#Structures: WP");
    EXPECT_EQ(scr_CombatReportTextColor(g, mutual), kWhite);

    // The round limit leaves units on both sides: neither won, lost nor mutual destruction.
    const int undecided = row(kResultKindCombat, 9, 19, 1, 19);
    // One of 4 attackers and 2 of 4 defenders remain, hence 3 lost and 2 destroyed.
    battle(undecided, 2, 4, 3, 4, 2);
    fleet(undecided, DR1, 4, 1, 0, 0);
    fleet(undecided, FR1, 0, 0, 4, 2);
    EXPECT_EQ(combat(undecided),
              "Combat at Star 3/3: Undecided - Lost 3 ships; Destroyed 2#Your ships destroyed: 3 "
              "DR1. Enemy ships destroyed: 2 FR1.");
    EXPECT_EQ(scr_CombatReportTextColor(g, undecided), kWhite);

    // A single-type loss against an unknown defender type drops only that code.
    const int unknown = row(kResultKindCombat, 9, 10, 0, 10);
    // No fleet counts are stored, so both ship lists read "none", and the drop from 3 defenders to
    // 1 is put down to structures.
    battle(unknown, 2, 2, 77, 3, 1);
    EXPECT_EQ(combat(unknown),
              "Combat at Star 2/2: Lost - Lost 2 DR1; Destroyed 2; Remaining 1#Your ships "
              "destroyed: none. Enemy ships destroyed: none.#Defensive structures destroyed: 2");
}

TEST_F(TurnReportTextsTest, DefenceReports) {
    // The same battle as the lost attack above, now read by the defender: 1 loss, 5 enemy losses,
    // and blue instead of red.
    const int held = mixedBattle(true);
    EXPECT_EQ(scr_FormatDefenseResult(g, held),
              "Incoming force from BAS: 2 SC1, 3 DR1#Structures: WP. Star held. Your losses: 1. "
              "Enemy losses: 5#Your ships destroyed: 1 FR1. Enemy ships destroyed: 2 SC1, 3 "
              "DR1.#Your force remaining: 2 FR1 & WP");
    EXPECT_EQ(scr_CombatReportTextColor(g, held), kBlue);

    // An arrival at an empty star: no battle, the arriving ships in both attacker arrays.
    const int arrival = row(kResultKindCombat, 9, 10, 4, 10);
    c.ResultDefenseReportAR[size_t(arrival)] = true;
    // Start and left are equal, so the enemy lost nothing and has 4 survivors. With no defender
    // remaining the star counts as lost.
    fleet(arrival, DR1, 4, 4, 0, 0);
    c.ResultMetaAR(arrival, 29) = 9;  // no such player
    EXPECT_EQ(scr_FormatDefenseResult(g, arrival),
              "Incoming force from Unknown race: 4 DR1. STAR LOST. Your losses: 0. Enemy losses: "
              "0; enemy survivors: 4#Your ships destroyed: none. Enemy ships destroyed: "
              "none.#Your force remaining: none");
    EXPECT_EQ(scr_CombatReportTextColor(g, arrival), kRed);

    // Structures that stand at the end without ship counts, and an older report without fleets.
    const int older = row(kResultKindCombat, 9, 11, 0, 11);
    c.ResultDefenseReportAR[size_t(older)] = true;
    battle(older, 0, 3, 0, 2, 2);
    // Bits 0 and 1 name SY and WP as the structures at the start; the end mask below keeps only
    // bit 0, so SY is the whole remaining force.
    c.ResultMetaAR(older, 26) = 0b11;
    c.ResultMetaAR(older, 27) = 0b01;
    c.ResultMetaAR(older, 29) = 2;
    EXPECT_EQ(scr_FormatDefenseResult(g, older),
              "Incoming force from BAS: 0 ships#Structures: SY, WP. Star held. Your losses: 0. "
              "Enemy losses: 0#Your ships destroyed: none. Enemy ships destroyed: none.#Your "
              "force remaining: SY");
}

TEST_F(TurnReportTextsTest, OrderLogEntries) {
    const int move = row(kResultKindMove, 9, 19, 3, 19);
    c.ResultCombatAttackerTypeAR[size_t(move)] = 2;
    c.ResultCombatAttackerStartAR[size_t(move)] = 3;
    // Field 14 holds the number of stops and the fields from 15 on hold their star ids. A sector
    // has 8 stars, so id 19 reads 3/3: 18 / 8 + 1 and 18 % 8 + 1 are both 3.
    c.ResultMetaAR(move, 14) = 3;
    c.ResultMetaAR(move, 15) = 10;
    c.ResultMetaAR(move, 16) = 11;
    c.ResultMetaAR(move, 17) = 19;
    EXPECT_EQ(scr_FormatMasterLogEntry(g, move),
              "Movement: 3 DR1#Planned route: 2/2 > 2/3 > 3/3#Result: Completed: 3 ships arrived "
              "at Star 3/3");

    const int failed = row(kResultKindPurchase, 10, 10, 0, 3);
    // Nothing was bought, so the quantity is 0 and the number asked for comes from field 13. The
    // arrival column holds the item, here ship id 3.
    c.ResultMetaAR(failed, 13) = 4;
    c.ResultReasonAR[size_t(failed)] = "Purchase failed: not enough resources";
    EXPECT_EQ(scr_FormatMasterLogEntry(g, failed),
              "Purchase at Star 2/2: Attempted 4 Fighter 1 (FR1)#Purchase failed: not enough "
              "resources");

    // An era upgrade belongs to no star, so the source is 0 and the entry names no place.
    const int era = row(kResultKindPurchase, 0, 0, 0, 1003);
    c.ResultReasonAR[size_t(era)] = "Purchase failed: not enough resources";
    EXPECT_EQ(scr_FormatMasterLogEntry(g, era),
              "Purchase: Attempted Era 3 upgrade#Purchase failed: not enough resources");
    // The same row turned into a success: the entry now gives just the reason, without the
    // attempted request.
    c.ResultPurchaseCostAR[size_t(era)] = 90;
    c.ResultReasonAR[size_t(era)] = "Increased to Era 3 for $90";
    EXPECT_EQ(scr_FormatMasterLogEntry(g, era), "Purchase: Increased to Era 3 for $90");

    const int defence = mixedBattle(true);
    // With field 28 set to 1, the entry for this defence opens with "After your turn". It names
    // the attacking fleet and then quotes the stored reason, not the full defence report.
    c.ResultMetaAR(defence, 28) = 1;
    c.ResultReasonAR[size_t(defence)] = "outcome";
    EXPECT_EQ(scr_FormatMasterLogEntry(g, defence),
              "After your turn - Attacked at Star 2/2 by 2 SC1 & 3 DR1#outcome");
}

TEST_F(TurnReportTextsTest, PurchaseRequests) {
    // The item number selects the wording: 1005 is Era 5, 2002 is the second structure, and a
    // small number is a ship id. Ships show their count unless it is 0, structures do not, and an
    // unknown number is printed as it is.
    struct Case {
        int item, f2, f13;
        const char* text;
    } cases[] = {
        {1005, 0, 0, "Era 5 upgrade"},      {2002, 1, 0, "Orbital Weapons Platform (WP)"},
        {2, 5, 0, "5 Defender 1 (DR1)"},    {2, 0, 0, "Defender 1 (DR1)"},
        {2010, 1, 0, "purchase item 2010"}, {999, 1, 0, "purchase item 999"},
    };
    for (const Case& k : cases) {
        const int r = row(kResultKindPurchase, 10, 10, k.f2, k.item);
        c.ResultMetaAR(r, 13) = k.f13;
        EXPECT_EQ(scr_FormatPurchaseRequest(g, r), k.text) << k.item;
    }
}

TEST_F(TurnReportTextsTest, Routes) {
    const int r = row(kResultKindMove, 9, 10, 1, 10);
    EXPECT_EQ(scr_FormatResultRoute(g, r), "No route recorded");
    // A count above the 16 stop fields, 15 to 30, must not read further; the text ends after 16
    // stops.
    c.ResultMetaAR(r, 14) = 20;
    for (int k = 0; k < 16; ++k) c.ResultMetaAR(r, 15 + k) = 1 + k;
    EXPECT_EQ(scr_FormatResultRoute(g, r),
              "1/1 > 1/2 > 1/3 > 1/4 > 1/5 > 1/6 > 1/7 > 1/8 > 2/1 > 2/2 > 2/3 > 2/4 > 2/5 > 2/6 "
              "> 2/7 > 2/8");

    // A fought attack keeps its structure masks in fields 26 and 27: its route ends before.
    const int fought = row(kResultKindCombat, 9, 10, 1, 10);
    battle(fought, 2, 3, 0, 1, 0);
    // Fourteen stops would run through field 28. Only fields 15 to 25 belong to the route of a
    // fought attack, so 11 stops are shown.
    c.ResultMetaAR(fought, 14) = 14;
    for (int k = 0; k < 16; ++k) c.ResultMetaAR(fought, 15 + k) = 1 + k;
    // Written after the loop, which also puts a stop into this field.
    c.ResultMetaAR(fought, 26) = 1 << 1;
    EXPECT_EQ(scr_FormatResultRoute(g, fought),
              "1/1 > 1/2 > 1/3 > 1/4 > 1/5 > 1/6 > 1/7 > 1/8 > 2/1 > 2/2 > 2/3");
    EXPECT_NE(combat(fought).find("#Structures: WP"), std::string::npos);

    EXPECT_EQ(scr_FormatMoveRoute(g, {0}), "No passable route");
    EXPECT_EQ(scr_FormatMoveRoute(g, {}), "No passable route");
    EXPECT_EQ(scr_FormatMoveRoute(g, {3, 10, 11, 19}), "2/2>2/3>3/3");
    // The count claims 5 stops but the vector holds two, so the vector's size limits the text.
    EXPECT_EQ(scr_FormatMoveRoute(g, {5, 10, 11}), "2/2>2/3");
}

TEST_F(TurnReportTextsTest, CommittedFleets) {
    // A move stack: the first row names every hidden row after it with the same ends.
    const int a = row(kResultKindMove, 10, 19, 2, 19);
    c.ResultCombatAttackerTypeAR[size_t(a)] = 1;
    const int b = row(kResultKindMove, 10, 19, 3, 19);
    c.ResultCombatAttackerTypeAR[size_t(b)] = 2;
    // The starting count takes precedence over the quantity: this row adds 4 DR1, not 3. The first
    // row has no starting count and falls back on its quantity of 2.
    c.ResultCombatAttackerStartAR[size_t(b)] = 4;
    // Another SC1 row with the same ends is not added to the first stack, and its text covers
    // itself alone.
    const int other = row(kResultKindMove, 10, 19, 1, 19);
    c.ResultCombatAttackerTypeAR[size_t(other)] = 1;
    // The groups are built from the rows, so this has to come after all the move rows are written.
    scr_RebuildResultLogGroups(g);
    EXPECT_EQ(scr_FormatResultCommittedFleet(g, a), "2 SC1 & 4 DR1");
    EXPECT_EQ(scr_FormatResultCommittedFleet(g, other), "1 SC1");

    // A combat group names the orders of all its rows.
    for (int type : {2, 3, 2}) {
        const int r = row(kResultKindCombat, 9, 10, 0, 10);
        c.ResultMetaAR(r, 10) = 4;
        // Field 12 is the ship type ordered and field 13 the number. The two orders for type 2 add
        // up to 4 DR1, beside 2 FR1.
        c.ResultMetaAR(r, 12) = type;
        c.ResultMetaAR(r, 13) = 2;
    }
    // Row 3 is the first combat row, after the three move rows.
    EXPECT_EQ(scr_FormatResultCommittedFleet(g, 3), "4 DR1 & 2 FR1");

    // No attacker type is stored, so the text gives the quantity without a ship code.
    const int bare = row(kResultKindPurchase, 10, 10, 6, 2);
    EXPECT_EQ(scr_FormatResultCommittedFleet(g, bare), "6 ships");
}

}  // namespace
