#include "npc/npc_combat_intel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

using F = NPCCombatIntelField;
constexpr int DR1 = 1, FR1 = 2, CS1 = 3;  // ship rows
constexpr int WP = 1, BS = 6;             // structure rows
constexpr int kStructureFirst = F::FirstShip + F::PerShip * kShipTypeCount;

int shipField(int row, int k) {
    return F::FirstShip + F::PerShip * row + k;
}
int structureField(int row, int k) {
    return kStructureFirst + F::PerStructure * row + k;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t bar = text.find('|', at);
        out.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return out;
        at = bar + 1;
    }
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
    return out;
}

struct IntelRecordFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    // Seats: 1 and 2 NPCs (races 1 and 7), 3 a human (race 4).
    const int npcA = 1, npcB = 2, human = 3;

    void SetUp() override {
        worldStateCreate(g);
        worldSetStarCount(w, 4);
        w.TurnNumber = 4;
        w.HumanCustomEnabled = true;
        const int races[] = {1, 7, 4};
        const int kinds[] = {0, 0, 1};
        for (int p = 0; p < 3; ++p) {
            w.PlayerRaceIDAR[p] = races[p];
            g.ServerController.PlayerIdentityKindAR[p] = kinds[p];
        }
        w.PlayerCount = 3;
        scr_NPCCombatIntelInit(g).run();
    }
    NPCCombatIntelBattle battle(int attackerLeftRow = -1, int attackerLeft = 0,
                                int defenderLeftRow = -1, int defenderLeft = 0) {
        NPCCombatIntelBattle b;
        b.attackerShipsLeft.assign(kShipTypeCount, 0);
        b.defenderShipsLeft.assign(kShipTypeCount, 0);
        b.structureLeft.assign(kStructureTypeCount, false);
        b.structureHP.assign(kStructureTypeCount, 0);
        if (attackerLeftRow >= 0) b.attackerShipsLeft[attackerLeftRow] = attackerLeft;
        if (defenderLeftRow >= 0) b.defenderShipsLeft[defenderLeftRow] = defenderLeft;
        b.attackerSurvivors = attackerLeft;
        return b;
    }
    const std::string& stored(int player, int star) {
        return w.NPCCombatIntelTextAR(player - 1, star);
    }
    // The decoded numbers of a stored record, checked against round 4.
    std::vector<int64_t> decoded(int player, int star) {
        EXPECT_TRUE(scr_NPCCombatIntelValidate(g, stored(player, star), 3, 4, 4));
        return c.NPCCombatIntelDecodedAR;
    }
    // A valid record to mutate: NPC A attacked NPC B at star id 1 and lost.
    std::string sample() {
        NPCCombatIntelBattle b = battle(-1, 0, DR1, 2);
        b.structureLeft[BS] = true;
        b.structureHP[BS] = 3;
        EXPECT_TRUE(npcCombatIntelRecordBattle(g, 0, npcA, npcB, 4, 1, b));
        return stored(npcA, 0);
    }
};

TEST_F(IntelRecordFixture, AttackerThatLostEverythingLearnsTheDefence) {
    NPCCombatIntelBattle b = battle(-1, 0, DR1, 2);
    b.structureLeft[BS] = true;
    b.structureHP[BS] = 3;
    b.structureLeft[WP] = true;  // left but without hit points: not reported
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 0, npcA, npcB, 4, 1, b));

    const std::vector<int64_t> a = decoded(npcA, 0);
    EXPECT_EQ(a[F::Owner], npcB);
    EXPECT_EQ(a[F::OwnerRace], 7);
    EXPECT_EQ(a[F::Side], 0);
    // Race 7's Defender 1: MOV 1, ATK 1 + 2, DEF 2, CARD 2.
    EXPECT_EQ(std::vector<int64_t>(a.begin() + shipField(DR1, 0), a.begin() + shipField(DR1, 6)),
              (std::vector<int64_t>{2, 1, 3, 2, 2, 0}));
    EXPECT_EQ(a[structureField(BS, 0)], 1);
    EXPECT_EQ(a[structureField(BS, 1)], 8);  // CARD 2 x DEF 4
    EXPECT_EQ(a[structureField(WP, 0)], 0);

    const std::vector<int64_t> d = decoded(npcB, 0);
    EXPECT_EQ(d[F::Side], 1);
    EXPECT_EQ(d[F::Owner], npcB);
    for (int t = 0; t < kShipTypeCount; ++t) EXPECT_EQ(d[shipField(t, 0)], 0);
    for (int k = 0; k < kStructureTypeCount; ++k) EXPECT_EQ(d[structureField(k, 0)], 0);
}

