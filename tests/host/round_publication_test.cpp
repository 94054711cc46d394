#include "host/round_publication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/network_lifecycle.h"
#include "host/orders_world.h"
#include "host/round_driver.h"
#include "host/snapshot_writer.h"
#include "host/turn_resolution.h"
#include "net/fake_sockets.h"
#include "net/orders_message.h"
#include "sim/intel.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

// Two human seats on a chain of three of eight stars, hosted in a running game with an open
// campaign, on a socket layer that records what is sent.
struct HostedRound {
    std::unique_ptr<NetGame> ng = std::make_unique<NetGame>();
    Game& g = ng->game;
    RecordingPlatform& platform = ng->platform;
    obj_WorldState& w = g.WorldState;
    obj_ServerController& sc = g.ServerController;

    HostedRound() {
        worldStateCreate(g);
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
        // One sector: a snapshot carries whole sectors of eight stars.
        worldSetStarCount(w, 8);
        for (int i = 0; i < 8; ++i) {
            w.StarIDAR[size_t(i)] = i + 1;
            w.StarXAR[size_t(i)] = 100.0 * (i + 1);
            w.StarYAR[size_t(i)] = 50.0 * (i + 1);
        }
        addStarConnection(w, 0, 1);
        addStarConnection(w, 1, 2);
        w.PlayerCount = 2;
        roundStoresSize(sc, w.PlayerCount);
        w.TurnNumber = 1;
        for (int p = 0; p < 2; ++p) {
            w.PlayerRaceIDAR[size_t(p)] = 1;
            w.PlayerCreditsAR[size_t(p)] = 30;
            w.StarOwnerAR[size_t(p)] = p + 1;
            sc.PlayerIdentityKindAR[size_t(p)] = 1;
            sc.TurnPlayerAR[size_t(p)] = true;
            sc.PlayerTurnOrderAR[size_t(p)] = p + 1;
            sc.TurnOrderPlayerAR[size_t(p)] = p;
            sc.PlayerOpaqueHighAR[size_t(p)] = 100 + uint32_t(p);
            sc.PlayerOpaqueLowAR[size_t(p)] = 7;
        }
        sc.TurnOrderCount = 2;
        sc.RosterPlayerCount = 2;
        playerIntelClear(g);
        for (int p = 0; p < 2; ++p) EXPECT_TRUE(scr_DiscoverStar(g, p + 1, p).run());
        EXPECT_TRUE(scr_UpdatePlayerIntel(g).run());
        scr_SaveInit(g);
        sc.NetworkMode = 1;
        sc.SessionPhase = 1;
        sc.HostPlayerSlot = -1;
        sc.GalaxyName = "Rim";
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
    }
    bool beginningSaved(int round) {
        return platform.files().exists(
            saveMasterPath(sc.CampaignRoot, round, kMasterBeginningState));
    }
    std::vector<int> sentTo(uint32_t type) {
        std::vector<int> sockets;
        for (const RecordingSockets::Sent& s : ng->net().sent)
            if (s.type() == type) sockets.push_back(s.socket);
        return sockets;
    }
};

double at(int year, int month, int day, int hour, int minute) {
    return dateTimeFromCivil(CivilDateTime{year, month, day, hour, minute, 0});
}

}  // namespace

