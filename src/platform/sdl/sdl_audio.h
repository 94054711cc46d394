// Sound on SDL's audio device through our own mixer (mono, 16-bit, 44,100 Hz).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/logger.h"

class SdlAudio : public AudioOutput {
  public:
    explicit SdlAudio(Logger& log) : log_(log) {}
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool play(const int16_t* samples, size_t count, int rate, double volume) override;
    bool streamQueue(const int16_t* samples, size_t count, int rate) override;
    int64_t streamQueuedMs() override;
    void streamVolume(double volume) override;
    void streamStop() override;

  private:
    // Opens the device on first use; with none (a virtual display, no sound server) the
    // program stays silent after one line on the log.
    bool ready();
    static void callback(void* self, uint8_t* stream, int len);

    Logger& log_;
    bool tried_ = false;
    uint32_t device_ = 0;
    std::unique_ptr<SoundMixer> mixer_;
};
