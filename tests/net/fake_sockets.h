// A socket layer that records what is sent and closed, for transport tests without a network.
#pragma once
#include <set>
#include <vector>

#include "game.h"
#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"

class RecordingSockets : public Sockets {
  public:
    struct Sent {
        int socket;
        std::vector<uint8_t> bytes;
        uint32_t type() const { return bytes.size() >= 12 ? readU32LE(bytes.data() + 8) : 0; }
        uint32_t u32(size_t at) const { return readU32LE(bytes.data() + at); }
    };
    int listen(int, int, const SocketLimits&) override { return -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override { return -1; }
    int64_t send(int socket, const uint8_t* data, size_t size) override {
        if (closed.count(socket) || failSends) return -1;
        sent.push_back({socket, std::vector<uint8_t>(data, data + size)});
        return int64_t(size + kSocketFrameHeaderSize);
    }
    void close(int socket) override { closed.insert(socket); }
    std::vector<SocketEvent> poll() override { return {}; }
    size_t pendingOutBytes() const override { return pendingOut; }

    std::vector<Sent> sent;
    std::set<int> closed;
    bool failSends = false;
    size_t pendingOut = 0;  // what the connections' send buffers are said to hold
};

struct RecordingPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    RecordingSockets net;
};

// A Game on the recording socket layer.
struct NetGame {
    RecordingPlatform platform;
    Game game{platform};
    RecordingSockets& net() { return platform.net; }
};
