#include "net/snapshot_message.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game.h"
#include "platform/byte_buffer.h"
#include "test_support.h"

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SnapshotMessageTest : ::testing::Test {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    void SetUp() override { worldStateCreate(g); }
    bool decode(const std::vector<uint8_t>& b, SnapshotData& d) {
        return snapshotDecode(b.data(), b.size(), g.WorldState, d);
    }
    std::vector<uint8_t> encode(const SnapshotData& d, uint32_t buildId) {
        return snapshotEncode(d, buildId).run().bytes();
    }
};

// The decoder and the encoder agree byte for byte on a whole message.
TEST_F(SnapshotMessageTest, GoldenDecodesAndEncodesBackToTheSameBytes) {
    const std::vector<uint8_t> golden = fixture("snapshot_small.bin");
    ASSERT_GT(golden.size(), 300u);
    SnapshotData d;
    ASSERT_TRUE(decode(golden, d));
    EXPECT_EQ(encode(d, readU32LE(golden.data() + 4)), golden);

    // A record changed within the rules stays readable, and reads back as changed.
    d.stars[3][kSnapStarKnown] = 1;
    d.links[3] = {2, 4};
    d.rows[0].text = "volleys";
    SnapshotData back;
    ASSERT_TRUE(decode(encode(d, 7), back));
    EXPECT_EQ(back.stars[3][kSnapStarKnown], 1u);
    EXPECT_EQ(back.links[3], (std::vector<int>{2, 4}));
    EXPECT_EQ(back.rows[0].text, "volleys");
    EXPECT_EQ(back.players[1].name, d.players[1].name);
}

// A record whose per-star arrays do not fit its stars is never read past: it gets the bare
// header, which the decoder refuses.
TEST_F(SnapshotMessageTest, InconsistentRecordGetsTheRefusedBytes) {
    SnapshotData d;
    ASSERT_TRUE(decode(fixture("snapshot_small.bin"), d));
    const std::vector<uint8_t> refused = snapshotRefusedBytes(9).bytes();
    ASSERT_EQ(refused.size(), kPacketHeaderSize);
    SnapshotData shortCounts = d;
    shortCounts.shipCounts.pop_back();
    SnapshotData shortLinks = d;
    shortLinks.links.pop_back();
    SnapshotData moreTypes = d;
    ++moreTypes.structureTypes;
    for (const SnapshotData* bad : {&shortCounts, &shortLinks, &moreTypes})
        EXPECT_EQ(encode(*bad, 9), refused);
    SnapshotData out;
    EXPECT_FALSE(decode(refused, out));
}

}  // namespace
