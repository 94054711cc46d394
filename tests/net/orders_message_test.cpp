/*
 * Checks the byte layout of order messages against stored fixtures, and that of undo requests by
 * writing and reading them back. An order message is a 12-byte header, campaign high and low,
 * round and row count up to byte 28, then 92 bytes per row. The malformed-input tests copy a good
 * message, change bytes at fixed offsets and expect the reader to refuse it. The row builders and
 * twoRowMessage supply the same values that the fixtures hold, so a change to either side has to
 * be made in both.
 */
#include "net/orders_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    // Binary mode keeps the platform from translating line ends. A missing file gives an empty
    // vector without an error, which the callers notice when they compare or read it.
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

OrderRow attackRow() {
    OrderRow r{};
    r[kOrderSource] = 3;
    r[kOrderDestination] = 5;
    r[kOrderQuantity] = 4;
    r[kOrderRouteCount] = 3;
    // The route runs from source 3 through 4 to destination 5, with both ends included, hence a
    // route count of 3.
    r[4] = 3, r[5] = 4, r[6] = 5;
    r[kOrderCombat] = 1;
    r[kOrderShipType] = 2;
    r[kOrderGroup] = 1;
    return r;
}

// No destination and no route: those fields stay 0 from the value-initialised row.
OrderRow scrapPurchaseRow() {
    OrderRow r{};
    r[kOrderSource] = 3;
    r[kOrderQuantity] = 2;
    r[kOrderPurchaseCode] = 1;
    r[kOrderGroup] = 1;
    return r;
}

// Magic and type are not set here, yet the golden bytes carry them. The values must match
// orders_message_two_rows.bin.
OrdersMessage twoRowMessage() {
    OrdersMessage m;
    m.header.buildId = 2000004;
    m.campaignHigh = 20000;
    m.campaignLow = 123456789;
    m.round = 7;
    m.rows = {attackRow(), scrapPurchaseRow()};
    return m;
}

TEST(OrdersMessage, WritesTheGoldenBytes) {
    const std::vector<uint8_t> golden = fixture("orders_message_two_rows.bin");
    // 212 bytes: 28 fixed plus two rows of 92.
    ASSERT_EQ(golden.size(), ordersMessageSize(2));
    EXPECT_EQ(ordersMessageBytes(twoRowMessage()), golden);
}

TEST(OrdersMessage, ReadsTheGoldenBytesBack) {
    // Reads the stored bytes and not the writer's output, so a mistake shared by writer and reader
    // cannot cancel out.
    const std::vector<uint8_t> golden = fixture("orders_message_two_rows.bin");
    OrdersMessage m;
    ASSERT_TRUE(ordersMessageRead(golden.data(), golden.size(), m));
    EXPECT_EQ(m.header.magic, kPacketMagic);
    EXPECT_EQ(m.header.buildId, 2000004u);
    EXPECT_EQ(m.header.type, uint32_t(kMessageOrders));
    EXPECT_EQ(m.campaignHigh, 20000u);
    EXPECT_EQ(m.campaignLow, 123456789u);
    EXPECT_EQ(m.round, 7u);
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[0], attackRow());
    EXPECT_EQ(m.rows[1], scrapPurchaseRow());
    EXPECT_TRUE(orderIsCombatMove(m.rows[0]));
    EXPECT_TRUE(orderIsPurchase(m.rows[1]));
}

TEST(OrdersMessage, AnEmptyDraftIsA28BytePass) {
    const std::vector<uint8_t> golden = fixture("orders_message_pass.bin");
    OrdersMessage pass = twoRowMessage();
    pass.rows.clear();
    // The stored pass is of round 8; its row count is 0, so the message ends after the fixed part.
    pass.round = 8;
    EXPECT_EQ(ordersMessageBytes(pass), golden);
    OrdersMessage m;
    ASSERT_TRUE(ordersMessageRead(golden.data(), golden.size(), m));
    EXPECT_TRUE(m.rows.empty());
    EXPECT_EQ(m.round, 8u);
}

