/*
 * Checks the rules for names, the number of seats for a map size and the opaque id pair given to a
 * seat. The id test fixes the clock and the random seed, so the expected day number and the first
 * random draw are known before scr_AssignOpaquePlayerID runs.
 */
#include "net/seat_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "test_support.h"

namespace {

struct NameCase {
    std::string name;
    bool galaxy;  // without the identity rules
    bool player;  // with them
};

TEST(NameRule, GalaxyAndPlayerNames) {
    // The base rule takes 1 to 24 plain printable characters that are not all spaces. The identity
    // rules also want three letters or digits, no space at either end, and not NPC in any letter
    // case; "N P C" passes because only the whole name is compared.
    const NameCase cases[] = {
        {"Al", true, false},
        {"   ", false, false},
        {"!!!", true, false},
        {"NPC", true, false},
        {"npc", true, false},
        {"nPc", true, false},
        {" Bob", true, false},
        {"Bob ", true, false},
        {"N P C", true, true},
        {"NPC1", true, true},
        {"Bob", true, true},
        {"a-b-c", true, true},
        {"ab!", true, false},  // two letters or digits only
        {"", false, false},
        {std::string(24, 'x'), true, true},
        {std::string(25, 'x'), false, false},
        {"Bo\x7f"
         "b",
         false, false},
        {"Bo\tb", false, false},
        {"Bo\xc3\xa9", false, false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(scr_PlayerNameValid(c.name), c.galaxy) << '"' << c.name << '"';
        EXPECT_EQ(scr_PlayerNameValid(c.name, true), c.player) << '"' << c.name << '"';
    }
}

TEST(SeatCapacity, OneHumanSeatPerTwoSectors) {
    // Half the sectors rounded up, so 25 gives 13, held between 1 and 225: 0 sectors still give
    // one seat, and 1000 give 225 instead of 500.
    EXPECT_EQ(networkSeatCapacity(25), 13);
    EXPECT_EQ(networkSeatCapacity(9), 5);
    EXPECT_EQ(networkSeatCapacity(100), 50);
    EXPECT_EQ(networkSeatCapacity(0), 1);
    EXPECT_EQ(networkSeatCapacity(1000), 225);
}

TEST(SeatOpaqueId, TodayAndALowPartNoOtherSeatHolds) {
    auto t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    t->platform.clock_.setDateTime(20517.75);
    // Every other seat already holds the pair the first draw would give.
    g.platform.random.setSeed(99);
    const uint32_t first = uint32_t(g.platform.random.irandomRange(1, 2147483647));
    for (size_t i = 1; i < s.PlayerOpaqueHighAR.size(); ++i) {
        s.PlayerOpaqueHighAR[i] = 20517;
        s.PlayerOpaqueLowAR[i] = first;
    }
    // Seeding again with 99 makes the assignment repeat the draw taken above, so it meets a pair
    // that is already held and must draw again.
    g.platform.random.setSeed(99);
    scr_AssignOpaquePlayerID(g, 0);
    EXPECT_EQ(s.PlayerOpaqueHighAR[0], 20517u);
    EXPECT_NE(s.PlayerOpaqueLowAR[0], first);
    EXPECT_GE(s.PlayerOpaqueLowAR[0], 1u);

    // Seats assigned on one day never share a low part.
    std::set<uint32_t> lows;
    for (int seat = 0; seat < 225; ++seat) {
        scr_AssignOpaquePlayerID(g, seat);
        lows.insert(s.PlayerOpaqueLowAR[size_t(seat)]);
    }
    EXPECT_EQ(lows.size(), 225u);
    EXPECT_EQ(lows.count(0), 0u);
}

}  // namespace
