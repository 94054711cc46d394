// The orders message that carries a seat's rows from client to host (and is stored byte for
// byte as the submission file), and the request that withdraws a submission.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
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

// Why a read refused a message: the first failed check, in the order the checks are made.
enum class OrdersMessageFault : uint8_t {
    None,
    TooShort,
    BadMagic,
    WrongType,
    WrongCampaign,
    WrongRound,
    TooManyRows,
    SizeMismatch,
    FieldOutOfRange,
};
// A short name of the fault for a log line.
const char* ordersMessageFaultText(OrdersMessageFault fault);

// The campaign and round a message must carry; a negative round matches none.
struct OrdersMessageScope {
    uint32_t campaignHigh = 0;
    uint32_t campaignLow = 0;
    int round = -1;
};

// What a read checks besides the layout (the fixed part, at most 256 rows, a size of exactly
// 28 + 92 x count), which it always checks. A host that takes the message from its own
// dispatcher or its own inbox leaves the header (already checked) and the field ranges (its
// row rules) to itself.
struct OrdersMessageChecks {
    bool header = true;              // the magic and `type`
    uint32_t type = kMessageOrders;  // 0: any type
    bool fieldRange = true;          // every field at most 1000000
    std::optional<OrdersMessageScope> scope = std::nullopt;
};

// Reads and checks a whole orders message before handing anything out, in this order: the
// fixed part, the magic, the type, the campaign, the round, the row count, the size, the
// fields. `out` is written only on success; `fault` (when given) names the first failed
// check. The build field is left to the caller.
bool ordersMessageRead(const uint8_t* data, size_t size, OrdersMessage& out,
                       const OrdersMessageChecks& checks = {}, OrdersMessageFault* fault = nullptr);

// The submitted-orders review (type 36): a stored submission with its type and build field
// rewritten, the rest unchanged. Empty when the stored bytes are not a whole orders message
// (of the scope's campaign and round, when one is given).
std::vector<uint8_t> submittedOrdersReviewBytes(const uint8_t* stored, size_t size,
                                                uint32_t buildId,
                                                std::optional<OrdersMessageScope> scope = {});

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
