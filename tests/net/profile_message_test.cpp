/*
 * Builds profile messages with profileMessageBytes and hands them, whole or damaged, to
 * profileMessageRead and profileMessageCampaign. The first two tests check what comes back from
 * one sample profile, including the cut of a long name. The last breaks a valid message in one way
 * at a time and expects a refusal.
 */
#include "net/profile_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"

namespace {

const ProfileFields kProfile{1, 500, 2, 2, 20000, 77, 4, true, "Vela"};

TEST(ProfileMessage, RoundTripsEveryField) {
    const std::vector<uint8_t> b = profileMessageBytes(2000004, kProfile);
    ASSERT_EQ(b.size(), kProfileFixedSize + 4);
    ProfileFields p;
    ASSERT_TRUE(profileMessageRead(b.data(), b.size(), p));
    EXPECT_EQ(std::vector<uint32_t>(
                  {p.kind, p.high, p.low, p.join, p.campaignHigh, p.campaignLow, p.cachedTurn}),
              std::vector<uint32_t>({1, 500, 2, 2, 20000, 77, 4}));
    EXPECT_TRUE(p.upload);
    EXPECT_EQ(p.name, "Vela");
    uint32_t high = 1, low = 1;
    profileMessageCampaign(b.data(), b.size(), high, low);
    EXPECT_EQ(high, 20000u);
    EXPECT_EQ(low, 77u);
    // Both variables still hold 20000 and 77 here, so a sum of 0 shows that a 30-byte buffer makes
    // the call write zeros instead of leaving old values.
    profileMessageCampaign(b.data(), 30, high, low);
    EXPECT_EQ(high + low, 0u);
}

TEST(ProfileMessage, ALongNameIsCutAtTheLargestLegalMessage) {
    ProfileFields f = kProfile;
    f.name = std::string(30, 'x');
    const std::vector<uint8_t> b = profileMessageBytes(1, f);
    ProfileFields p;
    ASSERT_TRUE(profileMessageRead(b.data(), b.size(), p));
    // The writer shortens 30 characters to 24 instead of failing, and the stored length shrinks
    // with them, or the reader would refuse the message.
    EXPECT_EQ(b.size(), kProfileFixedSize + kProfileMaxName);
    EXPECT_EQ(p.name, std::string(24, 'x'));
}

TEST(ProfileMessage, RefusesWhatNoReceiverTakesAndLeavesTheOutputAlone) {
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // The sample name has four letters: a stored length of 5 claims a byte that is not there,
    // while the pushed 'a' is a byte that the length does not cover.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"too short", [](auto& b) { b.resize(kProfileFixedSize - 1); }},
        {"upload flag 2", [](auto& b) { writeU32LE(b.data() + 40, 2); }},
        {"name longer than 24", [](auto& b) { writeU32LE(b.data() + 44, 25); }},
        {"length past the end", [](auto& b) { writeU32LE(b.data() + 44, 5); }},
        {"trailing byte", [](auto& b) { b.push_back('a'); }},
        {"control character", [](auto& b) { b.back() = 0x07; }},
        {"past the largest", [](auto& b) { b.resize(kProfileFixedSize + kProfileMaxName + 1); }},
    };
    for (const auto& [name, edit] : cases) {
        std::vector<uint8_t> b = profileMessageBytes(1, kProfile);
        edit(b);
        ProfileFields p;
        p.name = "kept";
        EXPECT_FALSE(profileMessageRead(b.data(), b.size(), p)) << name;
        EXPECT_EQ(p.name, "kept") << name;
    }
    EXPECT_FALSE(profileMessageRead(nullptr, 0, *std::make_unique<ProfileFields>()));
}

}  // namespace
