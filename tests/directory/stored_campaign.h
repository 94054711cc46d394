// A directory host holding one stored campaign, made by starting a size-3 lobby of two ready
// members (accounts 1001 on socket 10 and 1002 on socket 11), whose connections stay bound to
// their seats; with helpers that serve queued requests and read the campaign's files.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "directory/lobby_commands.h"
#include "directory/lobby_table.h"
#include "directory_fixture.h"
#include "host/directory_deferred.h"
#include "host/galaxy_startup.h"
#include "host/server_loop.h"
#include "host/server_work.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"

struct StoredCampaign : ::testing::Test {
    DirectoryGame d;
    obj_ServerController& s = d.s;
    FileSystem& fs = d.g.platform.files();
    int ann = -1, ben = -1;
    uint32_t high = 0, low = 0;

    void SetUp() override {
        ann = d.connect(10, 1001);
        ben = d.connect(11, 1002);
        const int slot = scr_ServerLobbyCreate(d.g, ann, "Twin", "Creator");
        ASSERT_GE(slot, 0);
        high = s.ServerLobbyIDHighAR[size_t(slot)];
        low = s.ServerLobbyIDLowAR[size_t(slot)];
        for (auto [action, value] : {std::pair{11u, 3u}, {2u, 0u}, {8u, 1u}, {4u, 1u}})
            ASSERT_TRUE(scr_ServerLobbyCommand(d.g, ann, high, low, action, value));
        ASSERT_GE(scr_ServerLobbyJoin(d.g, ben, high, low, "Member"), 0);
        ASSERT_TRUE(scr_ServerLobbyCommand(d.g, ben, high, low, 4, 1));
        d.deliver(10, lobbyControl(high, low, 6, 0));
        for (int frame = 0; frame < 5000 && scr_GalaxyStartupActive(d.g); ++frame) {
            d.platform.clock_.advanceMs(5);
            for (int p : {ann, ben}) s.LastPeerSeenAR[size_t(p)] = d.platform.clock_.runMs();
            serverControllerStep(d.g);
        }
        ASSERT_FALSE(scr_GalaxyStartupActive(d.g));
        ASSERT_EQ(s.PeerCampaignHighAR[size_t(ann)], high);
        ASSERT_EQ(s.SessionPhase, 0);
        d.platform.net.sent.clear();
    }

    // Takes queued requests and runs their jobs to the end, as idle frames would.
    void serve() {
        for (int i = 0; i < 100000; ++i) {
            if (scr_ServerWorkActive(d.g)) {
                scr_ServerWorkStep(d.g);
            } else if (!scr_DirectoryDeferredStep(d.g)) {
                return;
            }
        }
        FAIL() << "requests never finished";
    }
    std::string folder() const { return pathJoin(s.SaveRoot, saveCampaignFolderName(high, low)); }
    std::string checkpoint(int turn = 1) const {
        return folder() + "/Host/Turn" + std::to_string(turn) + "/Master_BeginningState.hxl";
    }
    std::string inbox(int peer, int turn = 1) const {
        return folder() + "/Host/Inbox/Turn" + std::to_string(turn) + "/" +
               seatFileStem(s.PeerOpaqueHighAR[size_t(peer)], s.PeerOpaqueLowAR[size_t(peer)]) +
               ".hxo";
    }
    std::string delivery(int peer) const {
        return folder() + "/Host/Delivery/" +
               seatFileStem(s.PeerOpaqueHighAR[size_t(peer)], s.PeerOpaqueLowAR[size_t(peer)]) +
               ".hxp";
    }
    // The u32 at `at` of the last message of that type sent to the socket, or -1.
    int64_t lastField(int socket, uint32_t type, size_t at) const {
        const auto* m = d.last(socket, type);
        if (!m || m->bytes.size() < at + 4) return -1;
        return readU32LE(m->bytes.data() + at);
    }
};
