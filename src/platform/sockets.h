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

class Sockets {
  public:
    virtual ~Sockets() = default;
    // Opens a listener on the port that keeps at most `maxClients` of its connections at a
    // time (later ones are closed at once) and takes from each incoming messages of at most
    // `maxIncoming` bytes. The listener's socket id, or -1.
    virtual int listen(int port, int maxClients, size_t maxIncoming) = 0;
    // Connects, waiting at most `timeoutMs`; the connection's socket id, or -1. A Connect
    // event for it follows at the next poll.
    virtual int connect(const std::string& host, int port, int timeoutMs, size_t maxIncoming) = 0;
    // Sends one message. A complete send reports its size plus kSocketFrameHeaderSize;
    // anything else (-1) means the message did not go and the connection is unusable.
    virtual int64_t send(int socket, const uint8_t* data, size_t size) = 0;
    // Closes a connection or listener; unknown ids are ignored. A connection's Disconnect
    // event follows at the next poll; what was already sent is still delivered.
    virtual void close(int socket) = 0;
    // Collects everything that happened since the last call, oldest first. Called once per
    // frame; never blocks.
    virtual std::vector<SocketEvent> poll() = 0;
};

// A back end without networking: every operation fails and nothing ever happens.
class NoSockets : public Sockets {
  public:
    int listen(int, int, size_t) override { return -1; }
    int connect(const std::string&, int, int, size_t) override { return -1; }
    int64_t send(int, const uint8_t*, size_t) override { return -1; }
    void close(int) override {}
    std::vector<SocketEvent> poll() override { return {}; }
};

// Cuts a byte stream into whole messages. Each frame header is checked (magic, header size,
// payload length within the cap) before any room is made for its payload, and the payload's
// buffer grows with the bytes that actually arrive, so a claimed length costs nothing.
class SocketFrameReader {
  public:
    explicit SocketFrameReader(size_t maxPayload) : maxPayload_(maxPayload) {}
    // Appends every message these bytes complete to `out`. False once a frame is bad: the
    // connection must then be closed, and the reader takes nothing more.
    bool feed(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& out);
    bool failed() const { return failed_; }
    // Bytes held for the message now arriving (its buffer's capacity).
    size_t pendingCapacity() const { return payload_.capacity(); }

  private:
    size_t maxPayload_;
    uint8_t head_[kSocketFrameHeaderSize] = {};
    size_t headHave_ = 0;
    bool inPayload_ = false;
    size_t need_ = 0;
    std::vector<uint8_t> payload_;
    bool failed_ = false;
};

// Writes the frame header for a payload of `size` bytes into `out` (12 bytes).
void socketFrameHeaderWrite(uint8_t* out, uint32_t size);
