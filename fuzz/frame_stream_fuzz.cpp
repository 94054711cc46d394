// Feeds whole byte streams as they come off a connection (up to 1 MB) to one connection's
// receiving side of the socket layer and on to the chunked transport: cut into reads of
// varying size, taken within each poll's budgets with the rest carried to the next poll,
// while the clock moves on so that frame time-outs and transfer deadlines come due. What the
// budgets deliver must be exactly what one unhurried reader cuts from the same stream.
//
// Input: one flags byte (bit 0: this end is the host, with a host's limits, else a client's;
// bit 2: the peer has already agreed to the transport; bits 3 to 7: how the stream is cut
// and how fast the clock runs), then the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "transport_world.h"

namespace {

constexpr int kPeer = 5;
constexpr size_t kLargestStream = 1u << 20;
// The most one read takes from a connection.
constexpr size_t kLargestRead = 65536;

// Read sizes and clock steps: the same input always runs the same way.
struct Steps {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kLargestStream + 1) return 0;
    FuzzWorld& w = fuzzWorld();
    Game& g = w.game;
    ManualClock& clock = w.platform.clock_;
    scr_NetworkTransportReset(g);
    clock.setRunMs(0);
    uint8_t flags = data[0];
    bool isHost = flags & 1;
    if (flags & 4) fuzzAgreedWithAQueue(g, kPeer);
    int closesBefore = w.platform.net.closes;
    auto open = [&] { return w.platform.net.closes == closesBefore; };
    const SocketLimits limits = isHost ? networkHostSocketLimits() : networkClientSocketLimits();
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    SocketFrameReader whole(limits.maxIncoming, limits.minIncoming);
    std::vector<std::vector<uint8_t>> expected;
    whole.feed(stream, length, expected);

    SocketInbox inbox(limits);
    Steps steps{uint32_t(flags >> 3) * 2654435761u + uint32_t(length)};
    std::vector<std::vector<uint8_t>> messages;
    size_t at = 0, delivered = 0;
    bool failed = false;
    while (open() && !failed && (at < length || inbox.holding())) {
        // One poll, as the socket layer runs it for this connection.
        scr_NetworkTransportStep(g);
        int64_t now = clock.runMs();
        size_t budget = limits.messagesPerPoll, bytes = limits.bytesPerPoll;
        messages.clear();
        bool ok = true;
        if (inbox.holding()) ok = inbox.take(nullptr, 0, now, budget, messages);
        while (ok && budget > 0 && bytes > 0 && !inbox.holding() && at < length) {
            size_t n = std::min({size_t(steps.next() % kLargestRead + 1), bytes, length - at});
            ok = inbox.take(stream + at, n, now, budget, messages);
            at += n;
            bytes -= n;
            // Held-over bytes never exceed what one read brought.
            if (inbox.heldBytes() > kLargestRead) std::abort();
        }
        if (messages.size() > limits.messagesPerPoll) std::abort();
        for (const auto& m : messages) {
            if (m.size() < limits.minIncoming || m.size() > limits.maxIncoming) std::abort();
            if (delivered >= expected.size() || m != expected[delivered]) std::abort();
            ++delivered;
            if (open()) fuzzTransportMessage(g, kPeer, m.data(), m.size(), isHost);
        }
        if (!ok) {
            // Refused exactly where the unhurried reader refuses, after the same messages.
            if (!whole.failed() || delivered != expected.size()) std::abort();
            failed = true;
        }
        if (inbox.reader().pendingCapacity() > limits.maxIncoming) std::abort();
        // A frame that took too long ends the connection.
        if (inbox.overdue(now)) break;
        clock.advanceMs(int64_t(steps.next() % 3000));
    }
    if (open() && !failed && !inbox.holding() && at == length && delivered != expected.size()) {
        std::abort();
    }
    return 0;
}
