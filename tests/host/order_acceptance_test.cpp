// Acceptance of a seat's orders against the world, and their withdrawal.
#include "host/order_acceptance.h"
#include "net/orders_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/server_work.h"
#include "orders_world.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"

namespace {

// Builds a two-player campaign with its order inbox on a fake platform, hands orders messages to
// acceptance, and checks flags, stored rows and files afterwards. An accepted message must show up
// in three places that agree: the seat's submitted flag, its slice of the shared row block and its
// inbox file for the round. A refused one must change none of them. Withdrawal undoes an
// acceptance, so tests that submit twice cancel in between. The calls mostly run to completion on
// the spot; one test drives them as stepped jobs instead.
constexpr int kScout = 1;   // era 1
constexpr int kCustom = 4;  // the player's own design of era 1

// Player 1 owns stars 1 and 2 with five scouts at 1; player 2 owns star 3; star 4 is free.
// Routes 1-2-3-4. Both seats are human turn players of round 1 of an open campaign.
struct Accept : OrdersWorld {
    // These references bind to objects the base class has already built, since a base is
    // constructed before the members of the derived struct.
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = tg->platform.files();

    Accept() : OrdersWorld(5, 2) {
        s.NetworkMode = 1;
        scr_SaveInit(g);
        // The campaign has to be open before any test starts, because submissions are stored under
        // its root folder and messages carry its id.
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
        s.SessionPhase = 1;
        s.RosterPlayerCount = 2;
        // The opaque pair names the seat's inbox file: 11 and 12 give Player_11-12.hxo, 21 and 22
        // give Player_21-22.hxo.
        s.PlayerOpaqueHighAR[0] = 11;
        s.PlayerOpaqueLowAR[0] = 12;
        s.PlayerOpaqueHighAR[1] = 21;
        s.PlayerOpaqueLowAR[1] = 22;
        chain({1, 2, 3, 4});
        own(1, 1);
        own(2, 1);
        own(3, 2);
        ships(1, 1, kScout, 5);
    }

