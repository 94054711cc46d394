// Message-boundary TCP sockets: each send arrives at the other end as one whole message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Our own 12-byte frame in front of every message on the wire: magic, header size, payload
// length, each a little-endian u32. It is the socket layer's, not the game's message header.
inline constexpr uint32_t kSocketFrameMagic = 0x51564652;  // "QVFR"
inline constexpr size_t kSocketFrameHeaderSize = 12;

enum class SocketEventKind : int { Connect = 1, Disconnect = 2, Data = 3 };

struct SocketEvent {
    SocketEventKind kind = SocketEventKind::Data;
    // A connection accepted by a listener names the listener here and the new connection in
    // `peer`; every other event names the connection in both.
    int socket = -1;
    int peer = -1;
    // Data: exactly the bytes of one message as it was sent.
    std::vector<uint8_t> bytes;
};

// What a listener takes from each of its connections, or a connection from its peer. A bare
// size converts to these limits with that message cap and the defaults for the rest, so the
// older call form `listen(port, clients, maxIncoming)` keeps working.
struct SocketLimits {
    SocketLimits(size_t maxIncomingBytes = 4194304) : maxIncoming(maxIncomingBytes) {}
    // A message outside these sizes closes the connection: a frame that can carry no
    // message the protocol allows only comes from a broken or hostile peer.
    size_t maxIncoming;
    size_t minIncoming = 0;
    // A frame must be whole within this many ms of its first byte, else the connection is
    // closed (0: no limit), so a peer cannot hold a connection with a trickle of bytes.
    int64_t frameTimeoutMs = 0;
    // The most one poll does for the connection; the rest waits, unread, for later polls.
    size_t messagesPerPoll = 4096;
    size_t bytesPerPoll = 8u << 20;
    // Bytes the system holds for the connection before the peer has to wait (0: the
    // system's own choice), which bounds what a flooding peer can pile up unread.
    size_t receiveBuffer = 0;
    // Listeners only: connections from one address that have not been admitted (see
    // Sockets::admit) kept at a time; later ones are closed at once. 0: no limit.
    int unadmittedPerAddress = 0;
    // Listeners only: new connections one address may open, `acceptBurstPerAddress` at once
    // and one more every `acceptRefillMs`; past that they are closed at once, before the host
    // hears of them (and does any work for them). 0: no limit.
    int acceptBurstPerAddress = 0;
    int64_t acceptRefillMs = 0;
};

// What connect gives instead of a socket id: the two failures a caller tells apart.
inline constexpr int kSocketNotCreated = -1;
inline constexpr int kConnectRefused = -2;

class Sockets {
  public:
    virtual ~Sockets() = default;
    // Opens a listener on the port that keeps at most `maxClients` of its connections at a
    // time (later ones are closed at once) and holds each to `limits`. The listener's socket
    // id, or -1.
    virtual int listen(int port, int maxClients, const SocketLimits& limits) = 0;
    // Starts connecting and returns at once: the connection's socket id, kSocketNotCreated
    // when no socket could be made, or kConnectRefused when the address is refused outright.
    // A Connect event follows at a later poll once connected, or a Disconnect when that fails
    // or takes longer than `timeoutMs`. Messages sent before then wait and leave once
    // connected.
    virtual int connect(const std::string& host, int port, int timeoutMs,
                        const SocketLimits& limits) = 0;
    // Sends one message. A complete send reports its size plus kSocketFrameHeaderSize;
    // anything else (-1) means the message did not go and the connection is unusable.
    virtual int64_t send(int socket, const uint8_t* data, size_t size) = 0;
    // Closes a connection or listener; unknown ids are ignored. A connection's Disconnect
    // event follows at the next poll; what was already sent is still delivered.
    virtual void close(int socket) = 0;
    // Collects everything that happened since the last call, oldest first. Called once per
    // frame; never blocks, and does a bounded amount of work.
    virtual std::vector<SocketEvent> poll() = 0;
    // The host has taken the connection in (its peer is registered): it no longer counts
    // against its address's limit of connections not yet admitted.
    virtual void admit(int /*socket*/) {}
    // Bytes held by every connection for sending, not yet taken by the network.
    virtual size_t pendingOutBytes() const { return 0; }
};

