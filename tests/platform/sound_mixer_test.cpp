/*
 * Checks the sums SoundMixer produces, using sample vectors small enough to work out by hand. Each
 * test builds its own mixer at a low device rate, starts sounds or queues a stream, then pulls
 * frames with mix and compares them exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio.h"

namespace {

TEST(SoundMixer, OverlappingPlaysAddAndClipAndFinishedOnesLeave) {
    SoundMixer m(1000);
    const std::vector<int16_t> loud(4, 30000), soft(2, 1000);
    ASSERT_TRUE(m.play(loud.data(), loud.size(), 1000, 1));
    ASSERT_TRUE(m.play(soft.data(), soft.size(), 1000, 0.5));
    // The -1 fill shows that mix writes the silent tail as well.
    std::vector<int16_t> out(6, -1);
    m.mix(out.data(), out.size());
    // The two together, then the loud one alone, then silence; never past the 16-bit range.
    EXPECT_EQ(out, (std::vector<int16_t>{30500, 30500, 30000, 30000, 0, 0}));
    EXPECT_EQ(m.voices(), 0u);
    ASSERT_TRUE(m.play(loud.data(), loud.size(), 1000, 1));
    ASSERT_TRUE(m.play(loud.data(), loud.size(), 1000, 1));
    // 30000 + 30000 is 60000, which has to clip to 32767 rather than wrap negative.
    m.mix(out.data(), 1);
    EXPECT_EQ(out[0], 32767);
}

TEST(SoundMixer, ResamplesToTheDeviceRateAndRefusesUnusableBuffers) {
    SoundMixer m(2000);
    const std::vector<int16_t> ramp{0, 1000, 2000};
    ASSERT_TRUE(m.play(ramp.data(), ramp.size(), 1000, 1));
    std::vector<int16_t> out(6, -1);
    m.mix(out.data(), out.size());
    // At half the device rate a source step spans two frames, so midpoints such as 500 are
    // interpolated; playback ends on the last sample, 2000.
    EXPECT_EQ(out, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 0}));
    EXPECT_FALSE(m.play(ramp.data(), 0, 1000, 1));
    EXPECT_FALSE(m.play(ramp.data(), ramp.size(), 0, 1));
    EXPECT_FALSE(m.play(nullptr, 3, 1000, 1));
}

TEST(SoundMixer, TheStreamMixesUnderPlaysAndStopsAtOnce) {
    SoundMixer m(1000);
    const std::vector<int16_t> stream(1000, 100), beep(2, 10);
    m.streamQueue(stream.data(), stream.size(), 1000);
    m.streamVolume(0.5);
    EXPECT_EQ(m.streamQueuedMs(), 1000);
    ASSERT_TRUE(m.play(beep.data(), beep.size(), 1000, 1));
    std::vector<int16_t> out(3);
    m.mix(out.data(), out.size());
    EXPECT_EQ(out, (std::vector<int16_t>{60, 60, 50}));
    // Three frames at 1000 Hz use up 3 of the 1000 ms queued.
    EXPECT_EQ(m.streamQueuedMs(), 997);
    m.streamStop();
    EXPECT_EQ(m.streamQueuedMs(), 0);
    m.mix(out.data(), 1);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