    // Takes the campaign id from the live controller, so a message is valid by default and a test
    // spoils only the one thing it is about.
    std::vector<uint8_t> message(const std::vector<OrderRow>& rows, uint32_t round = 1) const {
        OrdersMessage m;
        m.campaignHigh = s.CampaignIDHigh;
        m.campaignLow = s.CampaignIDLow;
        m.round = round;
        m.rows = rows;
        return ordersMessageBytes(m);
    }
    bool accept(const std::vector<OrderRow>& rows, int player = 1) {
        return scr_NetworkAcceptTurn(g, player, message(rows)).run();
    }
    std::string inbox(int player = 1) {
        return fs.readAll(saveInboxPath(g, player - 1, w.TurnNumber)).value_or("<none>");
    }
    bool cancel(int player = 1, int round = 1) {
        return scr_NetworkCancelSubmission(g, player, s.CampaignIDHigh, s.CampaignIDLow, round)
            .run();
    }
};

// Built from an iterator range, so zero bytes inside the message are kept and a comparison covers
// its full length.
std::string bytesText(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(OrderAcceptance, APassIsStoredAsTheSubmissionAndOnlyOncePerRound) {
    Accept a;
    ASSERT_TRUE(a.accept({}));
    EXPECT_TRUE(a.s.SubmittedAR[0]);
    EXPECT_EQ(a.s.OrderCountAR[0], 0);
    // A pass has no rows, so only the fixed part is stored: a 12-byte header and four 4-byte
    // numbers, 28 bytes.
    EXPECT_EQ(a.inbox().size(), 28u);

    const OrderRow buy = purchaseRow(1, kScout, 2);
    // These rows are valid in themselves, as their acceptance further down shows; the refusal
    // comes from the pass already standing.
    EXPECT_FALSE(a.accept({buy}));
    EXPECT_EQ(a.inbox().size(), 28u);

    // Withdrawn, the seat may submit again; the new rows replace the pass.
    ASSERT_TRUE(a.cancel());
    EXPECT_FALSE(a.s.SubmittedAR[0]);
    EXPECT_FALSE(a.fs.exists(saveInboxPath(a.g, 0, 1)));
    ASSERT_TRUE(a.accept({buy, moveRow({1, 2}, 3, kScout, false)}));
    EXPECT_EQ(a.s.OrderCountAR[0], 2);
    EXPECT_EQ(a.s.NetworkOrderAR[0], buy);
    EXPECT_EQ(a.inbox(), bytesText(a.message({buy, moveRow({1, 2}, 3, kScout, false)})));
}

TEST(OrderAcceptance, RefusalsLeaveEveryStateAsItWas) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(Accept&)> build;
        // Bends the world before the message is built, so the message still fits the world it is
        // sent to.
        std::function<void(Accept&)> before = nullptr;
        int player = 1;
    };
    // Keeps the rows and builds the message only when the case runs, because each case has its own
    // world and campaign.
    auto rows = [](std::vector<OrderRow> r) { return [r](Accept& a) { return a.message(r); }; };
    // Edits a by-value copy, so the shared base row stays valid for the other cases.
    auto withRow = [](std::function<void(OrderRow&)> edit, OrderRow base) {
        edit(base);
        return base;
    };
    // The same move is accepted in the first test, so a case that changes one field of it is
    // refused for that field alone.
    const OrderRow reinforce = moveRow({1, 2}, 3, kScout, false);
    // The route passes star 3, which player 2 owns. The row is refused here for race 1 and
    // accepted in the next test for race 13.
    const OrderRow attack = moveRow({1, 2, 3, 4}, 3, kScout, true, 1);
    const std::vector<Case> cases = {
        {"four bytes beyond the rows",
         [](Accept& a) {
             auto m = a.message({});
             // The count still says 0 rows, so 32 bytes arrive where 28 are expected.
             m.resize(m.size() + 4);
             return m;
         }},
        {"another round", [](Accept& a) { return a.message({}, 2); }},
        {"another campaign",
         [](Accept& a) {
             auto m = a.message({});
             // Byte 16 lies in the campaign id; flipping one bit names another campaign while the
             // size stays right.
             m[16] ^= 1;
             return m;
         }},
        {"257 rows",
         [](Accept& a) {
             auto m = a.message(std::vector<OrderRow>(256, purchaseRow(1, kScout, 1)));
             // The count is little-endian, so bytes 1 and 1 read as 1 + 256 = 257.
             m[24] = 1, m[25] = 1;  // count 257
             // One more row of zeros makes the size agree with the count, which keeps the size
             // check from hiding the row limit.
             m.resize(m.size() + kOrderRowBytes);
             return m;
         }},
        {"shorter than the fixed part",
         [](Accept& a) {
             auto m = a.message({});
             // One byte short of the 28-byte fixed part, so the row count itself is cut off.
             m.resize(27);
             return m;
         }},
        {"era 1006", rows({purchaseRow(0, 1006, 1)}),
         [](Accept& a) { a.w.PlayerEraAR[0] = 5; }},
        {"an era skipped", rows({purchaseRow(0, 1003, 1)})},
        {"two era orders", rows({purchaseRow(0, 1002, 1), purchaseRow(0, 1002, 1)})},
        {"one structure twice", rows({purchaseRow(1, 2001, 1), purchaseRow(1, 2001, 1)})},
        {"quantity 0 in a ship purchase", rows({purchaseRow(1, kScout, 0)})},
        {"quantity 0 in a move", rows({moveRow({1, 2}, 0, kScout, false)})},
        {"quantity 0 in an era order", rows({purchaseRow(0, 1002, 0)})},
        {"a listening post beside a science station", rows({purchaseRow(1, 2005, 1)}),
         [](Accept& a) { a.structure(1, 5); }},
        {"a structure already standing", rows({purchaseRow(1, 2001, 1)}),
         [](Accept& a) { a.structure(1, 0); }},
        {"a purchase at another's star", rows({purchaseRow(3, kScout, 1)})},
        {"a ship of another era", rows({purchaseRow(1, 5, 1)})},
        {"an attack through another faction's star", rows({attack})},
        {"a reinforcement into a free star", rows({moveRow({1, 2, 3, 4}, 1, kScout, false)})},
        {"a reinforcement with a group", rows({withRow([](OrderRow& r) { r[22] = 2; }, reinforce)})},
        {"more ships than the star holds", rows({moveRow({1, 2}, 6, kScout, false)})},
        {"a route of one star", rows({withRow([](OrderRow& r) { r[3] = 1; }, reinforce)})},
        {"a star id beyond the galaxy", rows({moveRow({1, 6}, 1, kScout, true)})},
        {"a group with two destinations",
         rows({moveRow({1, 2}, 1, kScout, true, 3), moveRow({1, 2, 3}, 1, kScout, true, 3)})},
        {"a custom ship without a design", rows({purchaseRow(1, kCustom, 1)}),
         [](Accept& a) { a.w.HumanCustomEnabled = true; }},
        {"a design while designs are off", rows({purchaseRow(0, 3001, 1, 0, {1, 1, 1, 1, 1})})},
        {"an NPC plan missing", rows({}),
         [](Accept& a) {
             // Player 2 becomes an NPC whose plan is marked for turn 0, not round 1, and that
             // holds back even a pass from the human seat.
             a.s.PlayerIdentityKindAR[1] = 0;
             a.s.NPCPlanTurnAR[1] = 0;
         }},
        {"an NPC seat", rows({}), [](Accept& a) { a.s.PlayerIdentityKindAR[0] = 0; }},
        {"not a turn player", rows({}), [](Accept& a) { a.s.TurnPlayerAR[0] = false; }},
        {"not hosting", rows({}), [](Accept& a) { a.s.NetworkMode = 2; }},
        {"the lobby", rows({}), [](Accept& a) { a.s.SessionPhase = 0; }},
        {"player 0", rows({}), nullptr, 0},
    };
    for (const Case& c : cases) {
        Accept a;
        // Calling an empty std::function throws, so cases without a setup step are skipped here.
        if (c.before) c.before(a);
        // Copied after the setup step, so the later comparison sees only what the acceptance call
        // did.
        const std::vector<OrderRow> block(a.s.NetworkOrderAR.begin(),
                                          a.s.NetworkOrderAR.begin() + kMaxOrderRows);
        EXPECT_FALSE(scr_NetworkAcceptTurn(a.g, c.player, c.build(a)).run()) << c.what;
        EXPECT_FALSE(a.s.SubmittedAR[0]) << c.what;
        EXPECT_EQ(a.s.OrderCountAR[0], 0) << c.what;
        EXPECT_TRUE(std::equal(block.begin(), block.end(), a.s.NetworkOrderAR.begin())) << c.what;
        // Not even the round's folder may appear: a refusal has to come before anything is
        // prepared on disk.
        EXPECT_FALSE(a.fs.dirExists(a.s.CampaignRoot + "/Host/Inbox/Turn1")) << c.what;
    }
}