TEST(OrdersMessage, A256RowDraftIs23580BytesAndA257thRowIsRefused) {
    OrdersMessage m = twoRowMessage();
    m.rows.assign(256, attackRow());
    // The largest allowed value sits in the last row, so the range check is tried at its edge and
    // at the end of a full draft: 28 + 256 * 92 = 23580.
    m.rows.back()[kOrderQuantity] = kOrderFieldMax;
    std::vector<uint8_t> bytes = ordersMessageBytes(m);
    ASSERT_EQ(bytes.size(), 23580u);
    OrdersMessage back;
    ASSERT_TRUE(ordersMessageRead(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.rows, m.rows);

    m.rows.push_back(attackRow());
    // One row too many gives no bytes at all instead of a shortened draft.
    EXPECT_TRUE(ordersMessageBytes(m).empty());
}

// Every malformed message is refused whole and leaves the output as it was.
TEST(OrdersMessage, RefusesMalformedMessages) {
    const std::vector<uint8_t> good = ordersMessageBytes(twoRowMessage());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t expectedType = kMessageOrders;
    };
    // Copies `good` for each case, so edits do not add up from one to the next.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // The missing row drops 92 bytes while the count still says 2. The field above the limit is
    // the third of the first row, at 28 + 8.
    const std::vector<Case> cases = {
        {"shorter than the fixed part", std::vector<uint8_t>(good.begin(), good.begin() + 27)},
        {"bad magic", with([](auto& b) { b[0] = 'H'; })},
        {"another message type", with([](auto& b) { writeU32LE(b.data() + 8, 36); })},
        {"four bytes too many", with([](auto& b) { b.insert(b.end(), 4, 0); })},
        {"a row missing", std::vector<uint8_t>(good.begin(), good.end() - 92)},
        {"count above 256 with a matching size", with([](auto& b) {
             // Count and size agree here, so the refusal has to come from the limit of 256 rows.
             writeU32LE(b.data() + 24, 257);
             b.resize(ordersMessageSize(257));
         })},
        {"a field above 1000000", with([](auto& b) { writeU32LE(b.data() + 28 + 8, 1000001); })},
        {"type 2 where the review is expected", good, kMessageSubmittedOrdersReview},
    };
    for (const Case& c : cases) {
        OrdersMessage out;
        // A marker: it must still be 99 after a refusal, which shows that parsed values do not
        // reach the output of a failed read.
        out.round = 99;
        OrdersMessageFault why = OrdersMessageFault::None;
        EXPECT_FALSE(
            ordersMessageRead(c.bytes.data(), c.bytes.size(), out, {.type = c.expectedType}, &why))
            << c.name;
        EXPECT_NE(why, OrdersMessageFault::None) << c.name;
        EXPECT_EQ(out.round, 99u) << c.name;
        EXPECT_TRUE(out.rows.empty()) << c.name;
    }
}

TEST(OrdersMessage, AnyTypeIsReadWhenNoneIsExpected) {
    std::vector<uint8_t> review = ordersMessageBytes(twoRowMessage());
    writeU32LE(review.data() + 8, kMessageSubmittedOrdersReview);
    OrdersMessage m;
    // Type 0 switches the type comparison off; the message's own type still ends up in the header.
    EXPECT_TRUE(ordersMessageRead(review.data(), review.size(), m, {.type = 0}));
    EXPECT_EQ(m.header.type, uint32_t(kMessageSubmittedOrdersReview));
    EXPECT_TRUE(ordersMessageRead(review.data(), review.size(), m,
                                  {.type = kMessageSubmittedOrdersReview}));
}

