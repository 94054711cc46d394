// The per-seat stores: a slot only inside the seats they were sized for, and resizing that
// keeps the rows of the seats that stay.
#include "sim/round_stores.h"

#include <gtest/gtest.h>

namespace {

// Every store holds exactly `seats` x 256 rows.
void expectRows(const RoundStores& s, int seats) {
    const size_t rows = size_t(seats) * kMaxOrderRows;
    EXPECT_EQ(s.StoreSeatCount, seats);
    EXPECT_EQ(s.NetworkOrderAR.size(), rows);
    // The capacity must equal the size, so a store that keeps spare room after a resize fails
    // here.
    EXPECT_EQ(s.NetworkOrderAR.capacity(), rows);
    EXPECT_EQ(s.NetworkResultAR.size(), rows);
    EXPECT_EQ(s.NetworkDefenseResultAR.size(), rows);
    EXPECT_EQ(s.NetworkCombatReplayTextAR.size(), rows);
    EXPECT_EQ(s.NetworkDefenseReplayTextAR.size(), rows);
    for (const Grid<int>* grid :
         {&s.NetworkResultAttackerStartAR, &s.NetworkResultAttackerLeftAR,
          &s.NetworkResultDefenderStartAR, &s.NetworkResultDefenderLeftAR,
          &s.NetworkDefenseAttackerStartAR, &s.NetworkDefenseAttackerLeftAR,
          &s.NetworkDefenseDefenderStartAR, &s.NetworkDefenseDefenderLeftAR}) {
        EXPECT_EQ(grid->rows(), int(rows));
        // With no seats a grid has no rows, and its column count is left unchecked.
        if (rows) {
            EXPECT_EQ(grid->cols(), kShipTypeCount);
        }
    }
}

}  // namespace

// A slot is player x 256 + row, with both counted from 0: player 2, row 255 gives 767. Rows need
// their own bound, since row 256 of player 0 would otherwise land on player 1's first slot.
TEST(RoundStores, SlotsExistOnlyForTheSizedSeats) {
    RoundStores s;
    expectRows(s, 0);
    EXPECT_EQ(roundStoreSlot(s, 0, 0), -1) << "nothing is hosted yet";

    roundStoresSize(s, 3);
    struct Case {
        int player, row, slot;
    } cases[] = {{0, 0, 0},    {0, 255, 255}, {2, 0, 512},  {2, 255, 767}, {3, 0, -1},
                 {224, 0, -1}, {-1, 0, -1},   {0, 256, -1}, {0, -1, -1},   {1, 300, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(roundStoreSlot(s, c.player, c.row), c.slot) << c.player << "," << c.row;
}

TEST(RoundStores, ResizingKeepsTheRowsOfSeatsThatStay) {
    RoundStores s;
    roundStoresSize(s, 3);
    // Slots 263 and 512. A slot does not depend on the number of seats, so both stay usable as
    // indexes for as long as their seat exists.
    const int kept = roundStoreSlot(s, 1, 7), dropped = roundStoreSlot(s, 2, 0);
    for (int slot : {kept, dropped}) {
        s.NetworkOrderAR[size_t(slot)][kOrderQuantity] = 5;
        s.NetworkResultAR[size_t(slot)][kResultCode] = 18;
        s.NetworkDefenseResultAR[size_t(slot)][kResultCode] = 54;
        s.NetworkCombatReplayTextAR[size_t(slot)] = "own";
        s.NetworkDefenseReplayTextAR[size_t(slot)] = "defence";
        // The last ship column here and the first one below, so that both ends of a row are
        // covered.
        s.NetworkResultAttackerStartAR(slot, kShipTypeCount - 1) = 9;
        s.NetworkDefenseDefenderLeftAR(slot, 0) = 4;
    }

    roundStoresSize(s, 50);
    expectRows(s, 50);
    EXPECT_EQ(s.NetworkOrderAR[size_t(kept)][kOrderQuantity], 5u);
    EXPECT_EQ(s.NetworkResultAttackerStartAR(kept, kShipTypeCount - 1), 9);
    EXPECT_EQ(s.NetworkDefenseReplayTextAR[size_t(kept)], "defence");
    // Slot 12799, the very last of 50 x 256 rows, must be empty after growing.
    const int fresh = roundStoreSlot(s, 49, 255);
    EXPECT_EQ(s.NetworkOrderAR[size_t(fresh)], OrderRow{});
    EXPECT_EQ(s.NetworkDefenseDefenderLeftAR(fresh, 0), 0);

    // Shrunk to two seats, seat 3's rows are gone: grown again, they come back empty.
    roundStoresSize(s, 2);
    // Two seats leave 512 rows, so slot 263 survives and slot 512 is the first one cut off.
    expectRows(s, 2);
    EXPECT_EQ(s.NetworkResultAR[size_t(kept)][kResultCode], 18u);
    EXPECT_EQ(s.NetworkDefenseResultAR[size_t(kept)][kResultCode], 54u);
    EXPECT_EQ(s.NetworkCombatReplayTextAR[size_t(kept)], "own");
    EXPECT_EQ(s.NetworkDefenseDefenderLeftAR(kept, 0), 4);
    EXPECT_EQ(roundStoreSlot(s, 2, 0), -1);
    // Growing back must not bring the old values of slot 512 into view.
    roundStoresSize(s, 3);
    EXPECT_EQ(s.NetworkResultAR[size_t(dropped)], ResultRow{});
    EXPECT_TRUE(s.NetworkCombatReplayTextAR[size_t(dropped)].empty());
    EXPECT_EQ(s.NetworkResultAttackerStartAR(dropped, kShipTypeCount - 1), 0);

    // Seat counts outside 0 to 225 are clamped.
    roundStoresSize(s, 500);
    expectRows(s, kMaxHumanPlayers);
    roundStoresSize(s, -4);
    expectRows(s, 0);
}

// Built a seat at a time, the stores end exactly as sized at once: no spare capacity, and
// every row empty.
TEST(RoundStores, SeatBySeatEndsAsSizedAtOnce) {
    RoundStores s;
    // Without room set aside first, a vector that grows by appending may end with more capacity
    // than rows, and expectRows would fail.
    roundStoresReserve(s, 4);
    for (int seat = 0; seat < 4; ++seat) roundStoresAppendSeat(s);
    expectRows(s, 4);
    // Slot 1023, the last row of the last seat appended.
    const int last = roundStoreSlot(s, 3, 255);
    EXPECT_EQ(s.NetworkOrderAR[size_t(last)], OrderRow{});
    EXPECT_EQ(s.NetworkDefenseDefenderLeftAR(last, kShipTypeCount - 1), 0);
    EXPECT_EQ(roundStoreSlot(s, 4, 0), -1);
}