TEST(OrderAcceptance, OrdersWithinTheRulesPass) {
    struct Case {
        const char* what;
        std::vector<OrderRow> rows;
        std::function<void(Accept&)> before = nullptr;
    };
    // Several rows mirror a refusal above with one condition changed. The two rows of group 2, for
    // example, share destination 3 and use 1 + 2 = 3 of the five scouts, whereas the refused pair
    // splits between stars 2 and 3.
    const std::vector<Case> cases = {
        {"the next era", {purchaseRow(0, 1002, 1)}},
        {"a structure and a paid-by-scrap ship",
         {purchaseRow(1, 2001, 1), purchaseRow(2, kScout, 4, 1)}},
        {"an attack through a free star",
         {moveRow({1, 2, 4}, 2, kScout, true, 1)},
         [](Accept& a) { a.own(4, 0); }},
        {"the Veilborn attack through another's star",
         {moveRow({1, 2, 3, 4}, 3, kScout, true, 1)},
         [](Accept& a) { a.w.PlayerRaceIDAR[0] = 13; }},
        {"a group to one destination",
         {moveRow({1, 2, 3}, 1, kScout, true, 2), moveRow({1, 2, 3}, 2, kScout, true, 2)}},
        {"a custom ship with its design defined",
         {purchaseRow(1, kCustom, 1)},
         [](Accept& a) {
             // Both flags matter: with custom ships enabled but no design defined, the same
             // purchase is refused.
             a.w.HumanCustomEnabled = true;
             a.w.HumanCustomDefinedAR[size_t(humanCustomDesignSlot(1, 1))] = true;
         }},
    };
    for (const Case& c : cases) {
        Accept a;
        if (c.before) c.before(a);
        EXPECT_TRUE(a.accept(c.rows)) << c.what;
        EXPECT_EQ(a.s.OrderCountAR[0], int(c.rows.size())) << c.what;
    }
}

TEST(OrderAcceptance, AFailedInboxWriteRefusesAndKeepsTheRows) {
    Accept a;
    // Armed only after the fixture has opened its campaign, so the failure hits the submission's
    // write and not the setup.
    a.tg->platform.files_.failReplaceStep(FileStep::WriteTemp);
    EXPECT_FALSE(a.accept({purchaseRow(1, kScout, 1)}));
    EXPECT_EQ(a.s.SaveLastError, "Could not write submission inbox file.");
    EXPECT_FALSE(a.s.SubmittedAR[0]);
    EXPECT_EQ(a.s.OrderCountAR[0], 0);
    // The rows must not reach the block unless the file is stored, or memory would hold orders
    // that the disk does not.
    EXPECT_EQ(a.s.NetworkOrderAR[0], OrderRow{});
}

