#include "net/network_transport.h"

#include <algorithm>
#include <span>

#include "game.h"
#include "net/packet_header.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "text/text.h"

namespace {

int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

auto& records(Game& g) {
    return g.global.NetworkTransportPeers.records;
}

ByteBuffer packetWithRoom(Game& g, uint32_t type, size_t room) {
    ByteBuffer b;
    b.bytes().reserve(room);
    packetHeaderWrite(b, g.ServerController.BuildID, type);
    return b;
}

bool isHeartbeat(const uint8_t* data, size_t size) {
    PacketHeader h;
    return size == kPacketHeaderSize && packetHeaderRead(data, size, h) &&
           h.type == kMessageHeartbeat;
}

bool isSnapshot(const uint8_t* data, size_t size) {
    PacketHeader h;
    return size >= kSnapOffStarCount && packetHeaderRead(data, size, h) &&
           h.type == kMessageSnapshot;
}

// Whether two snapshots share the bytes [kSnapOffViewer, end).
bool sameSnapshotScope(const uint8_t* a, const uint8_t* b, size_t end) {
    return std::equal(a + kSnapOffViewer, a + end, b + kSnapOffViewer);
}

// A snapshot waiting in a queue that no chunk of has left yet is superseded by a newer one of the
// same viewer, campaign, phase and round: every acceptance broadcasts each seat's view, and a
// healthy peer on a slow link would otherwise be cut off at the queue's item limit by views it
// no longer needs. A waiting view of another round is kept (the player's turn reports come from
// them), unless a view of its round is already on its way: the newer view then takes its place,
// and the peer stores no view that the next one replaces at once.
void dropSupersededSnapshot(NetworkTransportRecord& r, const uint8_t* data, size_t size) {
    if (!isSnapshot(data, size)) return;
    const NetworkTransportItem* sent = nullptr;
    if (!r.tx.empty()) {
        const NetworkTransportItem& head = r.tx.front();
        if ((head.offset != 0 || head.awaiting) && isSnapshot(head.packet.data(), head.size))
            sent = &head;
    }
    for (auto it = r.tx.begin(); it != r.tx.end(); ++it) {
        const NetworkTransportItem& item = *it;
        if (item.offset != 0 || item.awaiting || !isSnapshot(item.packet.data(), item.size))
            continue;
        const uint8_t* queued = item.packet.data();
        const bool sameRound = sameSnapshotScope(data, queued, kSnapOffStarCount);
        const bool roundOnItsWay =
            sent && sameSnapshotScope(data, queued, kSnapOffNameMarker) &&
            sameSnapshotScope(sent->packet.data(), queued, kSnapOffStarCount);
        if (sameRound || roundOnItsWay) {
            r.tx.erase(it);
            return;
        }
    }
}

// A message queued again byte for byte (a broadcast repeats a seat's review each time) takes
// the place of its copy still waiting whole: the peer gets it once, after what came between,
// and a queue that a peer drains slowly does not fill with copies until it is cut off.
void dropRepeatedMessage(NetworkTransportRecord& r, const uint8_t* data, size_t size) {
    for (auto it = r.tx.begin(); it != r.tx.end(); ++it) {
        const NetworkTransportItem& item = *it;
        if (item.offset != 0 || item.awaiting || item.size != size) continue;
        if (std::equal(data, data + size, item.packet.begin())) {
            r.tx.erase(it);
            return;
        }
    }
}

bool sendCapability(Game& g, int socket) {
    ByteBuffer b = scr_NetworkTransportPacket(g, kMessageTransportCapability);
    b.writeU32(kTransportVersion);
    return scr_NetworkTransportNative(g, socket, b.bytes().data(), b.size());
}

size_t queuedBytes(const NetworkTransportRecord& r) {
    size_t n = 0;
    for (const auto& item : r.tx) n += item.size;
    return n;
}

// Everything bound for peers: the queues of every socket and the socket layer's send buffers.
size_t outgoingBytes(Game& g) {
    size_t n = g.platform.sockets().pendingOutBytes();
    for (const auto& r : records(g)) n += queuedBytes(*r);
    return n;
}

bool receiveAck(Game& g, NetworkTransportRecord& r, const uint8_t* data, size_t size) {
    if (size != 20 || r.tx.empty()) return false;
    NetworkTransportItem& head = r.tx.front();
    ByteReader in(data, size);
    uint32_t transfer = 0, end = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(transfer) || !in.readU32(end)) return false;
    if (!head.awaiting || transfer != head.transfer || end != head.ackEnd) return false;
    head.awaiting = false;
    head.offset = end;
    head.seen = now(g);
    if (head.offset >= head.size) r.tx.pop_front();
    return true;
}

