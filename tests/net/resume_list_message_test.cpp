/*
 * Encodes resume lists through the row writer and checks which of them resumeListRead accepts. The
 * good cases cover two rows, an empty list and a capacity that is too small. The bad ones change
 * one field of a valid row, or the length of the whole message, and expect a refusal.
 */
#include "net/resume_list_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

// Writes the header, the row count and the rows without checking them, so the tests below can
// encode rows that the reader must refuse.
std::vector<uint8_t> list(const std::vector<ResumeListRow>& rows) {
    ByteBuffer b;
    packetHeaderWrite(b, 2000004, kMessageResumeList);
    b.writeU32(uint32_t(rows.size()));
    for (const ResumeListRow& r : rows) resumeListRowWrite(b, r);
    return b.bytes();
}

const ResumeListRow kRow{20000, 10, 3, 4, 2, 17, 1, "Rim"};

TEST(ResumeListMessage, RoundTripsRowsUpToTheCapacity) {
    const std::vector<uint8_t> b = list({kRow, {20000, 11, 1, 1, 0, 0, 0, std::string(24, 'z')}});
    std::vector<ResumeListRow> rows;
    ASSERT_TRUE(resumeListRead(b.data(), b.size(), 2, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Rim");
    EXPECT_EQ(rows[0].home, 17u);
    EXPECT_EQ(rows[0].submitted, 1u);
    EXPECT_EQ(rows[1].name, std::string(24, 'z'));
    // The same bytes hold two rows, so a capacity of 1 refuses the whole list rather than
    // returning its first row.
    EXPECT_FALSE(resumeListRead(b.data(), b.size(), 1, rows));
    const std::vector<uint8_t> empty = list({});
    EXPECT_TRUE(resumeListRead(empty.data(), empty.size(), 0, rows));
    EXPECT_TRUE(rows.empty());
}

TEST(ResumeListMessage, RefusesABadRowAndKeepsTheOutput) {
    using Edit = std::function<void(ResumeListRow&)>;
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"no campaign", [](auto& r) { r.high = 0; }},
        {"turn 0", [](auto& r) { r.turn = 0; }},
        {"226 players", [](auto& r) { r.players = 226; }},
        {"race 256", [](auto& r) { r.race = 256; }},
        {"home 10001", [](auto& r) { r.home = 10001; }},
        {"submitted 2", [](auto& r) { r.submitted = 2; }},
        {"empty name", [](auto& r) { r.name.clear(); }},
        {"name of 25", [](auto& r) { r.name = std::string(25, 'a'); }},
        {"tab in name", [](auto& r) { r.name = "a\tb"; }},
    };
    for (const auto& [name, edit] : cases) {
        ResumeListRow row = kRow;
        edit(row);
        const std::vector<uint8_t> b = list({row});
        // Starts with one row, so a reader that cleared or appended before refusing would change
        // the size.
        std::vector<ResumeListRow> rows{kRow};
        EXPECT_FALSE(resumeListRead(b.data(), b.size(), 5, rows)) << name;
        EXPECT_EQ(rows.size(), 1u) << name;
    }
    std::vector<uint8_t> b = list({kRow});
    b.push_back(0);
    std::vector<ResumeListRow> rows;
    EXPECT_FALSE(resumeListRead(b.data(), b.size(), 5, rows)) << "trailing byte";
    // Takes off the added zero and also the last byte of the valid message.
    b.resize(b.size() - 2);
    EXPECT_FALSE(resumeListRead(b.data(), b.size(), 5, rows)) << "cut short";
}

}  // namespace