TEST(OrderAcceptance, ImportTakesTheStoredFileAsTheSubmission) {
    Accept a;
    const std::vector<uint8_t> stored = a.message({purchaseRow(1, kScout, 2)});
    // The folder is made by hand because nothing has been submitted yet to create it.
    ASSERT_TRUE(a.fs.makeDirs(a.s.CampaignRoot + "/Host/Inbox/Turn1"));
    ASSERT_TRUE(a.fs.writeAll(saveInboxPath(a.g, 0, 1), bytesText(stored)));
    // The submitted flag is still clear, so it is the file on disk that blocks an ordinary
    // submission.
    EXPECT_FALSE(scr_NetworkAcceptTurn(a.g, 1, stored).run());
    // Import mode turns the existing file from an obstacle into the source of the submission.
    a.s.InboxImportMode = true;
    ASSERT_TRUE(scr_NetworkAcceptTurn(a.g, 1, stored).run());
    EXPECT_TRUE(a.s.SubmittedAR[0]);
    EXPECT_EQ(a.s.OrderCountAR[0], 1);
}

TEST(OrderWithdrawal, RefusedOutsideItsRoundSeatOrTime) {
    Accept a;
    EXPECT_FALSE(a.cancel());  // nothing submitted
    ASSERT_TRUE(a.accept({purchaseRow(1, kScout, 2)}));
    EXPECT_FALSE(a.cancel(1, 2));
    EXPECT_FALSE(a.cancel(2));
    EXPECT_FALSE(
        scr_NetworkCancelSubmission(a.g, 1, a.s.CampaignIDHigh + 1, a.s.CampaignIDLow, 1).run());
    // A nonzero id means a player's orders are being resolved, and a withdrawal then would pull
    // rows out from under that work.
    a.s.CurrentResolvingPlayerID = 2;
    EXPECT_FALSE(a.cancel());
    a.s.CurrentResolvingPlayerID = 0;
    EXPECT_TRUE(a.s.SubmittedAR[0]);
    EXPECT_EQ(a.inbox(), bytesText(a.message({purchaseRow(1, kScout, 2)})));

    // The same call that was refused during resolution now succeeds, so the refusals above left
    // nothing behind.
    ASSERT_TRUE(a.cancel());
    EXPECT_EQ(a.s.OrderCountAR[0], 0);
    EXPECT_EQ(a.s.NetworkOrderAR[0], OrderRow{});
}

TEST(OrderAcceptance, RunsAsAJobKind) {
    Accept a;
    // Jobs are begun by name, so the kinds must be registered first.
    scr_ServerWorkRegisterAll(a.g);
    const std::vector<uint8_t> m = a.message({purchaseRow(1, kScout, 2)});
    // Job arguments are numbers or text: the player id travels as a double and the message as a
    // byte string.
    ASSERT_TRUE(scr_ServerWorkBegin(a.g, "scr_NetworkAcceptTurn",
                                    {WorkValue(1.0), WorkValue(bytesText(m))},
                                    ServerWorkPurpose::Background));
    // The step limit turns a job that never ends into a failed expectation instead of a hanging
    // test.
    for (int i = 0; i < 1000 && scr_ServerWorkActive(a.g); ++i) scr_ServerWorkStep(a.g);
    EXPECT_TRUE(a.s.SubmittedAR[0]);
    ASSERT_TRUE(scr_ServerWorkBegin(a.g, "scr_NetworkCancelSubmission",
                                    {WorkValue(1.0), WorkValue(double(a.s.CampaignIDHigh)),
                                     WorkValue(double(a.s.CampaignIDLow)), WorkValue(1.0)},
                                    ServerWorkPurpose::Background));
    for (int i = 0; i < 1000 && scr_ServerWorkActive(a.g); ++i) scr_ServerWorkStep(a.g);
    EXPECT_FALSE(a.s.SubmittedAR[0]);
}

