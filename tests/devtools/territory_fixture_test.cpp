/*
 * Checks which texts the territory fixture parser accepts. A valid fixture is built from the
 * game's own rule tables, edited as JSON and dumped to text, so a refusal can be put down to the
 * edit. The parser yields either a whole scenario or nothing, and the host game serves here only
 * as the source of the tables.
 */
#include "devtools/territory_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/plain_host_game.h"
#include "territory_fixture_json.h"

namespace {

using Json = nlohmann::json;

TEST(TerritoryFixture, AValidFixtureParsesWhole) {
    PlainHostGame h;
    Json f = validFixture(h.w);
    f["players"][1]["orders"] = {
        std::vector<int>{1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Ships and their owner are set together, because a unit owner on a star without ships is
    // refused.
    f["stars"][5]["ships"][0] = 2;
    f["stars"][5]["unit_owner"] = 2;
    std::string why;
    const auto parsed = territoryScenarioParse(f.dump() + "\n", h.w, &why);
    ASSERT_TRUE(parsed) << why;
    EXPECT_EQ(parsed->players.size(), 2u);
    // The last star of the chain has a link back and none onward.
    EXPECT_EQ(parsed->stars[799].links, std::vector<int>{798});
    EXPECT_EQ(parsed->stars[5].ships[0], 2);
    EXPECT_EQ(parsed->players[0].knowledge[3], 7);
    EXPECT_EQ(parsed->players[1].orders.size(), 1u);
    EXPECT_EQ(parsed->deckPosition, 52);
}

TEST(TerritoryFixture, EachBrokenRuleRefusesTheWholeFixture) {
    PlainHostGame h;
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        // Cases marked true sit just inside a limit, such as x = 12800 beside 12801, and pin where
        // it lies.
        bool valid = false;
    };
    const Case cases[] = {
        {"799 stars", [](Json& f) { f["stars"].erase(799); }},
        {"51 players",
         [](Json& f) {
             // Two players are there already, so 49 more make 51.
             for (int i = 0; i < 49; ++i) f["players"].push_back(f["players"][1]);
         }},
        {"a wrong star id", [](Json& f) { f["stars"][10]["id"] = 10; }},
        {"a self link", [](Json& f) { f["stars"][3]["links"].push_back(3); }},
        {"a link without its reverse", [](Json& f) { f["stars"][3]["links"].push_back(100); }},
        {"a link twice", [](Json& f) { f["stars"][0]["links"].push_back(1); }},
        {"x of 12801", [](Json& f) { f["stars"][7]["x"] = 12801; }},
        {"x of 12800", [](Json& f) { f["stars"][7]["x"] = 12800; }, true},
        {"an owner beyond the players", [](Json& f) { f["stars"][7]["owner"] = 3; }},
        {"a race outside the table", [](Json& f) { f["players"][0]["race"] = 998; }},
        {"era 6", [](Json& f) { f["players"][0]["era"] = 6; }},
        {"credits beyond the snapshot's", [](Json& f) { f["players"][0]["credits"] = 1000001; }},
        {"knowledge short of a star", [](Json& f) { f["players"][0]["knowledge"].erase(0); }},
        {"an order of 22 numbers",
         [](Json& f) { f["players"][1]["orders"] = {std::vector<int>(22, 0)}; }},
        {"an order naming star 801",
         [](Json& f) {
             // The row has the full 23 numbers, so its length is not what gets it refused; star
             // 801 is one past the last id.
             std::vector<int> row(23, 0);
             row[0] = 801;
             row[2] = 1;
             f["players"][1]["orders"] = {row};
         }},
        {"a seat twice in the turn order",
         [](Json& f) {
             f["turn_order"] = {1, 1};
         }},
        {"a turn order naming no seat", [](Json& f) { f["turn_order"] = {2}; }},
        {"round 20", [](Json& f) { f["round"] = 20; }},
        {"a missing key", [](Json& f) { f.erase("seed"); }},
        {"a text for a number", [](Json& f) { f["stars"][0]["income"] = "1"; }},
        {"deck_position 51 without a deck", [](Json& f) { f["deck_position"] = 51; }},
        {"deck_position 51 with 52 ranks",
         [](Json& f) {
             // The same position is refused without a deck, so the ranks are what make this case
             // valid.
             f["deck_position"] = 51;
             f["deck"] = std::vector<int>(52, 13);
         },
         true},
        {"a rank of 14",
         [](Json& f) {
             f["deck_position"] = 0;
             f["deck"] = std::vector<int>(52, 14);
         }},
        {"a unit owner without ships", [](Json& f) { f["stars"][9]["unit_owner"] = 1; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a fresh fixture, so edits never add up.
        Json f = validFixture(h.w);
        k.edit(f);
        EXPECT_EQ(territoryScenarioParse(f.dump(), h.w).has_value(), k.valid);
    }
}

TEST(TerritoryFixture, OnlyOneLineOfJsonIsAFixture) {
    PlainHostGame h;
    const std::string line = validFixture(h.w).dump();
    // One closing newline is allowed, a second is not.
    EXPECT_TRUE(territoryScenarioParse(line + "\n", h.w));
    EXPECT_FALSE(territoryScenarioParse(line + "\n\n", h.w));
    // dump(1) spreads the same valid content over indented lines, so only the layout can be the
    // cause of the refusal.
    EXPECT_FALSE(territoryScenarioParse(validFixture(h.w).dump(1), h.w));
    EXPECT_FALSE(territoryScenarioParse("[1, 2]", h.w));
    EXPECT_FALSE(territoryScenarioParse("{\"version\": 1", h.w));
}

}  // namespace
