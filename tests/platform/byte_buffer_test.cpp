/*
 * Checks the byte buffer, which writes and reads little-endian numbers and length-prefixed text,
 * and the byte reader, which does the same reading over memory it does not own. Both keep a cursor
 * that moves only when a read, skip or seek succeeds. The cases sit on the exact edges, one byte
 * short or one past the end.
 */
#include "platform/byte_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

TEST(ByteBuffer, WritesLittleEndianAndReadsItBack) {
    ByteBuffer out;
    out.writeU32(0x48584352);  // "HXCR" packed big-endian into the number
    out.writeU8(7);
    out.writeText("Vex");
    EXPECT_EQ(out.bytes(),
              (std::vector<uint8_t>{0x52, 0x43, 0x58, 0x48, 7, 3, 0, 0, 0, 'V', 'e', 'x'}));
    EXPECT_EQ(out.tell(), 0u);  // writing never moves the read cursor
    // The text's length field starts at offset 5, after four bytes of number and one of small.
    // Cutting it from 3 to 2 leaves the x unread at the end.
    EXPECT_TRUE(out.patchU32(5, 2));
    EXPECT_FALSE(out.patchU32(9, 1));  // would run one byte past the end

    ByteBuffer in(out.bytes());
    uint32_t magic = 0;
    uint8_t small = 0;
    std::string text;
    ASSERT_TRUE(in.readU32(magic));
    ASSERT_TRUE(in.readU8(small));
    ASSERT_TRUE(in.readText(text, 24));
    EXPECT_EQ(magic, 0x48584352u);
    EXPECT_EQ(small, 7);
    EXPECT_EQ(text, "Ve");  // the patched length
    EXPECT_EQ(in.remaining(), 1u);
}

TEST(ByteBuffer, AReadPastTheEndFailsAndLeavesTheCursor) {
    ByteBuffer buf(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    uint32_t u32 = 0xdeadbeef;
    uint8_t u8 = 0;
    uint8_t raw[4] = {};
    std::string text = "unchanged";
    struct Case {
        const char* what;
        size_t at;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"u32 with 3 left", 3, [&] { return buf.readU32(u32); }},
        {"u8 at the end", 6, [&] { return buf.readU8(u8); }},
        {"bytes with 2 of 3", 4, [&] { return buf.readBytes(raw, 3); }},
        {"text header cut", 3, [&] { return buf.readText(text, 100); }},
    };
    for (const Case& c : cases) {
        // Seeking to 6, the size of the buffer, is allowed: the end is a valid position, though
        // nothing can be read there.
        ASSERT_TRUE(buf.seek(c.at));
        EXPECT_FALSE(c.read()) << c.what;
        EXPECT_EQ(buf.tell(), c.at) << c.what;
    }
    // A failed read must leave the caller's variable as it was, not half filled.
    EXPECT_EQ(u32, 0xdeadbeefu);
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(buf.seek(6));
    EXPECT_FALSE(buf.seek(7));
    EXPECT_EQ(buf.tell(), 6u);
    // Reading zero bytes succeeds even with the cursor at the end.
    EXPECT_TRUE(buf.readBytes(raw, 0));
}

TEST(ByteBuffer, TextIsRefusedWhole) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t maxLen;
    };
    // With a limit of SIZE_MAX, only the check against the bytes left can refuse the huge length;
    // in 32 bits, adding the 4 header bytes to it would wrap to 3.
    const Case cases[] = {
        {"longer than allowed", {3, 0, 0, 0, 'a', 'b', 'c'}, 2},
        {"length beyond the buffer", {4, 0, 0, 0, 'a', 'b', 'c'}, 100},
        {"huge length", {0xff, 0xff, 0xff, 0xff, 'a'}, SIZE_MAX},
        {"control character", {2, 0, 0, 0, 'a', '\n'}, 100},
        {"byte above 126", {2, 0, 0, 0, 'a', 0xc3}, 100},
    };
    for (const Case& c : cases) {
        ByteBuffer buf(c.bytes);
        std::string s = "kept";
        EXPECT_FALSE(buf.readText(s, c.maxLen)) << c.what;
        // The cursor returns to the start of the length field, not to the text after it, although
        // the four length bytes were readable.
        EXPECT_EQ(buf.tell(), 0u) << c.what;
        EXPECT_EQ(s, "kept") << c.what;
    }
    ByteBuffer empty(std::vector<uint8_t>{0, 0, 0, 0});
    std::string s = "x";
    // An empty text fits a limit of 0 and still replaces the old string.
    EXPECT_TRUE(empty.readText(s, 0));
    EXPECT_EQ(s, "");
}

TEST(ByteReader, ReadsInPlaceAndNeverPastTheEnd) {
    const std::vector<uint8_t> bytes{1, 0, 0, 0, 2, 0, 0, 0, 9};
    ByteReader r(bytes.data(), bytes.size());
    uint32_t v = 0;
    EXPECT_FALSE(r.peekU32(6, v));  // 4 bytes from 6 run one past the end
    EXPECT_TRUE(r.peekU32(4, v));
    EXPECT_EQ(v, 2u);
    EXPECT_FALSE(r.peekU32(SIZE_MAX - 1, v));  // no wrap-around of offset + 4
    EXPECT_EQ(r.tell(), 0u);                   // peeks never move the cursor

    std::span<const uint8_t> view;
    ASSERT_TRUE(r.skip(4));
    ASSERT_TRUE(r.readSpan(4, view));
    EXPECT_EQ(view.data(), bytes.data() + 4);  // the caller's bytes, not a copy
    EXPECT_EQ(view.size(), 4u);
    // The cursor is at 8 of 9 bytes, so a request for two fails and view must keep its earlier
    // span.
    EXPECT_FALSE(r.readSpan(2, view));
    EXPECT_FALSE(r.skip(2));
    EXPECT_FALSE(r.readU32(v));
    EXPECT_FALSE(r.seek(10));
    EXPECT_EQ(r.tell(), 8u);  // every failed read above left the cursor
    EXPECT_EQ(view.data(), bytes.data() + 4);
    uint8_t last = 0;
    EXPECT_TRUE(r.readU8(last));
    EXPECT_EQ(last, 9);
    EXPECT_EQ(r.remaining(), 0u);

    // A reader over no bytes is empty whatever size it is given.
    ByteReader none(nullptr, 5);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.readU8(last));
    // An empty span can be taken even from an empty reader.
    EXPECT_TRUE(none.readSpan(0, view));
}

}  // namespace
