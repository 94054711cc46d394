// The deferred request queue of a directory host: what is queued, refused and dropped, and
// that requests are served one per frame in the order they were filed.
#include <gtest/gtest.h>

#include <algorithm>

#include "directory/lobby_table.h"
#include "directory_fixture.h"
#include "host/directory_deferred.h"
#include "host/network_lifecycle.h"

namespace {

constexpr uint32_t kSubmissionResult = 9, kStartFailed = 29;

struct Deferred : ::testing::Test {
    DirectoryGame d;
    obj_ServerController& s = d.s;

    // A creator alone in an unpublished lobby: its start request is refused when served.
    int creatorOf(int socket, int64_t account) {
        const int peer = d.connect(socket, account);
        scr_ServerLobbyCreate(d.g, peer, "Queued", "Creator");
        return peer;
    }
    std::vector<uint8_t> startOf(int peer) {
        const int l = s.PeerLobbyAR[size_t(peer)];
        return lobbyControl(s.ServerLobbyIDHighAR[size_t(l)], s.ServerLobbyIDLowAR[size_t(l)], 6,
                            0);
    }
};

TEST_F(Deferred, StartsWaitWhileBusyAndAreServedOnePerStepInFilingOrder) {
    const int a = creatorOf(10, 1001), b = creatorOf(11, 1002), c = creatorOf(12, 1003);
    d.g.global.GalaxyStartup.active = true;  // the world is busy
    d.deliver(11, startOf(b));
    d.deliver(10, startOf(a));
    d.deliver(10, startOf(a));  // a duplicate stays unanswered
    d.deliver(12, startOf(c));
    EXPECT_EQ(directoryDeferredCount(d.g), 3);
    EXPECT_FALSE(scr_DirectoryDeferredStep(d.g)) << "nothing runs while busy";
    d.g.global.GalaxyStartup.active = false;

    scr_NetworkDisconnect(d.g, c);  // a disconnect before it is taken: no answer
    EXPECT_EQ(directoryDeferredCount(d.g), 2);
    std::vector<int> answered;
    while (scr_DirectoryDeferredStep(d.g)) {
        for (int socket : {10, 11, 12})
            if (d.sentTo(socket, kStartFailed).size() >
                size_t(std::count(answered.begin(), answered.end(), socket)))
                answered.push_back(socket);
    }
    EXPECT_EQ(answered, (std::vector<int>{11, 10}));
    EXPECT_TRUE(d.sentTo(12, kStartFailed).empty());
}

TEST_F(Deferred, RequestFromAChangedConnectionIsDroppedWithoutAnswer) {
    const int a = creatorOf(10, 1001);
    d.g.global.GalaxyStartup.active = true;
    d.deliver(10, startOf(a));
    d.g.global.GalaxyStartup.active = false;
    s.PeerAuthKeyAR[size_t(a)] += 100;  // re-verified since
    EXPECT_TRUE(scr_DirectoryDeferredStep(d.g));
    EXPECT_TRUE(d.sentTo(10, kStartFailed).empty());
    EXPECT_FALSE(scr_DirectoryDeferredStep(d.g));
}

TEST_F(Deferred, OrdersSizesAndRefusals) {
    const int peer = d.connect(10, 1001);
    s.PeerCampaignHighAR[size_t(peer)] = 7;
    s.PeerCampaignLowAR[size_t(peer)] = 8;
    s.PeerCampaignAccountAR[size_t(peer)] = 1001;
    std::vector<uint8_t> full = message(2, {7, 8, 1, 256});
    full.resize(28 + 92 * 256);
    EXPECT_TRUE(scr_DirectoryDefer(d.g, peer, full.data(), full.size(), 2));
    std::vector<uint8_t> longer = full;
    longer.resize(full.size() + 4);
    const int other = d.connect(11, 1002);
    EXPECT_FALSE(scr_DirectoryDefer(d.g, other, longer.data(), longer.size(), 2));
    // An unbound peer's orders cannot be queued and are refused at once.
    d.deliver(11, message(2, {0, 0, 1, 0}));
    ASSERT_EQ(d.sentTo(11, kSubmissionResult).size(), 1u);
    EXPECT_EQ(d.sentTo(11, kSubmissionResult)[0].u32(12), 0u);
    // A second orders message while the first waits gets nothing.
    d.deliver(10, message(2, {7, 8, 1, 0}));
    EXPECT_TRUE(d.sentTo(10, kSubmissionResult).empty());
    EXPECT_EQ(directoryDeferredCount(d.g), 1);
    scr_DirectoryDeferredClear(d.g, -1);
    EXPECT_EQ(directoryDeferredCount(d.g), 0);
}

}  // namespace
