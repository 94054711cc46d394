// The purchase drawer's rows (reader kind 5) through the reader's content table, and its era
// button, over a hand-built mirror driven by the real purchase commands.
#include "screens/ingame/purchase_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/draft_fixture.h"
#include "client/purchase_draft.h"
#include "screens/reader/reader_content.h"
#include "screens/rules/rule_texts.h"
#include "sim/purchases.h"

namespace {

// Ship type ids count from 1, while the reader's ship rows and the stat lookups count from 0,
// hence kCS1 - 1 where a row is needed.
constexpr int kSC1 = 1;
constexpr int kDR1 = 2;
constexpr int kCS1 = 4;

// The fixture is also used as a plain local object in the case tables. The test base class leaves
// TestBody pure virtual, so without the empty override such a local Drawer would not compile. The
// ui reference points into g and therefore shows the state after the latest command.
struct Drawer : DraftingTest {
    obj_UIController& ui = g.UIController;
    // Seat 1 owns stars 1 (with a Shipyard) and 2; star 3 is player 2's. The drawer is open at 1.
    Drawer() {
        mirror(4);
        own({1, 2});
        own({3}, 2);
        // The arrays count stars from 0 and SelectedStarID counts from 1, so row 0 here is star 1.
        c.StarStructureAR(0, kStructureShipyard) = true;
        c.SelectedStarID = 1;
        cmd("PurchaseUnit");
        ui.ReaderKind = 5;
    }
    // Lets a case table build a fresh drawer per case.
    void TestBody() override {}
    // Builds the reader's content anew and returns a copy, so rows kept from an earlier call don't
    // change. The parallel arrays in ui, such as ReaderCommandAR, always belong to the latest
    // call.
    std::vector<std::string> rows() {
        scr_ReaderContent(g);
        return ui.ReaderTextAR;
    }
    // Takes both steps of an order: the adjustment changes the draft quantity, and the commit
    // turns the draft into a queued order at the selected star.
    void buy(int shipTypeId, int quantity) {
        cmd("AdjustPurchaseShip", shipTypeId, quantity);
        cmd("CommitPurchaseShip", shipTypeId);
    }
};

}  // namespace

TEST_F(Drawer, ShipRowsOfTheEraWithDraftsQueuedShipsAndStats) {
    // The two orders add up, 3 + 2, to the "Here 5" expected below. The 7 bought at star 2 must
    // stay out of that sum, and the later 4 count as the draft alone.
    buy(kSC1, 3);
    buy(kSC1, 2);
    c.SelectedStarID = 2;
    // Star 2 gets its own Shipyard first, because ships can't be bought at a star without one.
    c.StarStructureAR(1, kStructureShipyard) = true;
    buy(kSC1, 7);  // another star's order
    c.SelectedStarID = 1;
    cmd("AdjustPurchaseShip", kSC1, 4);  // a draft, not an order
    cmd("AdjustPurchaseShip", kDR1, 1);

    const std::vector<std::string> r = rows();
    EXPECT_EQ(ui.ReaderTitle, "PURCHASE");
    // The era's ships with a cost, in table order; the custom one needs no design while the
    // galaxy keeps the original rules.
    ASSERT_EQ(r.size(), 4u);
    // The stat numbers run move, hit points, defence, attack, card, while the row prints attack
    // before defence. The names keep the two orders apart when the text is put together.
    const int mov = scr_ClientShipStat(g, 1, 0, 0), hp = scr_ClientShipStat(g, 1, 0, 1),
              def = scr_ClientShipStat(g, 1, 0, 2), atk = scr_ClientShipStat(g, 1, 0, 3),
              card = scr_ClientShipStat(g, 1, 0, 4);
    const std::string stats = "M" + std::to_string(mov) + " H" + std::to_string(hp) + " A" +
                              std::to_string(atk) + " D" + std::to_string(def) + " C" +
                              std::to_string(card);
    EXPECT_EQ(r[0], "[1] Scout 1 (SC1) | Cost " + std::to_string(c.ShipCostAR[0]) +
                        "#Draft 4 | Here 5 | " + stats + "#Scouting (Intel 1)");
    // The text is cut at the first bar, so the name and code are checked without fixing the price.
    EXPECT_EQ(r[1].substr(0, r[1].find('|')), "[2] Defender 1 (DR1) ");
    EXPECT_NE(r[1].find("#Draft 1 | Here 0 | "), std::string::npos) << r[1];
    EXPECT_EQ(r[1].find("Scouting"), std::string::npos);
    EXPECT_EQ(r[3].rfind("[4] Custom 1 (CS1) | Cost ", 0), 0u) << r[3];
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(ui.ReaderCommandAR[i], "ChoosePurchaseShip");
        // The command's value is the ship type id: row 0 carries 1, which is what
        // ChoosePurchaseShip receives.
        EXPECT_EQ(ui.ReaderValueAR[i], ui.ReaderPurchaseShipAR[i] + 1);
    }
    EXPECT_EQ(ui.ReaderPurchaseShipAR, (std::vector<int>{0, 1, 2, 3}));

    // A later era lists its own ships only.
    c.PlayerEraAR[0] = 2;
    const std::vector<std::string> era2 = rows();
    // Era 1 codes such as SC1 put "1) |" before the price, so finding "2) |" proves that the row
    // belongs to era 2.
    for (const std::string& row : era2) EXPECT_NE(row.find("2) |"), std::string::npos) << row;
}

