// A directory host Game on a recording socket layer whose sends can be made to fail after a
// count, with verified peers that a test connects, and helpers that deliver their messages.
#pragma once
#include <string>
#include <vector>

#include "app/application.h"
#include "directory/directory_host.h"
#include "game.h"
#include "net/fake_sockets.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/test_platform.h"

// Sends can be made to fail once a number of them went out.
struct CountingSockets : RecordingSockets {
    int64_t send(int socket, const uint8_t* data, size_t size) override {
        if (sendsLeft == 0) return -1;
        if (sendsLeft > 0) --sendsLeft;
        return RecordingSockets::send(socket, data, size);
    }
    int sendsLeft = -1;  // -1: every send succeeds
};

struct DirectoryPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    CountingSockets net;
};

struct DirectoryGame {
    DirectoryPlatform platform;
    Game g{platform};
    obj_ServerController& s = g.ServerController;
    int nextKey = 1;

    DirectoryGame() {
        scr_ApplicationCreate(g);
        open();
    }
    // The state the start command leaves a public directory in (its listener aside).
    void open() {
        s.NetworkMode = 1;
        s.DirectoryHostActive = true;
        s.ServerSocket = 900;
        s.SessionPhase = 0;
    }
    // A verified connection of the account on its own socket; its peer slot.
    int connect(int socket, int64_t account) {
        for (int p = 0; p < kPeerSlotCount; ++p) {
            const size_t i = size_t(p);
            if (s.PeerSocketAR[i] >= 0) continue;
            s.PeerSocketAR[i] = socket;
            s.PeerAuthStateAR[i] = 4;
            s.PeerAuthAccountIDAR[i] = account;
            s.PeerAuthKeyAR[i] = nextKey++;
            s.LastPeerSeenAR[i] = platform.clock_.runMs();
            return p;
        }
        return -1;
    }
    void deliver(int socket, const std::vector<uint8_t>& bytes) {
        scr_NetworkPacketEvent(g, socket, bytes.data(), bytes.size());
    }
    std::vector<RecordingSockets::Sent> sentTo(int socket, uint32_t type) const {
        std::vector<RecordingSockets::Sent> out;
        for (const auto& m : platform.net.sent)
            if (m.socket == socket && m.type() == type) out.push_back(m);
        return out;
    }
    const RecordingSockets::Sent* last(int socket, uint32_t type) const {
        for (auto it = platform.net.sent.rbegin(); it != platform.net.sent.rend(); ++it)
            if (it->socket == socket && it->type() == type) return &*it;
        return nullptr;
    }
};

inline std::vector<uint8_t> message(uint32_t type, std::initializer_list<uint32_t> fields = {},
                                    const std::string& tail = {}) {
    std::vector<uint8_t> m;
    packetHeaderWrite(m, 2000004, type);
    for (uint32_t f : fields) {
        uint8_t b[4];
        writeU32LE(b, f);
        m.insert(m.end(), b, b + 4);
    }
    m.insert(m.end(), tail.begin(), tail.end());
    return m;
}

inline std::vector<uint8_t> lobbyCreate(const std::string& galaxy, const std::string& player) {
    return message(23, {uint32_t(galaxy.size()), uint32_t(player.size())}, galaxy + player);
}
inline std::vector<uint8_t> lobbyJoin(uint32_t high, uint32_t low, const std::string& player,
                                      uint32_t type = 25) {
    return message(type, {high, low, uint32_t(player.size())}, player);
}
inline std::vector<uint8_t> lobbyControl(uint32_t high, uint32_t low, uint32_t action,
                                         uint32_t value) {
    return message(27, {high, low, action, value});
}
