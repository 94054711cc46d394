// The per-seat stores of a hosted campaign: sized for its real seat count when it begins and
// when it loads, and a seat beyond them refused at every index site.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/order_acceptance.h"
#include "host/orders_world.h"
#include "host/player_resolution.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/snapshot_writer.h"
#include "net/orders_message.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "test_support.h"
#include "text/text.h"

namespace {

constexpr int kFR1 = 3;

// A host as the program starts it, hosting nothing yet.
struct Host {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;

    Host() {
        scr_LanguageInit(g);
        worldStateCreate(g);
        scr_ServerWorkRegisterAll(g);
        scr_SaveInit(g);
    }
};

// The stores hold `seats` seats (every store alike: the sizing's own test shows that).
void expectSeats(const obj_ServerController& s, int seats) {
    EXPECT_EQ(s.StoreSeatCount, seats);
    EXPECT_EQ(s.NetworkOrderAR.size(), size_t(seats) * kMaxOrderRows);
}

}  // namespace

TEST(CampaignStores, AFiftySeatCampaignSizesThemWhenItBeginsAndWhenItLoads) {
    Host host;
    obj_ServerController& s = host.s;
    expectSeats(s, 0);

    // The largest galaxy with a full lobby: fifty humans, every one with a home.
    s.GameSectorWidth = s.GameSectorHeight = 10;
    s.GameSectorCount = 100;
    s.NetworkSeatCapacity = 50;
    for (int seat = 0; seat < 50; ++seat) {
        s.ConnectedAR[size_t(seat)] = true;
        s.PlayerIdentityKindAR[size_t(seat)] = 1;
        s.PlayerNameAR[size_t(seat)] = "Seat " + std::to_string(seat + 1);
    }
    s.RosterPlayerCount = 50;
    std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(host.g, 10, 4242);
    ASSERT_TRUE(made.has_value());
    GalaxyStartupState& startup = host.g.global.GalaxyStartup;
    startup.active = startup.committing = true;
    startup.seed = 4242;
    startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    ASSERT_TRUE(scr_NetworkGenerate(host.g).run());
    startup = GalaxyStartupState{};
    ASSERT_EQ(host.g.WorldState.PlayerCount, 50);
    expectSeats(s, 50);

    // The last seat's fourth report comes back from the checkpoint.
    const int slot = roundStoreSlot(s, 49, 3);
    s.ResultCountAR[49] = 4;
    s.ResultTurnAR[49] = 1;
    s.NetworkResultAR[size_t(slot)][kResultCode] = kCodePurchaseDone;
    s.NetworkResultAttackerStartAR(slot, kFR1 - 1) = 6;
    s.NetworkCombatReplayTextAR[size_t(slot)] = "volleys";
    s.NetworkMode = 1;
    s.SessionPhase = 1;
    ASSERT_TRUE(scr_SaveBeginCampaign(host.g, 0, 0).run()) << s.SaveLastError;
    ASSERT_TRUE(scr_NetworkPublishRound(host.g, false).run());
    ASSERT_TRUE(scr_SaveMaster(host.g, "BeginningState").run()) << s.SaveLastError;

    // Loaded where a two-seat campaign was open, the stores take the file's fifty seats.
    Host loaded;
    roundStoresSize(loaded.s, 2);
    ASSERT_TRUE(scr_SaveLoadMaster(loaded.g, s.SaveLastMasterPath).run()) << loaded.s.SaveLastError;
    expectSeats(loaded.s, 50);
    EXPECT_EQ(loaded.s.ResultCountAR[49], 4);
    EXPECT_EQ(loaded.s.NetworkResultAR[size_t(slot)][kResultCode], kCodePurchaseDone);
    EXPECT_EQ(loaded.s.NetworkResultAttackerStartAR(slot, kFR1 - 1), 6);
    EXPECT_EQ(loaded.s.NetworkCombatReplayTextAR[size_t(slot)], "volleys");
}

TEST(CampaignStores, ASeatBeyondTheStoresIsRefusedSafely) {
    // Three seats in play, stores for two: seat 3 claims rows it has nowhere to keep.
    OrdersWorld ow(2, 2);
    obj_ServerController& s = ow.g.ServerController;
    s.NetworkMode = 1;
    scr_SaveInit(ow.g);
    ASSERT_TRUE(scr_SaveBeginCampaign(ow.g, 20000, 77).run());
    s.SessionPhase = 1;
    ow.w.PlayerCount = 3;
    ow.w.PlayerRaceIDAR[2] = 1;
    s.PlayerIdentityKindAR[2] = 1;
    s.TurnPlayerAR[2] = true;
    s.OrderCountAR[2] = 4;
    s.ResultCountAR[2] = 3;
    s.DefenseResultCountAR[2] = 2;
    ow.chain({1, 2});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 10);
    ow.own(2, 3);  // undefended: taking it reports to seat 3

    // Its snapshot carries no result rows, as if its counts were 0.
    const std::vector<uint8_t> snapshot = scr_NetworkSnapshot(ow.g, 3).run().bytes();
    s.ResultCountAR[2] = s.DefenseResultCountAR[2] = 0;
    EXPECT_EQ(scr_NetworkSnapshot(ow.g, 3).run().bytes(), snapshot);
    s.ResultCountAR[2] = 3;
    s.DefenseResultCountAR[2] = 2;

    // Its submission is refused before its inbox file is written.
    OrdersMessage pass;
    pass.campaignHigh = s.CampaignIDHigh;
    pass.campaignLow = s.CampaignIDLow;
    pass.round = 1;
    EXPECT_FALSE(scr_NetworkAcceptTurn(ow.g, 3, ordersMessageBytes(pass)).run());
    EXPECT_FALSE(s.SubmittedAR[2]);
    EXPECT_FALSE(ow.tg->platform.files().exists(saveInboxPath(ow.g, 2, 1)));

    // The attack on its star is resolved and stored for seat 1; the report to seat 3 is dropped.
    s.NetworkOrderAR[size_t(roundStoreSlot(s, 0, 0))] = moveRow({1, 2}, 4, kFR1, true);
    s.OrderCountAR[0] = 1;
    s.CurrentResolvingPlayerID = 1;
    ASSERT_TRUE(scr_NetworkResolvePlayer(ow.g, 0, 1).run());
    EXPECT_EQ(ow.g.SimulationController.BatchDefenseCount, 1);
    EXPECT_EQ(s.DefenseResultCountAR[2], 2);
    EXPECT_EQ(s.ResultCountAR[0], 1);
    EXPECT_NE(s.NetworkResultAR[0][kResultCode], 0u);

    // Its own turn resolves no rows at all.
    s.CurrentResolvingPlayerID = 3;
    EXPECT_TRUE(scr_NetworkResolvePlayer(ow.g, 2, 1).run());
    EXPECT_EQ(s.ResultCountAR[2], 0);

    // The checkpoint lists no rows for it.
    s.DefenseResultCountAR[2] = 2;
    ASSERT_TRUE(scr_SaveMaster(ow.g, "OrdersAddendum").run()) << s.SaveLastError;
    const std::string text = ow.tg->platform.files().readAll(s.SaveLastMasterPath).value_or("");
    EXPECT_NE(text.find("\nPLAYERLOGMETA|3|1|0|0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nDEFENSERESULT|3|"), std::string::npos);
    expectSeats(s, 2);
}
