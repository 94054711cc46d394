// The sound interface: short mono sample buffers played over each other, and one stream that
// the video player feeds. Nothing here waits for the device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Starts one play of `count` signed 16-bit mono samples at `rate` Hz at `volume` (0 to 1);
    // plays that overlap are mixed. The samples are copied. False when nothing can sound (no
    // device, an empty or unusable buffer).
    virtual bool play(const int16_t* samples, size_t count, int rate, double volume) = 0;
    // Appends mono samples at `rate` Hz to the stream; a new rate drops what was queued.
    virtual bool streamQueue(const int16_t* samples, size_t count, int rate) = 0;
    // Milliseconds of the stream queued and not yet heard.
    virtual int64_t streamQueuedMs() = 0;
    virtual void streamVolume(double volume) = 0;
    // Drops what is queued: the stream falls silent at once.
    virtual void streamStop() = 0;
};

// A back end without sound: nothing plays.
class NoAudio : public AudioOutput {
  public:
    bool play(const int16_t*, size_t, int, double) override { return false; }
    bool streamQueue(const int16_t*, size_t, int) override { return false; }
    int64_t streamQueuedMs() override { return 0; }
    void streamVolume(double) override {}
    void streamStop() override {}
};

// Test and headless sink: keeps every play and the stream's samples instead of sounding them.
class RecordingAudio : public AudioOutput {
  public:
    struct Play {
        std::vector<int16_t> samples;
        int rate = 0;
        double volume = 0;
    };
    bool play(const int16_t* samples, size_t count, int rate, double volume) override {
        if (samples == nullptr || count == 0 || rate <= 0) return false;
        plays.push_back({std::vector<int16_t>(samples, samples + count), rate, volume});
        return true;
    }
    bool streamQueue(const int16_t* samples, size_t count, int rate) override {
        if (samples == nullptr || rate <= 0) return false;
        if (rate != streamRate) stream.clear();
        streamRate = rate;
        stream.insert(stream.end(), samples, samples + count);
        return true;
    }
    // The sink hears nothing, so nothing stays queued.
    int64_t streamQueuedMs() override { return 0; }
    void streamVolume(double volume) override { streamLevel = volume; }
    void streamStop() override {
        stream.clear();
        ++streamStops;
    }

    std::vector<Play> plays;
    std::vector<int16_t> stream;
    int streamRate = 0;
    double streamLevel = 1;
    int streamStops = 0;
};

// The mixer under a device: voices resampled to the device rate when started, summed with the
// stream and clipped. Not locked: the back end holds its device lock around every call.
class SoundMixer {
  public:
    explicit SoundMixer(int deviceRate) : rate_(deviceRate) {}
    bool play(const int16_t* samples, size_t count, int rate, double volume);
    void streamQueue(const int16_t* samples, size_t count, int rate);
    int64_t streamQueuedMs() const;
    void streamVolume(double volume) { streamVolume_ = volume; }
    void streamStop();
    // Fills `out` with `frames` mono samples at the device rate; finished voices are dropped.
    void mix(int16_t* out, size_t frames);
    size_t voices() const { return voices_.size(); }

  private:
    struct Voice {
        std::vector<float> samples;  // at the device rate, volume applied
        size_t at = 0;
    };
    int rate_;
    std::vector<Voice> voices_;
    std::vector<int16_t> stream_;  // at streamRate_
    size_t streamAt_ = 0;
    int streamRate_ = 0;
    double streamStep_ = 1, streamPhase_ = 0;
    double streamVolume_ = 1;
};
