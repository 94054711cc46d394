// Kept snapshots against new builds after every kind of change a round brings, how many are
// built again, the exact size of a build, and the periodic broadcast spread over frames.
#include "host/snapshot_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/client_files.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/snapshot_writer.h"
#include "host/turn_resolution.h"
#include "net/fake_sockets.h"
#include "net/orders_message.h"
#include "net/packet_header.h"
#include "orders_world.h"
#include "sim/intel.h"
#include "sim/ship_stats.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"

namespace {

constexpr int kScout = 1, kFighter = 3;  // era 1

// Three human seats of round 1 in an open campaign on a chain of eight stars. Seat 1 holds
// stars 1-2 with fighters and a replayed battle row, seat 2 star 4, seat 3 star 7; every seat
// is connected, the host plays none.
struct Round : OrdersWorld {
    obj_ServerController& s = g.ServerController;

    Round() : OrdersWorld(8, 3) {
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
        s.NetworkMode = 1;
        scr_SaveInit(g);
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
        s.SessionPhase = 1;
        s.RosterPlayerCount = 3;
        s.HostPlayerSlot = -1;
        s.GalaxyName = "Rim";
        s.OpponentVisibilityMode = 2;
        // One sector of eight stars, as the host's own screen reads it back from its view.
        s.GameSectorWidth = s.GameSectorHeight = 1;
        for (int p = 0; p < 3; ++p) {
            s.PlayerOpaqueHighAR[size_t(p)] = 10 + uint32_t(p);
            s.PlayerOpaqueLowAR[size_t(p)] = 5;
            s.ConnectedAR[size_t(p)] = true;
            w.PlayerNameAR[size_t(p)] = "Seat " + std::to_string(p + 1);
        }
        for (int i = 0; i < 8; ++i) w.StarNameAR[size_t(i)] = "Star " + std::to_string(i + 1);
        chain({1, 2, 3, 4, 5, 6, 7, 8});
        // A checkpoint refuses nameless stars, and one is loaded back below.
        for (int star = 0; star < w.StarCount; ++star)
            w.StarNameAR[size_t(star)] = "Star " + std::to_string(star + 1);
        own(1, 1);
        own(2, 1);
        own(4, 2);
        own(7, 3);
        ships(1, 1, kFighter, 12);
        ships(2, 1, kScout, 3);
        ships(4, 2, kFighter, 4);
        ships(7, 3, kScout, 2);
        EXPECT_TRUE(scr_UpdatePlayerIntel(g).run());
        // A report row of the last round with its replay, as resolution leaves them.
        s.ResultCountAR[0] = 1;
        s.ResultTurnAR[0] = 1;
        s.NetworkResultAR[0][kResultCode] = 4;
        s.NetworkCombatReplayTextAR[0] = "~HX2;a%b;";
    }

    std::vector<uint8_t> message(const std::vector<OrderRow>& rows) const {
        OrdersMessage m;
        m.campaignHigh = s.CampaignIDHigh;
        m.campaignLow = s.CampaignIDLow;
        m.round = uint32_t(w.TurnNumber);
        m.rows = rows;
        return ordersMessageBytes(m);
    }
    bool accept(int player, const std::vector<OrderRow>& rows) {
        return scr_NetworkAcceptTurn(g, player, message(rows)).run();
    }

    // Every viewer's snapshot as the host hands it out, against a new build.
    void expectKeptAsBuilt(const std::string& change) {
        for (int viewer = 0; viewer <= 3; ++viewer) {
            const std::shared_ptr<const ByteBuffer> kept = seatSnapshot(g, viewer).run();
            const ByteBuffer built = scr_NetworkSnapshot(g, viewer).run();
            EXPECT_EQ(kept->bytes(), built.bytes()) << change << ", viewer " << viewer;
        }
    }
    // How many snapshots one more pass over the viewers builds anew.
    uint64_t rebuiltByAPass() {
        const uint64_t before = g.global.Snapshots.builds;
        for (int viewer = 0; viewer <= 3; ++viewer) (void)seatSnapshot(g, viewer).run();
        return g.global.Snapshots.builds - before;
    }
};

}  // namespace

