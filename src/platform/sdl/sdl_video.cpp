/*
 * Plays one video file, pulled along by the caller: each currentFrame() call decodes at most one
 * new picture and compares its time with the run clock. open() builds a complete Decoder before
 * storing it in dec_, so a failed open leaves the player closed. Sound travels with the picture,
 * since the loop that reads packets for the next picture also decodes the audio packets it meets
 * and queues them on the shared AudioOutput. At the end, finish() keeps the decoder but marks it
 * ended, and takeEndEvent() reports that once.
 */
#include "platform/sdl/sdl_video.h"

#include <algorithm>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr int kLargestSide = 4096;

}  // namespace

// Owns the FFmpeg objects and play state of one open video. The first currentFrame() call sets
// started and fixes clockAtZero, against which later picture times are measured.
struct SdlVideoPlayer::Decoder {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    int stream = -1;
    // The sound track: its decoder and the conversion to mono 16-bit at its own rate; off
    // (audioStream -1) when there is none or it failed.
    AudioOutput* out = nullptr;
    AVCodecContext* audio = nullptr;
    AVFrame* audioFrame = nullptr;
    SwrContext* swr = nullptr;
    int audioStream = -1;
    std::vector<int16_t> samples;
    AVRational timeBase{1, 1000};
    int64_t startPts = 0;
    int64_t durationMs = 0;
    // Stays at 40 ms when the stream gives no usable frame rate.
    int64_t frameMs = 40;
    bool loop = false;
    // inputDone means the file has no more packets; drained means the decoder has no more
    // pictures. The second comes later, because the codec can still hold pictures after the last
    // packet.
    bool inputDone = false;
    bool drained = false;
    bool started = false;
    bool ended = false;
    // The run clock at the video's time 0.
    int64_t clockAtZero = 0;
    // A decoded picture waiting for its time, and its time in ms.
    bool pending = false;
    int64_t pendingMs = 0;
    int64_t lastShownMs = 0;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    uint64_t serial = 0;