TEST_F(IntelRecordFixture, RecordTextMatchesTheGoldenLine) {
    // NPC A (race 1) attacked NPC B (race 7) at star id 1 in round 4 and lost; two Defender 1
    // and a Base Station held the star.
    const auto golden =
        platform.files().readAll(std::string(QV_FIXTURES_DIR) + "/npc_combat_intel_record.txt");
    ASSERT_TRUE(golden.has_value());
    EXPECT_EQ(sample(), *golden);
}

TEST_F(IntelRecordFixture, WinnersAndLosersOfACapture) {
    // NPC B takes NPC A's star with three fighters left.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 1, npcB, npcA, 4, 2, battle(FR1, 3)));
    const std::vector<int64_t> loser = decoded(npcA, 1);
    EXPECT_EQ(loser[F::Owner], npcB);
    EXPECT_EQ(loser[shipField(FR1, 0)], 3);
    EXPECT_EQ(loser[shipField(FR1, 2)], 4);  // race 7 fighter ATK 2 + 2
    const std::vector<int64_t> winner = decoded(npcB, 1);
    EXPECT_EQ(winner[F::Owner], npcB);
    for (int t = 0; t < kShipTypeCount; ++t) EXPECT_EQ(winner[shipField(t, 0)], 0);
}

TEST_F(IntelRecordFixture, HumanCustomShipsAndHumanObservers) {
    const int slot = humanCustomDesignSlot(human, 1);
    w.HumanCustomDefinedAR[slot] = true;
    const int design[5] = {2, 2, 1, 1, 1};
    for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(slot, k) = design[k];
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 2, human, npcA, 4, 3, battle(CS1, 2)));
    EXPECT_EQ(stored(human, 2), "");  // humans keep no records
    const std::vector<int64_t> v = decoded(npcA, 2);
    // Race 4 (MOV +1, DEF +2) on the design: MOV 3, ATK 1, DEF 3, CARD 1, custom.
    EXPECT_EQ(std::vector<int64_t>(v.begin() + shipField(CS1, 0), v.begin() + shipField(CS1, 6)),
              (std::vector<int64_t>{2, 3, 1, 3, 1, 1}));
}

TEST_F(IntelRecordFixture, UnownedStarsAndWhichRecordIsNewer) {
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, 0, 4, 2, battle(DR1, 1)));
    EXPECT_EQ(decoded(npcA, 3)[F::Defender], 0);

    // A later battle in the round replaces the record; an earlier one or an older round not.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 4, 5, battle(-1, 0, DR1, 4)));
    EXPECT_EQ(decoded(npcA, 3)[F::Sequence], 5);
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 4, 4, battle(-1, 0, DR1, 9)));
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 3, 9, battle(-1, 0, DR1, 9)));
    EXPECT_EQ(decoded(npcA, 3)[shipField(DR1, 0)], 4);
    EXPECT_EQ(w.NPCCombatIntelRoundAR(npcA - 1, 3), 4);
    EXPECT_EQ(w.NPCCombatIntelSequenceAR(npcA - 1, 3), 5);

    // Nothing is recorded while the feature is off, or for bad sides.
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 3, npcA, npcA, 4, 6, battle()));
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 4, npcA, npcB, 4, 6, battle()));
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 3, 0, npcB, 4, 6, battle()));
    w.NPCCombatIntelVersion = 0;
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 4, 6, battle()));
}