// After each change, a snapshot handed out again is the one a new build makes; a change that
// only one seat's view shows rebuilds only that view and the full one.
TEST(SnapshotCache, EveryChangeOfARoundShowsInTheKeptSnapshots) {
    Round r;
    ASSERT_TRUE(scr_NetworkPublishRound(r.g, false).run());
    r.expectKeptAsBuilt("published");
    EXPECT_EQ(r.rebuiltByAPass(), 0u) << "nothing changed";

    struct Change {
        const char* what;
        std::function<void(Round&)> make;
        int rebuilt;      // views built anew by the next pass, -1 when not counted
        int patched = 0;  // views handed out with the seat's own submission rewritten
    };
    const Change changes[] = {
        // An acceptance broadcasts, and the full view is the host's own: that pass built it.
        // The seat's own view only shows its submission anew: a word of it is rewritten.
        {"seat 1 submits", [](Round& x) { EXPECT_TRUE(x.accept(1, {purchaseRow(1, kScout, 1)})); },
         0, 1},
        {"seat 1 withdraws",
         [](Round& x) {
             EXPECT_TRUE(
                 scr_NetworkCancelSubmission(x.g, 1, x.s.CampaignIDHigh, x.s.CampaignIDLow, 1)
                     .run());
         },
         1, 1},
        {"seat 2 disconnects", [](Round& x) { x.s.ConnectedAR[1] = false; }, 2},
        {"seat 2 reconnects", [](Round& x) { x.s.ConnectedAR[1] = true; }, 2},
        {"seat 3 renamed", [](Round& x) { x.w.PlayerNameAR[2] = "Vega"; }, 4},
        {"seat 2 gets the GM view",
         [](Round& x) {
             x.s.DevelopmentMode = true;
             EXPECT_TRUE(scr_GrantGMIntel(x.g, 2));
         },
         -1},
        {"seat 3 handed to its NPC",
         [](Round& x) {
             x.s.PlayerIdentityKindAR[2] = 0;
             x.s.TurnPlayerAR[2] = false;
             x.s.NPCPlanTurnAR[2] = 1;
         },
         4},
        {"seat 1 submits again",
         [](Round& x) {
             EXPECT_TRUE(x.accept(1, {moveRow({1, 2, 3, 4}, 8, kFighter, true)}));
         },
         0, 1},
        {"seat 2 submits last: the round resolves and the next is published",
         [](Round& x) {
             EXPECT_TRUE(x.accept(2, {purchaseRow(4, kScout, 1)}));
             EXPECT_EQ(x.w.TurnNumber, 2);
         },
         -1},
        {"a resolution cut short after its first player",
         [](Round& x) {
             scr_ServerWorkRegisterAll(x.g);
             const int round = x.w.TurnNumber;
             x.s.NPCPlanTurnAR[2] = round;
             for (int p = 0; p < 3; ++p) {
                 x.s.PlayerTurnResolvedAR[size_t(p)] = false;
                 x.s.OrderCountAR[size_t(p)] = 0;
                 x.s.TurnOrderPlayerAR[size_t(p)] = p;
             }
             x.s.TurnOrderCount = 3;
             // Two of seat 1's fighters move back home: only the fleets change.
             x.s.NetworkOrderAR[0] = moveRow({2, 1}, 2, kFighter, false);
             const int before = x.w.StarUnitsAR[0];
             x.s.OrderCountAR[0] = 1;
             x.tg->platform.clock_.setTimerStepUs(3000);
             ASSERT_TRUE(scr_ServerWorkBegin(x.g, "scr_NetworkResolveTurn"));
             while (scr_ServerWorkActive(x.g) && !x.s.PlayerTurnResolvedAR[0])
                 scr_ServerWorkStep(x.g);
             ASSERT_TRUE(scr_ServerWorkActive(x.g));
             EXPECT_EQ(x.w.TurnNumber, round);
             EXPECT_EQ(x.w.StarUnitsAR[0], before + 2);
             scr_ServerWorkCancel(x.g);
             x.tg->platform.clock_.setTimerStepUs(0);
         },
         -1},
        {"the round's checkpoint loaded back",
         [](Round& x) {
             const std::string path = saveMasterPath(x.s.CampaignRoot, 2, kMasterBeginningState);
             EXPECT_TRUE(scr_SaveLoadMaster(x.g, path).run()) << x.s.SaveLastError;
         },
         -1},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const uint64_t patchesBefore = r.g.global.Snapshots.patches;
        c.make(r);
        if (c.rebuilt >= 0) {
            // Primed before the change by the last comparison; counted before comparing again.
            EXPECT_EQ(r.rebuiltByAPass(), uint64_t(c.rebuilt));
            EXPECT_EQ(r.g.global.Snapshots.patches, patchesBefore + uint64_t(c.patched));
        }
        r.expectKeptAsBuilt(c.what);
    }
}

