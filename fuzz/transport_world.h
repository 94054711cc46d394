// A Game for the transport's fuzz targets: a socket layer that takes every send and checks
// what the transport hands it, and a dispatcher that checks every reassembled message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"

// Takes every send; the transport's answers need a connection that works.
class AcceptingSockets : public Sockets {
  public:
    int listen(int, int, const SocketLimits&) override { return -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override { return -1; }
    int64_t send(int, const uint8_t* data, size_t size) override {
        PacketHeader h;
        if (size > kTransportChunkHeader + kTransportChunkData ||
            !packetHeaderRead(data, size, h) || h.magic != kPacketMagic) {
            std::abort();  // nothing larger leaves, and every message opens with the magic
        }
        return int64_t(size + kSocketFrameHeaderSize);
    }
    void close(int) override { ++closes; }
    std::vector<SocketEvent> poll() override { return {}; }
    int closes = 0;
};

struct FuzzPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AcceptingSockets net;
};

struct FuzzWorld {
    FuzzPlatform platform;
    Game game{platform};
    FuzzWorld() {
        game.global.NetworkTransportPeers.packetEvent = [](Game& g, int, const uint8_t* d,
                                                           size_t n) {
            PacketHeader h;
            if (!packetHeaderRead(d, n, h) || h.magic != kPacketMagic ||
                h.buildId != g.ServerController.BuildID || n > kMaxMessageSize ||
                (h.type >= kMessageTransportCapability && h.type <= kMessageTransportAck)) {
                std::abort();
            }
        };
    }
};

inline FuzzWorld& fuzzWorld() {
    static FuzzWorld w;
    return w;
}

// Makes the peer one that has agreed to the transport, with a message queued for it whose
// first chunk is on its way, so that acknowledgements have something to match.
inline void fuzzAgreedWithAQueue(Game& g, int socket) {
    NetworkTransportRecord& r = scr_NetworkTransportPeer(g, socket);
    r.capable = true;
    r.offered = true;
    std::vector<uint8_t> queued(40000, 0x44);
    writeU32LE(queued.data(), kPacketMagic);
    scr_NetworkSend(g, socket, queued);
    scr_NetworkTransportStep(g);
}

// Hands one message to the transport when it is one of the transport's own, the way the
// dispatcher does (a refusal aborts the connection), and checks the record it leaves. False
// once the connection is aborted.
inline bool fuzzTransportMessage(Game& g, int socket, const uint8_t* m, size_t n, bool isHost) {
    PacketHeader h;
    if (!packetHeaderRead(m, n, h)) return true;
    if (h.type < kMessageTransportCapability || h.type > kMessageTransportAck) return true;
    if (!scr_NetworkTransportReceive(g, socket, m, n, h.type, isHost)) {
        scr_NetworkTransportAbort(g, socket);
        return false;
    }
    const NetworkTransportRecord* r = networkTransportFind(g, socket);
    if (r && (r->rx.size() != r->rxSize || r->rxOffset > r->rxSize)) std::abort();
    // A host never makes room for more than a client's largest message.
    if (r && isHost && r->rxSize > kMaxClientMessageSize) std::abort();
    return true;
}
