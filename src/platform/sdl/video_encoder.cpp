/*
 * Turns RGBA pictures and 16-bit mono samples into an MP4 file through FFmpeg's encoders and
 * muxer. open() sets up the encoders and writes the header; add() converts a picture to YUV and
 * encodes it, while addAudio() collects samples until a codec frame is full. Both drain finished
 * packets into the muxer, and finish() flushes the encoders and writes the trailer. The FFmpeg
 * objects live in one State, which a failure or a successful finish() frees, so later calls are
 * refused until open() runs again.
 */
#include "platform/sdl/video_encoder.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// The two streams belong to `fmt` and go with it; the destructor frees the other objects one by
// one. It also copes with a State that open() left half built, because these free functions accept
// null.
struct VideoEncoder::State {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    // The sound track, when there is one.
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
    std::vector<float> audioWaiting;
    // Timestamp of the next sound frame, counted in samples: after two frames of 1024 it is 2048.
    int64_t audioNext = 0;
    int width = 0, height = 0;
    // Index of the next picture and its timestamp in units of 1/fps: at 30 fps, 45 means 1.5 s.
    int64_t next = 0;
    bool headerWritten = false;
    bool finished = false;

    ~State() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&audioFrame);
        avcodec_free_context(&codec);
        avcodec_free_context(&audio);
        if (fmt) {
            // avformat_free_context() does not close the output file, so that has to happen first.
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
    }
};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

// Frees the State and closes its file. A `State&` held by the caller dangles afterwards, so
// callers return at once.
bool VideoEncoder::fail(const std::string& why) {
    error_ = why;
    s_.reset();
    return false;
}

