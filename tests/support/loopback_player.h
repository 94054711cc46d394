// A player's program for end-to-end tests against the real program: a Game on the test
// platform with real sockets, its run clock following real time, every message kept by type.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "platform/asio_sockets.h"
#include "platform/byte_buffer.h"
#include "platform/test_platform.h"

struct RealSocketsPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AsioSockets net{true};
};

// Heartbeats and time-outs go out as they would, since the run clock follows real time. The
// environment is set before the program is created.
struct LoopbackPlayer {
    using SteadyClock = std::chrono::steady_clock;
    explicit LoopbackPlayer(const std::vector<std::pair<std::string, std::string>>& env = {}) {
        for (const auto& [name, value] : env) p.env_.set(name, value);
        scr_ApplicationCreate(g);
        for (uint32_t type = 1; type <= kMessageTypeCount; ++type) {
            const NetworkHandler* found = networkHandlerFind(g, NetworkRole::Client, type);
            NetworkHandler inner = found ? *found : NetworkHandler{};
            networkHandlerRegister(g, NetworkRole::Client, type,
                                   [this, inner](Game& gg, const NetworkMessage& m) {
                                       ++received[m.type];
                                       lastAt[m.type] = SteadyClock::now();
                                       lastBytes[m.type].assign(m.data, m.data + m.size);
                                       if (inner) inner(gg, m);
                                   });
        }
    }
    void frame() {
        p.clock_.setRunMs(
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - born)
                .count() +
            1000);
        scr_ApplicationStep(g);
        scr_ApplicationAsync(g);
    }
    bool send(uint32_t type, std::initializer_list<uint32_t> fields, const std::string& tail = {}) {
        ByteBuffer b = scr_NetworkPacket(g, type);
        for (uint32_t f : fields) b.writeU32(f);
        if (!tail.empty()) b.writeBytes(tail.data(), tail.size());
        const bool sent = scr_NetworkSend(g, s.ClientSocket, b);
        EXPECT_TRUE(sent) << "message " << type << " was not sent";
        return sent;
    }
    // Whether the last lobby snapshot shows a lobby control's value (actions 1, 2, 4, 8, 11).
    // A control's answer is the snapshot that shows it: one more snapshot is no proof, as one
    // sent before the control (a create's, a join's, the previous control's) may still be on
    // its way. Taken for the answer, it lets the next step overtake the control, and a join
    // that overtakes the creator's ready finds the lobby unpublished and is refused.
    bool lobbyShows(uint32_t action, uint32_t value) const {
        const int seat = s.DirectoryClientViewerSeat;
        switch (action) {
            case 1:
                return s.DirectoryClientTimeDays == int(value);
            case 2:
                return s.DirectoryClientNPCs == (value == 1);
            case 4:
                return seat >= 0 && size_t(seat) < s.DirectoryClientReadyAR.size() &&
                       s.DirectoryClientReadyAR[size_t(seat)] == int(value);
            case 8:
                return s.DirectoryClientAllowShort == (value == 1);
            case 11:
                return s.DirectoryClientSize == int(value);
            default:
                ADD_FAILURE() << "no snapshot field for lobby action " << action;
                return true;
        }
    }
    // The u32 at `at` of the last message of that type, or -1.
    int64_t field(uint32_t type, size_t at) const {
        const auto it = lastBytes.find(type);
        if (it == lastBytes.end() || it->second.size() < at + 4) return -1;
        return readU32LE(it->second.data() + at);
    }
    RealSocketsPlatform p;
    Game g{p};
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    std::map<uint32_t, int> received;
    std::map<uint32_t, SteadyClock::time_point> lastAt;
    std::map<uint32_t, std::vector<uint8_t>> lastBytes;
    SteadyClock::time_point born = SteadyClock::now();
};