TEST_F(IntelRecordFixture, EveryMalformedFieldIsRefused) {
    const std::string good = sample();
    ASSERT_TRUE(scr_NPCCombatIntelValidate(g, good, 3, 4, 4));
    const std::vector<std::string> base = split(good);  // [0] is the tag
    auto with = [&](int number, const std::string& value) {
        std::vector<std::string> p = base;
        p[size_t(number) + 1] = value;
        return join(p);
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"16 digits", with(F::Sequence, "1000000000000000")},
        {"empty field", with(F::Sequence, "")},
        {"minus sign", with(F::Sequence, "-1")},
        {"trailing bar", good + "|"},
        {"one field too many", good + "|0"},
        {"one field too few", good.substr(0, good.rfind('|'))},
        {"tag only", "NPCINTEL|"},
        {"other tag", "NPCINFO|" + good.substr(9)},
        {"blank inside", with(F::Sequence, " 1")},
        {"too long", with(F::Sequence, std::string(16384, '1'))},
        {"version 2", with(F::Version, "2")},
        {"observer 0", with(F::Observer, "0")},
        {"observer beyond the players", with(F::Observer, "4")},
        {"star 0", with(F::Star, "0")},
        {"star beyond the map", with(F::Star, "5")},
        {"round 0", with(F::Round, "0")},
        {"round after the check's", with(F::Round, "5")},
        {"sequence 0", with(F::Sequence, "0")},
        {"owner neither side", with(F::Owner, "3")},
        {"attacker is defender", with(F::Defender, "1")},
        {"attacker 0", with(F::Attacker, "0")},
        {"observer not a side", with(F::Attacker, "3")},
        {"side 2", with(F::Side, "2")},
        {"side 1 for the attacker", with(F::Side, "1")},
        {"ship type count", with(F::ShipTypeCount, "21")},
        {"structure type count", with(F::StructureTypeCount, "8")},
        {"owner race unknown", with(F::OwnerRace, "23")},
        {"owner race 0 for an owner", with(F::OwnerRace, "0")},
        {"custom flag 2", with(shipField(DR1, 5), "2")},
        {"present 2", with(structureField(BS, 0), "2")},
        {"power without presence", with(structureField(WP, 1), "3")},
        {"presence without power", with(structureField(BS, 1), "0")},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(scr_NPCCombatIntelValidate(g, k.text, 3, 4, 4)) << k.name;
        EXPECT_TRUE(c.NPCCombatIntelDecodedAR.empty()) << k.name;
    }
    // Fields valid on their own: the test race, a big but short number.
    EXPECT_TRUE(scr_NPCCombatIntelValidate(g, with(F::OwnerRace, "999"), 3, 4, 4));
    EXPECT_TRUE(scr_NPCCombatIntelValidate(g, with(F::Sequence, "999999999999999"), 3, 4, 4));

    // What one side may not report: the owner's own ships, the observer's own structures.
    std::vector<std::string> own = base;
    own[F::Owner + 1] = "1";
    own[F::OwnerRace + 1] = "1";
    EXPECT_FALSE(scr_NPCCombatIntelValidate(g, join(own), 3, 4, 4));
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 0, npcA, npcB, 4, 2, battle(-1, 0, DR1, 2)));
    std::vector<std::string> side1 = split(stored(npcB, 0));
    side1[structureField(BS, 0) + 1] = "1";
    side1[structureField(BS, 1) + 1] = "8";
    EXPECT_FALSE(scr_NPCCombatIntelValidate(g, join(side1), 3, 4, 4));
}

TEST_F(IntelRecordFixture, EligibleOnlyForItsObserverStarAndTheNextRound) {
    const std::string text = sample();  // NPC A, star id 1, round 4
    w.TurnNumber = 6;
    EXPECT_TRUE(scr_NPCCombatIntelEligible(g, text, npcA, 1, 5));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcA, 1, 4));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcA, 1, 6));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcB, 1, 5));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcA, 2, 5));
}

