// Feeds arbitrary bytes to the receive path: the socket layer's frame reader, then the chunked
// transport's handling of every transport message it yields, with the acknowledgements and
// reassembled messages checked against the transport's own promises.
//
// Input: one flags byte (bit 0: this end is the host; bit 1: the rest is a framed byte
// stream as it comes off a connection, else messages each preceded by a u16 length; bit 2:
// the peer has already agreed to the transport), then the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "transport_world.h"

namespace {

constexpr int kPeer = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Game& g = fuzzWorld().game;
    scr_NetworkTransportReset(g);
    uint8_t flags = data[0];
    bool isHost = flags & 1;
    if (flags & 4) fuzzAgreedWithAQueue(g, kPeer);
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    if (flags & 2) {
        SocketFrameReader reader(kMaxMessageSize);
        std::vector<std::vector<uint8_t>> messages;
        reader.feed(p, left, messages);
        if (reader.pendingCapacity() > left + 65536) std::abort();  // room only for what came
        for (const auto& m : messages) {
            fuzzTransportMessage(g, kPeer, m.data(), m.size(), isHost);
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
            fuzzTransportMessage(g, kPeer, m.data(), m.size(), isHost);
            scr_NetworkTransportStep(g);
            p += n;
            left -= n;
        }
    }
    return 0;
}
