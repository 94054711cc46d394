#include "platform/sockets.h"

#include <algorithm>

namespace {

uint32_t u32At(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The first room made for a payload; it then doubles as bytes arrive, up to the claim.
constexpr size_t kFirstReserve = 65536;

}  // namespace

void socketFrameHeaderWrite(uint8_t* out, uint32_t size) {
    putU32(out, kSocketFrameMagic);
    putU32(out + 4, uint32_t(kSocketFrameHeaderSize));
    putU32(out + 8, size);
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
            uint32_t length = u32At(head_ + 8);
            if (u32At(head_) != kSocketFrameMagic || u32At(head_ + 4) != kSocketFrameHeaderSize ||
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
