#include "sim/campaign_end.h"

#include <gtest/gtest.h>

#include <string>

#include "game.h"
#include "test_support.h"

namespace {

struct EndFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;

    void SetUp() override {
        worldStateCreate(g);
        worldSetStarCount(w, 8);
        w.TurnNumber = 12;
        s.HostPlayerSlot = -1;
    }
    // One character per seat: 'H' human with a star, 'h' human without, 'N' and 'n' NPCs.
    void seats(const std::string& kinds) {
        for (char ch : kinds) {
            const int p = ++w.PlayerCount;
            w.PlayerRaceIDAR[p - 1] = 1;
            s.PlayerIdentityKindAR[p - 1] = (ch == 'H' || ch == 'h') ? 1 : 0;
            if (ch == 'H' || ch == 'N') w.StarOwnerAR[p - 1] = p;
        }
    }
};

TEST_F(EndFixture, EndReasonsAfterARound) {
    struct Case {
        const char* seats;
        bool ended;
        int reason, winner;
        bool postHuman;
    };
    const Case cases[] = {
        {"Hh", true, 4, 1, false},  // the other human lost its last star
        {"hHn", true, 4, 2, false},
        {"hN", true, 1, 2, false},    // the last human fell, one NPC faction is left
        {"hNNn", false, 0, 0, true},  // two NPC factions left: post-human, not ended
        {"hn", true, 2, 0, false},    // nobody owns a star
        {"HN", false, 0, 0, false},   // a human and an NPC still play
        {"HH", false, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.seats);
        SetUp();
        w.PlayerCount = 0;
        seats(k.seats);
        EXPECT_EQ(campaignEndAfterRound(g), k.ended);
        EXPECT_EQ(s.CampaignTerminal, k.ended);
        EXPECT_EQ(s.CampaignTerminalReason, k.reason);
        EXPECT_EQ(s.CampaignWinnerPlayerID, k.winner);
        EXPECT_EQ(s.PostHumanContinuationActive, k.postHuman);
        if (k.postHuman) {
            EXPECT_EQ(s.PostHumanStartTurn, 12);
        }
        s = obj_ServerController();
    }
}

TEST_F(EndFixture, PostHumanLastsUntilOneNPCFactionIsLeft) {
    seats("hNN");
    EXPECT_TRUE(scr_UpdatePostHumanContinuation(g));
    EXPECT_TRUE(s.PostHumanContinuationActive);
    s.PostHumanRoundsResolved = 5;  // a later call must not restart the state
    w.TurnNumber = 13;
    EXPECT_TRUE(scr_UpdatePostHumanContinuation(g));
    EXPECT_EQ(s.PostHumanStartTurn, 12);
    EXPECT_EQ(s.PostHumanRoundsResolved, 5);

    w.StarOwnerAR[1] = 0;  // one NPC faction left
    EXPECT_TRUE(scr_UpdatePostHumanContinuation(g));
    EXPECT_TRUE(s.CampaignTerminal);
    EXPECT_EQ(s.CampaignTerminalReason, 1);
    EXPECT_EQ(s.CampaignWinnerPlayerID, 3);
    EXPECT_FALSE(s.PostHumanContinuationActive);
    // Ended is final.
    EXPECT_FALSE(scr_UpdatePostHumanContinuation(g));
    EXPECT_TRUE(campaignEndAfterRound(g));
    EXPECT_EQ(s.CampaignTerminalReason, 1);
}

TEST_F(EndFixture, PostHumanLetsTheHostsSeatGo) {
    seats("hNN");
    s.HostPlayerSlot = 0;
    s.HostParticipates = true;
    s.LocalPlayerID = 1;
    s.ConnectedAR[0] = true;
    s.LobbyReadyAR[0] = true;
    s.PeerSocketAR[0] = 4;
    g.ClientController.LocalPlayerID = 1;
    g.ClientController.EliminationReturnPending = true;
    g.ClientController.SubmissionPending = true;
    EXPECT_TRUE(scr_UpdatePostHumanContinuation(g));
    EXPECT_EQ(s.HostPlayerSlot, -1);
    EXPECT_FALSE(s.HostParticipates);
    EXPECT_EQ(s.LocalPlayerID, 0);
    EXPECT_FALSE(s.ConnectedAR[0]);
    EXPECT_FALSE(s.LobbyReadyAR[0]);
    EXPECT_EQ(s.PeerSocketAR[0], -1);
    EXPECT_EQ(g.ClientController.LocalPlayerID, 0);
    EXPECT_FALSE(g.ClientController.EliminationReturnPending);
    EXPECT_FALSE(g.ClientController.SubmissionPending);
}

TEST_F(EndFixture, HandingTheLastHumanSeatToItsNPC) {
    seats("HNN");
    EXPECT_FALSE(scr_UpdatePostHumanContinuation(g));  // a human still owns stars
    EXPECT_FALSE(s.PostHumanContinuationActive);
    s.PlayerIdentityKindAR[0] = 0;  // the seat now belongs to its NPC
    EXPECT_TRUE(scr_UpdatePostHumanContinuation(g));
    EXPECT_TRUE(s.PostHumanContinuationActive);
    EXPECT_EQ(s.PostHumanStartTurn, 12);
    EXPECT_EQ(s.PostHumanRoundsResolved, 0);
    EXPECT_FALSE(s.CampaignTerminal);
}

TEST_F(EndFixture, FactionsCountOnlyPlayersOfTheGalaxy) {
    seats("HNh");
    w.StarOwnerAR[5] = 9;  // a stray owner id beyond PlayerCount
    w.StarOwnerAR[6] = 2;
    const ActiveFactions f = campaignActiveFactions(g);
    EXPECT_EQ(f.humans, 1);
    EXPECT_EQ(f.npcs, 1);
    EXPECT_EQ(f.lastHuman, 1);
    EXPECT_EQ(f.lastNPC, 2);
}

}  // namespace
