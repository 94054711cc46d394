// The orders message that carries a seat's rows from client to host (and is stored byte for
// byte as the submission file), and the request that withdraws a submission.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/packet_header.h"
#include "sim/order_row.h"

class ByteBuffer;

// Byte layout: header (12), campaign id high, low, round, count, then 92 bytes per row.
inline constexpr size_t kOrdersMessageFixedSize = 28;
inline constexpr size_t kOrderRowBytes = 4 * kOrderRowFields;  // 92
inline constexpr size_t ordersMessageSize(size_t rows) {
    return kOrdersMessageFixedSize + kOrderRowBytes * rows;
}

struct OrdersMessage {
    PacketHeader header{kPacketMagic, 0, kMessageOrders};
    uint32_t campaignHigh = 0;
    uint32_t campaignLow = 0;
    uint32_t round = 0;
    std::vector<OrderRow> rows;  // empty: a pass
};

// The message's bytes, exactly ordersMessageSize(rows) long; empty when it holds more than
// 256 rows (no such message may exist).
std::vector<uint8_t> ordersMessageBytes(const OrdersMessage& m);
bool ordersMessageWrite(ByteBuffer& out, const OrdersMessage& m);

// Reads and checks a whole orders message before handing anything out: at least the fixed
// part, the magic, the type (`expectedType`, or any type when 0), at most 256 rows, a size of
// exactly 28 + 92 x count, and every field at most 1000000. `out` is written only on success;
// `why` (when given) names the first failed check. The build field is left to the caller.
bool ordersMessageRead(const uint8_t* data, size_t size, OrdersMessage& out,
                       uint32_t expectedType = kMessageOrders, std::string* why = nullptr);

// The submitted-orders review (type 36): a stored submission with its type and build field
// rewritten, the rest unchanged. Empty when the stored bytes are not a whole orders message.
std::vector<uint8_t> submittedOrdersReviewBytes(const uint8_t* stored, size_t size,
                                                uint32_t buildId);

// The withdrawal request: header (type 13), campaign id high, low, round; 24 bytes.
inline constexpr size_t kUndoSubmissionRequestSize = 24;
struct UndoSubmissionRequest {
    PacketHeader header{kPacketMagic, 0, kMessageUndoSubmission};
    uint32_t campaignHigh = 0;
    uint32_t campaignLow = 0;
    uint32_t round = 0;
};
std::vector<uint8_t> undoSubmissionRequestBytes(const UndoSubmissionRequest& m);
// Exactly 24 bytes with the magic and type 13; `out` is written only on success.
bool undoSubmissionRequestRead(const uint8_t* data, size_t size, UndoSubmissionRequest& out);