bool VideoEncoder::open(const std::string& path, int width, int height, int fps, int64_t bitRate,
                        int audioRate) {
    s_ = std::make_unique<State>();
    State& s = *s_;
    // Failures are reported through error(); the encoders' own statistics are not wanted.
    av_log_set_level(AV_LOG_ERROR);
    // YUV 4:2:0 keeps one colour sample per 2x2 block, hence the even sides: 640x360 has colour
    // planes of 320x180.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || fps <= 0)
        return fail("bad picture size or rate");
    s.width = width;
    s.height = height;
    if (avformat_alloc_output_context2(&s.fmt, nullptr, "mp4", path.c_str()) < 0 || !s.fmt)
        return fail("no MP4 muxer");
    // No version strings or times in the file: the same pictures give the same bytes.
    s.fmt->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return fail("no MPEG-4 encoder");
    s.stream = avformat_new_stream(s.fmt, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    if (!s.stream || !s.codec) return fail("out of memory");
    s.codec->width = width;
    s.codec->height = height;
    s.codec->time_base = AVRational{1, fps};
    s.codec->framerate = AVRational{fps, 1};
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    s.codec->bit_rate = bitRate;
    s.codec->gop_size = fps;
    // Without B-frames, packets leave the encoder in display order.
    s.codec->max_b_frames = 0;
    s.codec->thread_count = 1;
    s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    // A container with global headers wants the codec's setup data as extradata, so the flag must
    // be set before avcodec_open2().
    if (s.fmt->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.codec, codec, nullptr) < 0) return fail("cannot open the encoder");
    // Has to follow avcodec_open2(), which fills in the extradata copied here.
    if (avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0)
        return fail("cannot set the stream");
    s.stream->time_base = s.codec->time_base;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet) return fail("out of memory");
    s.frame->format = s.codec->pix_fmt;
    s.frame->width = width;
    s.frame->height = height;
    if (av_frame_get_buffer(s.frame, 0) < 0) return fail("out of memory");
    s.sws =
        sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                       SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s.sws) return fail("no colour conversion");
    if (audioRate > 0) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return fail("no AAC encoder");
        s.audioStream = avformat_new_stream(s.fmt, nullptr);
        s.audio = avcodec_alloc_context3(aac);
        if (!s.audioStream || !s.audio) return fail("out of memory");
        s.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s.audio->sample_rate = audioRate;
        av_channel_layout_default(&s.audio->ch_layout, 1);
        s.audio->bit_rate = 64000;
        s.audio->time_base = AVRational{1, audioRate};
        s.audio->thread_count = 1;
        s.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (s.fmt->oformat->flags & AVFMT_GLOBALHEADER)
            s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(s.audio, aac, nullptr) < 0) return fail("cannot open the AAC encoder");
        if (avcodec_parameters_from_context(s.audioStream->codecpar, s.audio) < 0)
            return fail("cannot set the sound stream");
        s.audioStream->time_base = s.audio->time_base;
        s.audioFrame = av_frame_alloc();
        if (!s.audioFrame) return fail("out of memory");
    }
    // Opened after the encoders are ready, so a failure in their setup neither creates nor
    // truncates the file.
    if (avio_open(&s.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot write " + path);
    if (avformat_write_header(s.fmt, nullptr) < 0) return fail("cannot write the header");
    s.headerWritten = true;
    return true;
}

// Moves finished packets to the muxer. Between pictures the normal end is EAGAIN, meaning the
// encoder wants more input; while flushing it is AVERROR_EOF, and EAGAIN counts as a failure.
bool VideoEncoder::drain(bool flushing) {
    State& s = *s_;
    while (true) {
        const int r = avcodec_receive_packet(s.codec, s.packet);
        if (r == AVERROR(EAGAIN) && !flushing) return true;
        if (r == AVERROR_EOF) return true;
        if (r < 0) return fail("encoding failed");
        // Writing the header may change the stream's time base. From 1/30 to 1/15360, for example,
        // timestamp 2 becomes 1024.
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // turn.
        if (av_interleaved_write_frame(s.fmt, s.packet) < 0) return fail("writing failed");
    }
}

bool VideoEncoder::drainAudio(bool flushing) {
    State& s = *s_;
    while (true) {
        const int r = avcodec_receive_packet(s.audio, s.packet);
        if (r == AVERROR(EAGAIN) && !flushing) return true;
        if (r == AVERROR_EOF) return true;
        if (r < 0) return fail("sound encoding failed");
        av_packet_rescale_ts(s.packet, s.audio->time_base, s.audioStream->time_base);
        s.packet->stream_index = s.audioStream->index;
        if (av_interleaved_write_frame(s.fmt, s.packet) < 0) return fail("writing failed");
    }
}

// One codec frame of `count` waiting samples.
bool VideoEncoder::encodeAudio(size_t count) {
    State& s = *s_;
    AVFrame* f = s.audioFrame;
    // The encoder may still refer to the previous buffer, so each frame gets a new one.
    av_frame_unref(f);
    f->format = s.audio->sample_fmt;
    f->sample_rate = s.audio->sample_rate;
    f->nb_samples = int(count);
    if (av_channel_layout_copy(&f->ch_layout, &s.audio->ch_layout) < 0 ||
        av_frame_get_buffer(f, 0) < 0)
        return fail("out of memory");
    // Mono planar float has a single plane, so the samples go in as one run.
    std::copy(s.audioWaiting.begin(), s.audioWaiting.begin() + std::ptrdiff_t(count),
              reinterpret_cast<float*>(f->data[0]));
    s.audioWaiting.erase(s.audioWaiting.begin(), s.audioWaiting.begin() + std::ptrdiff_t(count));
    f->pts = s.audioNext;
    s.audioNext += int64_t(count);
    if (avcodec_send_frame(s.audio, f) < 0) return fail("sound encoding failed");
    return drainAudio(false);
}

bool VideoEncoder::addAudio(const int16_t* samples, size_t count) {
    if (!s_ || s_->finished || !s_->audio || (!samples && count > 0)) return fail("not open");
    State& s = *s_;
    // Scales to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
    for (size_t i = 0; i < count; ++i) s.audioWaiting.push_back(float(samples[i]) / 32768.0f);
    // With a frame size of 1024, 2500 waiting samples give two frames and leave 452. The minimum
    // of 1 keeps the loop from encoding empty frames forever.
    const size_t frame = size_t(std::max(1, s.audio->frame_size));
    while (s.audioWaiting.size() >= frame)
        if (!encodeAudio(frame)) return false;
    return true;
}

bool VideoEncoder::add(const uint8_t* rgba) {
    if (!s_ || s_->finished || !rgba) return fail("not open");
    State& s = *s_;
    // The encoder may still share this buffer with an earlier picture; overwriting it in place
    // would alter that picture.
    if (av_frame_make_writable(s.frame) < 0) return fail("out of memory");
    const uint8_t* src[4] = {rgba, nullptr, nullptr, nullptr};
    const int srcPitch[4] = {s.width * 4, 0, 0, 0};
    sws_scale(s.sws, src, srcPitch, 0, s.height, s.frame->data, s.frame->linesize);
    s.frame->pts = s.next++;
    if (avcodec_send_frame(s.codec, s.frame) < 0) return fail("encoding failed");
    return drain(false);
}

bool VideoEncoder::finish() {
    if (!s_ || s_->finished) return fail("not open");
    // A null frame marks the end of input, after which the encoder gives up what it held back.
    if (avcodec_send_frame(s_->codec, nullptr) < 0) return fail("encoding failed");
    // On failure s_ is already null, so this must return before s_->audio is read.
    if (!drain(true)) return false;
    if (s_->audio) {
        // The encoder takes a short last frame.
        if (!s_->audioWaiting.empty() && !encodeAudio(s_->audioWaiting.size())) return false;
        if (avcodec_send_frame(s_->audio, nullptr) < 0) return fail("sound encoding failed");
        if (!drainAudio(true)) return false;
    }
    // The trailer completes the MP4 index, so it has to come after the last packet of both tracks.
    if (av_write_trailer(s_->fmt) < 0) return fail("cannot complete the file");
    s_->finished = true;
    s_.reset();
    return true;
}