    // Also cleans up a decoder abandoned halfway through open(): the FFmpeg free calls accept null
    // members. The output is stopped only if this decoder still has a running sound track.
    ~Decoder() {
        if (out && audioStream >= 0) out->streamStop();
        swr_free(&swr);
        av_frame_free(&audioFrame);
        avcodec_free_context(&audio);
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&fmt);
    }

    // 1: a picture is in `frame`; 0: the stream has no more; -1: an error.
    int decodeNext() {
        while (true) {
            int r = avcodec_receive_frame(codec, frame);
            if (r == 0) return 1;
            if (r == AVERROR_EOF) return 0;
            if (r != AVERROR(EAGAIN)) return -1;
            // With the input finished, a codec asking for more can get nothing, so this counts as
            // the end and the loop cannot spin.
            if (inputDone) return 0;
            r = av_read_frame(fmt, packet);
            if (r < 0) {
                inputDone = true;
                // A null packet puts the codec into draining, so the following receive calls
                // return the pictures it held back for reordering.
                if (avcodec_send_packet(codec, nullptr) < 0) return 0;
                continue;
            }
            if (packet->stream_index == stream)
                r = avcodec_send_packet(codec, packet);
            else if (packet->stream_index == audioStream && audioStream >= 0)
                feedAudio();
            // The packet is reused for each read, so its reference is dropped whichever stream it
            // belonged to. Sound failures do not reach r, which is why they cannot stop the
            // picture.
            av_packet_unref(packet);
            if (r < 0 && r != AVERROR(EAGAIN)) return -1;
        }
    }

    // A broken sound track goes quiet; the picture plays on.
    void audioOff() {
        if (out) out->streamStop();
        audioStream = -1;
    }

    bool openAudio() {
        const AVCodec* c = nullptr;
        // Passing the video stream as the related one prefers a sound track that belongs with it.
        const int found = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, stream, &c, 0);
        if (found < 0 || !c) return false;
        audio = avcodec_alloc_context3(c);
        if (!audio || avcodec_parameters_to_context(audio, fmt->streams[found]->codecpar) < 0)
            return false;
        audio->thread_count = 1;
        if (avcodec_open2(audio, c, nullptr) < 0 || audio->sample_rate <= 0) return false;
        AVChannelLayout mono;
        av_channel_layout_default(&mono, 1);
        // Input and output rates are the same, so the conversion changes only sample format and
        // channel count.
        if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, audio->sample_rate,
                                &audio->ch_layout, audio->sample_fmt, audio->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(swr) < 0)
            return false;
        audioFrame = av_frame_alloc();
        if (!audioFrame) return false;
        // Set last: until here audioStream is -1, so decodeNext() feeds nothing to a half-built
        // sound decoder.
        audioStream = found;
        return true;
    }

    // Decodes the packet just read from the sound track and queues its samples.
    void feedAudio() {
        if (avcodec_send_packet(audio, packet) < 0) return audioOff();
        while (true) {
            const int r = avcodec_receive_frame(audio, audioFrame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) return audioOff();
            // An upper bound on the converted samples, used to size the buffer; n below is the
            // real count and may be smaller. As the output is mono, samples per channel equal
            // array elements.
            const int room = swr_get_out_samples(swr, audioFrame->nb_samples);
            if (room < 0) return audioOff();
            samples.resize(size_t(room));
            uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(samples.data())};
            const int n =
                swr_convert(swr, dst, room, const_cast<const uint8_t**>(audioFrame->extended_data),
                            audioFrame->nb_samples);
            av_frame_unref(audioFrame);
            if (n < 0) return audioOff();
            if (n > 0) out->streamQueue(samples.data(), size_t(n), audio->sample_rate);
        }
    }

    int64_t frameTimeMs() {
        const int64_t pts = frame->best_effort_timestamp;
        // A picture without a timestamp is placed one frame after the last shown: 960 ms shown at
        // 40 ms a frame gives 1000.
        if (pts == AV_NOPTS_VALUE) return lastShownMs + frameMs;
        // With a 1/90000 time base, a pts 45000 past startPts becomes 500 ms.
        return av_rescale_q(pts - startPts, timeBase, AVRational{1, 1000});
    }

    // The decoded picture into `rgba`; false when it cannot be converted.
    bool convert() {
        // rgba is sized once in open(), so a picture whose size changes mid-stream must be refused
        // before it is written there.
        if (frame->width != width || frame->height != height) return false;
        // The cached context is reused while its parameters match and rebuilt if the pixel format
        // changes.
        sws = sws_getCachedContext(sws, width, height, static_cast<AVPixelFormat>(frame->format),
                                   width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
        if (!sws) return false;
        uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int dstPitch[4] = {width * 4, 0, 0, 0};
        if (sws_scale(sws, frame->data, frame->linesize, 0, height, dst, dstPitch) != height)
            return false;
        ++serial;
        return true;
    }

    // Back to the first picture for a looping video.
    bool rewind() {
        if (av_seek_frame(fmt, stream,
                          fmt->streams[stream]->start_time == AV_NOPTS_VALUE
                              ? 0
                              : fmt->streams[stream]->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // A codec that has been drained accepts no packets until it is flushed; flushing also
        // drops pictures from before the seek.
        avcodec_flush_buffers(codec);
        if (audioStream >= 0) {
            avcodec_flush_buffers(audio);
            out->streamStop();
        }
        inputDone = drained = pending = false;
        return true;
    }

    // The last picture gets its full time even if the stated duration is missing or too short:
    // duration 0 with the last picture at 960 and 40 ms frames ends at 1000.
    int64_t endMs() const { return std::max(durationMs, lastShownMs + frameMs); }
};

// FFmpeg's log level is process-wide, so creating a player silences every other FFmpeg user in the
// program too.
SdlVideoPlayer::SdlVideoPlayer(Clock& clock, AudioOutput& audio) : clock_(clock), audio_(audio) {
    // Failures show in the status; FFmpeg's own messages would bypass the platform logger.
    av_log_set_level(AV_LOG_QUIET);
}

SdlVideoPlayer::~SdlVideoPlayer() = default;

bool SdlVideoPlayer::open(const std::string& path, bool loop) {
    // The old video goes first, so its destructor stops the shared output before the new one uses
    // it.
    close();
    failed_ = false;
    endPosted_ = false;
    auto d = std::make_unique<Decoder>();
    d->loop = loop;
    // Only plain files: a path is never taken for a network address.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&d->fmt, path.c_str(), nullptr, &options);
    // The open call leaves unused options in the dictionary, so it is freed on success and failure
    // alike.
    av_dict_free(&options);
    if (opened < 0) return false;
    if (avformat_find_stream_info(d->fmt, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->stream < 0 || !codec) return false;
    AVStream* s = d->fmt->streams[d->stream];
    d->codec = avcodec_alloc_context3(codec);
    if (!d->codec || avcodec_parameters_to_context(d->codec, s->codecpar) < 0) return false;
    // Decoded on the frame thread, one picture per draw.
    d->codec->thread_count = 1;
    if (avcodec_open2(d->codec, codec, nullptr) < 0) return false;
    d->width = d->codec->width;
    d->height = d->codec->height;
    if (d->width <= 0 || d->height <= 0 || d->width > kLargestSide || d->height > kLargestSide)
        return false;
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->packet || !d->frame) return false;
    d->rgba.assign(static_cast<size_t>(d->width) * static_cast<size_t>(d->height) * 4, 0);
    d->out = &audio_;
    if (!d->openAudio()) d->audioStream = -1;
    audio_.streamStop();
    audio_.streamVolume(volume_);
    d->timeBase = s->time_base;
    d->startPts = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        d->durationMs = av_rescale_q(s->duration, s->time_base, AVRational{1, 1000});
    else if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0)
        d->durationMs = d->fmt->duration / (AV_TIME_BASE / 1000);
    // The average rate is preferred, with r_frame_rate as fallback. One tick of the inverted rate
    // is the frame time: 25/1 gives 40 ms, and the floor of 1 keeps very high rates from rounding
    // to zero.
    const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        d->frameMs = std::max<int64_t>(
            1, av_rescale_q(1, AVRational{rate.den, rate.num}, AVRational{1, 1000}));
    dec_ = std::move(d);
    return true;
}

// Remains Preparing after open() until currentFrame() has produced the first picture.
VideoStatus SdlVideoPlayer::status() {
    if (!dec_ || dec_->ended) return VideoStatus::Closed;
    return dec_->started ? VideoStatus::Playing : VideoStatus::Preparing;
}

int64_t SdlVideoPlayer::positionMs() {
    if (!dec_ || !dec_->started) return 0;
    const int64_t p = std::max<int64_t>(0, clock_.runMs() - dec_->clockAtZero);
    return dec_->durationMs > 0 ? std::min(p, dec_->durationMs) : p;
}

int64_t SdlVideoPlayer::durationMs() {
    return dec_ ? dec_->durationMs : 0;
}

VideoFetch SdlVideoPlayer::currentFrame(VideoFrame& out) {
    if (!dec_) return VideoFetch::NotYet;
    Decoder& d = *dec_;
    auto fail = [&] {
        failed_ = true;
        return VideoFetch::Failed;
    };
    if (d.ended) return fail();
    const int64_t now = clock_.runMs();
    if (!d.started) {
        // The first picture starts the play clock.
        if (d.decodeNext() != 1 || !d.convert()) return fail();
        d.lastShownMs = d.frameTimeMs();
        // Backdates the clock by the first picture's own time, so it is due at once: at run time
        // 1000 with a first picture at 80 ms, zero lies at 920.
        d.clockAtZero = now - d.lastShownMs;
        d.started = true;
    } else {
        const int64_t at = now - d.clockAtZero;
        // The waiting picture still lives in the decoder's single frame, so nothing more is
        // decoded until it has been converted.
        if (!d.pending && !d.drained) {
            const int r = d.decodeNext();
            if (r < 0) return fail();
            if (r == 0) d.drained = true;
            if (r == 1) {
                d.pending = true;
                d.pendingMs = d.frameTimeMs();
            }
        }
        if (d.pending && d.pendingMs <= at) {
            if (!d.convert()) return fail();
            d.pending = false;
            d.lastShownMs = d.pendingMs;
        }
        // The end needs both no pictures left and the last one's time used up. A loop that cannot
        // rewind ends like a video that does not loop.
        if (d.drained && !d.pending && at >= d.endMs()) {
            if (!d.loop || !d.rewind()) {
                finish();
                return fail();
            }
            // The old picture stays in rgba until a later call converts the first one of the new
            // round.
            d.clockAtZero = now;
        }
    }
    // Hands out the decoder's own buffer, which the next conversion overwrites and close() frees.
    // The serial changes only when a new picture was converted.
    out = VideoFrame{d.width, d.height, d.width * 4, d.rgba.data(), d.serial};
    return VideoFetch::Ready;
}

void SdlVideoPlayer::setVolume(double v) {
    // Kept in volume_ as well, so that the next open() applies it again.
    volume_ = std::clamp(v, 0.0, 1.0);
    audio_.streamVolume(volume_);
}

void SdlVideoPlayer::close() {
    dec_.reset();
}

bool SdlVideoPlayer::takeEndEvent() {
    return std::exchange(endPosted_, false);
}

void SdlVideoPlayer::finish() {
    // The guard lets one video raise the end event only once.
    if (!dec_ || dec_->ended) return;
    dec_->ended = true;
    endPosted_ = true;
}
