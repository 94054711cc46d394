/*
 * Plays sound through one SDL device, opened by the first play or streamQueue, whose callback
 * fills SDL's buffer from the mixer. The callback runs on SDL's audio thread with the device lock
 * held, so the methods here take the same lock around their mixer calls.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <string>

namespace {
constexpr int kDeviceRate = 44100;
}

SdlAudio::~SdlAudio() {
    // Closing the device ends the callbacks, and that must happen while mixer_ still exists;
    // members are destroyed after this body.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::ready() {
    // One attempt is made: after a failure later calls return false without trying or logging
    // again.
    if (tried_) return device_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.debug(std::string("Sound off: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Made before the device opens, since the callback uses it. The device starts paused, and the
    // unpause below sets the callbacks going.
    mixer_ = std::make_unique<SoundMixer>(kDeviceRate);
    // The 0 for allowed changes makes SDL convert to the wanted format itself, so have needs no
    // check.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        log_.debug(std::string("Sound off: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    // len is in bytes: 2048 bytes are 1024 samples.
    audio->mixer_->mix(reinterpret_cast<int16_t*>(stream), size_t(len) / sizeof(int16_t));
}

bool SdlAudio::play(const int16_t* samples, size_t count, int rate, double volume) {
    if (!ready()) return false;
    SDL_LockAudioDevice(device_);
    const bool ok = mixer_->play(samples, count, rate, volume);
    SDL_UnlockAudioDevice(device_);
    return ok;
}

bool SdlAudio::streamQueue(const int16_t* samples, size_t count, int rate) {
    if (!ready()) return false;
    SDL_LockAudioDevice(device_);
    mixer_->streamQueue(samples, count, rate);
    SDL_UnlockAudioDevice(device_);
    return true;
}

int64_t SdlAudio::streamQueuedMs() {
    // Asks for the device without opening it: a query alone does not start the sound.
    if (device_ == 0) return 0;
    SDL_LockAudioDevice(device_);
    const int64_t ms = mixer_->streamQueuedMs();
    SDL_UnlockAudioDevice(device_);
    return ms;
}

void SdlAudio::streamVolume(double volume) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_->streamVolume(volume);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::streamStop() {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_->streamStop();
    SDL_UnlockAudioDevice(device_);
}