TEST(OrderAcceptance, TheLastTurnPlayerResolvesTheRoundUnlessImporting) {
    for (bool importing : {false, true}) {
        Accept a;
        // With player 2 out of the turn, player 1's submission is the last one the round waits
        // for.
        a.s.TurnPlayerAR[1] = false;
        a.s.InboxImportMode = importing;
        ASSERT_TRUE(a.accept({purchaseRow(1, kScout, 2)})) << importing;
        // The path names Turn1 literally, since the turn number may have moved on to 2 by now.
        const bool checkpoint =
            a.fs.exists(a.s.CampaignRoot + "/Host/Turn1/Master_OrdersAddendum.hxl");
        if (importing) {
            // Importing only records the submission, so the round stays open with the flag set.
            EXPECT_EQ(a.w.TurnNumber, 1);
            EXPECT_TRUE(a.s.SubmittedAR[0]);
            EXPECT_FALSE(checkpoint);
        } else {
            EXPECT_EQ(a.w.TurnNumber, 2);
            // The flag is clear because it now speaks for round 2, for which nothing has been
            // submitted.
            EXPECT_FALSE(a.s.SubmittedAR[0]);
            EXPECT_TRUE(checkpoint);
        }
    }
}

TEST(OrderAcceptance, TheCallersSeatOwnsTheSubmission) {
    Accept a;
    a.ships(3, 2, kScout, 2);
    const OrderRow buy = purchaseRow(3, kScout, 1);
    // Player 1 may not buy at player 2's star; player 2 may, into its own block and file.
    EXPECT_FALSE(a.accept({buy}, 1));
    ASSERT_TRUE(a.accept({buy}, 2));
    EXPECT_FALSE(a.s.SubmittedAR[0]);
    EXPECT_TRUE(a.s.SubmittedAR[1]);
    // The seats share one array, each with kMaxOrderRows consecutive entries, so player 2's first
    // row sits at index kMaxOrderRows.
    EXPECT_EQ(a.s.NetworkOrderAR[kMaxOrderRows], buy);
    EXPECT_EQ(a.s.NetworkOrderAR[0], OrderRow{});
    EXPECT_TRUE(a.fs.exists(a.s.CampaignRoot + "/Host/Inbox/Turn1/Player_21-22.hxo"));
    EXPECT_FALSE(a.fs.exists(a.s.CampaignRoot + "/Host/Inbox/Turn1/Player_11-12.hxo"));
}

// Each refusal leaves one debug line naming the operation, the seat and the first failed check.
TEST(OrderAcceptance, ARefusalLogsItsReason) {
    struct Case {
        const char* line;
        std::function<bool(Accept&)> refuse;
    };
    const std::vector<Case> cases = {
        {"scr_NetworkAcceptTurn refused player=1: another round",
         [](Accept& a) { return scr_NetworkAcceptTurn(a.g, 1, a.message({}, 2)).run(); }},
        {"scr_NetworkAcceptTurn refused player=2: size does not match row count",
         [](Accept& a) {
             auto m = a.message({});
             // One stray byte after a pass gives 29 bytes for a count of 0.
             m.push_back(0);
             return scr_NetworkAcceptTurn(a.g, 2, m).run();
         }},
        {"scr_NetworkAcceptTurn refused player=1: row 1: a ship of another era",
         [](Accept& a) {
             // The first row is valid and the second is not, which shows that the logged row
             // number counts from 0.
             return a.accept({purchaseRow(1, kScout, 1), purchaseRow(1, 5, 1)});
         }},
        {"scr_NetworkAcceptTurn refused player=1: row 0: a field above 1000000",
         [](Accept& a) {
             OrderRow r = purchaseRow(1, kScout, 1);
             // One above the limit, so the boundary itself is tested.
             r[22] = 1000001;
             return a.accept({r});
         }},
        {"scr_NetworkAcceptTurn refused player=0: player id out of range",
         [](Accept& a) { return a.accept({}, 0); }},
        {"scr_NetworkAcceptTurn refused player=1: the submission file was not stored",
         [](Accept& a) {
             a.tg->platform.files_.failReplaceStep(FileStep::WriteTemp);
             return a.accept({});
         }},
        {"scr_NetworkCancelSubmission refused player=1: nothing submitted",
         [](Accept& a) { return a.cancel(); }},
        {"scr_NetworkCancelSubmission refused player=1: another round",
         [](Accept& a) { return a.accept({}) && a.cancel(1, 2); }},
    };
    for (const Case& c : cases) {
        Accept a;
        // Drops whatever the fixture's setup logged, so that only the refusal remains to compare.
        a.tg->platform.log_.lines.clear();
        EXPECT_FALSE(c.refuse(a)) << c.line;
        // Comparing the whole list also catches a second line. It guards the last case too: had
        // its first submission failed, the logged reason would differ.
        EXPECT_EQ(a.tg->platform.log_.lines, std::vector<std::string>{c.line});
    }
}
