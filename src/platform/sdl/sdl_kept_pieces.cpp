// The software renderer's kept pieces: each tinted, scaled copy of art made once, measured
// into premultiplied spans, and dropped once it has not been drawn for a while.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_drawing_internal.h"

size_t SdlDrawing::PreparedHash::operator()(const PreparedKey& k) const {
    size_t h = std::hash<const void*>()(k.source);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, static_cast<int>(k.tint)})
        h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
}

const SdlDrawing::Prepared* SdlDrawing::prepared(SDL_Texture* t, const PreparedKey& key) {
    auto it = prepared_.find(key);
    if (it != prepared_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    const size_t bytes = static_cast<size_t>(key.dw) * key.dh * 4;
    if (preparedBytes_ + bytes > kPreparedBudget) return nullptr;
    SDL_Texture* p = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, key.dw, key.dh);
    if (!p) return nullptr;
    SDL_SetTextureBlendMode(p, SDL_BLENDMODE_BLEND);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, p);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const SDL_Rect src{key.sx, key.sy, key.sw, key.sh};
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, static_cast<Uint8>(key.tint >> 24),
                           static_cast<Uint8>(key.tint >> 16), static_cast<Uint8>(key.tint >> 8));
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(key.tint));
    SDL_RenderCopy(renderer_, t, &src, nullptr);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Prepared made;
    made.texture = p;
    made.serial = ++pieceSerial_;
    made.lastFrame = frame_;
    made.bytes = bytes;
    measureInk(made, key.dw, key.dh);
    SDL_SetRenderTarget(renderer_, previous);
    preparedBytes_ += bytes;
    return &prepared_.emplace(key, made).first->second;
}

