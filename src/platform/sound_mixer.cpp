/*
 * Mixes one-shot sounds and one continuous stream into 16-bit output frames. A one-shot is
 * resampled and scaled in full when it is accepted, so mixing only adds up ready floats. The
 * stream keeps its source rate and is stepped through while mixing. Both paths meet in the mix
 * loop, which also drops finished voices and so frees their slots for later plays.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace {
// Voices beyond this many are refused rather than letting a burst of plays grow without end.
constexpr size_t kMaxVoices = 32;
}  // namespace

bool SoundMixer::play(const int16_t* samples, size_t count, int rate, double volume) {
    if (samples == nullptr || count == 0 || rate <= 0 || rate_ <= 0) return false;
    if (voices_.size() >= kMaxVoices) return false;
    const double gain = std::clamp(volume, 0.0, 1.0);
    const double step = double(rate) / rate_;
    // Counts the output positions that fall within the source: 3 samples at half the output rate
    // give step 0.5, floor(2 / 0.5) + 1 = 5 outputs at 0, 0.5, 1, 1.5 and 2. A count of 0 was
    // refused above, so count - 1 cannot wrap.
    const size_t out = std::max<size_t>(1, size_t(std::floor((count - 1) / step)) + 1);
    Voice v;
    v.samples.resize(out);
    for (size_t i = 0; i < out; ++i) {
        const double pos = i * step;
        const size_t a = std::min(count - 1, size_t(pos));
        // At the last sample both neighbours are the same one, so the blend never reads past the
        // input.
        const size_t b = std::min(count - 1, a + 1);
        const double f = pos - double(a);
        v.samples[i] = float((samples[a] * (1 - f) + samples[b] * f) * gain);
    }
    voices_.push_back(std::move(v));
    return true;
}

void SoundMixer::streamQueue(const int16_t* samples, size_t count, int rate) {
    if (samples == nullptr || rate <= 0) return;
    // What is still queued would play at the wrong speed under the new step, so a change of rate
    // discards it.
    if (rate != streamRate_) streamStop();
    streamRate_ = rate;
    streamStep_ = rate_ > 0 ? double(rate) / rate_ : 1;
    // Keep the buffer from growing: drop what has been heard before appending.
    if (streamAt_ > 0) {
        stream_.erase(stream_.begin(), stream_.begin() + std::ptrdiff_t(streamAt_));
        streamAt_ = 0;
    }
    stream_.insert(stream_.end(), samples, samples + count);
}

int64_t SoundMixer::streamQueuedMs() const {
    if (streamRate_ <= 0) return 0;
    // Only unheard samples count, measured at the source rate: 4410 samples at 44100 Hz are 100
    // ms.
    return int64_t(stream_.size() - streamAt_) * 1000 / streamRate_;
}

void SoundMixer::streamStop() {
    stream_.clear();
    streamAt_ = 0;
    streamPhase_ = 0;
}

void SoundMixer::mix(int16_t* out, size_t frames) {
    const float streamGain = float(std::clamp(streamVolume_, 0.0, 1.0));
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        if (streamAt_ < stream_.size()) {
            sum += stream_[streamAt_] * streamGain;
            streamPhase_ += streamStep_;
            // The phase collects fractions of a source sample: step 0.5 holds each sample for two
            // frames, step 2 skips every second one. The size check ends the walk at the end of
            // the queue.
            while (streamPhase_ >= 1 && streamAt_ < stream_.size()) {
                streamPhase_ -= 1;
                ++streamAt_;
            }
        }
        for (Voice& v : voices_)
            if (v.at < v.samples.size()) sum += v.samples[v.at++];
        // Loud sums are clamped as floats first, because converting an out-of-range float to
        // int16_t is undefined.
        out[i] = int16_t(std::clamp(sum, -32768.0f, 32767.0f));
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return v.at >= v.samples.size(); }),
                  voices_.end());
}