// The broadcast after an acceptance builds only the views the acceptance changed; the others
// go out as they were kept.
TEST(SnapshotCache, TheBroadcastAfterAnAcceptanceRebuildsOnlyWhatItChanged) {
    Round r;
    for (int p = 0; p < 3; ++p) r.s.PeerSocketAR[size_t(p)] = 40 + p;
    ASSERT_TRUE(scr_NetworkPublishRound(r.g, true).run());
    const SnapshotCache& cache = r.g.global.Snapshots;
    const uint64_t built = cache.builds;
    EXPECT_EQ(built, 4u) << "each view once, for the deliveries and the broadcast alike";
    ASSERT_TRUE(r.accept(3, {}));
    EXPECT_EQ(cache.builds - built, 1u) << "the full one";
    EXPECT_EQ(cache.patches, 1u) << "seat 3's own view, its submission rewritten";
}

// A snapshot is built into one buffer of its exact size.
TEST(SnapshotCache, ABuildFillsOneBufferOfItsExactSize) {
    Round r;
    r.s.PlayerGMIntelAR[1] = true;
    for (int viewer = 0; viewer <= 3; ++viewer) {
        const ByteBuffer b = scr_NetworkSnapshot(r.g, viewer).run();
        EXPECT_EQ(b.bytes().capacity(), b.size()) << viewer;
    }
}

// Outside a running game nothing is kept; a build between the slices of a job is not kept
// either, since it sees the world half changed.
TEST(SnapshotCache, LobbiesAndBuildsBetweenSlicesAreNotKept) {
    Round r;
    r.s.SessionPhase = 0;
    (void)seatSnapshot(r.g, 1).run();
    EXPECT_TRUE(r.g.global.Snapshots.entries.empty());

    r.s.SessionPhase = 1;
    scr_ServerWorkRegisterAll(r.g);
    r.tg->platform.clock_.setTimerStepUs(3000);
    r.s.SubmittedAR[0] = r.s.SubmittedAR[1] = r.s.SubmittedAR[2] = true;
    ASSERT_TRUE(scr_ServerWorkBegin(r.g, "scr_NetworkResolveTurn"));
    scr_ServerWorkStep(r.g);
    ASSERT_TRUE(scr_ServerWorkActive(r.g));
    (void)seatSnapshot(r.g, 1).run();
    EXPECT_TRUE(r.g.global.Snapshots.entries.empty());
    scr_ServerWorkCancel(r.g);
}

Resumable<void> buildInto(Game& g, int viewer, std::shared_ptr<const ByteBuffer>& out) {
    out = co_await seatSnapshot(g, viewer);
}

// A build spread over frames that the frames' messages changed the world under is made again,
// so what it gives is the world as it is at the end, never half of each.
TEST(SnapshotCache, ABuildTheWorldMovedUnderIsMadeAgain) {
    Round r;
    r.tg->platform.clock_.setTimerStepUs(400);
    std::shared_ptr<const ByteBuffer> got;
    SliceRunner build;
    build.start(buildInto(r.g, 1, got).erase());
    // A few frames in, the build has read the session's numbers and is among the stars.
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_FALSE(build.step(r.tg->platform.clock_, 1000)) << "the build spans frames";
    r.s.GalaxyName = "Rimward";
    int frames = 0;
    while (!build.step(r.tg->platform.clock_, 1000) && frames < 10000) ++frames;
    ASSERT_TRUE(got);
    r.tg->platform.clock_.setTimerStepUs(0);
    EXPECT_EQ(got->bytes(), scr_NetworkSnapshot(r.g, 1).run().bytes());
    // The build that saw one state throughout is the one kept.
    ASSERT_GT(r.g.global.Snapshots.entries.size(), 1u);
    EXPECT_EQ(r.g.global.Snapshots.entries[1].bytes, got);
}

