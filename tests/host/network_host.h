// A Game started the way the program starts, on a recording socket layer, with helpers that
// deliver networking events to it as a host or a client.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "net/fake_sockets.h"
#include "net/packet_header.h"

struct NetworkHost {
    std::unique_ptr<NetGame> ng = std::make_unique<NetGame>();
    Game& g = ng->game;
    obj_ServerController& s = g.ServerController;
    RecordingSockets& net = ng->net();
    ManualClock& clock = ng->platform.clock_;

    static constexpr int kListener = 100;
    static constexpr int kHostSocket = 50;

    // Started at once, or later by the test (after it has set the environment).
    explicit NetworkHost(bool create = true) {
        if (create) scr_ApplicationCreate(g);
    }

    void hostNewLobby() {
        s.NetworkMode = 1;
        s.ServerSocket = kListener;
    }
    // A client connected to its host on kHostSocket.
    void clientConnected() {
        s.NetworkMode = 2;
        s.ClientSocket = kHostSocket;
        s.ClientConnectionReady = true;
    }
    void event(SocketEventKind kind, int socket, int peer, std::vector<uint8_t> bytes = {}) {
        SocketEvent e;
        e.kind = kind;
        e.socket = socket;
        e.peer = peer;
        e.bytes = std::move(bytes);
        scr_NetworkEvent(g, e);
    }
    void accept(int socket) { event(SocketEventKind::Connect, kListener, socket); }
    void lose(int socket) { event(SocketEventKind::Disconnect, socket, socket); }
    void data(int socket, std::vector<uint8_t> bytes) {
        event(SocketEventKind::Data, socket, socket, std::move(bytes));
    }
    int slotOf(int socket) const {
        for (size_t p = 0; p < s.PeerSocketAR.size(); ++p) {
            if (s.PeerSocketAR[p] == socket) return int(p);
        }
        return -1;
    }
    // Messages of a type sent to a socket.
    size_t sentTo(int socket, uint32_t type) const {
        size_t n = 0;
        for (const auto& m : net.sent) n += m.socket == socket && m.type() == type ? 1 : 0;
        return n;
    }
};

inline std::vector<uint8_t> headerOnly(uint32_t type) {
    std::vector<uint8_t> m;
    packetHeaderWrite(m, 2000004, type);
    return m;
}
