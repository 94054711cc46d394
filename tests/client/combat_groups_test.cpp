/*
 * Checks how a client takes back its submitted orders from the host, how it groups combat orders
 * and how it counts the combat entities at a star. The fixture applies the golden snapshot first,
 * which gives viewer 1 at turn 3. Its helpers then either encode an order echo for the message
 * handler or write rows straight into the pending queue. Both routes end in the same
 * PendingOrderAR and PendingCount, which the tests read back.
 */
#include "client/combat_groups.h"

#include "client/client_command.h"
#include "client_fixture.h"
#include "net/orders_message.h"

namespace {

struct EchoTest : ClientTest {
    EchoTest() {
        EXPECT_TRUE(apply(golden));  // viewer 1, running, turn 3
    }
    // Builds a well-formed echo for the mirror's own campaign with quantities 1, 2, 3 and so on,
    // so a row can be recognised by its quantity. The default round matches the snapshot's turn;
    // another value makes the echo stale.
    std::vector<uint8_t> echo(size_t rows, uint32_t round = 3) {
        OrdersMessage m;
        m.header.type = kMessageSubmittedOrdersReview;
        m.campaignHigh = c.CampaignIDHigh;
        m.campaignLow = c.CampaignIDLow;
        m.round = round;
        for (size_t i = 0; i < rows; ++i) {
            OrderRow r{};
            r[kOrderSource] = 1;
            r[kOrderDestination] = 2;
            r[kOrderQuantity] = uint32_t(i + 1);
            m.rows.push_back(r);
        }
        return ordersMessageBytes(m);
    }
    OrderRow combat(uint32_t destination, uint32_t group) {
        OrderRow r{};
        r[kOrderSource] = 1;
        r[kOrderDestination] = destination;
        r[kOrderQuantity] = 1;
        r[kOrderCombat] = 1;
        r[kOrderGroup] = group;
        return r;
    }
    void queue(std::initializer_list<OrderRow> rows) {
        c.PendingCount = 0;
        // Writes by index without growing the array, so the rows must fit in its existing size.
        // Rows beyond the new count keep their old contents.
        for (const OrderRow& r : rows) c.PendingOrderAR[size_t(c.PendingCount++)] = r;
    }
};

TEST_F(EchoTest, EchoCases) {
    // A count of 2 marks the draft: the refused echoes below hold 3, 1 and 1 rows, so applying any
    // of them would change it.
    c.PendingCount = 2;
    std::vector<uint8_t> three = echo(3);
    writeU32LE(three.data() + 24, 4);  // claims 4 rows in 28 + 92 x 3 bytes
    EXPECT_FALSE(scr_ClientApplySubmittedOrders(g, three.data(), three.size()));
    const std::vector<uint8_t> previous = echo(1, 2);
    EXPECT_FALSE(scr_ClientApplySubmittedOrders(g, previous.data(), previous.size()));
    std::vector<uint8_t> tooLarge = echo(1);
    // The rows start at offset 28, and 8 more bytes reach the third word of the first row, at
    // offset 36.
    writeU32LE(tooLarge.data() + 28 + 8, 1000001);
    EXPECT_FALSE(scr_ClientApplySubmittedOrders(g, tooLarge.data(), tooLarge.size()));
    EXPECT_EQ(c.PendingCount, 2);
    EXPECT_FALSE(c.SubmittedTurn);

    const std::vector<uint8_t> rows = echo(3);
    ASSERT_TRUE(scr_ClientApplySubmittedOrders(g, rows.data(), rows.size()));
    EXPECT_EQ(c.PendingCount, 3);
    EXPECT_EQ(c.PendingOrderAR[2][kOrderQuantity], 3u);

    // Cleared so that the empty echo has to set it again. An echo of no rows is a valid pass: it
    // empties the queue and still counts as submitted.
    c.SubmittedTurn = false;
    const std::vector<uint8_t> pass = echo(0);
    ASSERT_TRUE(scr_ClientApplySubmittedOrders(g, pass.data(), pass.size()));
    EXPECT_EQ(c.PendingCount, 0);
    EXPECT_TRUE(c.SubmittedTurn);
    // Viewer 1 is at index 0, since this array starts at zero while player numbers start at one.
    EXPECT_TRUE(c.SubmittedAR[0]);
    EXPECT_EQ(c.OrderStatus, "Submitted. Waiting for the other players.");
}

TEST_F(EchoTest, EchoIsTakenOnlyFromTheOwnHostConnection) {
    const std::vector<uint8_t> rows = echo(2);
    s.ClientSocket = 7;
    s.NetworkMode = 1;  // a host: a 36 from a peer is dropped
    // The socket is right here and the mode is wrong; the next call has the right mode and the
    // wrong socket. Each condition is therefore tested alone before both hold.
    clientOnSubmittedOrdersReview(g, 7, rows.data(), rows.size());
    EXPECT_FALSE(c.SubmittedTurn);
    s.NetworkMode = 2;
    clientOnSubmittedOrdersReview(g, 8, rows.data(), rows.size());
    EXPECT_FALSE(c.SubmittedTurn);
    clientOnSubmittedOrdersReview(g, 7, rows.data(), rows.size());
    EXPECT_TRUE(c.SubmittedTurn);
    EXPECT_EQ(c.PendingCount, 2);
}

TEST_F(EchoTest, MarksToggleByWholeGroupsAndMergeNeedsOneDestination) {
    OrderRow scrap{};
    scrap[kOrderSource] = 1;
    scrap[kOrderQuantity] = 1;
    scrap[kOrderGroup] = 1;  // a purchase paid in scrap: not part of group 1
    queue({combat(3, 1), combat(3, 1), combat(3, 1), scrap, combat(4, 0), combat(3, 5)});
    // The row chosen is in the middle of group 1, which shows that marking spreads both up and
    // down from it.
    scr_ClientCommand(g, "SelectCombatGroup", 1);
    EXPECT_EQ(c.ReviewIndex, 1);
    for (int r : {0, 1, 2}) EXPECT_TRUE(c.CombatMergeSelectedAR[size_t(r)]);
    EXPECT_FALSE(c.CombatMergeSelectedAR[3]);

    // Adds a row bound for star 4 to marks bound for star 3. The refused merge leaves the marks
    // alone, so choosing the row again takes it out.
    scr_ClientCommand(g, "SelectCombatGroup", 4);
    EXPECT_FALSE(scr_MergeCombatOrders(g, false));
    EXPECT_EQ(c.OrderStatus, "Select combat groups with the same planned destination.");
    EXPECT_TRUE(c.CombatMergeSelectedAR[4]);
    scr_ClientCommand(g, "SelectCombatGroup", 4);

    scr_ClientCommand(g, "SelectCombatGroup", 5);
    ASSERT_TRUE(scr_MergeCombatOrders(g, false));
    // The merged rows get 6, a number no queued row had, so they cannot be confused with the scrap
    // row that still carries 1.
    for (int r : {0, 1, 2, 5}) EXPECT_EQ(c.PendingOrderAR[size_t(r)][kOrderGroup], 6u);
    EXPECT_EQ(c.PendingOrderAR[3][kOrderGroup], 1u);
    EXPECT_FALSE(c.CombatMergeSelectedAR[0]);

    // The true argument splits groups instead of joining them. It fails here because the merge
    // cleared the marks.
    EXPECT_FALSE(scr_MergeCombatOrders(g, true));
    EXPECT_EQ(c.OrderStatus, "Select combat groups in the report first.");
    scr_ClientCommand(g, "SelectCombatGroup", 0);
    ASSERT_TRUE(scr_MergeCombatOrders(g, true));
    // One selection marked all four rows of group 6, and the split puts each back to 0, meaning
    // ungrouped.
    for (int r : {0, 1, 2, 5}) EXPECT_EQ(c.PendingOrderAR[size_t(r)][kOrderGroup], 0u);
    EXPECT_EQ(c.PendingCount, 6);
}

TEST_F(EchoTest, StarCombatEntities) {
    const int star = 5;
    c.StarUnitsAR[star] = 0;
    c.StarOwnerAR[star] = 1;
    // Clears what the snapshot put at this star, so the counts below come from the structures and
    // units set here: 0, then 1 for the station, then 4 + 1 = 5.
    for (int t = 0; t < c.StructureTypeCount; ++t) c.StarStructureAR(star, t) = false;
    c.StarStructureAR(star, 0) = true;  // a Shipyard has no hit points
    EXPECT_EQ(scr_ClientStarCombatEntityCount(g, star), 0);
    c.StarStructureAR(star, 6) = true;  // a Base Station
    EXPECT_EQ(scr_ClientStarCombatEntityCount(g, star), 1);
    c.StarUnitsAR[star] = 4;
    EXPECT_EQ(scr_ClientStarCombatEntityCount(g, star), 5);
    // StarCount is the first index past the last star, and it gives zero instead of reading beyond
    // the arrays.
    EXPECT_EQ(scr_ClientStarCombatEntityCount(g, c.StarCount), 0);
}

}  // namespace
