// A started program hosting a running game of three human seats on one sector, with an open
// campaign on disk, on a socket layer that records what is sent; and message builders.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "host/server_work.h"
#include "net/fake_sockets.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "sim/intel.h"
#include "sim/world_state.h"
#include "storage/data_root.h"

struct PlainHostGame {
    std::unique_ptr<NetGame> ng = std::make_unique<NetGame>();
    Game& g = ng->game;
    RecordingPlatform& platform = ng->platform;
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;

    PlainHostGame() {
        scr_ApplicationCreate(g);
        worldSetStarCount(w, 8);
        for (int i = 0; i < 8; ++i) {
            w.StarIDAR[size_t(i)] = i + 1;
            w.StarXAR[size_t(i)] = 100.0 * (i + 1);
            w.StarYAR[size_t(i)] = 50.0 * (i + 1);
        }
        for (int i = 0; i + 1 < 8; ++i) addStarConnection(w, i, i + 1);
        w.PlayerCount = 3;
        roundStoresSize(s, w.PlayerCount);
        w.TurnNumber = 1;
        for (int p = 0; p < 3; ++p) {
            w.PlayerRaceIDAR[size_t(p)] = 1;
            w.PlayerCreditsAR[size_t(p)] = 30;
            w.StarOwnerAR[size_t(p)] = p + 1;
            s.PlayerIdentityKindAR[size_t(p)] = 1;
            s.PlayerIdentityHighAR[size_t(p)] = 46000;
            s.PlayerIdentityLowAR[size_t(p)] = 100 + uint32_t(p);
            s.PlayerNameAR[size_t(p)] = "Seat" + std::to_string(p + 1);
            s.TurnPlayerAR[size_t(p)] = true;
            s.PlayerTurnOrderAR[size_t(p)] = p + 1;
            s.TurnOrderPlayerAR[size_t(p)] = p;
            s.PlayerOpaqueHighAR[size_t(p)] = 100 + uint32_t(p);
            s.PlayerOpaqueLowAR[size_t(p)] = 7;
        }
        s.TurnOrderCount = 3;
        s.RosterPlayerCount = 3;
        s.HumanPlayerCount = 3;
        playerIntelClear(g);
        for (int p = 0; p < 3; ++p) EXPECT_TRUE(scr_DiscoverStar(g, p + 1, p).run());
        EXPECT_TRUE(scr_UpdatePlayerIntel(g).run());
        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.SessionPhase = 1;
        s.HostPlayerSlot = -1;
        s.GalaxyName = "Rim";
        s.LoadedCampaign = true;
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
    }

    // A peer connected on `socket` at slot `seat`, registered and bound to the campaign.
    void seatPeer(int seat, int socket) {
        const size_t k = size_t(seat);
        s.PeerSocketAR[k] = socket;
        s.ConnectedAR[k] = true;
        s.PeerCampaignHighAR[k] = s.CampaignIDHigh;
        s.PeerCampaignLowAR[k] = s.CampaignIDLow;
        s.PeerCampaignPlayerAR[k] = seat + 1;
        s.PeerOpaqueHighAR[k] = s.PlayerOpaqueHighAR[k];
        s.PeerOpaqueLowAR[k] = s.PlayerOpaqueLowAR[k];
    }
    void receive(int socket, const std::vector<uint8_t>& bytes) {
        SocketEvent e;
        e.kind = SocketEventKind::Data;
        e.socket = e.peer = socket;
        e.bytes = bytes;
        scr_NetworkEvent(g, e);
    }
    // The types sent to a socket, in order.
    std::vector<uint32_t> typesTo(int socket) const {
        std::vector<uint32_t> out;
        for (const auto& m : ng->platform.net.sent)
            if (m.socket == socket) out.push_back(m.type());
        return out;
    }
    const RecordingSockets::Sent* lastTo(int socket, uint32_t type) const {
        const RecordingSockets::Sent* found = nullptr;
        for (const auto& m : ng->platform.net.sent)
            if (m.socket == socket && m.type() == type) found = &m;
        return found;
    }
    void clearSent() { ng->platform.net.sent.clear(); }
    // Frames of the host's job until it is done (orders are taken in as one); their number.
    int settle() {
        int slices = 0;
        while (scr_ServerWorkActive(g) && slices < 100000) {
            scr_ServerWorkStep(g);
            ++slices;
        }
        return slices;
    }
};

// A message of the build the programs run: the header, then the numbers.
inline std::vector<uint8_t> message(uint32_t type, std::initializer_list<uint32_t> values,
                                    uint32_t build = 2000004) {
    std::vector<uint8_t> m;
    packetHeaderWrite(m, build, type);
    for (uint32_t v : values) {
        uint8_t b[4];
        writeU32LE(b, v);
        m.insert(m.end(), b, b + 4);
    }
    return m;
}
