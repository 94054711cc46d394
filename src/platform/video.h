// The video interface: one player of a file, its status, position, current frame and volume.
#pragma once
#include <cstdint>
#include <string>

enum class VideoStatus { Closed, Preparing, Playing, Paused };

// One picture of a video: 8-bit RGBA rows `pitch` bytes apart, valid until the player's next
// call. `serial` changes whenever the pixels do, so a back end uploads each picture once.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int pitch = 0;
    const uint8_t* rgba = nullptr;
    uint64_t serial = 0;
};

// Ready: `out` holds the picture for now. NotYet: nothing to show (still preparing, or nothing
// open). Failed: the open video can give no picture any more (an error, the end of the stream).
enum class VideoFetch { Ready, NotYet, Failed };

class VideoPlayer {
  public:
    virtual ~VideoPlayer() = default;
    // Opens the file at `path` and starts it; false when it cannot be opened (status Closed).
    virtual bool open(const std::string& path, bool loop) = 0;
    virtual VideoStatus status() = 0;
    // Milliseconds into the video, and its length (0 when not known).
    virtual int64_t positionMs() = 0;
    virtual int64_t durationMs() = 0;
    // The picture for the current position; decodes at most one picture per call, so a draw
    // never waits for more than one.
    virtual VideoFetch currentFrame(VideoFrame& out) = 0;
    // Whether a fetch has failed since the open (the failure is kept until the next open).
    virtual bool fetchFailed() const = 0;
    // 0 to 1.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual void close() = 0;
    // The end-of-video event: true once for each time a video played to its end.
    virtual bool takeEndEvent() = 0;
};

// A back end without video: nothing opens, and the status is always closed.
class NoVideo : public VideoPlayer {
  public:
    bool open(const std::string&, bool) override { return false; }
    VideoStatus status() override { return VideoStatus::Closed; }
    int64_t positionMs() override { return 0; }
    int64_t durationMs() override { return 0; }
    VideoFetch currentFrame(VideoFrame&) override { return VideoFetch::NotYet; }
    bool fetchFailed() const override { return false; }
    void setVolume(double v) override { volume_ = v; }
    double volume() const override { return volume_; }
    void close() override {}
    bool takeEndEvent() override { return false; }

  private:
    double volume_ = 1;
};