// The host's callers check the campaign and round in the reader, before the rows; acceptance
// and routed submissions leave the header and the field ranges to the code around them.
TEST(OrdersMessage, ScopeAndLenientChecksNameTheFirstFault) {
    const std::vector<uint8_t> good = ordersMessageBytes(twoRowMessage());
    const OrdersMessageScope scope{20000, 123456789, 7};
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // With these checks off, magic, type and field ranges are not faults, while the fixed part,
    // count and size still are checked.
    const OrdersMessageChecks host{.header = false, .fieldRange = false, .scope = scope};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        OrdersMessageChecks checks;
        OrdersMessageFault fault;
    };
    // Rows with two defects fix the order of the checks: type, then campaign, then round, and only
    // then count and size. Flipping the lowest bit at 8, 12, 16 or 20 changes type, campaign high,
    // campaign low or round: round 7 becomes 6.
    const std::vector<Case> cases = {
        {"the campaign's own message", good, {.scope = scope}, OrdersMessageFault::None},
        {"another campaign low",
         with([](auto& b) { b[16] ^= 1; }),
         {.scope = scope},
         OrdersMessageFault::WrongCampaign},
        {"another round",
         good,
         {.scope = OrdersMessageScope{20000, 123456789, 8}},
         OrdersMessageFault::WrongRound},
        {"no round matches a negative one",
         good,
         {.scope = OrdersMessageScope{20000, 123456789, -1}},
         OrdersMessageFault::WrongRound},
        {"the campaign before the row count",
         with([](auto& b) {
             b[12] ^= 1;
             writeU32LE(b.data() + 24, 300);
         }),
         {.scope = scope},
         OrdersMessageFault::WrongCampaign},
        {"the round before the size",
         with([](auto& b) { b[20] ^= 1, b.push_back(0); }),
         {.scope = scope},
         OrdersMessageFault::WrongRound},
        {"the type before the campaign",
         with([](auto& b) { b[8] ^= 1, b[12] ^= 1; }),
         {.scope = scope},
         OrdersMessageFault::WrongType},
        {"the host ignores the magic", with([](auto& b) { b[0] = 'H'; }), host,
         OrdersMessageFault::None},
        {"the host ignores the type", with([](auto& b) { writeU32LE(b.data() + 8, 36); }), host,
         OrdersMessageFault::None},
        {"the host leaves the field ranges to its rules",
         with([](auto& b) { writeU32LE(b.data() + 28, 1000001); }), host, OrdersMessageFault::None},
        {"the host still checks the size", with([](auto& b) { b.pop_back(); }), host,
         OrdersMessageFault::SizeMismatch},
        {"the host still checks the count", with([](auto& b) {
             writeU32LE(b.data() + 24, 257);
             b.resize(ordersMessageSize(257));
         }),
         host, OrdersMessageFault::TooManyRows},
        {"the host still needs the fixed part",
         std::vector<uint8_t>(good.begin(), good.begin() + 27), host, OrdersMessageFault::TooShort},
    };
    for (const Case& c : cases) {
        OrdersMessage out;
        // Starts as a fault, so a good read has to overwrite it with None.
        OrdersMessageFault fault = OrdersMessageFault::TooShort;
        EXPECT_EQ(ordersMessageRead(c.bytes.data(), c.bytes.size(), out, c.checks, &fault),
                  c.fault == OrdersMessageFault::None)
            << c.name;
        EXPECT_EQ(fault, c.fault) << c.name << ": " << ordersMessageFaultText(fault);
    }
    OrdersMessageFault fault = OrdersMessageFault::None;
    OrdersMessage out;
    // A null pointer counts as too short even with a size of 28.
    EXPECT_FALSE(ordersMessageRead(nullptr, 28, out, {}, &fault));
    EXPECT_EQ(fault, OrdersMessageFault::TooShort);
}

TEST(OrdersMessage, TheReviewIsTheStoredSubmissionUnderTheCurrentBuild) {
    std::vector<uint8_t> stored = fixture("orders_message_two_rows.bin");
    writeU32LE(stored.data() + 4, 45);  // stored by an older build
    const std::vector<uint8_t> review =
        submittedOrdersReviewBytes(stored.data(), stored.size(), 2000004);
    ASSERT_EQ(review.size(), stored.size());
    EXPECT_EQ(readU32LE(review.data() + 4), 2000004u);
    EXPECT_EQ(readU32LE(review.data() + 8), uint32_t(kMessageSubmittedOrdersReview));
    // Build at 4 and type at 8 are replaced; from the campaign on, the bytes are the stored ones.
    EXPECT_TRUE(std::equal(review.begin() + 12, review.end(), stored.begin() + 12));
    // A stored file that fails to read gives an empty review, here one cut by a byte.
    EXPECT_TRUE(submittedOrdersReviewBytes(stored.data(), stored.size() - 1, 2000004).empty());
    // Under a scope, only the stored file of that campaign and round gives a review.
    EXPECT_EQ(submittedOrdersReviewBytes(stored.data(), stored.size(), 2000004,
                                         OrdersMessageScope{20000, 123456789, 7}),
              review);
    EXPECT_TRUE(submittedOrdersReviewBytes(stored.data(), stored.size(), 2000004,
                                           OrdersMessageScope{20000, 123456789, 8})
                    .empty());
}

// 24 bytes: the header plus campaign high, campaign low and round at four each, with no row count.
// The size must be exact, so 25 and 23 are refused, as is a message of another type.
TEST(UndoSubmissionRequest, Is24BytesAndReadsBack) {
    UndoSubmissionRequest u;
    u.header.buildId = 2000004;
    u.campaignHigh = 1;
    u.campaignLow = 2;
    u.round = 3;
    std::vector<uint8_t> bytes = undoSubmissionRequestBytes(u);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(readU32LE(bytes.data() + 8), uint32_t(kMessageUndoSubmission));
    UndoSubmissionRequest back;
    ASSERT_TRUE(undoSubmissionRequestRead(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.round, 3u);
    EXPECT_EQ(back.campaignLow, 2u);

    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(undoSubmissionRequestRead(longer.data(), longer.size(), back));
    EXPECT_FALSE(undoSubmissionRequestRead(bytes.data(), 23, back));
    writeU32LE(bytes.data() + 8, kMessageOrders);
    EXPECT_FALSE(undoSubmissionRequestRead(bytes.data(), bytes.size(), back));
}

}  // namespace
