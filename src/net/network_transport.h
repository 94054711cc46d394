// The chunked transport: one record per socket, large messages cut into acknowledged chunks
// to a peer that agreed to it, reassembly of the chunks a peer sends, and the one send path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sockets.h"

class ByteBuffer;
struct Game;

// Limits of the transport.
inline constexpr size_t kTransportChunkData = 16384;  // also the largest message sent whole
inline constexpr size_t kTransportChunkHeader = 28;
inline constexpr size_t kTransportQueueItems = 8;
inline constexpr size_t kTransportQueueBytes = 8388608;  // per socket
inline constexpr size_t kTransportAllBytes = 134217728;  // queues, and reassemblies, of all sockets
inline constexpr int64_t kTransportStallMs = 20000;
// Beyond the stall allowance, a transfer must move at least this many bytes a second on
// average, so one fed a byte at a time cannot hold its buffer for ever.
inline constexpr int64_t kTransportMinRate = 8192;
inline constexpr uint32_t kTransportVersion = 1;
// Transfer ids run from 1 to this, then start again at 1.
inline constexpr uint32_t kTransportLastTransfer = 4294967294u;

struct NetworkTransportItem {
    std::vector<uint8_t> packet;  // a private copy of exactly `size` bytes
    uint32_t size = 0;
    uint32_t transfer = 0;
    uint32_t offset = 0;  // bytes the receiver has acknowledged
    bool awaiting = false;
    uint32_t ackEnd = 0;
    int64_t seen = 0;
    int64_t deadline = 0;  // once its first chunk has left: when the whole must be through
};

struct NetworkTransportRecord {
    int socket = -1;
    bool capable = false;
    bool offered = false;
    uint32_t sequence = 0;
    std::deque<NetworkTransportItem> tx;
    std::vector<uint8_t> rx;  // exactly rxSize bytes while a message is being reassembled
    uint32_t rxTransfer = 0;
    uint32_t rxSize = 0;  // 0: nothing being reassembled
    uint32_t rxOffset = 0;
    int64_t rxSeen = 0;
    int64_t rxDeadline = 0;  // when the message being reassembled must be complete
};

// Every record of one Game. Records are held by pointer so that one stays put while others
// are added (a completed message is dispatched while its receive is still on the stack).
struct NetworkTransportPeerList {
    std::vector<std::unique_ptr<NetworkTransportRecord>> records;
    // Where a reassembled message goes: the message dispatcher (socket, message, length).
    // Until one is installed, completed messages are dropped.
    std::function<void(Game&, int, const uint8_t*, size_t)> packetEvent;
};

// One chunked-transport record per socket of this Game (g.global.NetworkTransportPeers).
struct NetworkTransportGlobals {
    NetworkTransportPeerList NetworkTransportPeers;
};

// How long a transfer of `size` bytes may take from its first chunk to its last.
int64_t networkTransferAllowanceMs(uint32_t size);

// What a host takes from each peer's connection: whole messages of 12 to 23,580 bytes (the
// transport's chunks fit), each frame whole within 10 s of its first byte, a bounded share
// of every poll, and at most four connections per address before the host admits them.
SocketLimits networkHostSocketLimits();
// A host's limits, and a bound on how fast one address may open connections.
SocketLimits networkDirectorySocketLimits();
// What a client takes from its host: messages of 12 bytes up to the largest.
SocketLimits networkClientSocketLimits();

// A new message buffer holding the header (magic, BuildID, type), room for 2,048 bytes.
ByteBuffer scr_NetworkPacket(Game& g, uint32_t type);
// The same for the transport's own messages (room for 64 bytes).
ByteBuffer scr_NetworkTransportPacket(Game& g, uint32_t type);

// Sends the bytes written so far: whole, or queued behind the socket's queue (a Heartbeat
// behind a queue is skipped). False when the connection was aborted. The caller keeps and
// frees its buffer whatever the result.
bool scr_NetworkSend(Game& g, int socket, const ByteBuffer& message);
bool scr_NetworkSend(Game& g, int socket, const std::vector<uint8_t>& message);
bool scr_NetworkSend(Game& g, int socket, const uint8_t* data, size_t size);

// The socket's record, made with its start values when it has none.
NetworkTransportRecord& scr_NetworkTransportPeer(Game& g, int socket);
// The socket's record, or null; never makes one.
NetworkTransportRecord* networkTransportFind(Game& g, int socket);
const NetworkTransportRecord* networkTransportFind(const Game& g, int socket);
// Drops the socket's records with their buffers.
void scr_NetworkTransportClear(Game& g, int socket);
// Drops every record.
void scr_NetworkTransportReset(Game& g);
// When the socket has a record: drops it and closes the socket.
void scr_NetworkTransportAbort(Game& g, int socket);
// Hands the first `size` bytes to the socket layer as one message; on anything but a
// complete send the socket is aborted and the result is false. The connections' send
// buffers count into the same total as the queues: a send beyond it aborts too.
bool scr_NetworkTransportNative(Game& g, int socket, const uint8_t* data, size_t size);
// Sends this end's capability offer, once per record; false when that send failed.
bool scr_NetworkTransportOffer(Game& g, int socket);
// The per-frame pump: stall time-outs and transfer deadlines, then at most one item or chunk
// per socket.
void scr_NetworkTransportStep(Game& g);
// Handles one transport message (types 37 to 39, the whole message with its header);
// false on a protocol violation, on which the caller aborts the socket. A host refuses a
// transfer longer than the largest message a client sends before making room for it.
bool scr_NetworkTransportReceive(Game& g, int socket, const uint8_t* data, size_t size,
                                 uint32_t type, bool isHost);

// What a directory client shows while it waits for its saved galaxies or for one of them.
struct NetworkResumeProgress {
    std::string label;
    double fraction = -1;  // 0 to 1, or -1 when there is no measure
};
NetworkResumeProgress scr_NetworkResumeProgress(const Game& g);