TEST_F(Drawer, ScrapPricesAreFourTimesTheCostAndOtherRacesPayCredits) {
    // The era's custom ship at a published price of 12.
    c.HumanCustomEnabled = true;
    // The design has to be marked as defined as well as priced. With only HumanCustomEnabled set,
    // the row asks for a design instead.
    c.HumanCustomDefinedAR[0] = true;
    c.HumanCustomCostAR[0] = 12;
    for (int k = 0; k < 5; ++k) c.HumanCustomStatAR(0, k) = k == 1 ? 3 : 1;
    // Race 2 may pay with scrap, and race 1 further down stands for those that may not.
    c.PlayerRaceIDAR[0] = 2;
    EXPECT_NE(rows()[3].find("| Cost 12#"), std::string::npos);
    cmd("TogglePurchasePayment");
    ASSERT_EQ(c.PurchasePaymentMode, kPayScrap);
    // The published 12 times 4 gives 48. The stored price itself stays 12 and shows again once
    // payment returns to credits.
    EXPECT_NE(rows()[3].find("| Cost 48#"), std::string::npos) << rows()[3];
    c.PurchaseCategory = 1;
    const std::string shipyardRow = rows()[0];
    // The Shipyard stands, so the first row is the next structure.
    EXPECT_EQ(shipyardRow.substr(0, shipyardRow.find('#')),
              "[1] " + c.StructureNameAR[1] + " (" + c.StructureCodeAR[1] + ") - Cost " +
                  std::to_string(4 * c.StructureCostAR[1]));
    // Back to the ship category before buying. The payment mode stays at scrap across the change,
    // which the order then has to record.
    c.PurchaseCategory = 0;
    buy(kSC1, 2);
    // For a purchase, the field that holds the group number of an attack holds the payment mode
    // instead.
    EXPECT_EQ(c.PendingOrderAR[0][kOrderGroup], uint32_t(kPayScrap));

    // Any other race: the layout puts the payment back to credits and nothing is scrap-priced.
    c.PlayerRaceIDAR[0] = 1;
    cmd("TogglePurchasePayment");
    purchaseDrawerLayout(g);
    EXPECT_EQ(c.PurchasePaymentMode, 0);
    // The same ship that read 48 reads 12 again, so the price follows the mode and not the earlier
    // order.
    EXPECT_NE(rows()[3].find("| Cost 12#"), std::string::npos);
}

TEST_F(Drawer, CustomShipsShowTheirDesignState) {
    c.HumanCustomEnabled = true;
    // The feature is on but no design is defined or queued. The first test leaves it off, and
    // there the same row needs no design.
    EXPECT_NE(rows()[3].find("#Design required"), std::string::npos) << rows()[3];
    // A queued design: the price is unknown until next turn and the stats are the design's.
    ui.ShipyardAssignedAR = {2, 2, 1, 1, 1};
    cmd("SubmitShipDesign");
    // Without a queued design the row would still read "Design required", so the test stops here
    // if the command was refused.
    ASSERT_EQ(c.PendingCount, 1);
    const std::string r = rows()[3];
    EXPECT_NE(r.find("| Cost unknown#"), std::string::npos) << r;
    // The trailing space ends the number, so that H3 can't match the start of H31.
    EXPECT_NE(r.find("H" + std::to_string(scr_ClientShipStat(g, 1, kCS1 - 1, 1)) + " "),
              std::string::npos);
    EXPECT_EQ(r.find("Design required"), std::string::npos);
}

TEST_F(Drawer, NoticesStandInForTheList) {
    // The lambdas capture nothing and so convert to plain function pointers; whatever they change
    // must come in through the Drawer argument.
    const struct {
        const char* what;
        void (*set)(Drawer&);
        const char* row;
    } cases[] = {
        {"no star", [](Drawer& t) { t.c.SelectedStarID = 0; },
         "Select one of your stars before purchasing"},
        {"a star beyond the mirror", [](Drawer& t) { t.c.SelectedStarID = 5; },
         "Select one of your stars before purchasing"},
        {"no local seat", [](Drawer& t) { t.c.LocalPlayerID = 0; },
         "Select one of your stars before purchasing"},
        {"a seat beyond the players", [](Drawer& t) { t.c.LocalPlayerID = 3; },
         "Select one of your stars before purchasing"},
        {"another's star", [](Drawer& t) { t.c.SelectedStarID = 3; },
         "Purchases require a star you own"},
        {"no Shipyard", [](Drawer& t) { t.c.SelectedStarID = 2; },
         "A Shipyard must be built at this star before ships can be purchased here."},
        {"every structure there",
         [](Drawer& t) {
             t.c.PurchaseCategory = 1;
             // These six are enough to empty the list. Other structures, number 6 among them, stay
             // unbuilt and still aren't offered.
             for (int s : {0, 1, 2, 3, 5, 8}) t.c.StarStructureAR(0, s) = true;
         },
         "No additional structures are available at this star."},
    };
    for (const auto& k : cases) {
        // A new drawer per case keeps one case's broken selection out of the next.
        Drawer t;
        k.set(t);
        EXPECT_EQ(t.rows(), std::vector<std::string>{k.row}) << k.what;
        // A notice is a row like the others, so the arrays keep one entry for it: no command, and
        // -1 for the ship because 0 would mean the first ship type.
        EXPECT_EQ(t.ui.ReaderCommandAR, std::vector<std::string>{""}) << k.what;
        EXPECT_EQ(t.ui.ReaderPurchaseShipAR, std::vector<int>{-1}) << k.what;
    }
}