// The periodic broadcast runs in slices over frames and reaches every seat as one call does.
TEST(SnapshotCache, ThePeriodicBroadcastIsSpreadOverFrames) {
    Round plain;
    scr_NetworkBroadcast(plain.g).run();
    Round sliced;
    sliced.tg->platform.clock_.setTimerStepUs(400);  // a few budget tests per 2 ms
    int frames = 0;
    while (!networkBroadcastStep(sliced.g, 2000) && frames < 10000) ++frames;
    EXPECT_GT(frames, 1);
    EXPECT_EQ(sliced.g.ClientController.TurnNumber, plain.g.ClientController.TurnNumber);
    EXPECT_EQ(sliced.g.ClientController.StarOwnerAR, plain.g.ClientController.StarOwnerAR);
    // The next call begins a new pass; a pass under way can be dropped.
    EXPECT_FALSE(networkBroadcastStep(sliced.g, 1));
    EXPECT_TRUE(sliced.g.global.PeriodicBroadcast.running());
    networkBroadcastCancel(sliced.g);
    EXPECT_FALSE(sliced.g.global.PeriodicBroadcast.running());
}

namespace {

// Four human seats of round 1 on 72 stars, the host playing seat 1 and seats 2 to 4 behind sockets
// 41 to 43, on a socket layer that records every message.
struct WireRound {
    std::unique_ptr<NetGame> ng = std::make_unique<NetGame>();
    Game& g = ng->game;
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;

    explicit WireRound(bool reuseOff) {
        g.global.Snapshots.reuseOff = reuseOff;
        worldStateCreate(g);
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
        // Three by three sectors, as the host's own seat reads the galaxy's size back.
        worldSetStarCount(w, 72);
        for (int i = 0; i < 72; ++i) {
            w.StarIDAR[size_t(i)] = i + 1;
            w.StarXAR[size_t(i)] = 100.0 * (i % 9 + 1);
            w.StarYAR[size_t(i)] = 100.0 * (i / 9 + 1);
            w.StarNameAR[size_t(i)] = "Star " + std::to_string(i + 1);
            if (i > 0 && i < 8) addStarConnection(w, i - 1, i);
        }
        w.PlayerCount = 4;
        roundStoresSize(s, w.PlayerCount);
        w.TurnNumber = 1;
        for (int p = 0; p < 4; ++p) {
            const size_t k = size_t(p);
            w.PlayerRaceIDAR[k] = 1;
            w.PlayerCreditsAR[k] = 30;
            w.PlayerNameAR[k] = "Seat " + std::to_string(p + 1);
            w.StarOwnerAR[size_t(2 * p)] = p + 1;
            s.PlayerIdentityKindAR[k] = 1;
            s.TurnPlayerAR[k] = true;
            s.PlayerTurnOrderAR[k] = p + 1;
            s.TurnOrderPlayerAR[k] = p;
            s.PlayerOpaqueHighAR[k] = 100 + uint32_t(p);
            s.PlayerOpaqueLowAR[k] = 7;
            s.ConnectedAR[k] = true;
            if (p > 0) s.PeerSocketAR[k] = 40 + p;
        }
        w.StarShipCountAR(0, kFighter - 1) = 5;
        w.StarUnitsAR[0] = 5;
        w.StarUnitOwnerAR[0] = 1;
        w.StarShipTypeIDAR[0] = kFighter;
        s.TurnOrderCount = 4;
        s.RosterPlayerCount = 4;
        playerIntelClear(g);
        for (int p = 0; p < 4; ++p) EXPECT_TRUE(scr_DiscoverStar(g, p + 1, 2 * p).run());
        EXPECT_TRUE(scr_UpdatePlayerIntel(g).run());
        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.SessionPhase = 1;
        s.HostPlayerSlot = 0;
        s.GameSectorWidth = s.GameSectorHeight = 3;
        s.GalaxyName = "Rim";
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
    }
    bool accept(int player, const std::vector<OrderRow>& rows) {
        OrdersMessage m;
        m.campaignHigh = s.CampaignIDHigh;
        m.campaignLow = s.CampaignIDLow;
        m.round = uint32_t(w.TurnNumber);
        m.rows = rows;
        return scr_NetworkAcceptTurn(g, player, ordersMessageBytes(m)).run();
    }
    // A round and the start of the next: submissions, a withdrawal, the host's own seat
    // submitting, heartbeats between them, and the last submission resolving the round.
    void play() {
        EXPECT_TRUE(scr_NetworkPublishRound(g, true).run());
        scr_NetworkBroadcast(g).run();
        EXPECT_TRUE(accept(2, {}));
        EXPECT_TRUE(accept(1, {moveRow({1, 2}, 2, kFighter, true)}));
        scr_NetworkBroadcast(g).run();
        EXPECT_TRUE(accept(3, {purchaseRow(5, kScout, 1)}));
        EXPECT_TRUE(scr_NetworkCancelSubmission(g, 2, s.CampaignIDHigh, s.CampaignIDLow, 1).run());
        scr_NetworkBroadcast(g).run();
        EXPECT_TRUE(accept(2, {purchaseRow(3, kScout, 1)}));
        EXPECT_TRUE(accept(4, {}));
        EXPECT_EQ(w.TurnNumber, 2);
        scr_NetworkBroadcast(g).run();
    }
};

}  // namespace