TEST(RoundPublication, DeadlineLimitAndPassTime) {
    struct Case {
        const char* name;
        double now;
        int limit;
        double deadline;
        double passFrom;
    };
    const Case cases[] = {
        {"Monday 10:20, two days", at(2026, 3, 2, 10, 20), 2, at(2026, 3, 4, 10, 20),
         at(2026, 3, 4, 11, 0)},
        {"on the hour", at(2026, 3, 2, 14, 0), 1, at(2026, 3, 3, 14, 0), at(2026, 3, 3, 15, 0)},
        {"limit 0 is one day", at(2026, 3, 2, 23, 30), 0, at(2026, 3, 3, 23, 30),
         at(2026, 3, 4, 0, 0)},
        {"limit 9 is seven days", at(2026, 3, 2, 9, 0), 9, at(2026, 3, 9, 9, 0),
         at(2026, 3, 9, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostedRound h;
        h.platform.clock_.setDateTime(c.now);
        h.sc.TurnTimeLimitDays = c.limit;
        ASSERT_TRUE(scr_NetworkPublishRound(h.g, false).run());
        EXPECT_EQ(h.sc.TurnDeadlineTurn, 1);
        EXPECT_NEAR(h.sc.TurnDeadlineDateTime, c.deadline, 1e-6);
        EXPECT_NEAR(autoPassTime(h.sc.TurnDeadlineDateTime), c.passFrom, 1e-6);
        EXPECT_EQ(h.sc.TurnTimeLimitDays, std::clamp(c.limit, 1, 7));
    }
}

// The hour is the deadline's own: the last half second of an hour still passes at the next
// hour, and an exact hour stored a hair below itself passes an hour after it.
TEST(RoundPublication, PassTimeIsTheHourAfterTheDeadlineItself) {
    const double second = 1.0 / 86400;
    struct Case {
        const char* name;
        double deadline, passAt;
    };
    const Case cases[] = {
        {"14:59:59.7", at(2026, 3, 3, 14, 59) + 59.7 * second, at(2026, 3, 3, 15, 0)},
        {"14:59:59.4", at(2026, 3, 3, 14, 59) + 59.4 * second, at(2026, 3, 3, 15, 0)},
        {"23:59:59.9", at(2026, 3, 3, 23, 59) + 59.9 * second, at(2026, 3, 4, 0, 0)},
        {"14:00 a hair below", std::nextafter(at(2026, 3, 3, 14, 0), 0.0), at(2026, 3, 3, 15, 0)},
        {"14:00 a hair above", std::nextafter(at(2026, 3, 3, 14, 0), 1e9), at(2026, 3, 3, 15, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(autoPassTime(c.deadline), c.passAt, 1e-9) << c.name;
    }
}

TEST(RoundPublication, ARepublishedRoundKeepsItsDeadlineAndANewRoundGetsOne) {
    HostedRound h;
    h.platform.clock_.setDateTime(at(2026, 3, 2, 10, 20));
    ASSERT_TRUE(scr_NetworkPublishRound(h.g, false).run());
    h.platform.clock_.setDateTime(at(2026, 3, 3, 8, 0));
    ASSERT_TRUE(scr_NetworkPublishRound(h.g, false).run());
    EXPECT_NEAR(h.sc.TurnDeadlineDateTime, at(2026, 3, 3, 10, 20), 1e-6);
    h.w.TurnNumber = 2;
    ASSERT_TRUE(scr_NetworkPublishRound(h.g, false).run());
    EXPECT_EQ(h.sc.TurnDeadlineTurn, 2);
    EXPECT_NEAR(h.sc.TurnDeadlineDateTime, at(2026, 3, 4, 8, 0), 1e-6);
}

TEST(RoundPublication, CheckpointDeliveriesAndNPCPlanning) {
    {
        // Not hosting a running game: nothing published, nothing saved.
        HostedRound h;
        h.sc.SessionPhase = 0;
        EXPECT_FALSE(scr_NetworkPublishRound(h.g, false).run());
        EXPECT_FALSE(h.beginningSaved(1));
        EXPECT_EQ(h.sc.TurnDeadlineTurn, 0);
    }
    {
        // An NPC seat: planned, then the checkpoint; the result is whether every plan is in.
        HostedRound h;
        h.sc.PlayerIdentityKindAR[1] = 0;
        EXPECT_TRUE(scr_NetworkPublishRound(h.g, false).run());
        EXPECT_TRUE(h.beginningSaved(1));
        EXPECT_EQ(h.sc.NPCPlanTurnAR[1], 1);
        EXPECT_EQ(h.sc.NPCPlanAuditNameAR[1], "NPC_2_Plan1.txt");
        // Only the human seat has a delivery.
        EXPECT_TRUE(saveDeliveryMatches(h.g, saveDeliveryPath(h.g, 0), 1));
        EXPECT_FALSE(h.platform.files().exists(saveDeliveryPath(h.g, 1)));
        // An audit that cannot be written is reported and keeps the plan; the next
        // publication writes it.
        h.sc.NPCPlanTurnAR[1] = 0;
        h.sc.SaveReady = false;
        EXPECT_TRUE(scr_NetworkPublishRound(h.g, false).run());
        EXPECT_EQ(h.g.ClientController.OrderStatus,
                  "NPC audit could not be saved: Host save storage is unavailable.");
        EXPECT_FALSE(h.sc.NPCAuditPendingTextAR[1].empty());
        h.sc.SaveReady = true;
        EXPECT_TRUE(scr_NetworkPublishRound(h.g, false).run());
        EXPECT_EQ(h.sc.NPCPlanAuditNameAR[1], "NPC_2_Plan2.txt");
        EXPECT_TRUE(h.sc.NPCAuditPendingTextAR[1].empty());
    }
    {
        // No human owns a star: saved without NPC planning.
        HostedRound h;
        h.w.StarOwnerAR[0] = 2;
        h.sc.PlayerIdentityKindAR[1] = 0;
        EXPECT_TRUE(scr_NetworkPublishRound(h.g, false).run());
        EXPECT_EQ(h.sc.NPCPlanTurnAR[1], 0);
        EXPECT_FALSE(h.platform.files().dirExists(h.sc.CampaignRoot + "/Host/NPCAudits"));
        EXPECT_TRUE(h.beginningSaved(1));
    }
}

TEST(RoundPublication, AResolvedRoundIsPublished) {
    HostedRound h;
    h.sc.SubmittedAR[0] = h.sc.SubmittedAR[1] = true;
    ASSERT_TRUE(scr_NetworkResolveTurn(h.g).run());
    EXPECT_EQ(h.w.TurnNumber, 2);
    EXPECT_TRUE(h.beginningSaved(2));
    EXPECT_EQ(h.sc.TurnDeadlineTurn, 2);
    EXPECT_TRUE(saveDeliveryMatches(h.g, saveDeliveryPath(h.g, 1), 2));
    EXPECT_TRUE(h.platform.files().exists(savePlayerLogPath(h.g, 0)));
    // The host plays no seat: its screen shows the whole new round.
    EXPECT_EQ(h.g.ClientController.TurnNumber, 2);
    EXPECT_EQ(h.g.ClientController.StarCount, 8);
}

TEST(RoundPublication, BroadcastSendsEachConnectedSeatItsView) {
    HostedRound h;
    h.sc.HostPlayerSlot = 0;
    for (int p = 0; p < 3; ++p) h.sc.ConnectedAR[size_t(p)] = true;
    h.sc.PeerSocketAR[1] = 9;  // seat 3 is connected without a socket: nothing to send it
    // Seat 2 has submitted: its stored orders come back for review.
    OrdersMessage stored;
    stored.campaignHigh = h.sc.CampaignIDHigh;
    stored.campaignLow = h.sc.CampaignIDLow;
    stored.round = 1;
    stored.rows.push_back(moveRow({2, 3}, 1, 1, false));
    const std::vector<uint8_t> bytes = ordersMessageBytes(stored);
    ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 2, bytes.data(), bytes.size()));
    h.sc.SubmittedAR[1] = true;

    scr_NetworkBroadcast(h.g).run();
    EXPECT_EQ(h.sentTo(kMessageSnapshot), std::vector<int>{9});
    EXPECT_EQ(h.sentTo(kMessageSubmittedOrdersReview), std::vector<int>{9});
    // The host's own seat took its view in place.
    EXPECT_EQ(h.g.ClientController.LocalPlayerID, 1);
    EXPECT_EQ(h.g.ClientController.TurnNumber, 1);

    // A stored file of another round gets no review.
    h.ng->net().sent.clear();
    h.w.TurnNumber = 2;
    scr_NetworkBroadcast(h.g).run();
    EXPECT_TRUE(h.sentTo(kMessageSubmittedOrdersReview).empty());
    EXPECT_EQ(h.sentTo(kMessageSnapshot), std::vector<int>{9});

    h.ng->net().sent.clear();
    h.sc.DirectoryHostActive = true;
    scr_NetworkBroadcast(h.g).run();
    EXPECT_TRUE(h.ng->net().sent.empty());
}

TEST(RoundPublication, ASeatsReviewIsReadOnceAndFollowsItsStoredSubmission) {
    HostedRound h;
    auto submission = [&](int rows) {
        OrdersMessage m;
        m.campaignHigh = h.sc.CampaignIDHigh;
        m.campaignLow = h.sc.CampaignIDLow;
        m.round = 1;
        for (int r = 0; r < rows; ++r) m.rows.push_back(moveRow({2, 3}, 1, r + 1, false));
        return ordersMessageBytes(m);
    };
    auto fresh = [&](const std::vector<uint8_t>& stored) {
        return submittedOrdersReviewBytes(
            stored.data(), stored.size(), h.sc.BuildID,
            OrdersMessageScope{h.sc.CampaignIDHigh, h.sc.CampaignIDLow, 1});
    };
    const uint64_t& reads = h.g.global.SubmissionReviews.reads;
    EXPECT_TRUE(submittedOrdersReview(h.g, 0).empty());

    const std::vector<uint8_t> first = submission(1);
    ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 1, first.data(), first.size()));
    ASSERT_FALSE(fresh(first).empty());
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(first));
    const uint64_t once = reads;
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(first));
    EXPECT_EQ(reads, once);

    // A withdrawn submission has no review; the next one stored is read anew.
    const std::string inbox = saveInboxPath(h.g, 0, 1);
    ASSERT_TRUE(h.platform.files().removeFile(inbox));
    EXPECT_TRUE(submittedOrdersReview(h.g, 0).empty());
    const std::vector<uint8_t> second = submission(3);
    ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 1, second.data(), second.size()));
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(second));

    // The build goes into the review's bytes; another round has another file.
    h.sc.BuildID += 1;
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(second));

    // Unchanged, the file is not read again however often it is reviewed; changed behind the
    // host's back (replaced whole, written over in place, removed), it is seen at the next use.
    const uint64_t kept = reads;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(second));
    EXPECT_EQ(reads, kept);
    const std::vector<uint8_t> third = submission(2), fourth = submission(4);
    auto text = [](const std::vector<uint8_t>& b) {
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    };
    std::string error;
    ASSERT_EQ(replaceFileAtomic(h.platform.files(), inbox, text(third), error), FileStep::None);
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(third));
    ASSERT_TRUE(h.platform.files().writeAll(inbox, text(fourth)));
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(fourth));
    std::filesystem::remove(inbox);
    EXPECT_TRUE(submittedOrdersReview(h.g, 0).empty());
    ASSERT_TRUE(scr_SaveSubmissionInbox(h.g, 1, second.data(), second.size()));
    EXPECT_EQ(submittedOrdersReview(h.g, 0), fresh(second));
    h.w.TurnNumber = 2;
    EXPECT_TRUE(submittedOrdersReview(h.g, 0).empty());
}