TEST_F(Drawer, StructureRowsAreTheOnesThatMayBeQueuedHere) {
    c.PurchaseCategory = 1;
    // The command counts structures from 1, so 2 is row 1. Once queued, it can't be queued again
    // at this star.
    cmd("ChoosePurchaseStructure", 2);  // the weapons platform, now queued
    const std::vector<std::string> r = rows();
    std::vector<int> values;
    for (size_t i = 0; i < r.size(); ++i) {
        // The numbers in brackets run without gaps over the rows shown, whereas the value of a row
        // is its structure's own number. With structures left out, the two differ.
        EXPECT_EQ(r[i].rfind("[" + std::to_string(i + 1) + "] ", 0), 0u) << r[i];
        EXPECT_EQ(ui.ReaderCommandAR[i], "ChoosePurchaseStructure");
        values.push_back(ui.ReaderValueAR[i]);
    }
    // The expected list comes from the same rule that decides whether an order is accepted, asked
    // for star row 0, so the drawer can't offer what that rule refuses.
    std::vector<int> allowed;
    for (int row = 0; row < c.StructureTypeCount; ++row)
        if (scr_ClientCanPurchaseStructure(g, 0, row)) allowed.push_back(row + 1);
    EXPECT_EQ(values, allowed);
    // Checked separately from the rule's own answer: the structure just queued must be gone even
    // if both lists agreed on it.
    EXPECT_EQ(std::find(values.begin(), values.end(), 2), values.end());
    // What follows the # is the stat text at era 1. The value counts from 1 and the function from
    // 0, hence the minus one.
    EXPECT_EQ(r[0].substr(r[0].find('#') + 1), scr_StructureStatText(g, values[0] - 1, 1));
}

TEST_F(Drawer, TheEraButtonNamesTheNextEraOrWhyThereIsNone) {
    // The label and the command vary separately: after submission the next era and its price stay
    // readable while the command is Disabled. Without a local seat there is no era to read, and
    // the button falls back to the text for the last era.
    const struct {
        const char* what;
        void (*set)(Drawer&);
        const char* label;
        const char* command;
    } cases[] = {
        {"era 1", [](Drawer&) {}, "Era 2 $50 [E]", "PurchaseEra"},
        {"era 4", [](Drawer& t) { t.c.PlayerEraAR[0] = 4; }, "Era 5 $150 [E]", "PurchaseEra"},
        {"era 5", [](Drawer& t) { t.c.PlayerEraAR[0] = 5; }, "Era 5 is the maximum Era",
         "Disabled"},
        {"no local seat", [](Drawer& t) { t.c.LocalPlayerID = 0; }, "Era 5 is the maximum Era",
         "Disabled"},
        {"submitted", [](Drawer& t) { t.c.SubmittedTurn = true; }, "Era 2 $50 [E]", "Disabled"},
        {"being submitted", [](Drawer& t) { t.c.SubmissionPending = true; }, "Era 2 $50 [E]",
         "Disabled"},
        // Queued in an earlier opening of the drawer: still shown after it reopens.
        {"queued",
         [](Drawer& t) {
             t.cmd("PurchaseEra");
             t.cmd("CancelDraft");
             t.cmd("PurchaseUnit");
         },
         "An Era increase is already queued this turn", "Disabled"},
    };
    for (const auto& k : cases) {
        Drawer t;
        k.set(t);
        // The button is built by its own call and needs no rows first.
        scr_PurchaseDrawerEraButton(t.g);
        EXPECT_EQ(t.ui.ReaderEraLabel, k.label) << k.what;
        EXPECT_EQ(t.ui.ReaderEraCommand, k.command) << k.what;
    }
}

TEST_F(Drawer, EnterBeforeAnyTypeIsChosenNamesTheEra) {
    ASSERT_EQ(rows().size(), 4u);
    // Type 0 lies below the first ship id, so no row can match it. The commit must answer with a
    // status text and leave the queue empty, not read a ship at row -1.
    cmd("CommitPurchaseShip", 0);
    EXPECT_EQ(c.OrderStatus, "That ship is not available in your current Era");
    EXPECT_EQ(c.PendingCount, 0);
}
