// Writes RGBA pictures as an MPEG-4 video in an MP4 file: the build's own intro. The same
// pictures always give the same bytes.
#pragma once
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
    bool open(const std::string& path, int width, int height, int fps, int64_t bitRate);
    // One picture: tightly packed 8-bit RGBA rows.
    bool add(const uint8_t* rgba);
    // Flushes the encoder and completes the file.
    bool finish();
    const std::string& error() const { return error_; }

  private:
    struct State;
    bool fail(const std::string& why);
    bool drain(bool flushing);
    std::unique_ptr<State> s_;
    std::string error_;
};
