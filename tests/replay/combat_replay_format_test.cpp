/*
 * Pins down which replay texts are accepted, from cutting the HX2 section out of a longer text to
 * judging its records and caching the verdict. A text is a chain of sections separated by ~, and
 * validation looks at the HX2 one alone. Within it, unit records come first and declare what later
 * records may refer to, and Z closes it. Most tests call the validator directly with fixed table
 * sizes; the last one goes through a Game, whose ship and structure tables must be filled first.
 */
#include "replay/combat_replay_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "sim/rule_tables.h"
#include "test_support.h"

namespace {

// Types are zero-based indexes, so these counts make 21 the last ship type and 8 the last
// structure type.
constexpr int kShips = 22, kStructures = 9;

bool valid(const std::string& text) {
    return combatReplayValidate(text, kShips, kStructures);
}

// A small valid section: colours, an attacker group of 2, a defender ship, a structure with
// and one without hit points, one round with a shot and its point, a Shipyard capture.
const std::string kSection =
    "HX2;M|1|1|1|1|0|0|1|0|0;A|0|2|1|1;D|1|1|0|1;B|2|1;I|0|0;"
    "R|1|0;S|0|0|0|1|1|0|0;H|1|0|1|0|1;E|1|0;X|0;Z;";

TEST(ReplaySection, FindsTheSectionByItsMarker) {
    const std::string summary = "1|4|3|2|1|0|1|0;";
    const std::string turn = "~GV1;T|1;Z;";
    const std::string text = summary + "~" + kSection + turn;
    // The result starts at the marker, without the ~ before it, and stops before the next ~.
    EXPECT_EQ(scr_ReplaySection(text, "HX2"), kSection);
    // With no further ~, the section runs to the end of the text.
    EXPECT_EQ(scr_ReplaySection(text, "GV1"), "GV1;T|1;Z;");
    EXPECT_EQ(scr_ReplaySection(kSection, "HX2"), kSection);  // a bare section
    EXPECT_EQ(scr_ReplaySection(turn, "HX2"), "");
    // The marker has to be a whole field: HX22 and HX2X both begin with HX2 but are followed by
    // something other than a semicolon, so neither matches.
    EXPECT_EQ(scr_ReplaySection("HX22;Z;~HX2X;Z;", "HX2"), "");
    EXPECT_EQ(scr_ReplaySection("", "HX2"), "");
    EXPECT_EQ(scr_ReplaySection("HX2", "HX2"), "");
}

TEST(CombatReplayValidate, WholeTextsAndBareSectionsAgree) {
    EXPECT_TRUE(valid(kSection));
    EXPECT_TRUE(valid("1|4|3|2|1|0|1|0;~" + kSection + "~GV1;T|1;Z;"));
    // What follows the next ~ is never parsed, so another section's contents cannot spoil this
    // one.
    EXPECT_TRUE(valid(kSection + "~GV1;anything at all"));
    EXPECT_FALSE(valid("1|4|3|2|1|0|1|0;"));
    EXPECT_FALSE(valid("~GV1;T|1;Z;"));
    EXPECT_FALSE(valid(""));
    // The marker counts only at the very start or straight after a ~; here an x precedes it.
    EXPECT_FALSE(valid("x" + kSection));
}

TEST(CombatReplayValidate, RecordByRecord) {
    // One row of the table. The text in why is printed when the row fails, so it names the rule
    // being tested.
    struct Case {
        const char* body;  // what follows "HX2;"
        bool valid;
        const char* why;
    };
    // Most rows change one thing in the smallest valid body, A|0|1|0;Z;, so a failing row points
    // at one rule. The first four fields of S are side, kind, type and ordinal: S|0|0|0|1|1 is the
    // attacker's ship of type 0 with ordinal 1, which needs a declared count of at least 2. H must
    // directly follow S, H or N, and N must directly follow H; a record such as R, E or M in
    // between breaks that chain.
    const Case cases[] = {
        {"A|0|1|0;Z;", true, "one unit and Z, which counts as an event"},
        {"M|1|1|1|1|0|0|1|0|0;Z;", false, "no unit declared"},
        {"A|0|1|0;", false, "no Z"},
        {"A|0|1|0;Z", false, "a rest without ;"},
        {"", false, "empty section"},
        {"A|0|1|0;R|1|0;D|0|1|0;E|1|0;Z;", false, "unit record after an event"},
        {"A|0|1|0;R|1|0;E|1|0;M|1|1|1|1|0|0|1|0|0;Z;", true, "M after the rounds"},
        {"A|0|1|0|3;Z;", true, "A with its era"},
        {"A|0|1|0||7;Z;", true, "an empty era: the field after n is empty"},
        {"A|0|1|0|3|9;Z;", false, "A with a fifth field"},
        {"A|0|1;Z;", false, "A without its revealed field"},
        {"A|0|1|0;S|0|0|0|0|1;Z;", true, "S with five fields"},
        {"A|0|1|0;S|0|0|0|0|1|1;Z;", true, "S with six"},
        {"A|0|1|0;S|0|0|0|0|1|1|1;Z;", true, "S with seven"},
        {"A|0|1|0;S|0|0|0|0|1|1|1|0;Z;", false, "S with eight"},
        {"A|0|1|0;S|0|0|0|0|1||1;Z;", false, "crippling without critical"},
        {"A|0|-1|0;Z;", false, "minus sign"},
        {"A|0|1.5|0;Z;", false, "decimal point"},
        {"A|0|1|0;R|123456789|0;Z;", false, "nine digits"},
        {"A|0|1|0;R|12345678|0;Z;", true, "eight digits"},
        {"A|0|1|0;R||0;Z;", false, "an empty counted field"},
        {"D|3|1|0;D|3|2|0;Z;", false, "two D records of one type"},
        {"A|3|1|0;D|3|2|0;Z;", true, "A and D of one type"},
        {"B|4|0;I|4|0;Z;", true, "B and I of one structure type"},
        {"B|4|0;B|4|1;Z;", false, "two B records of one type"},
        {"A|21|1|0;Z;", true, "last ship type"},
        {"A|22|1|0;Z;", false, "ship type beyond the table"},
        {"B|8|1;Z;", true, "last structure type"},
        {"B|9|1;Z;", false, "structure type beyond the table"},
        {"A|0|1|2;Z;", false, "revealed 2"},
        {"I|0|2;Z;", false, "revealed 2 on I"},
        {"A|0|1|0;R|1|0;H|0|0|0|0|0;Z;", false, "H after R"},
        {"A|0|1|0;E|1|0;H|0|0|0|0|0;Z;", false, "H after E"},
        {"A|0|1|0;M|0|1|1|1|0|0|1|0|0;H|0|0|0|0|0;Z;", false, "H after M"},
        {"A|0|1|0;S|0|0|0|0|1;H|0|0|0|0|0;H|0|0|0|0|1;Z;", true, "H after S and after H"},
        {"A|0|1|0;S|0|0|0|0|1;N|0|0|0|0;Z;", false, "N after S"},
        {"A|0|1|0;S|0|0|0|0|1;H|0|0|0|0|0;N|0|0|0|0;H|0|0|0|0|1;Z;", true, "N after H, H after N"},
        {"A|0|1|0;S|0|0|0|0|1;H|0|0|0|0|0;N|0|0|0|0;N|0|0|0|0;Z;", false, "N after N"},
        {"A|0|1|0;S|0|0|0|0|1;H|0|0|0|0|2;Z;", false, "destroyed 2"},
        {"A|0|1|0;S|0|0|0|0|1|2;Z;", false, "critical 2"},
        {"A|0|1|0;S|0|0|0|0|1|1|2;Z;", false, "crippling 2"},
        {"A|0|2|0;S|0|0|0|1|1;Z;", true, "ordinal below the count"},
        {"A|0|2|0;S|0|0|0|2|1;Z;", false, "ordinal equal to the count"},
        {"A|0|1|0;S|0|2|0|0|1;Z;", false, "kind above 1"},
        {"A|0|1|0;S|2|0|0|0|1;Z;", false, "side above 1"},
        {"A|0|1|0;S|0|0|1|0|1;Z;", false, "undeclared type"},
        {"A|0|1|0;I|2|0;S|1|1|2|0|1;Z;", false, "structure declared only by I"},
        {"A|0|1|0;B|2|0;S|1|1|2|0|1;H|0|0|0|0|1;Z;", true, "structure declared by B"},
        {"A|2|1|0;S|0|1|2|0|1;Z;", false, "an attacker has no structures"},
        {"A|0|1|0;Z;R|1|0;", false, "record after Z"},
        {"A|0|1|0;Z;junk", false, "characters after Z"},
        {"A|0|1|0;Z;~junk", true, "text after the next ~ is ignored"},
        {"A|0|1|0;Q|1;Z;", false, "unknown letter"},
        {"A|0|1|0;;Z;", false, "empty record"},
        {"AA|0|1|0;Z;", false, "letter field longer than one"},
        {"A|0|1|0;R|1|0|;Z;", true, "empty field after the counted ones"},
        {"A|0|1|0;R|1|0|5;Z;", false, "R with a third field"},
        {"A|0|1|0;X|3|1;Z;", false, "X with a second field"},
        {"A|0|1|0;M|1|1|1|1|0|0|1|0;Z;", false, "M with eight fields"},
        {"A|0|1|0;Z|1;", false, "Z with a field"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure.
    for (const Case& c : cases)
        EXPECT_EQ(valid(std::string("HX2;") + c.body), c.valid) << c.why << ": " << c.body;
}

// Builds the long inputs for the limit tests. Reserving the full size first avoids regrowing a
// string that reaches almost 4,000,000 characters; n must not be negative, because it is converted
// to size_t.
std::string repeat(const std::string& record, int n) {
    std::string out;
    out.reserve(record.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += record;
    return out;
}

TEST(CombatReplayValidate, UnitAndEventLimits) {
    // The limit is 20,000 units, and a single record may use all of it.
    EXPECT_TRUE(valid("HX2;A|0|20000|0;Z;"));
    EXPECT_FALSE(valid("HX2;A|0|20001|0;Z;"));
    // The limit covers attackers, defenders and structures together: 10,000 + 9,999 + 1 for the B
    // record is exactly 20,000. One more defender in the next check makes 20,001.
    EXPECT_TRUE(valid("HX2;A|0|10000|0;D|0|9999|0;B|0|0;Z;"));
    EXPECT_FALSE(valid("HX2;A|0|10000|0;D|0|10000|0;B|0|0;Z;"));
    // 29,999 R records and Z are 30,000 events.
    EXPECT_TRUE(valid("HX2;A|0|1|0;" + repeat("R|1|0;", 29999) + "Z;"));
    // Z counts too, so 30,000 R records make 30,001 events.
    EXPECT_FALSE(valid("HX2;A|0|1|0;" + repeat("R|1|0;", 30000) + "Z;"));
    // M records are no events.
    EXPECT_TRUE(valid("HX2;A|0|1|0;" + repeat("M|1|1|1|1|0|0|1|0|0;", 40000) + "Z;"));
}

TEST(CombatReplayValidate, CharacterLimit) {
    // "HX2;A|0|1|0;" and "Z;" are 14 characters; 199,998 M records of 20 and one of 26
    // (a seven-digit field) fill exactly 4,000,000.
    const std::string m = "M|1|1|1|1|0|0|1|0|0;";
    const std::string head = "HX2;A|0|1|0;" + repeat(m, 199998);
    const std::string exact = head + "M|1234567|1|1|1|0|0|1|0|0;Z;";
    // An ASSERT, because the checks below mean nothing unless the text sits exactly on the limit.
    ASSERT_EQ(exact.size(), kCombatReplayMaxChars);
    EXPECT_TRUE(valid(exact));
    EXPECT_TRUE(valid("1|2|3|4|5|6|7|0;~" + exact + "~GV1;Z;"));  // the section alone counts
    // Eight digits are still a legal field, so the refusal can come only from the length, now
    // 4,000,001.
    EXPECT_FALSE(valid(head + "M|12345678|1|1|1|0|0|1|0|0;Z;"));
}

TEST(CombatReplayAvailable, CachesTheLastVerdict) {
    auto tg = makeTestGame();
    Game& g = tg->game;
    // The libraries are set up before the first query because the type ranges are taken from them.
    scr_InitShipLibrary(g, g.ClientController);
    scr_InitStructureLibrary(g, g.ClientController);
    EXPECT_FALSE(scr_CombatReplayAvailable(g, ""));
    EXPECT_TRUE(scr_CombatReplayAvailable(g, kSection));
    // The cache holds one text and its verdict, so a later query with the same text can be
    // answered without parsing it again.
    EXPECT_EQ(g.UIController.ReplayValidationText, kSection);
    EXPECT_TRUE(g.UIController.ReplayValidationResult);
    // This section declares no unit and is refused. Asking for the first text again afterwards
    // shows that the refusal did not stick to it.
    EXPECT_FALSE(scr_CombatReplayAvailable(g, "HX2;Z;"));
    EXPECT_TRUE(scr_CombatReplayAvailable(g, kSection));
    // The verdict follows the client's own tables.
    EXPECT_TRUE(scr_CombatReplayValidate(g, "HX2;A|21|1|0;Z;"));
    EXPECT_FALSE(scr_CombatReplayValidate(g, "HX2;A|22|1|0;Z;"));
}

}  // namespace