// A back end without networking: every operation fails and nothing ever happens.
class NoSockets : public Sockets {
  public:
    int listen(int, int, const SocketLimits&) override { return -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override {
        return kSocketNotCreated;
    }
    int64_t send(int, const uint8_t*, size_t) override { return -1; }
    void close(int) override {}
    std::vector<SocketEvent> poll() override { return {}; }
};

// Cuts a byte stream into whole messages. Each frame header is checked (magic, header size,
// payload length within the bounds) before any room is made for its payload, and the
// payload's buffer grows with the bytes that actually arrive, so a claimed length costs
// nothing.
class SocketFrameReader {
  public:
    explicit SocketFrameReader(size_t maxPayload, size_t minPayload = 0)
        : maxPayload_(maxPayload), minPayload_(minPayload) {}
    // Appends every message these bytes complete to `out`. False once a frame is bad: the
    // connection must then be closed, and the reader takes nothing more.
    bool feed(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& out) {
        feedUpTo(data, size, SIZE_MAX, out);
        return !failed_;
    }
    // The same, stopping once `maxMessages` messages are complete: the bytes taken. A bad
    // frame stops it too (see failed()).
    size_t feedUpTo(const uint8_t* data, size_t size, size_t maxMessages,
                    std::vector<std::vector<uint8_t>>& out);
    bool failed() const { return failed_; }
    // Part of a frame has arrived but not all of it.
    bool midFrame() const { return headHave_ > 0 || inPayload_; }
    // Bytes held for the message now arriving (its buffer's capacity).
    size_t pendingCapacity() const { return payload_.capacity(); }

  private:
    size_t maxPayload_;
    size_t minPayload_;
    uint8_t head_[kSocketFrameHeaderSize] = {};
    size_t headHave_ = 0;
    bool inPayload_ = false;
    size_t need_ = 0;
    std::vector<uint8_t> payload_;
    bool failed_ = false;
};

// The receiving side of one connection, the same on every back end: the frame reader under
// the connection's limits, the bytes a poll read but had no budget left to deliver, and the
// clock of the frame now arriving.
class SocketInbox {
  public:
    explicit SocketInbox(const SocketLimits& limits)
        : limits_(limits), reader_(limits.maxIncoming, limits.minIncoming) {}
    // Delivers to `out`, oldest first, the messages completed by the bytes held over and then
    // by `data`, at most `messages` of them (the count is lowered by what was delivered).
    // Bytes beyond the budget are held for the next call. False once a frame is bad.
    bool take(const uint8_t* data, size_t size, int64_t nowMs, size_t& messages,
              std::vector<std::vector<uint8_t>>& out);
    // Bytes read but not yet delivered; nothing more should be read until they are.
    bool holding() const { return heldAt_ < held_.size(); }
    size_t heldBytes() const { return held_.size() - heldAt_; }
    // A frame began more than the limit ago and is still not whole.
    bool overdue(int64_t nowMs) const {
        return limits_.frameTimeoutMs > 0 && frameStart_ >= 0 &&
               nowMs - frameStart_ > limits_.frameTimeoutMs;
    }
    const SocketLimits& limits() const { return limits_; }
    const SocketFrameReader& reader() const { return reader_; }

  private:
    void feed(const uint8_t* data, size_t size, int64_t nowMs, size_t& messages,
              std::vector<std::vector<uint8_t>>& out, size_t& used);

    SocketLimits limits_;
    SocketFrameReader reader_;
    std::vector<uint8_t> held_;
    size_t heldAt_ = 0;
    int64_t frameStart_ = -1;
};

// Writes the frame header for a payload of `size` bytes into `out` (12 bytes).
void socketFrameHeaderWrite(uint8_t* out, uint32_t size);
