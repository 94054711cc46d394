/*
 * Passes the create, join, control and resume requests through their writers and back through
 * their readers, in memory. Good messages must return their fields; a bad name or a size one byte
 * off must be refused, and refused names must leave the output as it was.
 */
#include "net/lobby_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

// The writer is passed in and puts the body behind a fresh header, so one helper serves the four
// request types. It adds no check of its own, which lets a test build messages with bad fields.
template <class M, class W>
std::vector<uint8_t> bytes(uint32_t type, const M& m, W write) {
    ByteBuffer b;
    packetHeaderWrite(b, 2000004, type);
    write(b, m);
    return b.bytes();
}

TEST(LobbyRequests, RoundTripTheirFields) {
    const auto create = bytes(23, LobbyCreateRequest{"Rim", "Vela"}, lobbyCreateWrite);
    LobbyCreateRequest c;
    ASSERT_TRUE(lobbyCreateRead(create.data(), create.size(), c));
    EXPECT_EQ(c.galaxy, "Rim");
    EXPECT_EQ(c.player, "Vela");
    const auto join = bytes(25, LobbyJoinRequest{20000, 9, "Orin"}, lobbyJoinWrite);
    LobbyJoinRequest j;
    ASSERT_TRUE(lobbyJoinRead(join.data(), join.size(), j));
    EXPECT_EQ(j.high + j.low, 20009u);
    EXPECT_EQ(j.player, "Orin");
    // Four different values, so fields read back in another order would show.
    const auto control = bytes(27, LobbyControlRequest{1, 2, 6, 4}, lobbyControlWrite);
    LobbyControlRequest k;
    ASSERT_TRUE(lobbyControlRead(control.data(), control.size(), k));
    EXPECT_EQ(std::vector<uint32_t>({k.high, k.low, k.action, k.value}),
              std::vector<uint32_t>({1, 2, 6, 4}));
    const auto open = bytes(34, ResumeOpenRequest{20000, 3}, resumeOpenWrite);
    ResumeOpenRequest o;
    ASSERT_TRUE(resumeOpenRead(open.data(), open.size(), o));
    EXPECT_EQ(o.low, 3u);
}

TEST(LobbyRequests, RefuseBadNamesAndSizesLeavingTheOutput) {
    // The same object goes through each refused read, so a single early write to its galaxy would
    // replace "kept".
    LobbyCreateRequest c{"kept", "kept"};
    for (const LobbyCreateRequest& bad : std::vector<LobbyCreateRequest>{
             {"", "Vela"}, {std::string(25, 'a'), "Vela"}, {"Rim", "Ve"}, {"Rim\n", "Vela"}}) {
        const auto b = bytes(23, bad, lobbyCreateWrite);
        EXPECT_FALSE(lobbyCreateRead(b.data(), b.size(), c)) << bad.galaxy << "/" << bad.player;
    }
    EXPECT_EQ(c.galaxy, "kept");
    auto extra = bytes(23, LobbyCreateRequest{"Rim", "Vela"}, lobbyCreateWrite);
    extra.push_back('x');
    EXPECT_FALSE(lobbyCreateRead(extra.data(), extra.size(), c));

    LobbyJoinRequest j;
    // The last name is split into two literals because a hex escape takes in every hex digit that
    // follows: \x7fb would be read as one number too large for a char.
    for (const std::string& name : {std::string("Ab"), std::string(25, 'b'),
                                    std::string("A\x7f"
                                                "b")}) {
        const auto b = bytes(25, LobbyJoinRequest{1, 2, name}, lobbyJoinWrite);
        EXPECT_FALSE(lobbyJoinRead(b.data(), b.size(), j)) << name;
    }
    EXPECT_TRUE(j.player.empty());

    auto control = bytes(27, LobbyControlRequest{1, 2, 3, 4}, lobbyControlWrite);
    control.pop_back();
    LobbyControlRequest k;
    EXPECT_FALSE(lobbyControlRead(control.data(), control.size(), k));
    auto open = bytes(34, ResumeOpenRequest{1, 2}, resumeOpenWrite);
    open.push_back(0);
    ResumeOpenRequest o;
    EXPECT_FALSE(resumeOpenRead(open.data(), open.size(), o));
}

}  // namespace