// What the host sends in a round, and what its own seat ends with, are the same whether the
// views are kept, patched and skipped or built and applied afresh every time.
TEST(SnapshotCache, ARoundSendsTheSameBytesAsWithoutKeptViews) {
    WireRound fresh(true), kept(false);
    fresh.play();
    kept.play();
    const std::vector<RecordingSockets::Sent>& a = fresh.ng->net().sent;
    const std::vector<RecordingSockets::Sent>& b = kept.ng->net().sent;
    ASSERT_EQ(a.size(), b.size());
    size_t snapshots = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].socket, b[i].socket) << "message " << i;
        EXPECT_TRUE(a[i].bytes == b[i].bytes) << "message " << i << " of type " << a[i].type();
        snapshots += a[i].type() == kMessageSnapshot;
    }
    EXPECT_GE(snapshots, 3u * 8u);
    EXPECT_GT(kept.g.global.Snapshots.patches, 0u) << "submissions rewrite a word of the view";
    EXPECT_LT(kept.g.global.Snapshots.builds, fresh.g.global.Snapshots.builds);

    const obj_ClientController& x = fresh.g.ClientController;
    const obj_ClientController& y = kept.g.ClientController;
    EXPECT_EQ(y.TurnNumber, 2);
    EXPECT_EQ(x.LocalPlayerID, y.LocalPlayerID);
    EXPECT_EQ(x.SubmittedTurn, y.SubmittedTurn);
    EXPECT_EQ(x.OrderStatus, y.OrderStatus);
    EXPECT_EQ(x.StarOwnerAR, y.StarOwnerAR);
    EXPECT_EQ(x.StarUnitsAR, y.StarUnitsAR);
    EXPECT_EQ(x.PlayerCreditsAR, y.PlayerCreditsAR);
    EXPECT_EQ(x.ResultCount, y.ResultCount);
    EXPECT_EQ(fresh.g.ClientController.OwnViewSkips, 0u);
    EXPECT_GT(kept.g.ClientController.OwnViewSkips, 0u);
    // The seat's files hold the same bytes.
    const std::string cache = "Current_Player_100-7.hxp";
    const auto cacheA =
        fresh.ng->platform.files().readAll(pathJoin(clientCampaignFolder(fresh.g), cache));
    const auto cacheB =
        kept.ng->platform.files().readAll(pathJoin(clientCampaignFolder(kept.g), cache));
    ASSERT_TRUE(cacheA && cacheB);
    EXPECT_TRUE(*cacheA == *cacheB);
}

// The host's own seat applies a view once: the same bytes again (another seat's submission)
// change nothing and write nothing, while a view that did change is applied.
TEST(SnapshotCache, TheHostsOwnSeatSkipsAViewItAlreadyShows) {
    WireRound h(false);
    ASSERT_TRUE(scr_NetworkPublishRound(h.g, true).run());
    obj_ClientController& c = h.g.ClientController;
    ASSERT_EQ(c.TurnNumber, 1) << c.OrderStatus;
    ASSERT_TRUE(c.LastOwnView.bytes);
    EXPECT_TRUE(h.accept(2, {}));
    EXPECT_EQ(c.OwnViewSkips, 1u) << "another seat's submission leaves the view as it was";
    EXPECT_TRUE(h.accept(1, {}));
    EXPECT_EQ(c.OwnViewSkips, 1u);
    EXPECT_TRUE(c.SubmittedTurn) << "its own submission changed the view";
    EXPECT_EQ(c.OrderStatus, "Submitted. Waiting for the other players.");
    // A heartbeat of the same view is skipped as well.
    scr_NetworkBroadcast(h.g).run();
    EXPECT_EQ(c.OwnViewSkips, 2u);
}