bool receiveChunk(Game& g, NetworkTransportRecord& r, int socket, const uint8_t* data, size_t size,
                  bool isHost) {
    if (size < kTransportChunkHeader + 1 || size > kTransportChunkHeader + kTransportChunkData) {
        return false;
    }
    ByteReader in(data, size);
    uint32_t transfer = 0, total = 0, offset = 0, length = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(transfer) || !in.readU32(total) ||
        !in.readU32(offset) || !in.readU32(length)) {
        return false;
    }
    std::span<const uint8_t> bytes;
    // A host takes nothing longer than a client's largest message, whatever it is told.
    size_t largest = isHost ? kMaxClientMessageSize : kMaxMessageSize;
    if (transfer < 1 || total < kPacketHeaderSize || total > largest || length < 1 ||
        length > kTransportChunkData || !in.readSpan(length, bytes) || in.remaining() != 0 ||
        uint64_t(offset) + length > total) {
        return false;
    }
    if (r.rxSize == 0) {
        if (offset != 0) return false;
        size_t held = 0;
        for (const auto& other : records(g)) held += other->rxSize;
        if (held + total > kTransportAllBytes) return false;
        r.rx.assign(total, 0);
        r.rxTransfer = transfer;
        r.rxSize = total;
        r.rxOffset = 0;
        r.rxDeadline = now(g) + networkTransferAllowanceMs(total);
    }
    if (transfer != r.rxTransfer || total != r.rxSize || offset != r.rxOffset) return false;
    std::copy(bytes.begin(), bytes.end(), r.rx.begin() + offset);
    r.rxOffset += length;
    r.rxSeen = now(g);

    ByteBuffer ack = scr_NetworkTransportPacket(g, kMessageTransportAck);
    ack.writeU32(transfer);
    ack.writeU32(r.rxOffset);
    if (!scr_NetworkTransportNative(g, socket, ack.bytes().data(), ack.size())) return false;
    if (r.rxOffset != r.rxSize) return true;

    // Taken out of the record first: the dispatcher may send on this socket, or be told of a
    // disconnect that drops the record, while the message is still being handled.
    std::vector<uint8_t> message = std::move(r.rx);
    r.rx = {};
    r.rxSize = 0;
    r.rxOffset = 0;
    PacketHeader h;
    packetHeaderRead(message.data(), message.size(), h);
    if (h.magic != kPacketMagic || h.buildId != g.ServerController.BuildID ||
        (h.type >= kMessageTransportCapability && h.type <= kMessageTransportAck)) {
        return false;
    }
    auto deliver = g.global.NetworkTransportPeers.packetEvent;
    if (deliver) deliver(g, socket, message.data(), message.size());
    return true;
}

}  // namespace

int64_t networkTransferAllowanceMs(uint32_t size) {
    return kTransportStallMs + int64_t(size) * 1000 / kTransportMinRate;
}

SocketLimits networkHostSocketLimits() {
    SocketLimits l(kMaxClientMessageSize);
    l.minIncoming = kPacketHeaderSize;
    l.frameTimeoutMs = 10000;
    // Far above what a player's client sends in a frame, far below a flood's worth.
    l.messagesPerPoll = 64;
    l.bytesPerPoll = 64u << 10;
    l.receiveBuffer = 256u << 10;
    l.unadmittedPerAddress = 4;
    return l;
}

