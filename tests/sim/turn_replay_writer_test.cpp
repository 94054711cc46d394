/*
 * Checks the text records that describe a turn's fleet moves and purchases, what each viewer may
 * see of them, and how an oversized replay is shortened. Route records come back bare and are
 * wrapped by turnReplaySection into "~GV1;" ... "Z;", while purchase and construction return a
 * finished section. Every record ends in a semicolon and separates its fields with bars.
 * Visibility decides how a route is cut: each unbroken stretch the viewer can see becomes an F
 * record followed by its N records.
 */
#include "sim/turn_replay_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/orders_world.h"

namespace {

// The star ids of each F record's N records, in order: {{1}, {3}} is two one-node runs.
std::vector<std::vector<int>> runs(const std::string& records) {
    std::vector<std::vector<int>> out;
    size_t at = 0;
    // Jumping to the semicolon after each hit keeps the scan from matching letters inside a
    // record. If no semicolon follows, at becomes npos and the next search ends the loop.
    while ((at = records.find_first_of("FN", at)) != std::string::npos) {
        if (records[at] == 'F') {
            out.emplace_back();
        } else if (!out.empty()) {
            // Skips "N|" and lets stoi stop at the next bar, so "N|3|549|183" yields 3. An N
            // before the first F is ignored, as there is no run to add it to.
            out.back().push_back(std::stoi(records.substr(at + 2)));
        }
        at = records.find(';', at);
    }
    return out;
}

std::vector<int> route(std::initializer_list<int> ids) {
    // A route carries its length in front: {2, 3, 5} becomes {3, 2, 3, 5}, and an empty route is
    // {0}.
    std::vector<int> r{int(ids.size())};
    r.insert(r.end(), ids);
    return r;
}

constexpr int kDR1 = 2;  // ship type id of row 1, an era-1 type
constexpr int kSC1 = 1;  // a scout
constexpr int kDR3 = 10;

TEST(TurnReplayRoute, OwnersViewOfAPlainMove) {
    OrdersWorld ow(5, 2);
    // Array index 1 belongs to star id 2, so the coordinates set here must reappear in the record
    // N|2|183|366.
    ow.w.StarXAR[1] = 183, ow.w.StarYAR[1] = 366;
    ow.w.StarXAR[2] = 549, ow.w.StarYAR[2] = 183;
    ow.w.StarXAR[4] = 914, ow.w.StarYAR[4] = 549;
    ow.w.PlayerPaletteAR[0] = 4;
    ow.w.PlayerTrimAR[0] = 0;
    ow.w.PlayerHighlightAR[0] = 3;
    ow.g.ServerController.PlayerTurnOrderAR[0] = 2;
    EXPECT_EQ(turnReplaySection(scr_TurnReplayRoute(ow.g, 1, kDR1, 3, route({2, 3, 5}), 1)),
              "~GV1;T|2;F|1|3|1|4|0|3|3|0;N|2|183|366;N|3|549|183;N|5|914|549;Z;");
}

TEST(TurnReplayRoute, NothingForAnUnknownTypeNoShipsOrNoRoute) {
    OrdersWorld ow(3, 2);
    EXPECT_EQ(scr_TurnReplayRoute(ow.g, 1, 999, 3, route({1, 2}), 1), "");
    EXPECT_EQ(scr_TurnReplayRoute(ow.g, 1, kDR1, 0, route({1, 2}), 1), "");
    // Both forms of "no route" are accepted: a stored length of 0, and a vector without even the
    // length.
    EXPECT_EQ(scr_TurnReplayRoute(ow.g, 1, kDR1, 3, std::vector<int>{0}, 1), "");
    EXPECT_EQ(scr_TurnReplayRoute(ow.g, 1, kDR1, 3, std::vector<int>{}, 1), "");
}

// Player 1 moves over stars 1, 2, 3 (a line 1-2-3-4-5); player 2 watches.
TEST(TurnReplayRoute, ADefenderSeesWhatItCouldSeeAndAlwaysTheArrival) {
    struct Case {
        const char* name;
        int ownerRace;
        int shipTypeId;
        bool viewerOwnsStar1;
        bool viewerGM;
        std::vector<std::vector<int>> expected;
    };
    const std::vector<Case> cases = {
        {"sees only the arrival", 1, kDR1, false, false, {{3}}},
        {"a seen, unseen, seen path is cut", 1, kDR1, true, false, {{1}, {3}}},
        {"the one who sees everything", 1, kDR1, false, true, {{1, 2, 3}}},
        // A race-10 era-3 ship is cloaked: nothing of its path but where it stopped.
        {"cloaked fleet", 10, kDR3, true, false, {{3}}},
        {"cloaked fleet, the one who sees everything", 10, kDR3, false, true, {{1, 2, 3}}},
        {"race 10 below era 3 is not cloaked", 10, kDR1, true, false, {{1}, {3}}},
    };
    for (const Case& c : cases) {
        OrdersWorld ow(5, 2);
        ow.chain({1, 2, 3, 4, 5});
        ow.w.PlayerRaceIDAR[0] = c.ownerRace;
        if (c.viewerOwnsStar1) ow.own(1, 2);
        ow.g.ServerController.PlayerGMIntelAR[1] = c.viewerGM;
        const std::string records =
            scr_TurnReplayRoute(ow.g, 1, c.shipTypeId, 4, route({1, 2, 3}), 2);
        // rfind with position 0 can match at the start alone, which makes this a prefix test.
        EXPECT_EQ(records.rfind("T|1;", 0), 0u) << c.name;
        EXPECT_EQ(runs(records), c.expected) << c.name;
        // The owner always sees its whole path.
        EXPECT_EQ(runs(scr_TurnReplayRoute(ow.g, 1, c.shipTypeId, 4, route({1, 2, 3}), 1)),
                  (std::vector<std::vector<int>>{{1, 2, 3}}))
            << c.name;
    }
}

// Viewer 2's units sit at star 5 of the line 1-2-3-4-5; can it see star 3 (index 2)?
TEST(TurnReplayCanSee, ScoutingRangeByRouteHops) {
    struct Case {
        const char* name;
        int viewerRace;
        int shipTypeId;      // ships at star 5, 0 for none
        int structureRow;    // a structure at star 5 (owned by the viewer), -1 for none
        int structureRange;  // its intel range, -1 to keep the table's
        bool sees;
    };
    const std::vector<Case> cases = {
        {"a scout sees one hop only", 1, kSC1, -1, -1, false},
        {"a race with a scouting bonus sees two hops", 19, kSC1, -1, -1, true},
        {"a ship that does not scout sees nothing", 19, kDR1, -1, -1, false},
        {"a Listening Post sees two hops", 1, 0, 4, -1, true},
        {"a structure that does not scout sees nothing", 1, 0, 1, 3, false},
    };
    for (const Case& c : cases) {
        OrdersWorld ow(5, 2);
        ow.chain({1, 2, 3, 4, 5});
        ow.w.PlayerRaceIDAR[1] = c.viewerRace;
        if (c.shipTypeId) ow.ships(5, 2, c.shipTypeId, 1);
        if (c.structureRow >= 0) {
            ow.own(5, 2);
            ow.structure(5, c.structureRow);
            if (c.structureRange >= 0)
                ow.w.StructureIntelRangeAR[size_t(c.structureRow)] = c.structureRange;
        }
        // The last argument is a zero-based star index, unlike the ids in a route, so 2 means star
        // 3.
        EXPECT_EQ(scr_TurnReplayCanSee(ow.g, 2, 2), c.sees) << c.name;
    }
}

TEST(TurnReplayCanSee, OwnUnitsGMAndOutOfRange) {
    OrdersWorld ow(3, 2);
    ow.chain({1, 2, 3});
    // Nothing is held anywhere yet, so this is the baseline that the next call changes by adding
    // units.
    EXPECT_FALSE(scr_TurnReplayCanSee(ow.g, 2, 1));
    ow.ships(2, 2, kDR1, 1);
    EXPECT_TRUE(scr_TurnReplayCanSee(ow.g, 2, 1));  // holds the units there
    EXPECT_FALSE(scr_TurnReplayCanSee(ow.g, 1, 0));
    ow.g.ServerController.PlayerGMIntelAR[0] = true;
    EXPECT_TRUE(scr_TurnReplayCanSee(ow.g, 1, 0));
    // The flag that shows everything is still set for player 1, yet an invalid star is refused:
    // the range check takes precedence.
    EXPECT_FALSE(scr_TurnReplayCanSee(ow.g, 1, 3));  // no such star
    EXPECT_FALSE(scr_TurnReplayCanSee(ow.g, 3, 0));  // no such player
    EXPECT_FALSE(scr_TurnReplayCanSee(ow.g, 0, 0));
}

TEST(TurnReplayPurchase, ShipsStructuresAndEras) {
    OrdersWorld ow(3, 2);
    ow.w.PlayerEraAR[0] = 2;
    ow.w.PlayerPaletteAR[0] = 7;
    ow.w.PlayerTrimAR[0] = 1;
    ow.w.PlayerHighlightAR[0] = 2;
    ow.g.ServerController.PlayerTurnOrderAR[0] = 3;
    // After the item and the amount come the player's era, palette, trim and highlight, then the
    // star id with its coordinates.
    EXPECT_EQ(scr_TurnReplayPurchase(ow.g, 1, 2, 5, 4), "~GV1;T|3;P|5|4|2|7|1|2|2|200|100;Z;");
    // An item from the 2000 range carries one more field at the end, the built flag, which is 1
    // for a purchase.
    EXPECT_EQ(scr_TurnReplayPurchase(ow.g, 1, 2, 2007, 1),
              "~GV1;T|3;P|2007|1|2|7|1|2|2|200|100|1;Z;");
    // Star 0 means no star and gives 0|0|0. An unknown star such as 9, below, keeps its id but
    // gets zero coordinates, so the record still has all its fields.
    EXPECT_EQ(scr_TurnReplayPurchase(ow.g, 1, 0, 1003, 1), "~GV1;T|3;P|1003|1|2|7|1|2|0|0|0;Z;");
    EXPECT_EQ(scr_TurnReplayPurchase(ow.g, 1, 9, 5, 1), "~GV1;T|3;P|5|1|2|7|1|2|9|0|0;Z;");
}

TEST(TurnReplayConstruction, AStructureRecordEndsInItsBuiltFlag) {
    OrdersWorld ow(3, 2);
    ow.w.PlayerEraAR[0] = 2;
    ow.w.PlayerPaletteAR[0] = 7;
    ow.g.ServerController.PlayerTurnOrderAR[0] = 3;
    // The structure argument is a zero-based row and the record holds 2000 + row + 1: row 6
    // becomes 2007 and row 0 becomes 2001.
    EXPECT_EQ(scr_TurnReplayConstruction(ow.g, 1, 2, 6, false),
              "~GV1;T|3;P|2007|1|2|7|0|0|2|200|100|0;Z;");
    EXPECT_EQ(scr_TurnReplayConstruction(ow.g, 1, 2, 0, true),
              "~GV1;T|3;P|2001|1|2|7|0|0|2|200|100|1;Z;");
    // A structure row that does not exist produces no text at all, not even an empty section.
    EXPECT_EQ(scr_TurnReplayConstruction(ow.g, 1, 2, 9, true), "");
}

std::string fleetRecords(int fleets) {
    // Each fleet is a complete group of T, F and two N records, 45 characters long, so the size
    // sums below can be done in whole fleets.
    std::string s;
    for (int i = 0; i < fleets; ++i) s += "T|1;F|1|3|1|4|0|3|2|0;N|1|100|50;N|2|200|100;";
    return s;
}

TEST(ReplayTextCap, ATextWithinTheLimitIsKept) {
    const std::string text =
        "1|2|1|0|0|1|0|0;~HX2;A|0|1|1|1;Z;" + turnReplaySection(fleetRecords(3));
    EXPECT_EQ(replayTextCap(text, text.size()), text);
    EXPECT_EQ(replayTextCap(text), text);
}

TEST(ReplayTextCap, DropsTheCombatReplayFirstAndKeepsTheSummary) {
    const std::string summary = "1|2|1|0|0|1|0|0;2|2|1|0|0|1|0|0;";
    const std::string combat = "~HX2;A|0|1|1|1;" + std::string(500, 'S') + "Z;";
    const std::string turn = turnReplaySection(fleetRecords(2));
    // The combat section alone is 517 characters, over the limit of 400. Without it, the summary
    // and the turn section need 129, so nothing else has to go.
    const std::string capped = replayTextCap(summary + combat + turn, 400);
    EXPECT_EQ(capped, summary + turn);
}

TEST(ReplayTextCap, TrimsTheTurnReplayToWholeFleets) {
    const std::string summary = "1|2|1|0|0|1|0|0;";
    const std::string one = fleetRecords(1);
    const std::string text = summary + "~HX2;Z;" + turnReplaySection(fleetRecords(100));
    // Room for the summary, the opening "~GV1;" (5), three and a half fleets and the closing "Z;"
    // (2): 16 + 5 + 135 + 22 + 2 = 180. Three fleets take 158 and a fourth would need 203, so the
    // half must be dropped rather than cut mid-record.
    const size_t limit = summary.size() + 5 + one.size() * 3 + one.size() / 2 + 2;
    const std::string capped = replayTextCap(text, limit);
    EXPECT_LE(capped.size(), limit);
    EXPECT_EQ(capped, summary + turnReplaySection(fleetRecords(3)));
}

TEST(ReplayTextCap, TheDefaultLimitIsWhatReadersAccept) {
    const std::string big =
        "~HX2;" + std::string(200000, 'S') + "Z;" + turnReplaySection(fleetRecords(1));
    // With no summary in front, the result is the turn section by itself.
    EXPECT_EQ(replayTextCap(big), turnReplaySection(fleetRecords(1)));
    const std::string huge = turnReplaySection(fleetRecords(5000));
    const std::string capped = replayTextCap(huge);
    EXPECT_LE(capped.size(), kReplayTextLimit);
    // Trimming must not be wasteful: if the result were shorter than the limit by a whole fleet or
    // more, another fleet would have fitted.
    EXPECT_GT(capped.size(), kReplayTextLimit - fleetRecords(1).size());
    // The end marker has to survive trimming, so its two characters must be reserved before fleets
    // are counted.
    EXPECT_EQ(capped.substr(capped.size() - 2), "Z;");
}

}  // namespace
