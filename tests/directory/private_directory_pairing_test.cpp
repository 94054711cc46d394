// The seat accounts a private directory's guest acts for, over its open lobbies and its hosted
// campaigns: what the notice flush also sends a paired device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../host/network_host.h"
#include "directory/private_directory_admission.h"
#include "directory/private_directory_pairing.h"
#include "storage/data_root.h"
#include "storage/private_seat_files.h"

namespace {

TEST(PrivateDirectoryPairing, AGuestActsForTheSeatsBoundToItInEveryGalaxy) {
    NetworkHost h;
    h.hostNewLobby();
    h.s.DirectoryHostActive = h.s.PrivateDirectoryHostActive = true;
    h.s.SaveRoot = pathJoin(h.s.LegacySaveRoot, "Private Directory Games");
    Game& g = h.g;
    ASSERT_TRUE(g.platform.files().makeDirs(pathJoin(h.s.SaveRoot, "Campaign_3-4")));
    // A lobby 7-9 whose seat of account 1 was recovered by guest 2, and a campaign 3-4 whose
    // seat of account 5 also takes guest 2; guest 6 holds its own seat there.
    h.s.ServerLobbyUsedAR[0] = true;
    h.s.ServerLobbyIDHighAR[0] = 7;
    h.s.ServerLobbyIDLowAR[0] = 9;
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(g, scr_PrivateDirectoryPendingDevicePath(g, 7, 9),
                                                  {{{"account", 1}, {"guests", {2}}}}));
    h.s.DirectoryDeadlineCount = 1;
    h.s.DirectoryDeadlineHighAR = {3};
    h.s.DirectoryDeadlineLowAR = {4};
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(
        g, scr_PrivateDirectoryDevicePath(g, 3, 4),
        {{{"account", 5}, {"guests", {5, 2}}}, {{"account", 6}, {"guests", {6}}}}));

    registerPrivateDirectoryPairing(g);
    const auto& seats = h.s.DirectoryPrivateSeamsSet.seatAccountsOfGuest;
    ASSERT_TRUE(seats);
    EXPECT_EQ(seats(g, 2), (std::vector<int64_t>{1, 5}));
    EXPECT_TRUE(seats(g, 1).empty()) << "a recovered device acts for nobody";
    EXPECT_TRUE(seats(g, 6).empty()) << "its own seat is flushed under its own id";
    h.s.PrivateDirectoryHostActive = false;
    EXPECT_TRUE(seats(g, 2).empty());
}

}  // namespace