SocketLimits networkDirectorySocketLimits() {
    SocketLimits l = networkHostSocketLimits();
    // Every connection a directory accepts asks the account service for a challenge before
    // its peer has sent a byte: room for a household behind one address joining at once,
    // not for a flood.
    l.acceptBurstPerAddress = 32;
    l.acceptRefillMs = 500;
    return l;
}

SocketLimits networkClientSocketLimits() {
    SocketLimits l(kMaxMessageSize);
    l.minIncoming = kPacketHeaderSize;
    return l;
}

ByteBuffer scr_NetworkPacket(Game& g, uint32_t type) {
    return packetWithRoom(g, type, 2048);
}

ByteBuffer scr_NetworkTransportPacket(Game& g, uint32_t type) {
    return packetWithRoom(g, type, 64);
}

NetworkTransportRecord* networkTransportFind(Game& g, int socket) {
    for (auto& r : records(g)) {
        if (r->socket == socket) return r.get();
    }
    return nullptr;
}

const NetworkTransportRecord* networkTransportFind(const Game& g, int socket) {
    for (const auto& r : g.global.NetworkTransportPeers.records) {
        if (r->socket == socket) return r.get();
    }
    return nullptr;
}

NetworkTransportRecord& scr_NetworkTransportPeer(Game& g, int socket) {
    if (NetworkTransportRecord* r = networkTransportFind(g, socket)) return *r;
    auto r = std::make_unique<NetworkTransportRecord>();
    r->socket = socket;
    records(g).push_back(std::move(r));
    return *records(g).back();
}

void scr_NetworkTransportClear(Game& g, int socket) {
    std::erase_if(records(g), [socket](const auto& r) { return r->socket == socket; });
}

void scr_NetworkTransportReset(Game& g) {
    records(g).clear();
}

void scr_NetworkTransportAbort(Game& g, int socket) {
    if (!networkTransportFind(g, socket)) return;
    scr_NetworkTransportClear(g, socket);
    g.platform.sockets().close(socket);
}

bool scr_NetworkTransportNative(Game& g, int socket, const uint8_t* data, size_t size) {
    if (outgoingBytes(g) + size + kSocketFrameHeaderSize <= kTransportAllBytes) {
        int64_t sent = g.platform.sockets().send(socket, data, size);
        if (sent == int64_t(size + kSocketFrameHeaderSize)) return true;
    }
    scr_NetworkTransportAbort(g, socket);
    return false;
}

bool scr_NetworkSend(Game& g, int socket, const ByteBuffer& message) {
    return scr_NetworkSend(g, socket, message.bytes().data(), message.size());
}

bool scr_NetworkSend(Game& g, int socket, const std::vector<uint8_t>& message) {
    return scr_NetworkSend(g, socket, message.data(), message.size());
}

bool scr_NetworkSend(Game& g, int socket, const uint8_t* data, size_t size) {
    NetworkTransportRecord& r = scr_NetworkTransportPeer(g, socket);
    if (!r.capable || (size <= kTransportChunkData && r.tx.empty())) {
        return scr_NetworkTransportNative(g, socket, data, size);
    }
    // The queued traffic keeps the connection alive.
    if (isHeartbeat(data, size)) return true;
    dropSupersededSnapshot(r, data, size);
    dropRepeatedMessage(r, data, size);
    size_t mine = queuedBytes(r);
    size_t all = outgoingBytes(g);
    // A peer that cannot keep up is cut off, not slowed.
    if (size < kPacketHeaderSize || size > kMaxMessageSize || all + size > kTransportAllBytes ||
        mine + size > kTransportQueueBytes || r.tx.size() >= kTransportQueueItems) {
        scr_NetworkTransportAbort(g, socket);
        return false;
    }
    NetworkTransportItem item;
    item.packet.assign(data, data + size);
    item.size = uint32_t(size);
    item.transfer = r.sequence % kTransportLastTransfer + 1;
    r.sequence = item.transfer;
    item.seen = now(g);
    r.tx.push_back(std::move(item));
    return true;
}

