#include "npc/npc_threat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/server_work.h"
#include "npc/npc_purchase_rules.h"
#include "npc_view_world.h"

namespace {

using namespace npc_world;
using Figures = std::vector<double>;

struct ThreatFixture : ViewWorld {
    bool crawl() { return scr_NPCCrawlPower(g).run() && scr_NPCCrawlReachability(g).run(); }
};

// The sample galaxy's figures, worked out by hand:
// - power: star 0 has a Weapons Platform (4 x 4) and 3 Defender 1 (CARD 2, DEF 2, ATK 1);
//   star 5 a Defense Platform (3 x 3), 2 Fighter 2 (CARD 2, ATK 3, DEF 1) and 1 Scout 4 (ATK 1,
//   DEF 4); the human's 4 Fighter 1 at 10 attack at 2 + 2 (race 12) with CARD 2.
// - reach: from 5 (reach 4, the Scout 4): 4 then 3 through seen stars (13 at 2 hops), and
//   through unseen 6 and 7 to star 1 at 3 hops, where only the Scout (1) still reaches; the
//   fleet at 10 moves 1 and reaches 11 only; from 12 through 13 (same race as 12's owner) to
//   14, not through 15 (race 13) to 16; the enemy Scouts on the seat's star 17 count there
//   (hop 0) and at 18.
TEST_F(ThreatFixture, SampleGalaxyFiguresWorkedOutByHand) {
    buildSampleGalaxy();
    ASSERT_TRUE(perceive(1));
    ASSERT_TRUE(crawl());
    const double u = -1;  // not seen
    EXPECT_EQ(c.NPCAttackPowerAR,
              (Figures{6, 0, 0, 4, 0, 13, u, u, u, u, 32, 0, 3, 0, 0, 0, 0, 2, 0, u}));
    EXPECT_EQ(c.NPCDefensePowerAR,
              (Figures{28, 0, 0, 2, 0, 17, u, u, u, u, 8, 0, 12, 0, 8, 0, 0, 4, 0, u}));
    EXPECT_EQ(c.NPCFriendlyDefenseAR,
              (Figures{28, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0}));
    std::vector<bool> frontier(kSampleStars, false);
    frontier[0] = frontier[1] = frontier[18] = true;  // next to 8, 7 and 19
    EXPECT_EQ(c.NPCFrontierAR, frontier);
    EXPECT_EQ(c.NPCIncomingAttackAR,
              (Figures{0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 3, 0, 0, 2, 2, 0}));
    EXPECT_EQ(c.NPCPossibleIncomingAttackAR,
              (Figures{0, 1, 0, 13, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 3, 0, 0, 2, 2, 0}));
    EXPECT_EQ(c.NPCRequiredDefenseAR,
              (Figures{0, 1.5, 0, 19.5, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 4.5, 0, 0, 3, 3, 0}));
    EXPECT_EQ(c.NPCDefenseGapAR,
              (Figures{0, 1.5, 0, 17.5, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0, 0, 0, 3, 3, 0}));
}

TEST_F(ThreatFixture, ProjectedAndTrialCapturesBlockPathsAndStopSources) {
    buildSampleGalaxy();
    ASSERT_TRUE(perceive(1));
    ASSERT_TRUE(crawl());
    c.NPCProjectedCapturedAR[4] = true;  // between the fleet at 5 and the seat's star 3
    c.NPCTrialCaptureStar = 10;          // the human fleet's star
    c.NPCFriendlyDefenseAR[1] = 1;       // a planner's adjustment
    ASSERT_TRUE(scr_NPCCrawlReachability(g).run());
    EXPECT_EQ(c.NPCIncomingAttackAR,
              (Figures{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 2, 0}));
    EXPECT_EQ(c.NPCPossibleIncomingAttackAR,
              (Figures{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 2, 0}));
    // Required defence and gap only on stars the seat really owns.
    EXPECT_EQ(c.NPCRequiredDefenseAR,
              (Figures{0, 1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4.5, 0, 0, 3, 3, 0}));
    EXPECT_EQ(c.NPCDefenseGapAR,
              (Figures{0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0}));
    EXPECT_EQ(c.NPCFriendlyDefenseAR[1], 1);
}

// Within a plan the crawl keeps each fleet's searches and redoes only those a changed star
// touched; through a run of trial stars and captures (moved, dropped, set together, set on a
// fleet's own star) every figure must equal that of a crawl searching afresh.
TEST_F(ThreatFixture, KeptSearchesGiveTheFiguresOfFreshOnes) {
    struct Step {
        int trial;
        int captured;  // a star newly projected captured, or -1
    };
    const Step steps[] = {{10, -1}, {5, -1},  {4, -1}, {-1, 4},  {12, -1}, {12, 13},
                          {13, -1}, {-1, -1}, {2, 5},  {17, -1}, {-1, 17}};
    struct Figures4 {
        Figures incoming, possible, required, gap;
    };
    const auto run = [&](bool kept) {
        buildSampleGalaxy();
        EXPECT_TRUE(perceive(1));
        c.NPCReachMemoState.allowed = kept;
        const NPCReachMemoScope stretch{g};
        EXPECT_TRUE(crawl());
        std::vector<Figures4> out;
        for (const Step& step : steps) {
            c.NPCTrialCaptureStar = step.trial;
            if (step.captured >= 0) c.NPCProjectedCapturedAR[step.captured] = true;
            c.NPCFriendlyDefenseAR[3] += 1;  // a planner's adjustment between crawls
            EXPECT_TRUE(scr_NPCCrawlReachability(g).run());
            out.push_back({c.NPCIncomingAttackAR, c.NPCPossibleIncomingAttackAR,
                           c.NPCRequiredDefenseAR, c.NPCDefenseGapAR});
        }
        c.NPCReachMemoState.allowed = true;
        return out;
    };
    const std::vector<Figures4> fresh = run(false), kept = run(true);
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(kept[i].incoming, fresh[i].incoming);
        EXPECT_EQ(kept[i].possible, fresh[i].possible);
        EXPECT_EQ(kept[i].required, fresh[i].required);
        EXPECT_EQ(kept[i].gap, fresh[i].gap);
    }
    // The run does change the figures, so the comparison has something to find.
    EXPECT_NE(fresh[0].possible, fresh[1].possible);
    EXPECT_NE(fresh[0].incoming, fresh[7].incoming);
}

