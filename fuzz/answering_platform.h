// A test platform whose sockets take every send and check that it opens with the packet header:
// the message fuzz targets drive real handlers, and whatever they answer must be a message.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "net/packet_header.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"

class AnsweringSockets : public Sockets {
  public:
    int listen(int, int, const SocketLimits&) override { return -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override { return -1; }
    int64_t send(int, const uint8_t* data, size_t size) override {
        PacketHeader h;
        if (!packetHeaderRead(data, size, h) || h.magic != kPacketMagic) std::abort();
        return int64_t(size + kSocketFrameHeaderSize);
    }
    void close(int) override {}
    std::vector<SocketEvent> poll() override { return {}; }
};

struct AnsweringPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AnsweringSockets net;
};

// Calls `each` with a private copy of every message of a fuzz input laid out as messages each
// preceded by a u16 length (a read past a message's end is then caught).
inline void forEachFramedMessage(const uint8_t* p, size_t left,
                                 const std::function<void(std::vector<uint8_t>&)>& each) {
    while (left >= 2) {
        size_t n = size_t(p[0]) | size_t(p[1]) << 8;
        p += 2;
        left -= 2;
        n = n < left ? n : left;
        std::vector<uint8_t> copy(p, p + n);
        each(copy);
        p += n;
        left -= n;
    }
}