bool scr_NetworkTransportOffer(Game& g, int socket) {
    NetworkTransportRecord& r = scr_NetworkTransportPeer(g, socket);
    if (r.offered) return true;
    if (!sendCapability(g, socket)) return false;
    r.offered = true;
    return true;
}

void scr_NetworkTransportStep(Game& g) {
    // Last to first: an abort removes the current record without disturbing the walk.
    for (size_t i = records(g).size(); i-- > 0;) {
        if (i >= records(g).size()) continue;
        NetworkTransportRecord& r = *records(g)[i];
        int socket = r.socket;
        int64_t t = now(g);
        if (r.rxSize > 0 && (t - r.rxSeen > kTransportStallMs || t > r.rxDeadline)) {
            scr_NetworkTransportAbort(g, socket);
            continue;
        }
        if (r.tx.empty()) continue;
        NetworkTransportItem& head = r.tx.front();
        if (head.deadline > 0 && t > head.deadline) {
            scr_NetworkTransportAbort(g, socket);
            continue;
        }
        if (head.awaiting) {
            if (t - head.seen > kTransportStallMs) scr_NetworkTransportAbort(g, socket);
            continue;
        }
        if (head.size <= kTransportChunkData) {
            // A failed send has already aborted the socket and dropped the record.
            if (scr_NetworkTransportNative(g, socket, head.packet.data(), head.size)) {
                r.tx.pop_front();
            }
            continue;
        }
        uint32_t length =
            std::min<uint32_t>(uint32_t(kTransportChunkData), head.size - head.offset);
        ByteBuffer chunk = scr_NetworkTransportPacket(g, kMessageTransportChunk);
        chunk.writeU32(head.transfer);
        chunk.writeU32(head.size);
        chunk.writeU32(head.offset);
        chunk.writeU32(length);
        chunk.writeBytes(head.packet.data() + head.offset, length);
        if (scr_NetworkTransportNative(g, socket, chunk.bytes().data(), chunk.size())) {
            if (head.offset == 0) head.deadline = t + networkTransferAllowanceMs(head.size);
            head.awaiting = true;
            head.ackEnd = head.offset + length;
            head.seen = t;
        }
    }
}

bool scr_NetworkTransportReceive(Game& g, int socket, const uint8_t* data, size_t size,
                                 uint32_t type, bool isHost) {
    NetworkTransportRecord& r = scr_NetworkTransportPeer(g, socket);
    if (!data || size < kPacketHeaderSize) return false;
    if (type == kMessageTransportCapability) {
        ByteReader in(data, size);
        uint32_t version = 0;
        if (size != 16 || !in.seek(kPacketHeaderSize) || !in.readU32(version) ||
            version != kTransportVersion) {
            return false;
        }
        r.capable = true;
        if (isHost) return sendCapability(g, socket);
        // An answer to an offer never made is a violation.
        return r.offered;
    }
    if (!r.capable) return false;
    if (type == kMessageTransportAck) return receiveAck(g, r, data, size);
    if (type == kMessageTransportChunk) return receiveChunk(g, r, socket, data, size, isHost);
    return false;
}

NetworkResumeProgress scr_NetworkResumeProgress(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    NetworkResumeProgress p;
    // Each later rule overrides the earlier ones.
    std::string_view label = "Connecting to server...";
    if (s.ClientAuthState == 1 || s.ClientAuthState == 2) label = "Verifying account...";
    if (s.ClientAuthState == 3) label = "Loading saved Galaxies...";
    if (s.DirectoryResumePending) label = "Opening saved Galaxy...";
    p.label = std::string(scr_Text(g, label));
    const NetworkTransportRecord* r = networkTransportFind(g, s.ClientSocket);
    if (r && r->rxSize > 0) {
        uint32_t got = std::min(r->rxOffset, r->rxSize);
        p.fraction = double(got) / double(r->rxSize);
        uint64_t percent = uint64_t(got) * 100 / r->rxSize;  // whole percent, rounded down
        p.label = scr_TextFormat(g, "Loading Galaxy: {0}%", percent);
    }
    return p;
}
