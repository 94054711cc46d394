// The desktop video player: FFmpeg decodes the file on the frame thread, one picture at a
// time as the run clock reaches it. A sound track is decoded as its packets are read and fed
// to the sound stream at the volume; a track that cannot be decoded leaves the picture alone.
#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/video.h"

class SdlVideoPlayer : public VideoPlayer {
  public:
    // Plays on the clock given and sounds through `audio` (neither owned, both outliving this).
    SdlVideoPlayer(Clock& clock, AudioOutput& audio);
    ~SdlVideoPlayer() override;
    SdlVideoPlayer(const SdlVideoPlayer&) = delete;
    SdlVideoPlayer& operator=(const SdlVideoPlayer&) = delete;

    // Reads the container's headers and opens the decoder; the first picture is decoded by
    // the first fetch, which starts the play clock (until then the status is preparing).
    bool open(const std::string& path, bool loop) override;
    VideoStatus status() override;
    int64_t positionMs() override;
    int64_t durationMs() override;
    VideoFetch currentFrame(VideoFrame& out) override;
    bool fetchFailed() const override { return failed_; }
    void setVolume(double v) override;
    double volume() const override { return volume_; }
    void close() override;
    bool takeEndEvent() override;

  private:
    struct Decoder;
    // Ends the video: the end event is posted and the status becomes closed.
    void finish();

    Clock& clock_;
    AudioOutput& audio_;
    std::unique_ptr<Decoder> dec_;
    double volume_ = 1;
    bool failed_ = false;
    bool endPosted_ = false;
};
