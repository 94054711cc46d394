/*
 * Converts orders messages and withdrawal requests between structs and flat little-endian bytes.
 * The writers let packetHeaderWrite lay down the first 12 bytes, grow the vector to its final size
 * and fill the rest by offset. The readers parse into locals and assign the result only after the
 * last check, so a refused message cannot leave a half-filled struct behind. The review builder
 * runs the orders reader first and then patches a copy of the stored bytes instead of encoding the
 * message again.
 */
#include "net/orders_message.h"

#include "platform/byte_buffer.h"

std::vector<uint8_t> ordersMessageBytes(const OrdersMessage& m) {
    // The empty vector is the refusal signal. It cannot be confused with a pass, because a message
    // with no rows still produces the 28 fixed bytes.
    if (m.rows.size() > size_t(kMaxOrderRows)) return {};
    std::vector<uint8_t> out;
    out.reserve(ordersMessageSize(m.rows.size()));
    packetHeaderWrite(out, m.header.buildId, m.header.type);
    // The header call has only appended 12 bytes, so the vector must reach its full length before
    // anything is written through a raw pointer. The pointer is taken after this resize for the
    // same reason.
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
    // Nothing reaches the buffer when the message was refused, so a false result leaves no partial
    // message in it.
    if (bytes.empty()) return false;
    out.writeBytes(bytes.data(), bytes.size());
    return true;
}

const char* ordersMessageFaultText(OrdersMessageFault fault) {
    switch (fault) {
        case OrdersMessageFault::None:
            return "none";
        case OrdersMessageFault::TooShort:
            return "message too short";
        case OrdersMessageFault::BadMagic:
            return "bad magic";
        case OrdersMessageFault::WrongType:
            return "wrong message type";
        case OrdersMessageFault::WrongCampaign:
            return "another campaign";
        case OrdersMessageFault::WrongRound:
            return "another round";
        case OrdersMessageFault::TooManyRows:
            return "too many rows";
        case OrdersMessageFault::SizeMismatch:
            return "size does not match row count";
        case OrdersMessageFault::FieldOutOfRange:
            return "field out of range";
    }
    return "unknown";
}

bool ordersMessageRead(const uint8_t* data, size_t size, OrdersMessage& out,
                       const OrdersMessageChecks& checks, OrdersMessageFault* fault) {
    // Each refusal goes through here, so the fault is recorded and false returned in one step. The
    // fault pointer may be null.
    auto refuse = [fault](OrdersMessageFault f) {
        if (fault) *fault = f;
        return false;
    };
    ByteReader in(data, size);
    PacketHeader h;
    uint32_t high = 0, low = 0, round = 0, count = 0;
    // The seven reads advance one cursor, so their order is the byte layout itself. Together they
    // cover the 28 fixed bytes.
    if (!in.readU32(h.magic) || !in.readU32(h.buildId) || !in.readU32(h.type) ||
        !in.readU32(high) || !in.readU32(low) || !in.readU32(round) || !in.readU32(count))
        return refuse(OrdersMessageFault::TooShort);
    if (checks.header && h.magic != kPacketMagic) return refuse(OrdersMessageFault::BadMagic);
    if (checks.header && checks.type != 0 && h.type != checks.type)
        return refuse(OrdersMessageFault::WrongType);
    if (const std::optional<OrdersMessageScope>& scope = checks.scope) {
        if (high != scope->campaignHigh || low != scope->campaignLow)
            return refuse(OrdersMessageFault::WrongCampaign);
        // The negative test must come before the cast: a round of -1 would turn into 4294967295
        // and match a message carrying that number.
        if (scope->round < 0 || round != uint32_t(scope->round))
            return refuse(OrdersMessageFault::WrongRound);
    }
    // The count comes from the message, so it is bounded before it is used in the size product or
    // to allocate rows.
    if (count > uint32_t(kMaxOrderRows)) return refuse(OrdersMessageFault::TooManyRows);
    // Equality refuses trailing bytes as well as missing ones. A count of 2 needs 184 bytes after
    // the fixed part, 212 in total.
    if (in.remaining() != kOrderRowBytes * count) return refuse(OrdersMessageFault::SizeMismatch);

    std::vector<OrderRow> rows(count);
    for (OrderRow& row : rows) {
        for (uint32_t& v : row) {
            if (!in.readU32(v)) return refuse(OrdersMessageFault::SizeMismatch);
            if (checks.fieldRange && v > kOrderFieldMax)
                return refuse(OrdersMessageFault::FieldOutOfRange);
        }
    }
    // All checks have passed, so the locals are handed over together and the rows are moved, not
    // copied.
    out.header = h;
    out.campaignHigh = high;
    out.campaignLow = low;
    out.round = round;
    out.rows = std::move(rows);
    if (fault) *fault = OrdersMessageFault::None;
    return true;
}

std::vector<uint8_t> submittedOrdersReviewBytes(const uint8_t* stored, size_t size,
                                                uint32_t buildId,
                                                std::optional<OrdersMessageScope> scope) {
    OrdersMessage m;
    // Only the scope is set here. The other checks keep their defaults, so the stored bytes must
    // carry the magic, the orders type and fields within range.
    if (!ordersMessageRead(stored, size, m, {.scope = scope})) return {};
    std::vector<uint8_t> out(stored, stored + size);
    // Offsets 4 and 8 are the header's build and type fields. The magic at 0 and the bytes from 12
    // on stay as stored.
    writeU32LE(out.data() + 4, buildId);
    writeU32LE(out.data() + 8, kMessageSubmittedOrdersReview);
    return out;
}

std::vector<uint8_t> undoSubmissionRequestBytes(const UndoSubmissionRequest& m) {
    std::vector<uint8_t> out;
    packetHeaderWrite(out, m.header.buildId, m.header.type);
    // Extends the 12 header bytes to 24, making room for the three fields at 12, 16 and 20.
    out.resize(kUndoSubmissionRequestSize);
    writeU32LE(out.data() + 12, m.campaignHigh);
    writeU32LE(out.data() + 16, m.campaignLow);
    writeU32LE(out.data() + 20, m.round);
    return out;
}

bool undoSubmissionRequestRead(const uint8_t* data, size_t size, UndoSubmissionRequest& out) {
    ByteReader in(data, size);
    UndoSubmissionRequest m;
    if (in.size() != kUndoSubmissionRequestSize || !in.readU32(m.header.magic) ||
        !in.readU32(m.header.buildId) || !in.readU32(m.header.type) ||
        !in.readU32(m.campaignHigh) || !in.readU32(m.campaignLow) || !in.readU32(m.round))
        return false;
    // The build id is not compared; it is passed on in the result for the caller to judge.
    if (m.header.magic != kPacketMagic || m.header.type != kMessageUndoSubmission) return false;
    out = m;
    return true;
}
