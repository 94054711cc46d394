// The race, ship and structure texts, read from a freshly created client's rule tables.
#include "screens/rules/rule_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens_fixture.h"
#include "sim/rule_tables.h"
#include "text/text.h"

namespace {

constexpr int kBastari = 1, kUnity = 2, kOrath = 19;
constexpr int kSC1 = 0, kDR1 = 1;
constexpr int kShipyard = 0, kScienceStation = 5, kBaseStation = 6;

struct RuleTextsTest : ::testing::Test {
    ScreensGame sg;
    const Game& g = sg.g;
    // Player 1 of two plays `raceId`; player 2 plays Bastari.
    void seatRace(int raceId) {
        sg.seat(0, "Ann");
        sg.seat(1, "Bo");
        sg.c().PlayerRaceIDAR[0] = raceId;
        sg.c().PlayerRaceIDAR[1] = kBastari;
    }
};

bool inEnglishTable(const std::string& text) {
    const auto entries = englishTableEntries();
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

TEST_F(RuleTextsTest, ShipLineAddsTheOwnersBonusesAndKeepsTheTableScoutingTag) {
    seatRace(kOrath);
    struct Case {
        int ship, owner, race;
        const char* line;
    };
    const Case cases[] = {
        // Bastari's extra CARD does not take the tag away: it rests on the table CARD of 1.
        {kSC1, 2, kBastari, "MOV 2   HP 1   ATK 1   DEF 4   CARD 2   Scouting (Intel 1)"},
        {kSC1, 1, kOrath, "MOV 3   HP 1   ATK 1   DEF 2   CARD 1   Scouting (Intel 2)"},
        {kDR1, 1, kUnity, "MOV 1   HP 2   ATK 1   DEF 2   CARD 2   Scouting (Intel 1)"},
        // Not a player: the table values, no race.
        {kDR1, 0, 0, "MOV 1   HP 2   ATK 1   DEF 2   CARD 2"},
        {kDR1, 3, 0, "MOV 1   HP 2   ATK 1   DEF 2   CARD 2"},
        {kDR1, -1, 0, "MOV 1   HP 2   ATK 1   DEF 2   CARD 2"},
        // No such ship type: no line at all.
        {-1, 1, 0, ""},
        {kShipTypeCount, 1, 0, ""},
    };
    for (const Case& k : cases) {
        if (k.race != 0) sg.c().PlayerRaceIDAR[size_t(k.owner - 1)] = k.race;
        EXPECT_EQ(scr_ShipStatText(g, k.ship, k.owner), k.line) << k.ship << " " << k.owner;
    }
}

TEST_F(RuleTextsTest, StructureBlockShowsEraOneIncreasesAndUpgrade) {
    seatRace(kOrath);
    EXPECT_EQ(scr_StructureStatText(g, kBaseStation, 0),
              "Era 1: HP 3   DEF 4   CARD 2   Income 2   Intel 1   Scouting#"
              "Each Era increase adds: HP +2, Income +1");
    EXPECT_EQ(scr_StructureStatText(g, kBaseStation, 1),
              "Era 1: HP 3   DEF 4   CARD 2   Income 2   Intel 2   Scouting#"
              "Each Era increase adds: HP +2, Income +1");
    EXPECT_EQ(scr_StructureStatText(g, kShipyard, 1),
              "Era 1: HP 0   DEF 0   CARD 0   Income 0   Intel 0#"
              "Era increases add no structure stats.");
    // A non-scouting structure keeps Intel 0 even for a race with a range bonus.
    EXPECT_EQ(scr_StructureStatText(g, kScienceStation, 1),
              "Era 1: HP 2   DEF 2   CARD 2   Income 5   Intel 0#"
              "Each Era increase adds: HP +1#"
              "Upgraded from Listening Post; purchasing this replaces the existing Listening "
              "Post.");
    EXPECT_EQ(scr_StructureStatText(g, -1, 0), "");
    EXPECT_EQ(scr_StructureStatText(g, kStructureTypeCount, 0), "");
}

TEST_F(RuleTextsTest, LabelsFallBackToTheBonusList) {
    EXPECT_EQ(scr_RaceAbilityLabel(g, kBastari - 1), "DEF +2, CARD +1");
    EXPECT_EQ(scr_RaceAbilityLabel(g, kOrath - 1), "MOV +1, Scouting range +1");
    EXPECT_EQ(scr_RaceAbilityLabel(g, kUnity - 1), "Scouting / Assimilation / Scrap");
    EXPECT_EQ(scr_RaceBonusText(g, kUnity - 1), "All ships have Scouting (active)");
    EXPECT_EQ(scr_RaceAbilityLabel(g, 21), "No implemented racial ability");
    EXPECT_EQ(scr_RaceAbilityText(g, 21), "Unknown race");
    EXPECT_EQ(scr_RaceLobbyDescription(g, 21), "Unknown race");
    for (int row : {-1, kRaceCount, 1000}) {
        EXPECT_EQ(scr_RaceAbilityLabel(g, row), "Unknown race");
        EXPECT_EQ(scr_RaceAbilityText(g, row), "Unknown race");
        EXPECT_EQ(scr_RaceBonusText(g, row), "Unknown race");
        EXPECT_EQ(scr_RaceLobbyDescription(g, row), "Unknown race");
    }
}

// Every selectable race reads its texts from the table: a missing key would fall back to the
// key itself and still look like text, so the table is searched instead.
TEST_F(RuleTextsTest, EveryRaceHasItsTextsInTheTable) {
    for (int row = 0; row < 21; ++row) {
        SCOPED_TRACE(row);
        const std::string text = scr_RaceAbilityText(g, row);
        const std::string lore = scr_RaceLobbyDescription(g, row);
        EXPECT_TRUE(inEnglishTable(text));
        EXPECT_TRUE(inEnglishTable(lore));
        EXPECT_NE(text, "Unknown race");
        EXPECT_NE(lore, "Unknown race");
        const size_t sentences = size_t(std::count(lore.begin(), lore.end(), '.'));
        EXPECT_GE(sentences, 3u);
        EXPECT_LE(sentences, 4u);
        EXPECT_EQ(lore.find('#'), std::string::npos);  // "#" would break the paragraph
        EXPECT_FALSE(scr_RaceAbilityLabel(g, row).empty());
    }
}

TEST_F(RuleTextsTest, ArtFramesSwapTheLastThreeRaces) {
    for (int row = 0; row < 18; ++row) EXPECT_EQ(scr_RaceArtFrame(row), row);
    EXPECT_EQ(scr_RaceArtFrame(18), 20);
    EXPECT_EQ(scr_RaceArtFrame(19), 18);
    EXPECT_EQ(scr_RaceArtFrame(20), 19);
    EXPECT_EQ(scr_RaceArtFrame(21), -1);
    EXPECT_EQ(scr_RaceArtFrame(-1), -1);
}

}  // namespace
