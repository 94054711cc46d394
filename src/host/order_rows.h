// One seat's orders for a round: the 23-number order row, the orders message that carries the
// rows from client to host (and is stored byte for byte as the submission file), and the
// request that withdraws a submission.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/packet_header.h"

class ByteBuffer;

inline constexpr int kOrderRowFields = 23;
inline constexpr int kMaxOrderRows = 256;  // per seat and round
inline constexpr uint32_t kOrderFieldMax = 1000000;

// Field numbers of an order row. A row whose destination is not 0 is a move, else a purchase.
enum OrderField : int {
    kOrderSource = 0,       // source star id; the buying star; 0 for era and design orders
    kOrderDestination = 1,  // 0 for a purchase
    kOrderQuantity = 2,
    kOrderRouteCount = 3,  // move: route stars 2..16; purchase: the purchase code
    kOrderPurchaseCode = 3,
    kOrderRouteFirst = 4,  // fields 4..19: route star ids; a design's five stats in 4..8
    kOrderRouteLast = 19,
    kOrderCombat = 20,    // 1 an attack, 0 a reinforcement move
    kOrderShipType = 21,  // ship type id moved
    kOrderGroup = 22,     // combat group of an attack; payment mode (1 scrap) of a purchase
};
inline constexpr int kMaxRouteNodes = 16;

using OrderRow = std::array<uint32_t, kOrderRowFields>;

inline bool orderIsMove(const OrderRow& r) {
    return r[kOrderDestination] != 0;
}
inline bool orderIsCombatMove(const OrderRow& r) {
    return r[kOrderDestination] != 0 && r[kOrderCombat] == 1;
}
inline bool orderIsPurchase(const OrderRow& r) {
    return r[kOrderDestination] == 0;
}
// A custom design order: no source, no destination, code 3001..3005.
inline bool orderIsDesign(const OrderRow& r) {
    return r[kOrderSource] == 0 && r[kOrderDestination] == 0 && r[kOrderPurchaseCode] >= 3001 &&
           r[kOrderPurchaseCode] <= 3005;
}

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
