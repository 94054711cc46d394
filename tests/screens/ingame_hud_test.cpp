/*
 * Checks the balance lines of the HUD, both as numbers from hudBalanceOf and as drawn text with
 * its colour. Tests queue order rows with purchase(), and their cost is taken from the 30 credits
 * and 0 scrap given in SetUp; a whole frame then draws the result. SetUp fixes the prices of
 * structure row 0 and of DR1 after loading the libraries, so the expected sums can be worked out
 * from this file.
 */
#include "screens/ingame/hud.h"

#include <gtest/gtest.h>

#include "screens_fixture.h"
#include "sim/order_row.h"
#include "sim/rule_tables.h"

namespace {

// Ship ids 2 DR1 and 4 CS1 (the era 1 custom ship); structure row 0 SY.
struct HudTest : ::testing::Test {
    ScreensGame t;
    obj_ClientController& c = t.c();

    void SetUp() override {
        scr_InitShipLibrary(t.g, c);
        scr_InitStructureLibrary(t.g, c);
        t.inPlay();
        c.PlayerRaceIDAR[0] = 1;
        c.PlayerCreditsAR[0] = 30;
        c.PlayerScrapAR[0] = 0;
        c.StructureCostAR[0] = 40;
        c.ShipCostAR[1] = 5;
    }
    void purchase(uint32_t item, uint32_t quantity, uint32_t pay) {
        OrderRow& o = c.PendingOrderAR[size_t(c.PendingCount++)];
        // Cleared before it is filled, since SumsByPurchaseKind sets the count back to 0 and
        // writes the same row again.
        o = OrderRow{};
        o[kOrderPurchaseCode] = item;
        o[kOrderQuantity] = quantity;
        o[kOrderGroup] = pay;
    }
    // The colour the line with this text was drawn in.
    std::string colourOf(const std::string& text) {
        // The colour is the seven characters from the first '#' of the log line, so a text that
        // holds a '#' itself can't be looked up this way.
        const int at = t.position(text);
        if (at < 0) return "not drawn";
        const std::string& l = t.d.log[size_t(at)];
        return l.substr(l.find('#'), 7);
    }
};

TEST_F(HudTest, OverspentAndUnknownBalances) {
    // Item 2001 is structure row 0 at 40 credits: 30 - 40 = -10, drawn in the overspent colour.
    purchase(2001, 1, 0);
    t.frame();
    EXPECT_EQ(colourOf("Balance Remaining: -10"), "#FF8C64");

    // A custom ship of an era whose new design is queued this turn has no price yet.
    c.HumanCustomEnabled = true;
    purchase(3001, 0, 0);
    purchase(4, 2, 0);
    t.frame();
    EXPECT_EQ(colourOf("Balance Remaining: ?"), "#D7E2ED");
    EXPECT_FALSE(t.drew("Balance Remaining: -10"));
}

TEST_F(HudTest, ScrapRaceSeesBothLines) {
    c.PlayerRaceIDAR[0] = 2;
    // Three DR1 paid in scrap cost 60, 20 each, and leave the credits at 30.
    purchase(2, 3, 1);
    const HudBalance b = hudBalanceOf(t.g);
    EXPECT_EQ(b.scrap, -60);
    EXPECT_EQ(b.credits, 30);
    t.frame();
    EXPECT_EQ(colourOf("Credits Remaining: 30"), "#D7E2ED");
    EXPECT_EQ(colourOf("Scrap Remaining: -60"), "#FF8C64");
}

TEST_F(HudTest, SumsByPurchaseKind) {
    struct Case {
        const char* name;
        uint32_t item, quantity, pay;
        long long credits, scrap;
    } cases[] = {
        {"era paid in credits whatever the field says", 1003, 0, 1, -60, 0},
        {"era 5", 1005, 0, 0, -120, 0},
        {"design submission", 3002, 0, 0, 30, 0},
        {"unknown ship id", 99, 5, 0, 30, 0},
        {"ships in credits", 2, 2, 0, 20, 0},
    };
    for (const Case& k : cases) {
        c.PendingCount = 0;
        purchase(k.item, k.quantity, k.pay);
        const HudBalance b = hudBalanceOf(t.g);
        EXPECT_EQ(b.credits, k.credits) << k.name;
        EXPECT_EQ(b.scrap, k.scrap) << k.name;
        EXPECT_TRUE(b.creditsKnown && b.scrapKnown) << k.name;
    }
}

TEST_F(HudTest, HiddenOutsidePlanning) {
    purchase(2001, 1, 0);
    c.CheatMenuOpen = true;
    t.frame();
    EXPECT_FALSE(t.drew("Balance Remaining: -10"));
    // Closed again so that the phase alone has to hide the line in the second half.
    c.CheatMenuOpen = false;
    c.SessionPhase = 0;
    t.frame();
    EXPECT_FALSE(t.drew("Balance Remaining: -10"));
}

}  // namespace
