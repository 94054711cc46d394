/*
 * Takes the order queue through the draft file and back, on the file system of the test platform.
 * A test fills or empties the queue in the controller, saves, and compares or replaces the text at
 * clientDraftPath; a load then has to rebuild the queue from that text. Between the two calls the
 * queue is changed in memory, so that a restored value can be told from one that never left.
 * Refusals show in the bool result and in what stays untouched: the queue after a load, the file
 * after a save.
 */
#include "client/order_draft.h"

#include "client/client_command.h"
#include "client/client_files.h"

#include "client_fixture.h"

namespace {

// Campaign 19000/12345, seat 19000/777, turn 3, one move of 4 ships from star 3 to 5.
struct DraftTest : ClientTest {
    // The ids end up in the draft's folder and file name and in its text, so they must agree with
    // the golden fixture. Player 1 has its ids at index 0 of the seat arrays.
    DraftTest() {
        c.CampaignIDHigh = 19000;
        c.CampaignIDLow = 12345;
        c.LocalPlayerID = 1;
        c.PlayerOpaqueHighAR[0] = 19000;
        c.PlayerOpaqueLowAR[0] = 777;
        c.TurnNumber = c.PendingTurn = 3;
        c.SessionPhase = 1;
    }
    void queueMove() {
        OrderRow r{};
        r[kOrderSource] = 3;
        r[kOrderDestination] = 5;
        r[kOrderQuantity] = 4;
        r[kOrderRouteCount] = 3;
        // The route takes slots 4 to 6 and repeats both ends: 3, 4, 5 for a move from 3 to 5,
        // hence a route count of 3.
        r[4] = 3;
        r[5] = 4;
        r[6] = 5;
        r[kOrderShipType] = 1;
        c.PendingOrderAR[0] = r;
        c.PendingCount = 1;
    }
    std::string golden() { return loadText("order_draft_one_move.hxd"); }
    static std::string loadText(const char* name) {
        const std::vector<uint8_t> b = loadClientFixture(name);
        return std::string(b.begin(), b.end());
    }
};

TEST_F(DraftTest, GoldenTextByteForByte) {
    queueMove();
    ASSERT_TRUE(scr_ClientSaveDraft(g));
    const std::string path = clientDraftPath(g);
    EXPECT_EQ(path, pathJoin(clientJoinedGamesRoot(g),
                             "Campaign_19000-12345/Draft_Player_19000-777.hxd"));
    EXPECT_EQ(fs().readAll(path).value_or(""), golden());
    // A finished save leaves no temporary file beside the draft.
    EXPECT_FALSE(fs().exists(path + ".tmp"));

    // Read back into an emptied queue: the rows return, every route choice the first.
    c.PendingCount = 0;
    c.PendingOrderAR[0] = OrderRow{};
    // A stale choice of 2, so the 0 expected below can come only from the load.
    c.PendingModeAR[0] = 2;
    ASSERT_TRUE(scr_ClientLoadDraft(g));
    EXPECT_EQ(c.PendingCount, 1);
    EXPECT_EQ(c.PendingOrderAR[0][kOrderQuantity], 4u);
    EXPECT_EQ(c.PendingModeAR[0], 0);
}

// The loaded rows are reviewed through the shown category's list: a move is no row of the
// combat list a new turn opens on, so nothing is under review and nothing can be removed.
TEST_F(DraftTest, ALoadedDraftIsReviewedThroughTheShownCategory) {
    queueMove();
    ASSERT_TRUE(scr_ClientSaveDraft(g));
    c.PendingCount = 0;
    ASSERT_EQ(c.PendingCategory, 0);
    ASSERT_TRUE(scr_ClientLoadDraft(g));
    EXPECT_EQ(c.ReviewIndex, -1);
    scr_ClientCommand(g, "RemoveOrder");
    EXPECT_EQ(c.PendingCount, 1);
    EXPECT_EQ(c.OrderStatus, "No pending order to remove");
}

// An empty queue is a valid draft, with END right after the COUNT|0 line. Loading it takes the
// count from 7 to 0, where a refusal would have left 7.
TEST_F(DraftTest, PassIsWrittenAndRestored) {
    ASSERT_TRUE(scr_ClientSaveDraft(g));
    const std::string text = fs().readAll(clientDraftPath(g)).value_or("");
    EXPECT_NE(text.find("TURN|3|COUNT|0\nEND\n"), std::string::npos);
    c.PendingCount = 7;
    ASSERT_TRUE(scr_ClientLoadDraft(g));
    EXPECT_EQ(c.PendingCount, 0);
}

TEST_F(DraftTest, RefusedDraftsLeaveTheQueue) {
    const std::string base = golden();
    // The text to replace must occur in the golden draft: otherwise find gives npos and replace
    // throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = base;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string order = "ORDER|0|3|5|4|3|3|4|5|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0\n";
    // Each case changes one thing in a draft that loads. Values up to 1000000 pass and 1000001
    // does not; a count of 2 with rows 0 and 2 fails because row 1 is absent.
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"golden", base, true},
        {"no END", replaced("END\n", ""), false},
        {"count above the rows", replaced("COUNT|1", "COUNT|2"), false},
        {"rows 0, 2",
         replaced(order, order + "ORDER|2|1|2|1\n").replace(base.find("COUNT|1"), 7, "COUNT|2"),
         false},
        {"value 1000001", replaced("|4|3|3|", "|1000001|3|3|"), false},
        {"value 1000000", replaced("|4|3|3|", "|1000000|3|3|"), true},
        {"short ORDER line reads zeros", replaced(order, "ORDER|0|3|5|4\n"), true},
        {"another seat", replaced("19000|777", "19000|778"), false},
        {"another campaign", replaced("19000|12345", "19000|12346"), false},
        {"another turn", replaced("TURN|3", "TURN|2"), false},
        {"row number 256", replaced("ORDER|0|", "ORDER|256|"), false},
        {"CRLF line ends",
         [&] {
             std::string t;
             for (char ch : base) t += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
             return t;
         }(),
         true},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(fs().makeDirs(pathJoin(clientJoinedGamesRoot(g), "Campaign_19000-12345")));
        ASSERT_TRUE(fs().writeAll(clientDraftPath(g), k.text)) << k.name;
        // 9 matches no draft here: a load makes it 1, a refusal must leave it at 9.
        c.PendingCount = 9;
        EXPECT_EQ(scr_ClientLoadDraft(g), k.loads) << k.name;
        EXPECT_EQ(c.PendingCount, k.loads ? 1 : 9) << k.name;
    }
}

TEST_F(DraftTest, SubmittedTurnNeitherWritesNorReads) {
    queueMove();
    // The draft on disk is valid and fits the seat, so the refused load below can be due only to
    // the submitted flag.
    ASSERT_TRUE(scr_ClientSaveDraft(g));
    c.SubmittedTurn = true;
    EXPECT_FALSE(scr_ClientSaveDraft(g));
    EXPECT_FALSE(scr_ClientLoadDraft(g));
}

TEST_F(DraftTest, FailedReplaceKeepsThePreviousDraft) {
    queueMove();
    ASSERT_TRUE(scr_ClientSaveDraft(g));
    // With the queue emptied, a save that went through would write COUNT|0, so finding the golden
    // text proves the old file survived.
    c.PendingCount = 0;
    platform.files_.failReplaceStep(FileStep::WriteTemp);
    EXPECT_FALSE(scr_ClientSaveDraft(g));
    EXPECT_EQ(fs().readAll(clientDraftPath(g)).value_or(""), golden());
}

}  // namespace
