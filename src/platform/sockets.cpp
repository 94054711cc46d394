/*
 * Frames outgoing messages with a fixed header and cuts incoming bytes back into messages.
 * SocketInbox passes bytes to SocketFrameReader under a message budget, holds what is left for a
 * later call and times the unfinished frame. Held bytes go before new ones, which keeps messages
 * in order.
 */
#include "platform/sockets.h"

#include <algorithm>

#include "platform/byte_buffer.h"

namespace {

// The first room made for a payload; it then doubles as bytes arrive, up to the claim.
constexpr size_t kFirstReserve = 65536;

}  // namespace

// `out` needs room for 12 bytes. A size of 300 is stored as 2c 01 00 00.
void socketFrameHeaderWrite(uint8_t* out, uint32_t size) {
    writeU32LE(out, kSocketFrameMagic);
    writeU32LE(out + 4, uint32_t(kSocketFrameHeaderSize));
    writeU32LE(out + 8, size);
}

size_t SocketFrameReader::feedUpTo(const uint8_t* data, size_t size, size_t maxMessages,
                                   std::vector<std::vector<uint8_t>>& out) {
    if (failed_) return 0;
    size_t at = 0;
    size_t delivered = 0;
    while (at < size && delivered < maxMessages) {
        if (!inPayload_) {
            size_t take = std::min(kSocketFrameHeaderSize - headHave_, size - at);
            std::copy(data + at, data + at + take, head_ + headHave_);
            headHave_ += take;
            at += take;
            if (headHave_ < kSocketFrameHeaderSize) break;
            ByteReader head(head_, kSocketFrameHeaderSize);
            uint32_t magic = 0, headerSize = 0, length = 0;
            if (!head.readU32(magic) || !head.readU32(headerSize) || !head.readU32(length) ||
                magic != kSocketFrameMagic || headerSize != kSocketFrameHeaderSize ||
                length > maxPayload_ || length < minPayload_) {
                // Final for this reader; messages completed earlier in the call stay in `out`.
                failed_ = true;
                payload_ = {};
                return at;
            }
            headHave_ = 0;
            inPayload_ = true;
            need_ = length;
            payload_.clear();
            payload_.reserve(std::min(need_, kFirstReserve));
        }
        // An empty payload, where the minimum allows it, completes right here without further
        // bytes.
        size_t take = std::min(need_ - payload_.size(), size - at);
        // For a claim of 200000 the requested room goes from 65536 to 131072 and then to 200000.
        if (payload_.size() + take > payload_.capacity()) {
            payload_.reserve(
                std::min(need_, std::max(payload_.capacity() * 2, payload_.size() + take)));
        }
        payload_.insert(payload_.end(), data + at, data + at + take);
        at += take;
        if (payload_.size() < need_) break;
        out.push_back(std::move(payload_));
        payload_ = {};
        inPayload_ = false;
        ++delivered;
    }
    return at;
}

void SocketInbox::feed(const uint8_t* data, size_t size, int64_t nowMs, size_t& messages,
                       std::vector<std::vector<uint8_t>>& out, size_t& used) {
    bool wasMid = reader_.midFrame();
    size_t before = out.size();
    used = reader_.feedUpTo(data, size, messages, out);
    size_t got = out.size() - before;
    messages -= std::min(messages, got);
    // The frame now arriving began with these bytes unless it was already under way.
    if (!reader_.midFrame()) {
        // An unfinished frame keeps its first time: begun at 1000 with a limit of 500, it is
        // overdue at 1501 even if more bytes came at 1400.
        frameStart_ = -1;
    } else if (!wasMid || got > 0) {
        frameStart_ = nowMs;
    }
}

bool SocketInbox::take(const uint8_t* data, size_t size, int64_t nowMs, size_t& messages,
                       std::vector<std::vector<uint8_t>>& out) {
    if (reader_.failed()) return false;
    if (holding()) {
        size_t used = 0;
        feed(held_.data() + heldAt_, held_.size() - heldAt_, nowMs, messages, out, used);
        heldAt_ += used;
        if (reader_.failed()) return false;
        if (holding()) {
            // The budget ran out on older bytes, so the new ones queue behind them.
            held_.insert(held_.end(), data, data + size);
            return true;
        }
        held_.clear();
        heldAt_ = 0;
    }
    size_t used = 0;
    feed(data, size, nowMs, messages, out, used);
    if (reader_.failed()) return false;
    // With a budget of one and two 20-byte frames, the second 20 bytes are held.
    if (used < size) held_.assign(data + used, data + size);
    return true;
}
