/*
 * Lays out small galaxies, runs perception for one seat and compares the resulting view `c` with
 * what that seat may know. The order is always world first, then perceive, then the checks,
 * because perception reads the world `w` and the server's tables and leaves its result in the
 * shared `c`. The cases cover what sight shows, custom ship stats, combat reports, links and home
 * distances, budgets and refused seats. The last test also runs the power and reachability crawls,
 * to show that facts hidden from the seat do not leak into values derived from the view.
 */
#include "npc/npc_perception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "npc/npc_combat_intel.h"
#include "npc/npc_threat.h"
#include "npc_view_world.h"
#include "sim/npc_combat_intel_record.h"

namespace {

using namespace npc_world;

// Star 0 is the seat's home; the test's star 1 is seen. Seat 1: NPC race 1; seat 2: the
// rival of the case; seat 3: NPC race 4.
struct SightFixture : ViewWorld {
    // P, Rival and Third are player ids, which start at 1, while X is a star index, which starts
    // at 0. Per-player tables are therefore read at id minus one.
    static constexpr int P = 1, Rival = 2, Third = 3, X = 1;
    // Lays out the whole galaxy anew, so it can run once per case. Seats get their ids from the
    // order of the seat calls; the arguments are race, identity kind, era and home star.
    void setUpSight(int rivalRace, int rivalEra) {
        build(2);
        seat(1, 0, 1, 0);
        seat(rivalRace, 0, rivalEra);
        seat(4);
        link(0, 1);
        own(0, P);
        see(P, {X});
    }
};

TEST_F(SightFixture, WhatSightShowsOfLowProfileRacesAndHiddenStructures) {
    struct Case {
        const char* name;
        int rivalRace, rivalEra;
        std::function<void(SightFixture&)> setup;
        int owner, race, fighters, unitOwner;
        bool typesKnown, target, probe;
        int structure;  // the row whose flags are checked
        bool sighted;   // its presence or absence is known
        bool standing;
        int defense, entities;
    };
    const Case cases[] = {
        {"race-17 rival with its fleet", 17, 3,
         [](SightFixture& f) {
             // The three fighters read as 0 with their types unknown, and a probe is required. The
             // structure still shows: 16 defence and one entity.
             f.own(X, Rival);
             f.ships(X, Rival, FR1, 3);
             f.stand(X, WP);
         },
         Rival, 17, 0, 0, false, false, true, WP, true, true, 16, 1},
        {"race-17 rival from era 4 hides its structures", 17, 4,
         [](SightFixture& f) {
             // One era later the structure is hidden as well. It is reported as not known rather
             // than as absent, so its defence adds nothing.
             f.own(X, Rival);
             f.ships(X, Rival, FR1, 3);
             f.stand(X, WP);
         },
         Rival, 17, 0, 0, false, false, true, WP, false, false, 0, 0},
        {"race-21 fleet on a third race's star", 21, 1,
         [](SightFixture& f) {
             // Here the fleet leaves no trace: the types count as known with 0 ships and no probe
             // is asked for, since the owner the seat sees is race 4.
             f.own(X, Third);
             f.ships(X, Rival, FR1, 3);
         },
         Third, 4, 0, 0, true, true, false, WP, true, false, 0, 0},
        {"race-21 owner shows its structures at era 5", 21, 5,
         [](SightFixture& f) {
             f.own(X, Rival);
             f.ships(X, Rival, FR1, 2);
             f.stand(X, WP);
         },
         Rival, 21, 0, 0, false, false, true, WP, true, true, 16, 1},
        {"asteroid base on a rival's star", 4, 1,
         [](SightFixture& f) {
             // Unlike the hidden structures of race 17, the base gives no hint of itself beyond
             // its own unknown flag: the star stays a known target and needs no probe.
             f.own(X, Rival);
             f.stand(X, AB);
         },
         Rival, 4, 0, 0, true, true, false, AB, false, false, 0, 0},
        {"asteroid base on the seat's own star", 4, 1,
         [](SightFixture& f) {
             f.own(X, P);
             f.stand(X, AB);
         },
         P, 1, 0, 0, true, true, false, AB, true, true, 12, 1},
        {"a shipyard stands but does not fight", 4, 1,
         [](SightFixture& f) {
             // The structure is seen and flagged, yet adds neither defence nor a combat entity.
             f.own(X, Rival);
             f.stand(X, SY);
         },
         Rival, 4, 0, 0, true, true, false, SY, true, true, 0, 0},
        {"an ordinary rival fleet", 4, 1,
         [](SightFixture& f) {
             f.own(X, Rival);
             f.ships(X, Rival, FR1, 3);
         },
         Rival, 4, 3, Rival, true, true, false, WP, true, false, 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setUpSight(k.rivalRace, k.rivalEra);
        k.setup(*this);
        ASSERT_TRUE(perceive(P));
        EXPECT_EQ(c.NPCOwnerAR[X], k.owner);
        EXPECT_EQ(c.NPCObservedRaceAR[X], k.race);
        EXPECT_EQ(c.NPCShipCountAR(X, FR1), k.fighters);
        EXPECT_EQ(c.NPCUnitOwnerAR[X], k.unitOwner);
        // The flag covers the whole row of types, including those with no ships, so a count of 0
        // can be told apart from a count nobody made.
        for (int t = 0; t < kShipTypeCount; ++t)
            ASSERT_EQ(c.NPCFreshShipKnownAR(X, t), k.typesKnown) << t;
        EXPECT_EQ(c.NPCCombatTargetKnownAR[X], k.target);
        EXPECT_EQ(c.NPCProbeRequiredAR[X], k.probe);
        EXPECT_EQ(c.NPCStructureAR(X, k.structure), k.standing);
        EXPECT_EQ(c.NPCFreshStructureKnownAR(X, k.structure), k.sighted);
        EXPECT_EQ(c.NPCStructureDefenseAR[X], k.defense);
        EXPECT_EQ(c.NPCCombatEntitiesAR[X], k.entities);
        EXPECT_TRUE(c.NPCIntelAR[X] && c.NPCKnownAR[X]);
    }
}

TEST_F(SightFixture, CustomShipsOfNPCRivalsComeFromTheCatalogOfHumansFromTheTable) {
    struct Case {
        const char* name;
        int rivalKind;
        int catalogVersion;
        int mov, atk, def, card;
        // Set only for the human rival. With the catalog off an NPC rival gets the same table
        // numbers, but they are not marked as an estimate.
        bool estimated;
    };
    // Race 7 (Gorvak): attack +2. Its era-1 design is 1, 2, 1, 2, 1; the table's Custom 1 is
    // movement 2, defence 1, attack 1, CARD 1.
    const Case cases[] = {
        {"NPC rival, catalog on", 0, 1, 1, 4, 1, 1, false},
        {"NPC rival, catalog off", 0, 0, 2, 3, 1, 1, false},
        {"human rival", 1, 1, 2, 3, 1, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setUpSight(7, 1);
        // setUpSight seats the rival with kind 0, so the case's kind has to be written after it.
        server.PlayerIdentityKindAR[Rival - 1] = k.rivalKind;
        w.NPCCustomShipCatalogVersion = k.catalogVersion;
        own(X, Rival);
        ships(X, Rival, CS1, 2);
        ASSERT_TRUE(perceive(P));
        EXPECT_EQ(c.NPCShipCountAR(X, CS1), 2);
        EXPECT_EQ(c.NPCMovementAR(X, CS1), k.mov);
        // Race 7 adds 2 to the base attack: the catalog design's 2 gives 4, the table's 1 gives 3.
        EXPECT_EQ(c.NPCAttackStatAR(X, CS1), k.atk);
        EXPECT_EQ(c.NPCDefenseStatAR(X, CS1), k.def);
        EXPECT_EQ(c.NPCCARDStatAR(X, CS1), k.card);
        EXPECT_EQ(c.NPCCustomEstimatedAR(X, CS1), k.estimated);
    }
}

TEST_F(SightFixture, AStarKnownOnlyFromACombatReportBecomesSeen) {
    setUpSight(7, 1);
    // Takes back the sight of star 1 that setUpSight gave, so that the battle report is the only
    // source left.
    server.PlayerKnownStarAR.fill(false);
    server.PlayerCurrentIntelAR.fill(false);
    own(X, Rival);
    ships(X, Rival, DR1, 2);
    scr_NPCCombatIntelInit(g).run();
    // Last round the seat attacked star 1 and lost; two Defenders held it.
    NPCCombatIntelBattle battle;
    battle.attackerShipsLeft.assign(kShipTypeCount, 0);
    battle.defenderShipsLeft.assign(kShipTypeCount, 0);
    battle.defenderShipsLeft[DR1] = 2;
    battle.structureLeft.assign(kStructureTypeCount, false);
    battle.structureHP.assign(kStructureTypeCount, 0);
    // The battle is dated one round back, which is still recent enough to be applied.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, X, P, Rival, w.TurnNumber - 1, 1, battle));
    ASSERT_TRUE(perceive(P));
    EXPECT_EQ(c.NPCReportStatusAR[X], "APPLIED");
    EXPECT_TRUE(c.NPCKnownAR[X] && c.NPCIntelAR[X] && c.NPCCombatTargetKnownAR[X]);
    // Known and intel are set while fresh is not: this is how the view tells a star filled in from
    // a report from one seen this round.
    EXPECT_FALSE(c.NPCFreshIntelAR[X]);
    EXPECT_EQ(c.NPCOwnerAR[X], Rival);
    EXPECT_EQ(c.NPCShipCountAR(X, DR1), 2);
    EXPECT_EQ(c.NPCAttackStatAR(X, DR1), 1 + 2);  // Gorvak attack bonus
    EXPECT_EQ(c.NPCCombatEntitiesAR[X], 2);
}

// Routes: 0-1, 1-2, 2-3, 0-4, 1-5. Known routes: 0, 1, 3. Star 5 is unknown.
struct LinkFixture : ViewWorld {
    static constexpr int P = 1;
    void SetUp() override {
        build(6);
        seat(1, 0, 1, 0);
        link(0, 1);
        link(1, 2);
        link(2, 3);
        link(0, 4);
        link(1, 5);
        for (int s : {0, 1, 3}) own(s, P);
        // Stars 2 and 4 are known below, but their routes are not; star 5 gets neither.
        routesKnown(P, {0, 1, 3});
        know(P, {2, 4});
    }
};

TEST_F(LinkFixture, LinksNeedOneEndsRoutesAndHomeDistancesBoth) {
    ASSERT_TRUE(perceive(P));
    // Link 0-4 is listed at both ends although only star 0's routes are known. Link 1-5 is missing
    // even though star 1's routes are known, because star 5 itself is unknown.
    const std::vector<std::vector<int>> links = {{1, 4}, {0, 2}, {1, 3}, {2}, {0}, {}};
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(c.NPCLinksAR[s], links[s]) << s;
        EXPECT_EQ(c.NPCLinkCountAR[s], static_cast<int>(links[s].size())) << s;
    }
    // Star 3 is the seat's, but the only way there crosses star 2 whose routes are unknown.
    EXPECT_EQ(c.NPCHomeStar, 0);
    // Star 4 is linked to the home star and still gets -1: the seat neither owns it nor knows its
    // routes.
    EXPECT_EQ(c.NPCHomeDistanceAR, (std::vector<int>{0, 1, -1, -1, -1, -1}));

    // The search runs from the home star even when the seat has lost it.
    own(0, 0);
    ASSERT_TRUE(perceive(P));
    // The lost home star has no distance of its own any more, but star 1 is still counted from it
    // and stays at 1.
    EXPECT_EQ(c.NPCHomeDistanceAR, (std::vector<int>{-1, 1, -1, -1, -1, -1}));

    // These lie just outside the valid indices 0 to 5. Perception still succeeds, but without a
    // home star no distance can be given.
    for (int home : {-1, 6}) {
        server.NPCOriginalHomeStarAR[P - 1] = home;
        ASSERT_TRUE(perceive(P));
        EXPECT_EQ(c.NPCHomeStar, -1);
        EXPECT_EQ(c.NPCHomeDistanceAR, std::vector<int>(6, -1));
    }
}

TEST_F(LinkFixture, ScalarsComeFromTheCaptureAndTheRaceDecidesScrap) {
    seat(2, 0, 3);  // player 2: race 2 pays in scrap
    seat(4, 1);     // player 3: a human
    w.PlayerCreditsAR = {70, 40, 10};
    w.PlayerScrapAR = {5, 30, 0};
    // The assignments above leave only three entries, so both tables are brought back to their
    // full length, with zeros for the other seats.
    w.PlayerCreditsAR.resize(kMaxHumanPlayers);
    w.PlayerScrapAR.resize(kMaxHumanPlayers);
    ASSERT_TRUE(perceive(P));
    EXPECT_TRUE(c.NPCSnapshotReady);
    EXPECT_EQ(c.NPCSnapshotTurn, 3);
    EXPECT_EQ(c.NPCStarCount, 6);
    EXPECT_EQ(c.NPCShipTypeCount, kShipTypeCount);
    EXPECT_EQ(c.NPCBudget, 70);
    EXPECT_EQ(c.NPCScrapBudget, 0);  // race 1 never pays in scrap
    // The index is the race number minus one: race 1 gives 0 here and race 2 gives 1 below.
    EXPECT_EQ(c.NPCRaceIndex, 0);
    // Leftovers of a trial plan, put here so that the next perceive has something to clear.
    c.NPCProjectedCapturedAR[2] = true;
    c.NPCTrialCaptureStar = 2;

    ASSERT_TRUE(perceive(2));
    EXPECT_EQ(c.NPCBudget, 40);
    EXPECT_EQ(c.NPCScrapBudget, 30);
    EXPECT_EQ(c.NPCPlannedScrap, 30);
    EXPECT_EQ(c.NPCEra, 3);
    EXPECT_EQ(c.NPCRaceIndex, 1);
    EXPECT_EQ(c.NPCTrialCaptureStar, -1);
    EXPECT_EQ(c.NPCProjectedCapturedAR, std::vector<char>(6, 0));
    EXPECT_EQ(c.NPCHomeStar, -1);

    // A human seat or an id outside the galaxy: refused, and of the view only the player id
    // and the trial capture star change.
    const std::vector<int> owners = c.NPCOwnerAR;
    // Seat 3 is the human; 0 and 4 lie on either side of the valid ids 1 to 3.
    for (int id : {3, 0, 4}) {
        SCOPED_TRACE(id);
        c.NPCTrialCaptureStar = 5;
        EXPECT_FALSE(perceive(id));
        EXPECT_FALSE(c.NPCSnapshotReady);
        EXPECT_EQ(c.NPCPlayerID, id);
        EXPECT_EQ(c.NPCTrialCaptureStar, -1);
        // Still seat 2's budget: a refused call leaves old values behind, so the view may be used
        // only while NPCSnapshotReady is set.
        EXPECT_EQ(c.NPCBudget, 40);
        EXPECT_EQ(c.NPCOwnerAR, owners);
    }
}

// The whole view and both crawls, as one comparable record.
struct ViewCopy {
    std::vector<bool> known, intel, routes, fresh, self, target, probe, frontier;
    std::vector<int> owner, unitOwner, race, freshRace, defense, entities, home, linkCount;
    std::vector<std::vector<int>> links;
    std::vector<std::string> reports, statuses;
    Grid<int> count, mov, atk, def, card, power;
    Grid<bool> estimated, typeKnown, standing, pending, structureKnown;
    std::vector<double> attackPower, defensePower, friendly, incoming, possible, required, gap;
    int budget = 0, scrap = 0, era = 0, raceIndex = 0, homeStar = 0;
    // Compares the members declared above and nothing else. A new view field is covered only once
    // it has a member here and an initialiser below. The doubles are compared exactly, without a
    // tolerance.
    bool operator==(const ViewCopy&) const = default;

    // Holds values rather than references, because the next perceive overwrites the same
    // controller.
    explicit ViewCopy(const obj_SimulationController& c)
        : known(c.NPCKnownAR),
          intel(c.NPCIntelAR),
          routes(c.NPCConnectionsKnownAR),
          fresh(c.NPCFreshIntelAR),
          self(c.NPCFreshSelfAR),
          target(c.NPCCombatTargetKnownAR),
          probe(c.NPCProbeRequiredAR),
          frontier(c.NPCFrontierAR),
          owner(c.NPCOwnerAR),
          unitOwner(c.NPCUnitOwnerAR),
          race(c.NPCObservedRaceAR),
          freshRace(c.NPCFreshRaceAR),
          defense(c.NPCStructureDefenseAR),
          entities(c.NPCCombatEntitiesAR),
          home(c.NPCHomeDistanceAR),
          linkCount(c.NPCLinkCountAR),
          links(c.NPCLinksAR),
          reports(c.NPCReportTextAR),
          statuses(c.NPCReportStatusAR),
          count(c.NPCShipCountAR),
          mov(c.NPCMovementAR),
          atk(c.NPCAttackStatAR),
          def(c.NPCDefenseStatAR),
          card(c.NPCCARDStatAR),
          power(c.NPCStructurePowerAR),
          estimated(c.NPCCustomEstimatedAR),
          typeKnown(c.NPCFreshShipKnownAR),
          standing(c.NPCStructureAR),
          pending(c.NPCStructurePendingAR),
          structureKnown(c.NPCFreshStructureKnownAR),
          attackPower(c.NPCAttackPowerAR),
          defensePower(c.NPCDefensePowerAR),
          friendly(c.NPCFriendlyDefenseAR),
          incoming(c.NPCIncomingAttackAR),
          possible(c.NPCPossibleIncomingAttackAR),
          required(c.NPCRequiredDefenseAR),
          gap(c.NPCDefenseGapAR),
          budget(c.NPCBudget),
          scrap(c.NPCScrapBudget),
          era(c.NPCEra),
          raceIndex(c.NPCRaceIndex),
          homeStar(c.NPCHomeStar) {}
};

struct FogFixture : ViewWorld {
    ViewCopy viewOf(bool fogged) {
        buildSampleGalaxy(fogged);
        EXPECT_TRUE(perceive(1));
        // The crawls work on the view, so they have to follow perceive.
        EXPECT_TRUE(scr_NPCCrawlPower(g).run());
        EXPECT_TRUE(scr_NPCCrawlReachability(g).run());
        return ViewCopy(c);
    }
};

TEST_F(FogFixture, WhatTheSeatCannotSeeChangesNothingItPerceives) {
    const ViewCopy plain = viewOf(false);
    // Has to run second: it rebuilds the world, and the checks on `w` below need the fogged galaxy
    // to be the one left in place.
    const ViewCopy fogged = viewOf(true);
    EXPECT_TRUE(plain == fogged);
    // The differences are really there, behind the fog.
    EXPECT_NE(w.StarOwnerAR[9], 0);
    EXPECT_EQ(w.StarShipCountAR(15, FR1), 7);
    EXPECT_TRUE(w.StarStructureAR(12, AB));
    // The world holds 7 fighters at star 15 and the view shows 0. As the two views are equal, this
    // holds for the fogged one too.
    EXPECT_EQ(plain.count(15, FR1), 0);
    EXPECT_EQ(plain.owner[6], -1);
    EXPECT_FALSE(plain.standing(12, AB));
}

}  // namespace