void SdlDrawing::measureInk(Prepared& p, int w, int h) {
    std::vector<Uint32> pixels(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) !=
        0) {
        p.inkX = p.inkY = 0;
        p.inkW = w;
        p.inkH = h;
        return;
    }
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 a = pixels[static_cast<size_t>(y) * w + x] >> 24;
            if (a == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    p.inkX = x0;
    p.inkY = y0;
    p.inkW = x1 >= x0 ? x1 - x0 + 1 : 0;
    p.inkH = y1 >= y0 ? y1 - y0 + 1 : 0;
    // Only the box is ever drawn: a transparent rim outside it (a kept window picture in a
    // surface a pixel larger than the window) leaves the piece opaque.
    bool opaque = p.inkW > 0;
    for (int y = y0; y <= y1 && opaque; ++y)
        for (int x = x0; x <= x1 && opaque; ++x)
            opaque = pixels[static_cast<size_t>(y) * w + x] >> 24 == 255;
    p.opaque = opaque;
    // A copy without a single transparent pixel is drawn as a plain copy, the fastest blit.
    if (opaque) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    p.premultiplied.resize(static_cast<size_t>(p.inkW) * p.inkH);
    for (int y = 0; y < p.inkH; ++y)
        for (int x = 0; x < p.inkW; ++x) {
            const Uint32 v = pixels[static_cast<size_t>(y + y0) * w + (x + x0)];
            const Uint32 a = v >> 24;
            auto ch = [&](int shift) { return (((v >> shift) & 0xFF) * a + 127) / 255; };
            p.premultiplied[static_cast<size_t>(y) * p.inkW + x] =
                (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    measureSpans(p);
}

void SdlDrawing::measureSpans(Prepared& p) {
    // Blending an opaque pixel gives the pixel and a transparent one leaves the window as it
    // was, so short runs of either stay in the blend rather than break it up.
    constexpr int kShortestRun = 8;
    // A run of one colour this long is cheaper drawn from that colour than from the piece.
    constexpr int kShortestFill = 16;
    using Kind = PixelSpanKind;
    enum Class { Clear, Partial, Solid };
    auto classOf = [](Uint32 v) {
        const Uint32 a = v >> 24;
        return a == 0 ? Clear : a == 255 ? Solid : Partial;
    };
    p.spans.clear();
    p.rowSpans.assign(static_cast<size_t>(p.inkH) + 1, 0);
    std::vector<PixelSpan> byAlpha;
    for (int y = 0; y < p.inkH; ++y) {
        p.rowSpans[static_cast<size_t>(y)] = static_cast<uint32_t>(p.spans.size());
        const Uint32* row = p.premultiplied.data() + static_cast<size_t>(y) * p.inkW;
        byAlpha.clear();
        for (int x = 0; x < p.inkW;) {
            Class c = classOf(row[x]);
            int e = x + 1;
            while (e < p.inkW && classOf(row[e]) == c) ++e;
            if (c != Partial && e - x < kShortestRun) c = Partial;
            if (c != Clear) {
                const Kind k = c == Solid ? Kind::Copy : Kind::Blend;
                if (k == Kind::Blend && !byAlpha.empty() && byAlpha.back().kind == Kind::Blend &&
                    byAlpha.back().x + byAlpha.back().n == x)
                    byAlpha.back().n += e - x;
                else
                    byAlpha.push_back({x, e - x, k, 0});
            }
            x = e;
        }
        for (const PixelSpan& s : byAlpha) {
            int from = s.x;
            for (int j = s.x; j < s.x + s.n;) {
                int k = j + 1;
                while (k < s.x + s.n && row[k] == row[j]) ++k;
                if (k - j >= kShortestFill) {
                    if (from < j) p.spans.push_back({from, j - from, s.kind, 0});
                    const Uint32 a = row[j] >> 24;
                    if (a != 0)
                        p.spans.push_back({j, k - j, a == 255 ? Kind::Fill : Kind::Shade, row[j]});
                    from = k;
                }
                j = k;
            }
            if (from < s.x + s.n) p.spans.push_back({from, s.x + s.n - from, s.kind, 0});
        }
    }
    p.rowSpans[static_cast<size_t>(p.inkH)] = static_cast<uint32_t>(p.spans.size());
}

// Pieces not drawn for a while go: a steady screen keeps its set, a changed one sheds the old.
void SdlDrawing::dropPrepared(bool all) {
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (all || frame_ - it->second.prepared.lastFrame > 120) {
            SDL_DestroyTexture(it->second.prepared.texture);
            preparedBytes_ -= it->second.prepared.bytes;
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
    // A map zoomed through many scales leaves discs of every size: past this many, all go.
    constexpr size_t kMostDiscs = 1 << 17;
    const bool allDiscs = all || discs_.size() > kMostDiscs;
    bool discGone = false;
    for (auto it = discs_.begin(); it != discs_.end();) {
        if (allDiscs || frame_ - it->second.lastFrame > 120) {
            it = discs_.erase(it);
            discGone = true;
        } else {
            ++it;
        }
    }
    // The chain of the order they were drawn in may lead to one that is gone: it starts anew.
    if (discGone) {
        firstDisc_ = lastDisc_ = nullptr;
        for (auto& [key, disc] : discs_) disc.next = nullptr;
    }
    // Turned art is made often (a flare's every size): the pieces of a few seconds stay.
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (all || frame_ - it->second.piece.lastFrame > 120) {
            preparedBytes_ -= it->second.piece.bytes;
            it = turned_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        if (all || frame_ - it->second.lastFrame > 120) {
            SDL_DestroyTexture(it->second.texture);
            preparedBytes_ -= it->second.bytes;
            it = prepared_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlDrawing::dropPreparedOf(SDL_Texture* t) {
    bool queued = false;
    for (const auto& [key, piece] : prepared_) queued = queued || key.source == t;
    for (const auto& [key, piece] : turned_) queued = queued || key.source == t;
    if (!queued) return;
    // Queued draws point at the pieces: they are drawn before any piece goes.
    settle();
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (it->first.source == t) {
            preparedBytes_ -= it->second.piece.bytes;
            it = turned_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        if (it->first.source == t) {
            SDL_DestroyTexture(it->second.texture);
            preparedBytes_ -= it->second.bytes;
            it = prepared_.erase(it);
        } else {
            ++it;
        }
    }
}