TEST_F(IntelRecordFixture, SectionRoundTripsThroughTheCheckpointLines) {
    sample();                                                                         // round 4
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 2, npcB, npcA, 3, 7, battle(FR1, 1)));  // round 3
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 2, 1, battle(FR1, 1)));  // too old
    std::vector<std::string> lines;
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    // Players in index order, stars in index order; the round-2 record is not saved.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], stored(npcA, 0));
    EXPECT_EQ(lines[1], stored(npcA, 2));
    EXPECT_EQ(lines[2], stored(npcB, 0));
    EXPECT_EQ(lines[3], stored(npcB, 2));
    EXPECT_EQ(lines[4], "NPCINTELEND|1|4");

    TestGame other;
    Game& h = other.game;
    worldStateCreate(h);
    worldSetStarCount(h.WorldState, 4);
    h.WorldState.PlayerCount = 3;
    NPCCombatIntelSectionReader reader(h.WorldState, 3, 4, 4, {0, 0, 1});
    reader.tablesRead();
    for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_TRUE(reader.recordLine(lines[i])) << i;
    ASSERT_TRUE(reader.endLine(lines.back()));
    ASSERT_TRUE(reader.finish());
    ASSERT_TRUE(npcCombatIntelRestore(h, reader.records()));
    EXPECT_EQ(h.WorldState.NPCCombatIntelVersion, 1);
    for (int p = 0; p < 2; ++p)
        for (int s : {0, 2}) {
            EXPECT_EQ(h.WorldState.NPCCombatIntelTextAR(p, s), w.NPCCombatIntelTextAR(p, s));
            EXPECT_EQ(h.WorldState.NPCCombatIntelRoundAR(p, s), w.NPCCombatIntelRoundAR(p, s));
            EXPECT_EQ(h.WorldState.NPCCombatIntelSequenceAR(p, s),
                      w.NPCCombatIntelSequenceAR(p, s));
        }
    EXPECT_EQ(h.WorldState.NPCCombatIntelTextAR(0, 3), "");
}

TEST_F(IntelRecordFixture, SavingSkipsStaleRecordsAndFailsOnlyForAnUnknownStore) {
    std::vector<std::string> lines;
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_EQ(lines, std::vector<std::string>{"NPCINTELEND|1|0"});

    sample();
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 1, npcB, npcA, 4, 2, battle(FR1, 1)));
    g.ServerController.PlayerIdentityKindAR[npcA - 1] = 1;  // seat A has passed to a human
    lines.clear();
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_EQ(lines,
              (std::vector<std::string>{stored(npcB, 0), stored(npcB, 1), "NPCINTELEND|1|2"}));
    EXPECT_TRUE(platform.log_.contains("NPCINTEL skipped player=1 star=1"));

    w.NPCCombatIntelVersion = 0;  // feature off: nothing at all
    lines.clear();
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_TRUE(lines.empty());
    w.NPCCombatIntelVersion = 2;
    EXPECT_FALSE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_EQ(g.ServerController.SaveLastError, "Invalid combat intelligence section.");
}

TEST_F(IntelRecordFixture, SaveWritesIntoTheOpenCheckpoint) {
    sample();
    const std::string path = pathJoin(platform.dataRoot(), "section.txt");
    g.ServerController.SaveFile = platform.files().textOpenWrite(path);
    ASSERT_GE(g.ServerController.SaveFile, 0);
    ASSERT_TRUE(scr_NPCCombatIntelSave(g).run());
    platform.files().textClose(g.ServerController.SaveFile);
    EXPECT_EQ(platform.files().readAll(path).value_or(""),
              stored(npcA, 0) + "\n" + stored(npcB, 0) + "\nNPCINTELEND|1|2\n");
}

