// A test platform whose sockets take every send and check that it opens with the packet header:
// the message fuzz targets drive real handlers, and whatever they answer must be a message.
#pragma once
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
