// Writes RGBA pictures as an MPEG-4 video in an MP4 file, with an optional mono AAC sound
// track: the build's own intro. The same pictures and samples always give the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class VideoEncoder {
  public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts the file at `path` for pictures of width x height (even sides) at `fps`.
    // With `audioRate` above 0 the file also gets a mono sound track at that rate.
    bool open(const std::string& path, int width, int height, int fps, int64_t bitRate,
              int audioRate = 0);
    // One picture: tightly packed 8-bit RGBA rows.
    bool add(const uint8_t* rgba);
    // Signed 16-bit mono samples for the sound track, in order; encoded a whole codec frame at
    // a time (the rest waits for more or for finish()).
    bool addAudio(const int16_t* samples, size_t count);
    // Flushes the encoder and completes the file.
    bool finish();
    const std::string& error() const { return error_; }

  private:
    struct State;
    bool fail(const std::string& why);
    bool drain(bool flushing);
    bool drainAudio(bool flushing);
    bool encodeAudio(size_t count);
    std::unique_ptr<State> s_;
    std::string error_;
};