TEST_F(IntelRecordFixture, SectionReaderRefusals) {
    const std::string a = sample();
    const std::string b = stored(npcB, 0);
    struct Case {
        const char* name;
        std::function<bool(NPCCombatIntelSectionReader&)> feed;
        const char* error;
    };
    const Case cases[] = {
        {"record before the tables", [&](auto& r) { return r.recordLine(a); },
         "Invalid combat intelligence section."},
        {"record after the end",
         [&](auto& r) {
             r.tablesRead();
             return r.endLine("NPCINTELEND|1|0") && r.recordLine(a);
         },
         "Invalid combat intelligence section."},
        {"invalid record",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(a + "|");
         },
         "Invalid combat intelligence record."},
        {"duplicate",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(a) && r.recordLine(a);
         },
         "Duplicate combat intelligence record."},
        {"human observer",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(b);
         },
         "Combat intelligence observer is not an NPC."},
        {"end before the tables", [&](auto& r) { return r.endLine("NPCINTELEND|1|0"); },
         "Incomplete combat intelligence section."},
        {"second end",
         [&](auto& r) {
             r.tablesRead();
             return r.endLine("NPCINTELEND|1|0") && r.endLine("NPCINTELEND|1|0");
         },
         "Incomplete combat intelligence section."},
        {"wrong count",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(a) && r.endLine("NPCINTELEND|1|2");
         },
         "Incomplete combat intelligence section."},
        {"end text",
         [&](auto& r) {
             r.tablesRead();
             return r.endLine("NPCINTELEND|1|0 ");
         },
         "Incomplete combat intelligence section."},
        {"no end",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(a) && r.finish();
         },
         "Missing combat intelligence section end."},
    };
    for (const Case& k : cases) {
        // Seat B is a human in this checkpoint.
        NPCCombatIntelSectionReader reader(w, 3, 4, 4, {0, 1, 1});
        EXPECT_FALSE(k.feed(reader)) << k.name;
        EXPECT_EQ(reader.error(), k.error) << k.name;
        EXPECT_FALSE(reader.finish()) << k.name;  // a failure stays
    }
    NPCCombatIntelSectionReader empty(w, 3, 4, 4, {0, 0, 1});
    EXPECT_TRUE(empty.finish());  // no section at all: nothing to restore
}

// The view of seat A in round 5, with the report of its round-4 battle at star id 1.
struct ApplyFixture : IntelRecordFixture {
    static constexpr int S = 0;

    void SetUp() override {
        IntelRecordFixture::SetUp();
        const std::string report = sample();
        const int n = w.StarCount;
        c.NPCPlayerID = npcA;
        c.NPCSnapshotTurn = 5;
        c.NPCKnownAR.assign(n, false);
        c.NPCIntelAR.assign(n, false);
        c.NPCFreshIntelAR.assign(n, false);
        c.NPCObservedRaceAR.assign(n, 0);
        c.NPCCombatTargetKnownAR.assign(n, false);
        c.NPCReportTextAR.assign(n, "");
        c.NPCReportStatusAR.assign(n, "NONE");
        c.NPCReportRoundAR.assign(n, 0);
        c.NPCReportSequenceAR.assign(n, 0);
        c.NPCOwnerAR.assign(n, -1);
        c.NPCUnitOwnerAR.assign(n, -1);
        c.NPCStructureDefenseAR.assign(n, 0);
        c.NPCCombatEntitiesAR.assign(n, 0);
        for (Grid<int>* grid : {&c.NPCShipCountAR, &c.NPCMovementAR, &c.NPCAttackStatAR,
                                &c.NPCDefenseStatAR, &c.NPCCARDStatAR})
            grid->resize(n, kShipTypeCount, 0);
        c.NPCCustomEstimatedAR.resize(n, kShipTypeCount, false);
        c.NPCFreshShipKnownAR.resize(n, kShipTypeCount, false);
        c.NPCStructureAR.resize(n, kStructureTypeCount, false);
        c.NPCFreshStructureKnownAR.resize(n, kStructureTypeCount, false);
        c.NPCStructurePowerAR.resize(n, kStructureTypeCount, 0);
        c.NPCReportTextAR[S] = report;
    }
    // Star S seen this round with this owner and race.
    void sight(int owner, int race) {
        c.NPCFreshIntelAR[S] = c.NPCIntelAR[S] = c.NPCKnownAR[S] = true;
        c.NPCOwnerAR[S] = owner;
        c.NPCObservedRaceAR[S] = race;
    }
};

