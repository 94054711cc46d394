#include "platform/sockets.h"

#include <algorithm>

#include "platform/byte_buffer.h"

namespace {

// The first room made for a payload; it then doubles as bytes arrive, up to the claim.
constexpr size_t kFirstReserve = 65536;

}  // namespace

void socketFrameHeaderWrite(uint8_t* out, uint32_t size) {
    writeU32LE(out, kSocketFrameMagic);
    writeU32LE(out + 4, uint32_t(kSocketFrameHeaderSize));
    writeU32LE(out + 8, size);
}

bool SocketFrameReader::feed(const uint8_t* data, size_t size,
                             std::vector<std::vector<uint8_t>>& out) {
    if (failed_) return false;
    size_t at = 0;
    while (at < size) {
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
                length > maxPayload_) {
                failed_ = true;
                payload_ = {};
                return false;
            }
            headHave_ = 0;
            inPayload_ = true;
            need_ = length;
            payload_.clear();
            payload_.reserve(std::min(need_, kFirstReserve));
        }
        size_t take = std::min(need_ - payload_.size(), size - at);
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
    }
    return true;
}
