// Lobbies on a directory host: creation and its limit, joining, taking over a seat, leaving,
// the settings actions and the start's refusals, driven through the real message handlers.
#include <gtest/gtest.h>

#include "directory/lobby_commands.h"
#include "directory/lobby_table.h"
#include "directory_fixture.h"
#include "host/directory_deferred.h"
#include "host/galaxy_startup.h"

namespace {

// Create and join results carry their verdict as the u32 at byte 12: 1 for accepted, 0 for
// refused. A create result adds the lobby's id at bytes 16 and 20.
constexpr uint32_t kCreateResult = 24, kJoinResult = 26, kStartFailed = 29, kLeft = 31;

// Kept apart from the gtest fixture so that a test can also build further hosts of its own, as the
// settings cases do.
struct LobbyHost {
    DirectoryGame d;
    obj_ServerController& s = d.s;

    // A lobby created by the account on `socket`; its slot.
    int create(int socket, int64_t account, const std::string& player = "Creator") {
        d.connect(socket, account);
        d.deliver(socket, lobbyCreate("Galaxy", player));
        const auto* r = d.last(socket, kCreateResult);
        // The slot is looked up from the id in the answer. No answer at all and a refusal both
        // give -1.
        return r && r->u32(12) == 1 ? lobbyFind(d.g, r->u32(16), r->u32(20)) : -1;
    }
    uint32_t high(int slot) { return s.ServerLobbyIDHighAR[size_t(slot)]; }
    uint32_t low(int slot) { return s.ServerLobbyIDLowAR[size_t(slot)]; }
    void control(int socket, int slot, uint32_t action, uint32_t value) {
        // The id is read from the table at each call, so `slot` must be a real one; -1 would index
        // far outside the arrays.
        d.deliver(socket, lobbyControl(high(slot), low(slot), action, value));
    }
    // Creator readies (publishing the lobby) and a second member joins and readies.
    int publishedPair() {
        // The creator has to ready first, since an unpublished lobby refuses joins. The second
        // member ends up in seat 1 without a ready; tests that need one send action 4 from socket
        // 11.
        const int slot = create(10, 1001);
        control(10, slot, 4, 1);
        d.connect(11, 1002);
        d.deliver(11, lobbyJoin(high(slot), low(slot), "Second"));
        return slot;
    }
};

struct Lobbies : ::testing::Test, LobbyHost {};

TEST_F(Lobbies, CreateAnswersWithTheIdAndASnapshotAndThe33rdIsRefused) {
    const int first = create(10, 1001);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(d.sentTo(10, kMessageLobbySnapshot).size(), 1u);
    // The id's high part is the whole day of creation: a clock at 20000.25 gives 20000. Lobbies
    // made on the same day are told apart by the low part.
    EXPECT_EQ(high(0), uint32_t(d.platform.clock_.dateTimeNow()));
    EXPECT_GE(low(0), 2u);
    EXPECT_EQ(s.ServerLobbyAutoStartMinHumansAR[0], 13);
    // Sockets 11 to 41 fill slots 1 to 31, which makes 32 lobbies in all.
    for (int i = 1; i < 32; ++i) ASSERT_EQ(create(10 + i, 1001 + i), i);
    // Same day, different lows.
    EXPECT_EQ(high(31), high(0));
    EXPECT_NE(low(31), low(0));
    // A well-formed create beyond the limit is still answered, with verdict 0 and an id of zeros
    // in the usual 24 bytes.
    EXPECT_EQ(create(60, 2000), -1);
    const auto* refused = d.last(60, kCreateResult);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->bytes.size(), 24u);
    EXPECT_EQ(refused->u32(12), 0u);
    EXPECT_EQ(refused->u32(16), 0u);
    EXPECT_EQ(refused->u32(20), 0u);
}

TEST_F(Lobbies, MalformedCreatesGetNoAnswer) {
    d.connect(10, 1001);
    // A galaxy name of 25 letters is too long, and the next player name ends in the unprintable
    // 0x7f. Both are dropped in silence, unlike the refusal for a full table.
    d.deliver(10, lobbyCreate(std::string(25, 'G'), "Bob"));
    d.deliver(10, lobbyCreate("G", std::string("Bo\x7f", 3)));
    EXPECT_TRUE(d.sentTo(10, kCreateResult).empty());
    EXPECT_FALSE(s.ServerLobbyUsedAR[0]);
}