TEST_F(ApplyFixture, AReportFillsAnUnseenStar) {
    ASSERT_TRUE(scr_NPCCombatIntelApply(g).run());
    EXPECT_EQ(c.NPCReportStatusAR[S], "APPLIED");
    EXPECT_EQ(c.NPCReportRoundAR[S], 4);
    EXPECT_EQ(c.NPCReportSequenceAR[S], 1);
    EXPECT_TRUE(c.NPCIntelAR[S] && c.NPCKnownAR[S] && c.NPCCombatTargetKnownAR[S]);
    EXPECT_EQ(c.NPCOwnerAR[S], npcB);
    EXPECT_EQ(c.NPCObservedRaceAR[S], 7);
    EXPECT_EQ(c.NPCShipCountAR(S, DR1), 2);
    EXPECT_EQ(c.NPCAttackStatAR(S, DR1), 3);
    EXPECT_EQ(c.NPCUnitOwnerAR[S], npcB);
    EXPECT_TRUE(c.NPCStructureAR(S, BS));
    EXPECT_EQ(c.NPCStructureDefenseAR[S], 8);
    EXPECT_EQ(c.NPCCombatEntitiesAR[S], 3);         // two ships and the Base Station
    EXPECT_EQ(c.NPCReportStatusAR[S + 1], "NONE");  // no report there
}

TEST_F(ApplyFixture, SightWinsWhereItKnows) {
    sight(npcB, 7);
    c.NPCFreshShipKnownAR(S, DR1) = true;  // sight counted the defenders: none
    c.NPCFreshShipKnownAR(S, FR1) = true;
    c.NPCShipCountAR(S, FR1) = 1;
    c.NPCFreshStructureKnownAR(S, WP) = true;
    c.NPCStructureAR(S, WP) = true;
    c.NPCStructurePowerAR(S, WP) = 16;
    ASSERT_TRUE(scr_NPCCombatIntelApply(g).run());
    EXPECT_EQ(c.NPCReportStatusAR[S], "APPLIED");
    EXPECT_EQ(c.NPCShipCountAR(S, DR1), 0);
    EXPECT_EQ(c.NPCStructureDefenseAR[S], 16 + 8);
    EXPECT_EQ(c.NPCCombatEntitiesAR[S], 1 + 2);  // one fighter, two structures
    EXPECT_EQ(c.NPCUnitOwnerAR[S], npcB);
}

TEST_F(ApplyFixture, ContradictedOrIneligibleReportsAreIgnored) {
    struct Case {
        const char* name;
        std::function<void(ApplyFixture&)> setup;
        const char* status;
    };
    const Case cases[] = {
        {"seen with another race", [](ApplyFixture& f) { f.sight(f.npcB, 4); },
         "VISIBLE_OWNER_CHANGED"},
        {"now the seat's own", [](ApplyFixture& f) { f.sight(f.npcA, 7); },
         "VISIBLE_OWNER_CHANGED"},
        {"seen unowned", [](ApplyFixture& f) { f.sight(0, 7); }, "VISIBLE_OWNER_CHANGED"},
        {"a round too late", [](ApplyFixture& f) { f.c.NPCSnapshotTurn = 6; }, "INELIGIBLE"},
        {"another seat's view", [](ApplyFixture& f) { f.c.NPCPlayerID = f.npcB; }, "INELIGIBLE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        k.setup(*this);
        const int owner = c.NPCOwnerAR[S];
        ASSERT_TRUE(scr_NPCCombatIntelApply(g).run());
        EXPECT_EQ(c.NPCReportStatusAR[S], k.status);
        EXPECT_EQ(c.NPCOwnerAR[S], owner);
        EXPECT_EQ(c.NPCShipCountAR(S, DR1), 0);
        EXPECT_EQ(c.NPCCombatEntitiesAR[S], 0);
    }
}

}  // namespace
