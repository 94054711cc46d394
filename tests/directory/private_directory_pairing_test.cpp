// The seat accounts a private directory's guest acts for, over its open lobbies and its hosted
// campaigns: what the notice flush also sends a paired device; and the pairing panel's walk
// over lobby seats and then campaign seats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../host/network_host.h"
#include "directory/deadline_table.h"
#include "directory/private_directory_admission.h"
#include "directory/private_directory_pairing.h"
#include "host/device_pairing.h"
#include "storage/data_root.h"
#include "storage/private_seat_files.h"

namespace {

// A round-1 checkpoint of a stored campaign holding the given PLAYER lines.
void writeCheckpoint(Game& g, uint32_t high, uint32_t low,
                     const std::vector<std::string>& players) {
    const std::string dir =
        pathJoin(g.ServerController.SaveRoot, saveCampaignFolderName(high, low)) + "/Host/Turn1";
    ASSERT_TRUE(g.platform.files().makeDirs(dir));
    std::string text = "HALVEX_MASTER|6|BeginningState\nCAMPAIGN|" + std::to_string(high) + "|" +
                       std::to_string(low) + "\nGALAXYNAME|Vela\nSTATE|1|0|0|3\n";
    for (const std::string& p : players) text += p + "\n";
    ASSERT_TRUE(g.platform.files().writeAll(dir + "/Master_BeginningState.hxl", text + "END\n"));
}

// PLAYER: id, name, race, ..., opaque id (8, 9), identity kind (10), high (11), low (12).
std::string player(int id, const std::string& name, int opaqueLow, int kind, int high) {
    return "PLAYER|" + std::to_string(id) + "|" + name + "|3|0|0|0|0|77|" +
           std::to_string(opaqueLow) + "|" + std::to_string(kind) + "|" + std::to_string(high) +
           "|0";
}

// A host running as a private directory, its files in the directory's own folder.
struct PrivateDirectoryHost : NetworkHost {
    PrivateDirectoryHost() {
        hostNewLobby();
        s.DirectoryHostActive = s.PrivateDirectoryHostActive = true;
        s.SaveRoot = pathJoin(s.LegacySaveRoot, "Private Directory Games");
    }
};

TEST(PrivateDirectoryPairing, AGuestActsForTheSeatsBoundToItInEveryGalaxy) {
    PrivateDirectoryHost h;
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

    EXPECT_EQ(privateDirectorySeatAccountsOfGuest(g, 2), (std::vector<int64_t>{1, 5}));
    EXPECT_TRUE(privateDirectorySeatAccountsOfGuest(g, 1).empty())
        << "a recovered device acts for nobody";
    EXPECT_TRUE(privateDirectorySeatAccountsOfGuest(g, 6).empty())
        << "its own seat is flushed under its own id";
    h.s.PrivateDirectoryHostActive = false;
    EXPECT_TRUE(privateDirectorySeatAccountsOfGuest(g, 2).empty());
}

TEST(PrivateDirectoryPairing, TheSeatWalkTakesLobbySeatsThenCampaignSeatsAndWraps) {
    PrivateDirectoryHost h;
    Game& g = h.g;
    obj_ServerController& s = h.s;
    // Lobby 7-9: accounts 1 and 3, an empty seat between them.
    s.ServerLobbyUsedAR[0] = true;
    s.ServerLobbyIDHighAR[0] = 7;
    s.ServerLobbyIDLowAR[0] = 9;
    s.ServerLobbyNameAR[0] = "Rim";
    s.ServerLobbyRosterCountAR[0] = 3;
    s.ServerLobbyAccountAR[0][0] = 1;
    s.ServerLobbyAccountAR[0][2] = 3;
    s.ServerLobbyNameSeatAR[0][2] = "Cat";
    // Campaign 3-4 (row 1, after a row with no checkpoint): account seats in slots 1 and 3, a
    // seat of another identity kind in slot 2.
    ASSERT_TRUE(scr_ServerDeadlineUpsert(g, 5, 6, 1, 1e6));
    ASSERT_TRUE(scr_ServerDeadlineUpsert(g, 3, 4, 1, 1e6));
    writeCheckpoint(
        g, 3, 4,
        {player(1, "Ann", 88, 3, 5), player(2, "Bob", 89, 1, 5), player(3, "Dee", 90, 3, 6)});

    struct Stop {
        bool lobby;
        int64_t account;
        int pairSeat;
        const char* player;
        const char* galaxy;
    };
    const Stop walk[] = {{true, 1, 0, "", "Rim"},
                         {true, 3, 2, "Cat", "Rim"},
                         {false, 5, 0, "Ann", "Vela"},
                         {false, 6, 2, "Dee", "Vela"},
                         {true, 1, 0, "", "Rim"}};
    for (const Stop& stop : walk) {
        ASSERT_TRUE(scr_PrivateDirectorySelectSeat(g)) << stop.account;
        ASSERT_TRUE(s.PrivateDirectoryCodeSeat.has_value());
        const PrivateDirectoryCodeSeatRef& seat = *s.PrivateDirectoryCodeSeat;
        EXPECT_EQ(seat.Lobby, stop.lobby);
        EXPECT_EQ(seat.Account, stop.account);
        EXPECT_EQ(s.PrivatePairSeat, stop.pairSeat);
        EXPECT_EQ(seat.Player, stop.player);
        EXPECT_EQ(seat.Galaxy, stop.galaxy);
    }

    // A code for Dee's campaign seat goes to the campaign's code file under the opaque id.
    ASSERT_TRUE(scr_PrivateDirectorySelectSeat(g));
    ASSERT_TRUE(scr_PrivateDirectorySelectSeat(g));
    ASSERT_TRUE(scr_PrivateDirectorySelectSeat(g));
    ASSERT_EQ(s.PrivateDirectoryCodeSeat->Account, 6);
    const std::string code = privateDirectoryIssueSelected(g, false);
    ASSERT_EQ(code.size(), 24u);
    const auto grants =
        scr_PrivateSeatReadCodes(g, scr_PrivateSeatCodePath(g, 3, 4, false), 3, 4, false);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].code, code);
    EXPECT_EQ(grants[0].seat_high, 77);
    EXPECT_EQ(grants[0].seat_low, 90);

    // Once the seat has passed to another opaque id, the selection no longer issues codes.
    writeCheckpoint(g, 3, 4, {player(1, "Ann", 88, 3, 5), player(3, "Dee", 91, 3, 6)});
    EXPECT_EQ(privateDirectoryIssueSelected(g, false), "");

    // With nothing to pair the walk answers false and clears the selection.
    s.ServerLobbyUsedAR[0] = false;
    s.DirectoryDeadlineCount = 0;
    EXPECT_FALSE(scr_PrivateDirectorySelectSeat(g));
    EXPECT_FALSE(s.PrivateDirectoryCodeSeat.has_value());
    EXPECT_EQ(s.PrivatePairSeat, -1);
}

}  // namespace
