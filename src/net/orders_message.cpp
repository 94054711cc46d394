#include "net/orders_message.h"

#include "platform/byte_buffer.h"

namespace {

bool fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

std::vector<uint8_t> ordersMessageBytes(const OrdersMessage& m) {
    if (m.rows.size() > size_t(kMaxOrderRows)) return {};
    std::vector<uint8_t> out;
    out.reserve(ordersMessageSize(m.rows.size()));
    packetHeaderWrite(out, m.header.buildId, m.header.type);
    out.resize(ordersMessageSize(m.rows.size()));
    uint8_t* p = out.data() + kPacketHeaderSize;
    writeU32LE(p, m.campaignHigh);
    writeU32LE(p + 4, m.campaignLow);
    writeU32LE(p + 8, m.round);
    writeU32LE(p + 12, uint32_t(m.rows.size()));
    p += 16;
    for (const OrderRow& row : m.rows) {
        for (uint32_t v : row) {
            writeU32LE(p, v);
            p += 4;
        }
    }
    return out;
}

bool ordersMessageWrite(ByteBuffer& out, const OrdersMessage& m) {
    std::vector<uint8_t> bytes = ordersMessageBytes(m);
    if (bytes.empty()) return false;
    out.writeBytes(bytes.data(), bytes.size());
    return true;
}

bool ordersMessageRead(const uint8_t* data, size_t size, OrdersMessage& out, uint32_t expectedType,
                       std::string* why) {
    if (!data || size < kOrdersMessageFixedSize) return fail(why, "message too short");
    PacketHeader h;
    packetHeaderRead(data, size, h);
    if (h.magic != kPacketMagic) return fail(why, "bad magic");
    if (expectedType != 0 && h.type != expectedType) return fail(why, "wrong message type");
    uint32_t count = readU32LE(data + 24);
    if (count > uint32_t(kMaxOrderRows)) return fail(why, "too many rows");
    if (size != ordersMessageSize(count)) return fail(why, "size does not match row count");

    std::vector<OrderRow> rows(count);
    const uint8_t* p = data + kOrdersMessageFixedSize;
    for (OrderRow& row : rows) {
        for (uint32_t& v : row) {
            v = readU32LE(p);
            p += 4;
            if (v > kOrderFieldMax) return fail(why, "field out of range");
        }
    }
    out.header = h;
    out.campaignHigh = readU32LE(data + 12);
    out.campaignLow = readU32LE(data + 16);
    out.round = readU32LE(data + 20);
    out.rows = std::move(rows);
    return true;
}

std::vector<uint8_t> submittedOrdersReviewBytes(const uint8_t* stored, size_t size,
                                                uint32_t buildId) {
    OrdersMessage m;
    if (!ordersMessageRead(stored, size, m, kMessageOrders)) return {};
    std::vector<uint8_t> out(stored, stored + size);
    writeU32LE(out.data() + 4, buildId);
    writeU32LE(out.data() + 8, kMessageSubmittedOrdersReview);
    return out;
}

std::vector<uint8_t> undoSubmissionRequestBytes(const UndoSubmissionRequest& m) {
    std::vector<uint8_t> out;
    packetHeaderWrite(out, m.header.buildId, m.header.type);
    out.resize(kUndoSubmissionRequestSize);
    writeU32LE(out.data() + 12, m.campaignHigh);
    writeU32LE(out.data() + 16, m.campaignLow);
    writeU32LE(out.data() + 20, m.round);
    return out;
}

bool undoSubmissionRequestRead(const uint8_t* data, size_t size, UndoSubmissionRequest& out) {
    if (!data || size != kUndoSubmissionRequestSize) return false;
    if (!packetHeaderIs(data, size, kMessageUndoSubmission)) return false;
    packetHeaderRead(data, size, out.header);
    out.campaignHigh = readU32LE(data + 12);
    out.campaignLow = readU32LE(data + 16);
    out.round = readU32LE(data + 20);
    return true;
}
