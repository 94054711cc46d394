// The intro's generator: a few seconds of stars streaming past while the title art fades in,
// drawn from the generated title art and encoded as the intro video, over a soft swell of
// synthesized tones that rises with the stars and settles as the title arrives.
// Usage: quorvane-intro ART_FOLDER (reads TitleScreen.png there, writes keswyn-intro.mp4).
// The output depends on nothing but this code and the title art.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/video_encoder.h"

namespace {

constexpr int kWidth = 640, kHeight = 360, kFps = 25, kSeconds = 5;
constexpr int kStars = 420;
constexpr int kAudioRate = 44100;
constexpr int kSamplesPerFrame = kAudioRate / kFps;

uint32_t g_seed = 7321u;
double rnd() {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) / 16777216.0;
}

struct Star {
    double x, y, z;  // x, y in -1..1 at depth 1; z from near 0 to 1
    double warm;
};

// The title art box-filtered down to the video's size, fitted with its aspect kept.
std::vector<float> fitArt(const std::vector<uint8_t>& src, int sw, int sh) {
    std::vector<float> out(static_cast<size_t>(kWidth) * kHeight * 4, 0.f);
    const double k = std::min(double(kWidth) / sw, double(kHeight) / sh);
    const double ox = (kWidth - sw * k) / 2, oy = (kHeight - sh * k) / 2;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int x0 = std::clamp(int((x - ox) / k), 0, sw),
                      x1 = std::clamp(int((x + 1 - ox) / k), 0, sw);
            const int y0 = std::clamp(int((y - oy) / k), 0, sh),
                      y1 = std::clamp(int((y + 1 - oy) / k), 0, sh);
            double acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx, ++n)
                    for (int c = 0; c < 4; ++c)
                        acc[c] += src[(static_cast<size_t>(yy) * sw + xx) * 4 + c];
            if (n == 0) continue;
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * kWidth + x) * 4 + c] = float(acc[c] / n / 255.0);
        }
    return out;
}

void plot(std::vector<float>& px, double x, double y, double r, double g, double b, double a) {
    // A soft dot over the four pixels it touches.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    for (int i = 0; i < 4; ++i) {
        const int px_ = ix + (i & 1), py = iy + (i >> 1);
        if (px_ < 0 || py < 0 || px_ >= kWidth || py >= kHeight) continue;
        float* p = &px[(static_cast<size_t>(py) * kWidth + px_) * 3];
        const double k = a * w[i];
        p[0] = float(std::min(1.0, p[0] + r * k));
        p[1] = float(std::min(1.0, p[1] + g * k));
        p[2] = float(std::min(1.0, p[2] + b * k));
    }
}

// The swell: a low chord of soft partials, each with a slow tremolo, under an envelope that
// rises over the first two seconds, holds, and fades out by the end.
std::vector<int16_t> swell() {
    constexpr double kTau = 6.283185307179586;
    const int total = kAudioRate * kSeconds;
    const double tones[] = {110.0, 164.81, 220.0, 277.18, 329.63};
    const double weights[] = {0.34, 0.22, 0.2, 0.12, 0.09};
    std::vector<int16_t> out(size_t(total), 0);
    for (int i = 0; i < total; ++i) {
        const double t = double(i) / kAudioRate;
        const double rise = std::clamp(t / 2.0, 0.0, 1.0);
        const double fall = std::clamp((kSeconds - t) / 1.6, 0.0, 1.0);
        const double env = rise * rise * (3 - 2 * rise) * fall * fall;
        double v = 0;
        for (size_t k = 0; k < std::size(tones); ++k) {
            const double tremolo = 0.8 + 0.2 * std::sin(kTau * (0.35 + 0.17 * k) * t);
            v += weights[k] * tremolo * std::sin(kTau * tones[k] * t);
        }
        out[size_t(i)] = int16_t(std::lround(std::clamp(v * env, -1.0, 1.0) * 9000));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-intro ART_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    int aw = 0, ah = 0;
    std::vector<uint8_t> art;
    if (!readPngRgba(folder + "/TitleScreen.png", aw, ah, art) || aw <= 0 || ah <= 0) {
        std::fprintf(stderr, "cannot read %s/TitleScreen.png\n", folder.c_str());
        return 1;
    }
    const std::vector<float> title = fitArt(art, aw, ah);
    std::vector<Star> stars(kStars);
    for (Star& s : stars) s = {rnd() * 2 - 1, rnd() * 2 - 1, 0.05 + rnd() * 0.95, rnd()};

    const std::string path = folder + "/keswyn-intro.mp4", temp = path + ".tmp";
    VideoEncoder enc;
    if (!enc.open(temp, kWidth, kHeight, kFps, 500000, kAudioRate)) {
        std::fprintf(stderr, "intro: %s\n", enc.error().c_str());
        return 1;
    }
    std::vector<float> px(static_cast<size_t>(kWidth) * kHeight * 3);
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    const int frames = kFps * kSeconds;
    const std::vector<int16_t> sound = swell();
    for (int f = 0; f < frames; ++f) {
        const double t = double(f) / kFps;
        std::fill(px.begin(), px.end(), 0.f);
        // Stars stream towards the viewer, slowing as the title arrives.
        const double speed = 0.55 - 0.4 * std::clamp((t - 1.0) / 3.0, 0.0, 1.0);
        for (Star& s : stars) {
            s.z -= speed / kFps;
            if (s.z <= 0.05) s.z += 0.95;
            const double bright = std::clamp(1.2 - s.z, 0.1, 1.0);
            const double r = 0.75 + 0.25 * s.warm, g = 0.85, b = 1.0 - 0.2 * s.warm;
            // A short streak back along its path.
            for (int k = 0; k < 4; ++k) {
                const double z = s.z + k * speed / kFps / 4;
                plot(px, kWidth / 2 + s.x / z * kWidth * 0.5, kHeight / 2 + s.y / z * kWidth * 0.5,
                     r, g, b, bright * (1 - k * 0.22));
            }
        }
        // The title art fades in over the stars from 1.2 s to 3.6 s.
        const double a = std::clamp((t - 1.2) / 2.4, 0.0, 1.0);
        const double ease = a * a * (3 - 2 * a);
        for (size_t i = 0, n = size_t(kWidth) * kHeight; i < n; ++i) {
            const double ta = title[i * 4 + 3] * ease;
            for (int c = 0; c < 3; ++c) {
                // The stars keep streaming, fainter, over the arrived art.
                const double star = px[i * 3 + c];
                const double v = star * (1 - ta) + title[i * 4 + c] * ta + star * 0.35 * ta;
                rgba[i * 4 + c] = uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            }
            rgba[i * 4 + 3] = 255;
        }
        // Each picture's share of the sound goes in beside it, so the file interleaves them.
        if (!enc.add(rgba.data()) ||
            !enc.addAudio(sound.data() + size_t(f) * kSamplesPerFrame, kSamplesPerFrame)) {
            std::fprintf(stderr, "intro: %s\n", enc.error().c_str());
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (!enc.finish() || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "intro: cannot complete %s %s\n", path.c_str(), enc.error().c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
