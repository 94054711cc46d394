// A test platform whose sockets take every send and check that it opens with the packet header:
// the message fuzz targets drive real handlers, and whatever they answer must be a message.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// Hands each message of a fuzz input (a u16 length, then that many bytes; the last one cut to
// what is left) to `deliver` as a private copy, so a read past a message's end is caught.
template <class Deliver>
void forEachFuzzMessage(const uint8_t* p, size_t left, Deliver deliver) {
    while (left >= 2) {
        size_t n = size_t(p[0]) | size_t(p[1]) << 8;
        p += 2;
        left -= 2;
        n = std::min(n, left);
        std::vector<uint8_t> copy(p, p + n);
        deliver(copy.data(), copy.size());
        p += n;
        left -= n;
    }
}
