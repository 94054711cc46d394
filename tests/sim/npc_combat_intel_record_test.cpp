/*
 * Checks the text records that NPCs keep of battles at a star. A test gives the ships and
 * structures left after a battle, records it for both sides, then decodes the stored text into
 * numbers read by field. A record is written from one observer's side: whoever does not hold the
 * star afterwards learns the holder's ships and structures, while the holder's own record lists
 * none. Further tests cover which record is kept, which texts are refused as malformed, and for
 * whom and when a record counts.
 */
#include "sim/npc_combat_intel_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "platform/files.h"
#include "sim/npc_intel_world.h"
#include "test_support.h"

namespace {

using namespace intel_world;
using F = NPCCombatIntelField;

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
    // This strength comes from the stats and not from the 3 hit points left; those only let the
    // structure be reported.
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
    // The attacker now holds the star, so the roles turn: the defender is the one that learns
    // something.
    EXPECT_EQ(loser[F::Owner], npcB);
    EXPECT_EQ(loser[shipField(FR1, 0)], 3);
    EXPECT_EQ(loser[shipField(FR1, 2)], 4);  // race 7 fighter ATK 2 + 2
    const std::vector<int64_t> winner = decoded(npcB, 1);
    EXPECT_EQ(winner[F::Owner], npcB);
    for (int t = 0; t < kShipTypeCount; ++t) EXPECT_EQ(winner[shipField(t, 0)], 0);
}

TEST_F(IntelRecordFixture, HumanCustomShipsAndHumanObservers) {
    const int slot = humanCustomDesignSlot(human, 1);
    // The record has to use the design of the human attacker and then add the race: MOV 2 + 1 = 3
    // and DEF 1 + 2 = 3.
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
    // Defender 0 means the star had no owner; an attacker 0 is refused further down.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, 0, 4, 2, battle(DR1, 1)));
    EXPECT_EQ(decoded(npcA, 3)[F::Defender], 0);

    // A later battle in the round replaces the record; an earlier one or an older round not.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 4, 5, battle(-1, 0, DR1, 4)));
    EXPECT_EQ(decoded(npcA, 3)[F::Sequence], 5);
    // Records are ranked by round, then by sequence: (4, 4) loses to the stored (4, 5), and so
    // does (3, 9) despite its higher sequence. Both calls still return true; only the stored
    // record tells that they were passed over.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 4, 4, battle(-1, 0, DR1, 9)));
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 3, 9, battle(-1, 0, DR1, 9)));
    EXPECT_EQ(decoded(npcA, 3)[shipField(DR1, 0)], 4);
    EXPECT_EQ(w.NPCCombatIntelRoundAR(npcA - 1, 3), 4);
    EXPECT_EQ(w.NPCCombatIntelSequenceAR(npcA - 1, 3), 5);

    // Nothing is recorded while the feature is off, or for bad sides.
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 3, npcA, npcA, 4, 6, battle()));
    // The map has star ids 1 to 4, so index 4 is just past its end.
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 4, npcA, npcB, 4, 6, battle()));
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 3, 0, npcB, 4, 6, battle()));
    w.NPCCombatIntelVersion = 0;
    EXPECT_FALSE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 4, 6, battle()));
}

TEST_F(IntelRecordFixture, EveryMalformedFieldIsRefused) {
    const std::string good = sample();
    // The last three arguments are the limits of the check: 3 players, 4 stars and round 4.
    ASSERT_TRUE(scr_NPCCombatIntelValidate(g, good, 3, 4, 4));
    const std::vector<std::string> base = split(good);  // [0] is the tag
    // Changes one field in a copy of the sample; the + 1 skips the tag, which is not counted as a
    // field.
    auto with = [&](int number, const std::string& value) {
        std::vector<std::string> p = base;
        p[size_t(number) + 1] = value;
        return join(p);
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // In the sample player 1 attacked player 2 and is the observer, so an owner 3 is neither side,
    // and an attacker 3 leaves the observer outside the battle. Numbers may have 15 digits at
    // most, so the first row is one too long. Presence and strength of a structure must agree:
    // both zero or both above.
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
        // A refusal must leave no decoded numbers that a caller could take for this text's.
        EXPECT_TRUE(c.NPCCombatIntelDecodedAR.empty()) << k.name;
    }
    // Fields valid on their own: the test race, a big but short number.
    EXPECT_TRUE(scr_NPCCombatIntelValidate(g, with(F::OwnerRace, "999"), 3, 4, 4));
    EXPECT_TRUE(scr_NPCCombatIntelValidate(g, with(F::Sequence, "999999999999999"), 3, 4, 4));

    // What one side may not report: the owner's own ships, the observer's own structures.
    std::vector<std::string> own = base;
    // Owner and race are changed together so that they fit the observer; the text is refused
    // because it still lists the holder's ships.
    own[F::Owner + 1] = "1";
    own[F::OwnerRace + 1] = "1";
    EXPECT_FALSE(scr_NPCCombatIntelValidate(g, join(own), 3, 4, 4));
    // A newer battle without structures. npcB holds the star, so even a matching pair of presence
    // 1 and strength 8 is refused in its own record.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 0, npcA, npcB, 4, 2, battle(-1, 0, DR1, 2)));
    std::vector<std::string> side1 = split(stored(npcB, 0));
    side1[structureField(BS, 0) + 1] = "1";
    side1[structureField(BS, 1) + 1] = "8";
    EXPECT_FALSE(scr_NPCCombatIntelValidate(g, join(side1), 3, 4, 4));
}

TEST_F(IntelRecordFixture, EligibleOnlyForItsObserverStarAndTheNextRound) {
    const std::string text = sample();  // NPC A, star id 1, round 4
    w.TurnNumber = 6;
    // A round 4 record counts for round 5 only. The round asked for decides, not the current turn:
    // TurnNumber is 6 here, yet asking for 5 passes and for 6 fails.
    EXPECT_TRUE(scr_NPCCombatIntelEligible(g, text, npcA, 1, 5));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcA, 1, 4));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcA, 1, 6));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcB, 1, 5));
    EXPECT_FALSE(scr_NPCCombatIntelEligible(g, text, npcA, 2, 5));
}

}  // namespace