TEST(RoundPublication, AutoPassAtTheHourAfterTheDeadline) {
    HostedRound h;
    // Player 3 has submitted; player 4 has handed its seat to its NPC, which has its plan.
    h.w.PlayerCount = 4;
    h.sc.RosterPlayerCount = 4;
    h.w.StarOwnerAR[2] = 3;
    h.w.PlayerRaceIDAR[2] = h.w.PlayerRaceIDAR[3] = 1;
    h.sc.PlayerIdentityKindAR[2] = 1;
    h.sc.TurnPlayerAR[2] = true;
    h.sc.SubmittedAR[2] = true;
    h.sc.PlayerIdentityKindAR[3] = 0;
    h.sc.NPCPlanTurnAR[3] = 1;
    h.sc.TurnOrderCount = 0;
    playerIntelClear(h.g);

    h.platform.clock_.setDateTime(at(2026, 3, 2, 14, 30));
    h.sc.TurnTimeLimitDays = 1;
    ASSERT_TRUE(scr_NetworkPublishRound(h.g, false).run());
    h.platform.clock_.setDateTime(at(2026, 3, 3, 14, 59));
    EXPECT_FALSE(scr_NetworkAutoPassExpired(h.g).run());
    h.platform.clock_.setDateTime(at(2026, 3, 3, 15, 0));
    // A missing NPC plan whose planning fails (the seat has no order rows) passes nobody; the
    // next check plans the seat again, and then passes.
    h.sc.NPCPlanTurnAR[3] = 0;
    roundStoresSize(h.sc, 3);
    EXPECT_FALSE(scr_NetworkAutoPassExpired(h.g).run()) << "an NPC plan is missing";
    EXPECT_EQ(h.sc.NPCPlanTurnAR[3], 0);
    roundStoresSize(h.sc, 4);
    auto passed = [&h](int seat, int round) {
        const std::optional<std::string> stored =
            h.platform.files().readAll(saveInboxPath(h.g, seat, round));
        return stored && stored->size() == kOrdersMessageFixedSize;
    };
    EXPECT_FALSE(passed(0, 1));

    EXPECT_TRUE(scr_NetworkAutoPassExpired(h.g).run());
    // Both missing humans in seat order; the second pass resolved the round, and the seats of
    // the new round were left alone.
    EXPECT_TRUE(passed(0, 1));
    EXPECT_TRUE(passed(1, 1));
    // A stored pass is the very message a client sends: its header carries this build.
    OrdersMessage clientPass;
    clientPass.header.buildId = h.sc.BuildID;
    clientPass.campaignHigh = h.sc.CampaignIDHigh;
    clientPass.campaignLow = h.sc.CampaignIDLow;
    clientPass.round = 1;
    const std::vector<uint8_t> bytes = ordersMessageBytes(clientPass);
    EXPECT_EQ(h.platform.files().readAll(saveInboxPath(h.g, 0, 1)),
              std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(passed(2, 1)) << "submitted before the deadline";
    EXPECT_FALSE(passed(3, 1)) << "an NPC seat";
    EXPECT_TRUE(
        h.platform.files().exists(h.sc.CampaignRoot + "/Host/NPCAudits/Turn1/NPC_4_Plan2.txt"))
        << "the refused plan and the plan of the next check";
    for (int seat = 0; seat < 4; ++seat) EXPECT_FALSE(passed(seat, 2)) << seat;
    EXPECT_EQ(h.w.TurnNumber, 2);
    EXPECT_FALSE(h.sc.SubmittedAR[2]);
    EXPECT_EQ(h.g.ClientController.OrderStatus,
              "Turn 1 time limit expired; pending players were automatically passed.");
    // The new round's deadline lies ahead.
    EXPECT_FALSE(scr_NetworkAutoPassExpired(h.g).run());
}

// A hosted round inside the server-work job, publication included, ends as the plain run does.
TEST(RoundPublication, TheSlicedRoundPublishesWhatThePlainRoundDoes) {
    HostedRound plain;
    ASSERT_TRUE(scr_NetworkResolveTurn(plain.g).run());

    HostedRound sliced;
    scr_ServerWorkRegisterAll(sliced.g);
    sliced.platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.g, "scr_NetworkResolveTurn"));
    int slices = 0;
    while (sliced.g.global.ServerWorkJob.active && slices < 100000) {
        scr_ServerWorkStep(sliced.g);
        ++slices;
    }
    EXPECT_GT(slices, 2);
    EXPECT_EQ(sliced.g.global.ServerWorkJob.result, WorkValue(true));
    EXPECT_EQ(sliced.w.TurnNumber, 2);
    EXPECT_EQ(sliced.sc.TurnDeadlineDateTime, plain.sc.TurnDeadlineDateTime);
    auto file = [](HostedRound& h, const std::string& path) {
        return h.platform.files().readAll(path).value_or("<missing>");
    };
    const std::string master = saveMasterPath(plain.sc.CampaignRoot, 2, kMasterBeginningState);
    ASSERT_NE(file(plain, master), "<missing>");
    EXPECT_EQ(file(sliced, saveMasterPath(sliced.sc.CampaignRoot, 2, kMasterBeginningState)),
              file(plain, master));
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_EQ(file(sliced, saveDeliveryPath(sliced.g, seat)),
                  file(plain, saveDeliveryPath(plain.g, seat)))
            << seat;
    EXPECT_EQ(sliced.g.ClientController.TurnNumber, 2);
}

