// The desktop video player and encoder through FFmpeg: the build's intro decodes picture by
// picture on the run clock with its sound fed to the stream, and the encoder's output is the
// same for the same pictures and samples.
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/video_encoder.h"
#include "platform/test_platform.h"

namespace {

// The directory's name depends on the process id alone, so two of these alive at once in one
// process would share a directory and the first destroyed would empty it for both. Each test
// therefore keeps one.
struct TempDir {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_sdl_video_" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(dir); }
    ~TempDir() { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// A file that can't be read comes back as an empty string. Two missing files would compare equal,
// so a caller comparing files has to check first that one isn't empty.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Mean brightness of a picture, 0 to 255.
double brightness(const VideoFrame& f) {
    double sum = 0;
    // Rows start `pitch` bytes apart, which may be more than width * 4. Alpha is left out, hence
    // the division by 3 channels.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < 3; ++c) sum += f.rgba[y * f.pitch + x * 4 + c];
    return sum / (3.0 * f.width * f.height);
}

TEST(SdlVideo, TheGeneratedIntroPlaysPictureByPictureToItsEnd) {
    const std::string intro = std::string(QV_ART_DIR) + "/keswyn-intro.mp4";
    ASSERT_TRUE(std::filesystem::exists(intro)) << "the art step writes " << intro;
    EXPECT_LT(std::filesystem::file_size(intro), 1u << 20);
    ManualClock clock;
    RecordingAudio audio;
    SdlVideoPlayer p(clock, audio);
    ASSERT_TRUE(p.open(intro, false));
    p.setVolume(0.25);
    EXPECT_EQ(audio.streamLevel, 0.25);
    // Opening alone does not start playback: the status stays Preparing until the first fetch
    // below turns it to Playing.
    EXPECT_EQ(p.status(), VideoStatus::Preparing);
    EXPECT_NEAR(static_cast<double>(p.durationMs()), 5000, 100);

    VideoFrame f;
    ASSERT_EQ(p.currentFrame(f), VideoFetch::Ready);
    EXPECT_EQ(p.status(), VideoStatus::Playing);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 360);
    // The serial names the decoded picture. An unchanged serial means the same picture was handed
    // out again, a higher one that the player has moved on.
    const uint64_t first = f.serial;
    const double starsOnly = brightness(f);
    // The same moment gives the same picture without decoding another one.
    ASSERT_EQ(p.currentFrame(f), VideoFetch::Ready);
    EXPECT_EQ(f.serial, first);

    int fetches = 0;
    uint64_t serial = first;
    double titled = 0;
    VideoFetch r = VideoFetch::Ready;
    // The clock moves 16 ms a fetch, so 5000 ms take about 313 fetches. The bound of 1000 only
    // stops a player that never ends.
    while (fetches < 1000 && (r = p.currentFrame(f)) == VideoFetch::Ready) {
        EXPECT_GE(f.serial, serial);
        serial = f.serial;
        // The last step may carry the clock past the end, where the position stays at the
        // duration.
        EXPECT_EQ(p.positionMs(), std::min<int64_t>(clock.runMs(), p.durationMs()));
        // 4000 is 250 steps of 16 ms, so the clock lands on it exactly. A step that does not
        // divide 4000 would leave `titled` at 0 and fail the brightness check below.
        if (clock.runMs() == 4000) titled = brightness(f);
        clock.advanceMs(16);
        ++fetches;
    }
    // Running off the end of a video that does not loop also shows as a failed fetch. The end
    // event, which can be taken once, is what marks it as an end.
    EXPECT_EQ(r, VideoFetch::Failed);
    EXPECT_TRUE(p.fetchFailed());
    // About 125 pictures in 5 s, each decoded once.
    EXPECT_GT(serial - first, 100u);
    EXPECT_NEAR(clock.runMs(), 5000, 200);
    EXPECT_GT(titled, starsOnly + 5);
    EXPECT_TRUE(p.takeEndEvent());
    EXPECT_FALSE(p.takeEndEvent());
    EXPECT_EQ(p.status(), VideoStatus::Closed);
    // The swell: about 5 s of sound, quiet at its ends and audible in the middle.
    ASSERT_GT(audio.streamRate, 0);
    const double seconds = double(audio.stream.size()) / audio.streamRate;
    EXPECT_NEAR(seconds, 5, 0.2);
    int peak = 0;
    for (size_t i = audio.stream.size() / 3; i < audio.stream.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(audio.stream[i])));
    EXPECT_GT(peak, 2000);
    EXPECT_LT(std::abs(int(audio.stream.front())), 200);
    // The end of the video may already have stopped the stream, so only a stop beyond this count
    // is the work of close().
    const int stops = audio.streamStops;
    p.close();
    EXPECT_GT(audio.streamStops, stops);  // closing silences it
    EXPECT_EQ(p.currentFrame(f), VideoFetch::NotYet);
}

TEST(SdlVideo, MissingOrBrokenFilesDoNotOpen) {
    TempDir t;
    ManualClock clock;
    RecordingAudio audio;
    SdlVideoPlayer p(clock, audio);
    EXPECT_FALSE(p.open(t.path("none.mp4"), false));
    EXPECT_EQ(p.status(), VideoStatus::Closed);
    std::ofstream(t.path("junk.mp4"), std::ios::binary) << std::string(4096, 'x');
    EXPECT_FALSE(p.open(t.path("junk.mp4"), false));
    EXPECT_EQ(p.status(), VideoStatus::Closed);
    VideoFrame f;
    EXPECT_EQ(p.currentFrame(f), VideoFetch::NotYet);
    EXPECT_FALSE(p.fetchFailed());
    // Only plain files: no network address is followed.
    EXPECT_FALSE(p.open("http://127.0.0.1:9/intro.mp4", false));
}

TEST(SdlVideo, EncoderIsDeterministicAndALoopStartsAgain) {
    TempDir t;
    auto write = [&](const std::string& name) {
        VideoEncoder e;
        EXPECT_TRUE(e.open(t.path(name), 64, 32, 10, 200000, 8000)) << e.error();
        std::vector<uint8_t> rgba(64 * 32 * 4, 255);
        std::vector<int16_t> tone(800);
        // Five pictures at 10 a second make a clip of 500 ms, and 800 samples at 8000 Hz are the
        // 100 ms of sound that belong to one picture.
        for (int i = 0; i < 5; ++i) {
            for (size_t k = 0; k < rgba.size(); k += 4) rgba[k] = static_cast<uint8_t>(i * 50);
            EXPECT_TRUE(e.add(rgba.data()));
            for (size_t k = 0; k < tone.size(); ++k)
                tone[k] = int16_t(4000 * ((k / 20 + size_t(i)) % 2 ? 1 : -1));
            EXPECT_TRUE(e.addAudio(tone.data(), tone.size())) << e.error();
        }
        EXPECT_TRUE(e.finish()) << e.error();
    };
    write("a.mp4");
    write("b.mp4");
    // Without this, two empty outputs would pass as equal.
    EXPECT_FALSE(slurp(t.path("a.mp4")).empty());
    EXPECT_EQ(slurp(t.path("a.mp4")), slurp(t.path("b.mp4")));
    VideoEncoder odd;
    EXPECT_FALSE(odd.open(t.path("c.mp4"), 63, 32, 10, 200000));

    ManualClock clock;
    RecordingAudio audio;
    SdlVideoPlayer p(clock, audio);
    ASSERT_TRUE(p.open(t.path("a.mp4"), true));
    VideoFrame f;
    // 60 steps of 50 ms cover 3000 ms, six times the clip's length. A looping player stays Ready
    // throughout, reports no end, and keeps its position within one pass.
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(p.currentFrame(f), VideoFetch::Ready) << i;
        clock.advanceMs(50);
    }
    EXPECT_FALSE(p.takeEndEvent());
    EXPECT_LE(p.positionMs(), 500);
}

TEST(SdlVideo, DrawingScalesTheUploadedPicture) {
    auto d = makeOffscreenSdlDrawing(40, 20, "");
    ASSERT_TRUE(d);
    std::vector<uint8_t> rgba(4 * 2 * 4, 0);
    for (size_t k = 0; k < rgba.size(); k += 4) {
        rgba[k] = 255;
        rgba[k + 3] = 255;
    }
    d->beginFrame(Rgb{0, 0, 0});
    // Four by two pixels at scale 5 cover 20 by 10 from (10, 5): x 10 to 29 and y 5 to 14. The
    // probes take a point inside, the last corner at (29, 14), and one point beyond each side.
    d->drawVideoFrame(VideoFrame{4, 2, 16, rgba.data(), 1}, 10, 5, 5, 1);
    d->flush();
    EXPECT_EQ(d->pixelAt(12, 7), 0xFF0000u);
    EXPECT_EQ(d->pixelAt(29, 14), 0xFF0000u);
    EXPECT_EQ(d->pixelAt(31, 7), 0x000000u);
    EXPECT_EQ(d->pixelAt(8, 7), 0x000000u);
}

}  // namespace
#endif
