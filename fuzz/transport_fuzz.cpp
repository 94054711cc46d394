// Feeds arbitrary bytes to the receive path: the socket layer's frame reader, then the chunked
// transport's handling of every transport message it yields, with the acknowledgements and
// reassembled messages checked against the transport's own promises.
//
// Input: one flags byte (bit 0: this end is the host; bit 1: the rest is a framed byte
// stream as it comes off a connection, else messages each preceded by a u16 length; bit 2:
// the peer has already agreed to the transport), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"

namespace {

constexpr int kPeer = 3;

// Takes every send; the transport's answers need a connection that works.
class AcceptingSockets : public Sockets {
  public:
    int listen(int, int, const SocketLimits&) override { return -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override { return -1; }
    int64_t send(int, const uint8_t* data, size_t size) override {
        PacketHeader h;
        if (size > 16412 || !packetHeaderRead(data, size, h) || h.magic != kPacketMagic) {
            std::abort();  // nothing larger leaves, and every message opens with the magic
        }
        return int64_t(size + kSocketFrameHeaderSize);
    }
    void close(int) override {}
    std::vector<SocketEvent> poll() override { return {}; }
};

struct FuzzPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AcceptingSockets net;
};

struct World {
    FuzzPlatform platform;
    Game game{platform};
    World() {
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

World& world() {
    static World w;
    return w;
}

void handle(Game& g, const uint8_t* m, size_t n, bool isHost) {
    PacketHeader h;
    if (!packetHeaderRead(m, n, h)) return;
    if (h.type < kMessageTransportCapability || h.type > kMessageTransportAck) return;
    if (!scr_NetworkTransportReceive(g, kPeer, m, n, h.type, isHost)) {
        scr_NetworkTransportAbort(g, kPeer);
        return;
    }
    const NetworkTransportRecord* r = networkTransportFind(g, kPeer);
    if (r && (r->rx.size() != r->rxSize || r->rxOffset > r->rxSize)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Game& g = world().game;
    scr_NetworkTransportReset(g);
    uint8_t flags = data[0];
    bool isHost = flags & 1;
    if (flags & 4) {
        NetworkTransportRecord& r = scr_NetworkTransportPeer(g, kPeer);
        r.capable = true;
        r.offered = true;
    }
    // A queued message gives the acknowledgements something to match.
    std::vector<uint8_t> queued(40000, 0x44);
    writeU32LE(queued.data(), kPacketMagic);
    if (flags & 4) {
        scr_NetworkSend(g, kPeer, queued);
        scr_NetworkTransportStep(g);
    }
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    if (flags & 2) {
        SocketFrameReader reader(kMaxMessageSize);
        std::vector<std::vector<uint8_t>> messages;
        reader.feed(p, left, messages);
        if (reader.pendingCapacity() > left + 65536) std::abort();  // room only for what came
        for (const auto& m : messages) {
            handle(g, m.data(), m.size(), isHost);
            scr_NetworkTransportStep(g);
        }
    } else {
        while (left >= 2) {
            size_t n = size_t(p[0]) | size_t(p[1]) << 8;
            p += 2;
            left -= 2;
            n = std::min(n, left);
            // A private copy, so a read past the message's end is caught.
            std::vector<uint8_t> m(p, p + n);
            handle(g, m.data(), m.size(), isHost);
            scr_NetworkTransportStep(g);
            p += n;
            left -= n;
        }
    }
    return 0;
}