TEST_F(Lobbies, JoinRulesForUnpublishedFullAndLetterCase) {
    const int slot = create(10, 1001);
    d.connect(11, 1002);
    d.deliver(11, lobbyJoin(high(slot), low(slot), "Second"));
    EXPECT_EQ(d.last(11, kJoinResult)->u32(12), 0u) << "unpublished";
    control(10, slot, 4, 1);
    d.deliver(11, lobbyJoin(high(slot), low(slot), "CREATOR"));
    EXPECT_EQ(d.last(11, kJoinResult)->u32(12), 0u) << "name differs only in case";
    // The last argument turns the join into a rejoin, which needs a seat that account 1002 does
    // not have yet.
    d.deliver(11, lobbyJoin(high(slot), low(slot), "Second", 44));
    EXPECT_EQ(d.last(11, kJoinResult)->u32(12), 0u) << "rejoin without a seat";
    d.deliver(11, lobbyJoin(high(slot), low(slot), "Second"));
    EXPECT_EQ(d.last(11, kJoinResult)->u32(12), 1u);
    EXPECT_EQ(s.ServerLobbyRosterCountAR[size_t(slot)], 2);
    // The three refused joins sent the creator no snapshot.
    EXPECT_EQ(d.sentTo(10, kMessageLobbySnapshot).size(), 3u);  // create, ready, join
}

TEST_F(Lobbies, SecondConnectionOfTheAccountTakesOverTheSeat) {
    const int slot = publishedPair();
    control(11, slot, 4, 1);
    const int race = s.ServerLobbyRaceAR[size_t(slot)][1];
    // Same account as socket 11. The seat moves to the new connection and the old one is closed,
    // but the name "Renamed" is ignored: name, race and readiness stay as they were.
    d.connect(12, 1002);
    d.deliver(12, lobbyJoin(high(slot), low(slot), "Renamed"));
    EXPECT_EQ(d.last(12, kJoinResult)->u32(12), 1u);
    EXPECT_TRUE(d.platform.net.closed.count(11));
    EXPECT_EQ(s.ServerLobbyNameSeatAR[size_t(slot)][1], "Second");
    EXPECT_TRUE(s.ServerLobbyReadyAR[size_t(slot)][1]);
    EXPECT_EQ(s.ServerLobbyRaceAR[size_t(slot)][1], race);
    EXPECT_EQ(s.ServerLobbyRosterCountAR[size_t(slot)], 2);
}

TEST_F(Lobbies, CreatorLeavingAPublishedLobbyUnreadyHandsItToTheNextMember) {
    const int slot = publishedPair();
    // A ready member cannot leave, so the creator takes the ready back before sending action 12.
    control(10, slot, 4, 0);
    control(10, slot, 12, 0);
    EXPECT_EQ(d.sentTo(10, kLeft).size(), 1u);
    const size_t l = size_t(slot);
    // Account 0 means the lobby has no creator. Since only a creator can give the start command,
    // the lobby now depends on its auto-start.
    EXPECT_EQ(s.ServerLobbyCreatorAccountAR[l], 0);
    EXPECT_TRUE(s.ServerLobbyAutoStartAR[l]);
    EXPECT_TRUE(s.ServerLobbyPublishedAR[l]) << "publication is for good";
    EXPECT_EQ(s.ServerLobbyRosterCountAR[l], 1);
    EXPECT_EQ(s.ServerLobbyAccountAR[l][0], 1002);
    // The remaining member moves from seat 1 to seat 0, and the peer's own seat index must follow
    // or it would point past the roster.
    EXPECT_EQ(s.PeerLobbySeatAR[1], 0);
}

TEST_F(Lobbies, ReadySeatsOutliveTheirConnectionsAndAnUnreadyCreatorEmptiesTheLobby) {
    const int slot = publishedPair();
    control(11, slot, 4, 1);
    control(11, slot, 12, 0);
    EXPECT_TRUE(d.sentTo(11, kLeft).empty()) << "a ready member cannot leave";
    // A ready seat is kept when its connection drops. It merely loses its peer, and the lobby's
    // slot is returned.
    EXPECT_EQ(scr_ServerLobbyReleasePeer(d.g, 1), slot);
    EXPECT_EQ(s.ServerLobbyRosterCountAR[size_t(slot)], 2);
    EXPECT_EQ(s.ServerLobbyPeerAR[size_t(slot)][1], -1);

    const int other = create(20, 3001);
    // Here the sole member is not ready, so the seat goes and the empty lobby with it; -1 says
    // that no lobby is left.
    EXPECT_EQ(scr_ServerLobbyReleasePeer(d.g, 2), -1);
    EXPECT_FALSE(s.ServerLobbyUsedAR[size_t(other)]);
}

