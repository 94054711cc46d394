/*
 * Writes lobby lists with the row writer and reads them back, to pin down which rows the reader
 * accepts, how many it allows, and that a refused list does not change the number of rows the
 * caller already had.
 */
#include "net/lobby_list_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

std::vector<uint8_t> list(const std::vector<LobbyListRow>& rows) {
    ByteBuffer b;
    packetHeaderWrite(b, 2000004, 22);
    b.writeU32(uint32_t(rows.size()));
    for (const LobbyListRow& r : rows) lobbyListRowWrite(b, r);
    return b.bytes();
}

// A 5 x 5 galaxy seats 13.
const LobbyListRow kRow{20000, 4, 2, 13, 5, 1, "Rim"};

TEST(LobbyListMessage, RoundTripsUpToTheRowLimit) {
    // The second row sits on the edge of several limits at once: no members, side 3, 7 days and a
    // name of 24 characters.
    const std::vector<uint8_t> b = list({kRow, {20000, 5, 0, 5, 3, 7, std::string(24, 'q')}});
    std::vector<LobbyListRow> rows;
    ASSERT_TRUE(lobbyListRead(b.data(), b.size(), 2, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Rim");
    EXPECT_EQ(rows[1].capacity, 5u);
    EXPECT_FALSE(lobbyListRead(b.data(), b.size(), 1, rows));
}

TEST(LobbyListMessage, RefusesABadRowAndKeepsTheOutput) {
    using Edit = std::function<void(LobbyListRow&)>;
    // A side gives half its square in seats, rounded up: 5 gives 13, 2 gives 2 and 16 gives 128.
    // The two side cases set the matching capacity as well, so the side alone is what gets them
    // refused.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"no lobby id", [](auto& r) { r.low = 0; }},
        {"side 2", [](auto& r) { r.size = 2, r.capacity = 2; }},
        {"side 16", [](auto& r) { r.size = 16, r.capacity = 128; }},
        {"wrong capacity", [](auto& r) { r.capacity = 12; }},
        {"more members than seats", [](auto& r) { r.members = 14; }},
        {"0 days", [](auto& r) { r.days = 0; }},
        {"8 days", [](auto& r) { r.days = 8; }},
        {"empty name", [](auto& r) { r.name.clear(); }},
        {"name of 25", [](auto& r) { r.name = std::string(25, 'n'); }},
        {"control character", [](auto& r) { r.name = "R\x01m"; }},
    };
    for (const auto& [name, edit] : cases) {
        LobbyListRow row = kRow;
        edit(row);
        const std::vector<uint8_t> b = list({row});
        // Starts with one row, so an output that was cleared or added to would show in the size.
        std::vector<LobbyListRow> rows{kRow};
        EXPECT_FALSE(lobbyListRead(b.data(), b.size(), 32, rows)) << name;
        EXPECT_EQ(rows.size(), 1u) << name;
    }
    std::vector<uint8_t> b = list({kRow});
    b.push_back(0);
    std::vector<LobbyListRow> rows;
    EXPECT_FALSE(lobbyListRead(b.data(), b.size(), 32, rows)) << "trailing byte";
}

}  // namespace