// A host stopped while the NPC seats plan a round its players have already been sent: the round
// is stored as they were shown it, and a host reopened from it plans again and delivers the
// very same round.
TEST(RoundPublication, AStopWhileTheNPCSeatsPlanKeepsTheRoundThePlayersWereShown) {
    HostedRound h;
    h.sc.PlayerIdentityKindAR[1] = 0;
    // What a generated galaxy has and a checkpoint keeps.
    h.w.PlayerNameAR[0] = "Ann";
    h.w.PlayerNameAR[1] = "Bot";
    for (int i = 0; i < h.w.StarCount; ++i)
        h.w.StarNameAR[size_t(i)] = "Star " + std::to_string(i + 1);
    h.sc.NPCOriginalHomeStarAR[0] = 0;
    h.sc.NPCOriginalHomeStarAR[1] = 1;
    h.sc.GameSectorWidth = h.sc.GameSectorHeight = 1;
    ASSERT_TRUE(scr_NetworkPublishRound(h.g, false).run());  // round 1's plan is in
    h.sc.SubmittedAR[0] = true;
    scr_ServerWorkRegisterAll(h.g);
    h.platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(h.g, "scr_NetworkResolveTurn"));
    FileSystem& fs = h.platform.files();
    const auto planning = [&] {
        return h.w.TurnNumber == 2 && saveDeliveryMatches(h.g, saveDeliveryPath(h.g, 0), 2) &&
               h.sc.NPCPlanTurnAR[1] != 2;
    };
    int slices = 0;
    while (h.g.global.ServerWorkJob.active && !planning() && slices < 100000) {
        scr_ServerWorkStep(h.g);
        ++slices;
    }
    ASSERT_TRUE(h.g.global.ServerWorkJob.active && planning()) << "caught after " << slices;
    const std::string delivery = saveDeliveryPath(h.g, 0);
    const std::optional<std::string> shown = fs.readAll(delivery);
    ASSERT_TRUE(shown);

    scr_NetworkClose(h.g, false);
    ASSERT_TRUE(h.beginningSaved(2));

    // Reopened from what was stored.
    ASSERT_TRUE(fs.removeFile(delivery));
    h.sc.NetworkMode = 1;
    ASSERT_TRUE(
        scr_SaveLoadMaster(h.g, saveMasterPath(h.sc.CampaignRoot, 2, kMasterBeginningState)).run())
        << h.sc.SaveLastError;
    EXPECT_EQ(h.w.TurnNumber, 2);
    EXPECT_FALSE(scr_NPCPlansReady(h.g));
    h.sc.SessionPhase = 1;
    EXPECT_TRUE(scr_NetworkPublishRound(h.g, false).run());
    EXPECT_EQ(h.sc.NPCPlanTurnAR[1], 2);
    EXPECT_EQ(fs.readAll(delivery), shown);
}