TEST_F(Lobbies, SettingsFollowTheActionTable) {
    struct Case {
        int size;
        int minimum;
        uint32_t newSize;
        int expected;
    };
    // The creation default of 13 rises to 50 with size 10, a minimum of 8 is cut to 5 by size 3,
    // and one of 4 fits size 4 and stays.
    for (const Case& c : {Case{5, 13, 10, 50}, Case{5, 8, 3, 5}, Case{5, 4, 4, 4}}) {
        SCOPED_TRACE(c.expected);
        LobbyHost fresh;
        const int slot = fresh.create(10, 1001);
        // Written directly, so that action 13's own checks play no part in the case.
        fresh.s.ServerLobbyAutoStartMinHumansAR[size_t(slot)] = c.minimum;
        fresh.control(10, slot, 11, c.newSize);
        EXPECT_EQ(fresh.s.ServerLobbySizeAR[size_t(slot)], int(c.newSize));
        EXPECT_EQ(fresh.s.ServerLobbyAutoStartMinHumansAR[size_t(slot)], c.expected);
    }
    const int slot = create(10, 1001);
    const size_t l = size_t(slot);
    control(10, slot, 1, 7);
    // 8 is out of range and leaves the 7 in place.
    control(10, slot, 1, 8);
    EXPECT_EQ(s.ServerLobbyTimeDaysAR[l], 7);
    control(10, slot, 2, 0);
    EXPECT_FALSE(s.ServerLobbyNPCsAR[l]);
    control(10, slot, 13, 1);
    EXPECT_NE(s.ServerLobbyAutoStartMinHumansAR[l], 1) << "1 needs NPCs and solo start";
    control(10, slot, 7, 3);
    // The wait runs from the lobby's creation, not from the moment of the command.
    EXPECT_DOUBLE_EQ(s.ServerLobbyExpiryAtAR[l], s.ServerLobbyCreatedAtAR[l] + 3);
    control(10, slot, 4, 1);
    control(10, slot, 3, 2);
    EXPECT_EQ(s.ServerLobbyVisibilityAR[l], 0) << "published lobbies keep their settings";
    // Picks a race other than the current one, so that the command is a real change whichever race
    // the seat holds. Unlike the lobby's settings, it can still change after publication.
    const int race = s.ServerLobbyRaceAR[l][0] == 1 ? 2 : 1;
    control(10, slot, 5, uint32_t(race));
    EXPECT_EQ(s.ServerLobbyRaceAR[l][0], race);
    EXPECT_FALSE(s.ServerLobbyReadyAR[l][0]) << "a race change needs a new ready";
}

TEST_F(Lobbies, StartAloneWithTwoMembersIsRefusedAndKeepsTheSettings) {
    const int slot = publishedPair();
    const size_t l = size_t(slot);
    control(10, slot, 2, 0);  // refused: published
    s.ServerLobbyExpiryStageAR[l] = 1;
    // Read before action 15, to show that a refused start alone leaves both switches as they were.
    const bool npcs = s.ServerLobbyNPCsAR[l], solo = s.ServerLobbyAllowSoloNPCAR[l];
    control(10, slot, 15, 0);
    ASSERT_EQ(d.sentTo(10, kStartFailed).size(), 1u);
    EXPECT_EQ(d.sentTo(10, kStartFailed)[0].u32(12), 0u);
    EXPECT_EQ(s.ServerLobbyNPCsAR[l], npcs);
    EXPECT_EQ(s.ServerLobbyAllowSoloNPCAR[l], solo);
    EXPECT_FALSE(scr_GalaxyStartupActive(d.g));
    control(11, slot, 6, 0);
    EXPECT_EQ(d.sentTo(11, kStartFailed).size(), 1u) << "only the creator starts";
}

TEST_F(Lobbies, StartByTheCreatorBeginsTheGalaxyStartUpAndLocksTheLobby) {
    const int slot = publishedPair();
    control(11, slot, 4, 1);
    // Set directly because action 2 is refused once the lobby is published.
    s.ServerLobbyNPCsAR[size_t(slot)] = true;
    control(10, slot, 6, 0);
    EXPECT_TRUE(d.sentTo(10, kStartFailed).empty());
    ASSERT_TRUE(scr_GalaxyStartupActive(d.g));
    EXPECT_TRUE(scr_DirectoryStartupLobby(d.g, slot));
    d.connect(12, 1003);
    d.deliver(12, lobbyJoin(high(slot), low(slot), "Third"));
    EXPECT_EQ(d.last(12, kJoinResult)->u32(12), 0u) << "a lobby being started takes no one";
}

}  // namespace