TEST_F(ThreatFixture, CrawlsRefuseAViewThatIsNotReady) {
    buildSampleGalaxy();
    ASSERT_TRUE(perceive(1));
    ASSERT_TRUE(crawl());
    const Figures attack = c.NPCAttackPowerAR, possible = c.NPCPossibleIncomingAttackAR;
    EXPECT_FALSE(perceive(3));  // the human seat: the view is no longer ready
    EXPECT_FALSE(scr_NPCCrawlPower(g).run());
    EXPECT_FALSE(scr_NPCCrawlReachability(g).run());
    EXPECT_EQ(c.NPCAttackPowerAR, attack);
    EXPECT_EQ(c.NPCPossibleIncomingAttackAR, possible);
}

// An enemy fleet on unowned star 0; branches of unowned seen stars end at the seat's stars
// 3, 4, 15 and 16 hops away.
TEST_F(ThreatFixture, ReachIsCappedAt15HopsAndEachTypeCountsWithinItsMovement) {
    const int ends[] = {3, 4, 15, 16};
    build(1 + 3 + 4 + 15 + 16);
    seat(1, 0, 1);
    seat(4);
    std::vector<int> ownStars;
    int next = 1;
    for (int hops : ends) {
        int prev = 0;
        for (int h = 1; h <= hops; ++h, ++next) {
            link(prev, next);
            see(1, {next});
            prev = next;
        }
        own(prev, 1);
        ownStars.push_back(prev);
    }
    for (int s = 0; s < w.StarCount; ++s) routesKnown(1, {s});
    ships(0, 2, SC1, 1);  // CARD 1 x ATK 1
    ships(0, 2, FR1, 1);  // CARD 2 x ATK 2
    see(1, {0});
    ASSERT_TRUE(perceive(1));
    c.NPCMovementAR(0, SC1) = 20;
    c.NPCMovementAR(0, FR1) = 3;
    ASSERT_TRUE(crawl());
    const double expected[] = {1 + 4, 1, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.NPCPossibleIncomingAttackAR[ownStars[i]], expected[i]) << ends[i] << " hops";
}

TEST_F(ThreatFixture, TheTestRacesHomeRequiresTwoAndAQuarterTimesTheThreat) {
    struct Case {
        int race;
        double home, other;
    };
    // The fleet between them attacks with 1 Fighter 1: CARD 2 x ATK 2 = 4.
    const Case cases[] = {{kTestRaceID, 2.25 * 4, 1.5 * 4}, {1, 1.5 * 4, 1.5 * 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.race);
        build(3);
        seat(k.race, 0, 1, 0);
        seat(4);
        chain({0, 1, 2});
        own(0, 1);
        own(2, 1);
        ships(1, 2, FR1, 1);
        routesKnown(1, {0, 2});
        see(1, {1});
        ASSERT_TRUE(perceive(1));
        ASSERT_TRUE(crawl());
        EXPECT_EQ(c.NPCRequiredDefenseAR[0], k.home);
        EXPECT_EQ(c.NPCRequiredDefenseAR[2], k.other);
        EXPECT_EQ(c.NPCDefenseGapAR[0], k.home);
    }
}

// The kind table's forms, sliced across many job steps, do exactly what the plain calls do.
TEST_F(ThreatFixture, SlicedJobsMatchThePlainCalls) {
    buildSampleGalaxy();
    stand(0, SY);
    ASSERT_TRUE(perceive(1));
    ASSERT_TRUE(crawl());
    const int reserve = scr_NPCPurchaseReserveRows(g, 30).run();
    ASSERT_GT(reserve, 0);
    const std::vector<int> owners = c.NPCOwnerAR, home = c.NPCHomeDistanceAR;
    const std::vector<std::vector<int>> links = c.NPCLinksAR;
    const Figures attack = c.NPCAttackPowerAR, possible = c.NPCPossibleIncomingAttackAR,
                  gap = c.NPCDefenseGapAR;

    buildSampleGalaxy();
    stand(0, SY);
    ASSERT_TRUE(scr_CaptureRoundIntel(g).run());
    scr_ServerWorkRegisterAll(g);
    platform.clock_.setTimerStepUs(1000);
    EXPECT_EQ(runSliced("scr_NPCCapturePerception", {1.0}), WorkValue(true));
    EXPECT_EQ(runSliced("scr_NPCCrawlPower", {}), WorkValue(true));
    EXPECT_EQ(runSliced("scr_NPCCrawlReachability", {}), WorkValue(true));
    EXPECT_EQ(runSliced("scr_NPCPurchaseReserveRows", {30.0}), WorkValue(double(reserve)));
    EXPECT_EQ(c.NPCOwnerAR, owners);
    EXPECT_EQ(c.NPCHomeDistanceAR, home);
    EXPECT_EQ(c.NPCLinksAR, links);
    EXPECT_EQ(c.NPCAttackPowerAR, attack);
    EXPECT_EQ(c.NPCPossibleIncomingAttackAR, possible);
    EXPECT_EQ(c.NPCDefenseGapAR, gap);
}

}  // namespace
