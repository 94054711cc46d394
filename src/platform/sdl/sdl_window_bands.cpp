// The software window's pixels: kept pieces queued in drawing order and drawn band by band
// of rows, with the owed clear, on the calling thread and the band pool's helpers.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_drawing_internal.h"

// The pixel loops are built twice on x86, the AVX2 form picked at load time where the
// processor has it; elsewhere once, for the target's own vectors. The thread sanitizer
// cannot run the picking code, which runs before it starts.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__SANITIZE_THREAD__)
#define WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_CLONES
#endif

namespace {

// The software window is drawn in bands of this many rows (see settleNow).
constexpr int kBandRows = 32;
// Threads that may draw the window's bands besides the calling one.
constexpr int kMaxDrawHelpers = 3;
// A band's estimated cost: a cleared pixel and a pixel of a piece's box, and the least cost
// worth a thread of its own.
constexpr uint64_t kClearWeight = 1, kPieceWeight = 2;
constexpr uint64_t kMinGroupCost = uint64_t{1} << 18;

}  // namespace

SDL_Surface* SdlDrawing::windowPixels() {
    if (!software_) return nullptr;
    if (ownedSurface_) return ownedSurface_;
    SDL_Window* w = SDL_RenderGetWindow(renderer_);
    return w ? SDL_GetWindowSurface(w) : nullptr;
}

SDL_Surface* SdlDrawing::frameSurface() {
    return target_ == -1 ? windowPixels() : nullptr;
}

void SdlDrawing::queueFor(SDL_Surface* out) {
    if (sameWindowPixels(out)) return;
    settle();
    queuedFor_ = out;
    queuedPixels_ = out->pixels;
    queuedW_ = out->w;
    queuedH_ = out->h;
    queuedPitch_ = out->pitch;
}

bool SdlDrawing::sameWindowPixels(const SDL_Surface* out) const {
    return out != nullptr && out == queuedFor_ && out->pixels == queuedPixels_ &&
           out->w == queuedW_ && out->h == queuedH_ && out->pitch == queuedPitch_;
}

namespace {

// Premultiplied source over the destination: per pixel d = s + d * (255 - a) / 255, exact.
// Eight pixels to a vector; each channel takes a 16-bit lane for the product.
using Pixels8 = Uint32 __attribute__((vector_size(32)));
using Lanes16 = uint16_t __attribute__((vector_size(32)));

// By reference: a 32-byte vector passed by value changes the calling convention.
[[gnu::always_inline]] inline void blend8(const Pixels8& sv, Pixels8& dv) {
    const Pixels8 inv = 255 - (sv >> 24);
    const Lanes16 inv2 = reinterpret_cast<Lanes16>(inv | (inv << 16));
    Lanes16 rb = reinterpret_cast<Lanes16>(dv & 0x00FF00FFu) * inv2 + 0x80;
    rb = (rb + (rb >> 8)) >> 8;
    Lanes16 ag = reinterpret_cast<Lanes16>((dv >> 8) & 0x00FF00FFu) * inv2 + 0x80;
    ag = (ag + (ag >> 8)) >> 8;
    dv = sv + (reinterpret_cast<Pixels8>(rb) | (reinterpret_cast<Pixels8>(ag) << 8));
}

// Each channel of eight pixels times f / 255, rounded (f in every 16-bit lane).
[[gnu::always_inline]] inline void fade8(Pixels8& v, const Lanes16& f) {
    Lanes16 rb = reinterpret_cast<Lanes16>(v & 0x00FF00FFu) * f + 0x80;
    rb = (rb + (rb >> 8)) >> 8;
    Lanes16 ag = reinterpret_cast<Lanes16>((v >> 8) & 0x00FF00FFu) * f + 0x80;
    ag = (ag + (ag >> 8)) >> 8;
    v = reinterpret_cast<Pixels8>(rb) | (reinterpret_cast<Pixels8>(ag) << 8);
}

// The pieces' pixels over a run of the destination; with OneColour, the single pixel at s
// over all of it. A run's last few pixels go through a vector of their own too: most runs of
// a map (routes, discs, cell edges) are a few pixels long.
// With Faded, the piece's pixels are first taken times f / 255 (f in every 16-bit lane).
template <bool OneColour, bool Faded = false>
[[gnu::always_inline]] inline void blendRun(Uint32* d, const Uint32* s, int n,
                                            const Lanes16* f = nullptr) {
    Pixels8 sv;
    if constexpr (OneColour)
        for (int k = 0; k < 8; ++k) sv[k] = *s;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Pixels8 dv;
        if constexpr (!OneColour) std::memcpy(&sv, s + i, sizeof sv);
        if constexpr (Faded) fade8(sv, *f);
        std::memcpy(&dv, d + i, sizeof dv);
        blend8(sv, dv);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    if (i == n) return;
    const size_t rest = static_cast<size_t>(n - i) * 4;
    Pixels8 dv = {};
    if constexpr (!OneColour) {
        sv = Pixels8{};
        std::memcpy(&sv, s + i, rest);
        if constexpr (Faded) fade8(sv, *f);
    }
    std::memcpy(&dv, d + i, rest);
    blend8(sv, dv);
    std::memcpy(d + i, &dv, rest);
}

// The colour added to each pixel of the run, every channel held at 255; the window's alpha
// stays as it was, as the renderer's additive mode leaves it.
[[gnu::always_inline]] inline void addRun(Uint32* d, Uint32 s, int n) {
    s &= 0x00FFFFFFu;
    int i = 0;
#if defined(__SSE2__)
    const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), sv));
    }
#endif
    for (; i < n; ++i) {
        const Uint32 v = d[i];
        Uint32 out = v & 0xFF000000u;
        for (int shift : {0, 8, 16})
            out |= std::min<Uint32>(255, ((v >> shift) & 0xFF) + ((s >> shift) & 0xFF)) << shift;
        d[i] = out;
    }
}

using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Signed8 = int32_t __attribute__((vector_size(32)));

// All ones in lanes [lo, hi) of eight, zero elsewhere (by reference, as for blend8).
[[gnu::always_inline]] inline void laneMask(int lo, int hi, Pixels8& m) {
    const Signed8 k = {0, 1, 2, 3, 4, 5, 6, 7};
    m = reinterpret_cast<Pixels8>((k >= Signed8{} + lo) & (k < Signed8{} + hi));
}

// One colour over a run of a row: `op` makes eight pixels' new values from their old ones.
// The run's last pixels past a whole vector go through one vector of the row that holds them
// (the row is rowW pixels from `row`), its other lanes written back as they were: a run of a
// map is mostly a few pixels long, and a partial copy through memory would stall every one.
template <class Op>
[[gnu::always_inline]] inline void oneColourRun(Uint32* row, int rowW, int x, int n, Op op) {
    Uint32* d = row + x;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Pixels8 dv;
        std::memcpy(&dv, d + i, sizeof dv);
        op(dv);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    const int rest = n - i;
    if (rest == 0) return;
    int base = 0, lo = 0, hi = 0;
    if (x + n >= 8) {
        base = x + n - 8;  // ends with the run; the lanes before it are done or not the run's
        lo = 8 - rest;
        hi = 8;
    } else if (x + i + 8 <= rowW) {
        base = x + i;
        hi = rest;
    } else {
        // A row narrower than a vector.
        for (int k = i; k < n; ++k) {
            Pixels8 v = {};
            v[0] = d[k];
            op(v);
            d[k] = v[0];
        }
        return;
    }
    Pixels8 old, v;
    std::memcpy(&old, row + base, sizeof old);
    v = old;
    op(v);
    Pixels8 m;
    laneMask(lo, hi, m);
    v = (v & m) | (old & ~m);
    std::memcpy(row + base, &v, sizeof v);
}

// A copy of a run of a piece's pixels: whole vectors and one more ending with the run, or for
// a short run two pieces that overlap; all inside the run, so nothing else is read or written.
[[gnu::always_inline]] inline void copyRun(Uint32* d, const Uint32* s, int n) {
    if (n >= 8) {
        Pixels8 v;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(&v, s + i, sizeof v);
            std::memcpy(d + i, &v, sizeof v);
        }
        if (i < n) {
            std::memcpy(&v, s + n - 8, sizeof v);
            std::memcpy(d + n - 8, &v, sizeof v);
        }
        return;
    }
    // Pixels [0, k) and [n - k, n) with k = 4 or 2: every one of n in [k, 2k] pixels.
    auto twoParts = [&](auto* chunk) {
        using Chunk = std::remove_pointer_t<decltype(chunk)>;
        constexpr int k = sizeof(Chunk) / 4;
        Chunk a, b;
        std::memcpy(&a, s, sizeof a);
        std::memcpy(&b, s + n - k, sizeof b);
        std::memcpy(d, &a, sizeof a);
        std::memcpy(d + n - k, &b, sizeof b);
    };
    using Four = Uint32 __attribute__((vector_size(16)));
    if (n >= 4)
        twoParts(static_cast<Four*>(nullptr));
    else if (n >= 2)
        twoParts(static_cast<uint64_t*>(nullptr));
    else if (n == 1)
        *d = *s;
}

// One pixel as fade8 makes it.
inline Uint32 fadePixel(Uint32 v, Uint32 f) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 x = ((v >> shift) & 0xFF) * f + 0x80;
        out |= ((x + (x >> 8)) >> 8) << shift;
    }
    return out;
}

// The piece's own (premultiplied) colours added to a run, every channel held at 255 and the
// window's alpha left as it was; with Faded, each first times f / 255.
template <bool Faded>
[[gnu::always_inline]] inline void addPixels8(const Pixels8& s, Pixels8& dv, const Lanes16& f) {
    Pixels8 sv = s;
    if constexpr (Faded) fade8(sv, f);
    sv &= 0x00FFFFFFu;
    const Bytes32 a = reinterpret_cast<Bytes32>(dv);
    Bytes32 sum = a + reinterpret_cast<Bytes32>(sv);
    sum |= reinterpret_cast<Bytes32>(sum < a);  // carried out: held at 255
    dv = reinterpret_cast<Pixels8>(sum);
}

template <bool Faded>
[[gnu::always_inline]] inline void addPixelsRun(Uint32* d, const Uint32* s, int n,
                                                const Lanes16& f) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Pixels8 sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        addPixels8<Faded>(sv, dv, f);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    if (i == n) return;
    const size_t rest = static_cast<size_t>(n - i) * 4;
    Pixels8 sv = {}, dv = {};
    std::memcpy(&sv, s + i, rest);
    std::memcpy(&dv, d + i, rest);
    addPixels8<Faded>(sv, dv, f);
    std::memcpy(d + i, &dv, rest);
}

// Written out by vectors: the compiler's own loop for this stores one pixel at a time.
[[gnu::always_inline]] inline void fillRow(Uint32* d, Uint32 s, int n) {
    Pixels8 sv;
    for (int k = 0; k < 8; ++k) sv[k] = s;
    int i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(d + i, &sv, sizeof sv);
    for (; i < n; ++i) d[i] = s;
}

// Where a kept piece's spans land: the window's pixels, the box's top-left in them and the
// window rows and columns that may be written.
struct SpanTarget {
    Uint8* pixels;
    int pitch;
    int left, top;
    int dy0, dy1, dx0, dx1;
    int width;  // pixels in a row
};

// Most of a software frame is spent in this loop. With Faded, every pixel of the piece is
// taken times fade / 255 first.
template <bool Faded>
[[gnu::always_inline]] inline void spansInto(const PixelSpan* spans, const uint32_t* rowSpans,
                                             const Uint32* pixels, int inkW, const SpanTarget& t,
                                             Uint32 fade) {
    // The window's columns in the box's own.
    const int cx0 = t.dx0 - t.left, cx1 = t.dx1 - t.left;
    Lanes16 f = {};
    if constexpr (Faded) f += static_cast<uint16_t>(fade);
    for (int row = t.dy0; row < t.dy1; ++row) {
        const size_t by = static_cast<size_t>(row - t.top);
        auto* d = reinterpret_cast<Uint32*>(t.pixels + static_cast<size_t>(row) * t.pitch);
        const Uint32* sp = pixels + by * inkW;
        for (uint32_t k = rowSpans[by]; k < rowSpans[by + 1]; ++k) {
            const PixelSpan& s = spans[k];
            const int a = std::max(s.x, cx0), b = std::min(s.x + s.n, cx1);
            if (a >= b) continue;
            Uint32* to = d + (t.left + a);
            if constexpr (Faded) {
                // Nothing is opaque once faded: copies and fills blend.
                const Uint32 c = fadePixel(s.colour, fade);
                switch (s.kind) {
                    case PixelSpanKind::Copy:
                    case PixelSpanKind::Blend:
                        blendRun<false, true>(to, sp + a, b - a, &f);
                        break;
                    case PixelSpanKind::Fill:
                    case PixelSpanKind::Shade:
                        blendRun<true>(to, &c, b - a);
                        break;
                    case PixelSpanKind::Add:
                        addRun(to, c, b - a);
                        break;
                    case PixelSpanKind::AddPixels:
                        addPixelsRun<true>(to, sp + a, b - a, f);
                        break;
                }
                continue;
            }
            Pixels8 sv;
            for (int l = 0; l < 8; ++l) sv[l] = s.colour;
            switch (s.kind) {
                case PixelSpanKind::Copy:
                    copyRun(to, sp + a, b - a);
                    break;
                case PixelSpanKind::Blend:
                    blendRun<false>(to, sp + a, b - a);
                    break;
                case PixelSpanKind::Fill:
                    oneColourRun(d, t.width, t.left + a, b - a, [&](Pixels8& v) { v = sv; });
                    break;
                case PixelSpanKind::Shade:
                    oneColourRun(d, t.width, t.left + a, b - a, [&](Pixels8& v) { blend8(sv, v); });
                    break;
                case PixelSpanKind::Add: {
                    // Every channel but the window's alpha, held at 255.
                    const Bytes32 add = reinterpret_cast<Bytes32>(sv & 0x00FFFFFFu);
                    oneColourRun(d, t.width, t.left + a, b - a, [&](Pixels8& v) {
                        const Bytes32 old = reinterpret_cast<Bytes32>(v);
                        Bytes32 sum = old + add;
                        sum |= reinterpret_cast<Bytes32>(sum < old);
                        v = reinterpret_cast<Pixels8>(sum);
                    });
                    break;
                }
                case PixelSpanKind::AddPixels:
                    addPixelsRun<false>(to, sp + a, b - a, f);
                    break;
            }
        }
    }
}

WIDE_CLONES void drawSpans(const PixelSpan* spans, const uint32_t* rowSpans, const Uint32* pixels,
                           int inkW, const SpanTarget& t) {
    spansInto<false>(spans, rowSpans, pixels, inkW, t, 255);
}

WIDE_CLONES void drawFadedSpans(const PixelSpan* spans, const uint32_t* rowSpans,
                                const Uint32* pixels, int inkW, const SpanTarget& t, Uint32 fade) {
    spansInto<true>(spans, rowSpans, pixels, inkW, t, fade);
}

// Fills rows [y0, y1) of the window with one pixel value.
WIDE_CLONES void fillRows(Uint8* pixels, int pitch, int w, int y0, int y1, Uint32 c) {
    for (int y = y0; y < y1; ++y)
        fillRow(reinterpret_cast<Uint32*>(pixels + static_cast<size_t>(y) * pitch), c, w);
}

// Copies columns [c0, c1) of rows [y0, y1) of the window from a band's own buffer (its rows
// from 0, `w` pixels each) with stores that bypass the cache, so that the window's old pixels
// are not fetched first.
void streamRows(Uint8* pixels, int pitch, const Uint32* band, int w, int c0, int c1, int y0,
                int y1) {
    const int n = c1 - c0;
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<Uint32*>(pixels + static_cast<size_t>(y) * pitch) + c0;
        const Uint32* s = band + static_cast<size_t>(y - y0) * w + c0;
#if defined(__SSE2__)
        int i = 0;
        for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0; ++i) d[i] = s[i];
        for (; i + 4 <= n; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        for (; i < n; ++i) d[i] = s[i];
#else
        std::memcpy(d, s, static_cast<size_t>(n) * 4);
#endif
    }
}

// Orders the streamed stores before whatever this thread does next (handing the rows over).
void streamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

void SdlDrawing::drawPrepared(const Prepared& p, int x, int y, uint8_t fade) {
    if (p.inkW <= 0 || p.inkH <= 0) return;
    // SDL's software blitter spends several nanoseconds on a pixel with alpha; blending the
    // kept premultiplied pixels straight into the window's own takes a fraction of that.
    SDL_Surface* out = frameSurface();
    if (out && !p.premultiplied.empty() && directPixels(out)) {
        const int dx0 = std::max(0, x + p.inkX), dy0 = std::max(0, y + p.inkY);
        const int dx1 = std::min(out->w, x + p.inkX + p.inkW);
        const int dy1 = std::min(out->h, y + p.inkY + p.inkH);
        if (dx1 <= dx0 || dy1 <= dy0) return;
        queueFor(out);
        queued_.push_back({&p, p.serial, x + p.inkX, y + p.inkY, dx0, dx1, dy0, dy1, fade});
        return;
    }
    beforeRenderer();
    SDL_SetTextureAlphaMod(p.texture, fade);
    const SDL_Rect src{p.inkX, p.inkY, p.inkW, p.inkH};
    const SDL_Rect dst{x + p.inkX, y + p.inkY, p.inkW, p.inkH};
    SDL_RenderCopy(renderer_, p.texture, &src, &dst);
    SDL_SetTextureAlphaMod(p.texture, 255);
}

int SdlDrawing::defaultDrawHelpers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : static_cast<int>(std::min(cores - 1, unsigned{kMaxDrawHelpers}));
}

void SdlDrawing::setDrawHelpers(int helpers) {
    helpers = std::clamp(helpers, 0, kMaxDrawHelpers);
    if (helpers == drawHelpers_) return;
    drawHelpers_ = helpers;
    pool_.reset();
}

int SdlDrawing::splitBands(int bands, int clearWidth) {
    if (drawHelpers_ == 0 || bands < 2) return 1;
    // What the frame costs, roughly: the pixels its clear and its pieces' boxes cover.
    uint64_t total =
        static_cast<uint64_t>(clearWidth) * kBandRows * static_cast<uint64_t>(bands) * kClearWeight;
    for (const QueuedPiece& q : queued_)
        total += static_cast<uint64_t>(q.dx1 - q.dx0) * static_cast<uint64_t>(q.dy1 - q.dy0) *
                 kPieceWeight;
    // Waking a helper costs some microseconds: each takes a share worth more than that.
    const uint64_t worth = total / kMinGroupCost;
    int groups = static_cast<int>(std::min<uint64_t>(
        {worth, static_cast<uint64_t>(drawHelpers_) + 1, static_cast<uint64_t>(bands)}));
    if (groups <= 1) return 1;
    if (!pool_) pool_ = std::make_unique<BandPool>(drawHelpers_);
    return std::min(groups, pool_->helpers() + 1);
}

bool SdlDrawing::presentedStillShown() {
    if (!presentedValid_ || !clearOwed_ || clearPixel_ != presentedClear_) return false;
    if (queuedFor_ != presentedFor_ || queuedPixels_ != presentedPixels_ ||
        queuedW_ != presentedW_ || queuedH_ != presentedH_ || queuedPitch_ != presentedPitch_)
        return false;
    // The window's pixels must still be the very ones drawn into (a resize makes new ones).
    return sameWindowPixels(windowPixels());
}

bool SdlDrawing::sameAsPresented() {
    if (!presentedStillShown() || queued_.size() != presented_.size()) return false;
    for (size_t i = 0; i < queued_.size(); ++i)
        if (!queued_[i].samePlace(presented_[i])) return false;
    return true;
}

void SdlDrawing::rememberPresented() {
    presented_.assign(queued_.begin(), queued_.end());
    presentedClear_ = clearPixel_;
    presentedFor_ = queuedFor_;
    presentedPixels_ = queuedPixels_;
    presentedW_ = queuedW_;
    presentedH_ = queuedH_;
    presentedPitch_ = queuedPitch_;
}

void SdlDrawing::settleNow() {
    // Whatever drew before this point is in the pixels, not only in the queue.
    frameOnlyQueued_ = false;
    SDL_Surface* out = windowPixels();
    const bool owed = clearOwed_;
    clearOwed_ = false;
    if (!sameWindowPixels(out) || (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0)) {
        queueDropped_ = true;
        // The window's pixels went away under the frame (or cannot be reached): what was
        // queued for them is dropped, and a frame owed its clear gets it the renderer's way.
        clearQueue();
        if (owed) {
            SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            Uint8 r = 0, g = 0, b = 0, a = 0;
            if (out) SDL_GetRGBA(clearPixel_, out->format, &r, &g, &b, &a);
            SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
            SDL_RenderClear(renderer_);
            SDL_SetRenderTarget(renderer_, previous);
        }
        return;
    }
    // What the renderer still holds must land first.
    SDL_RenderFlush(renderer_);
    // A band of rows at a time: its clear, then every queued piece that reaches it, so that
    // all layers of a band meet while it is in the cache rather than each going out to memory.
    // Bands write disjoint rows and only read the kept pieces, so groups of them can be drawn
    // on several threads with the same result.
    //
    // A frame owed its clear is composed a band at a time in a buffer of the drawing thread's
    // own, which stays in its cache, and streamed out to the window: the window's old pixels,
    // all about to be overwritten, are then never fetched from memory.
    auto* pixels = static_cast<Uint8*>(out->pixels);
    const int pitch = out->pitch, width = out->w, height = out->h;
    const int bands = (height + kBandRows - 1) / kBandRows;
    // Each band's pieces in drawing order, so that a band walks only those that reach it.
    binPieces(bands);
    // Each thread takes the next band not yet taken, so a helper the system is slow to run
    // holds up nothing: the others draw what it would have.
    std::atomic<int> nextBand{0};
    auto drawBands = [&](int group) {
        Uint32* own = owed ? bandBuffers_[static_cast<size_t>(group)].data() : nullptr;
        for (int b = nextBand.fetch_add(1, std::memory_order_relaxed); b < bands;
             b = nextBand.fetch_add(1, std::memory_order_relaxed)) {
            const int y0 = b * kBandRows;
            const uint32_t from = bandStart_[static_cast<size_t>(b)];
            composeRows(own, pixels, pitch, y0, std::min(height, y0 + kBandRows), 0, width,
                        bandPieces_.data() + from, bandStart_[static_cast<size_t>(b) + 1] - from);
        }
        if (own) streamFence();
    };
    const int groups = splitBands(bands, owed ? width : 0);
    groupsLastDrawn_ = groups;
    if (owed) {
        if (bandBuffers_.size() < static_cast<size_t>(groups)) bandBuffers_.resize(groups);
        for (int i = 0; i < groups; ++i)
            bandBuffers_[static_cast<size_t>(i)].resize(static_cast<size_t>(width) * kBandRows);
    }
    if (groups <= 1)
        drawBands(0);
    else
        pool_->run(groups, drawBands);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    pixelsLastComposed_ = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    clearQueue();
}

void SdlDrawing::binPieces(int bands) {
    bandStart_.assign(static_cast<size_t>(bands) + 1, 0);
    for (const QueuedPiece& q : queued_)
        for (int b = q.dy0 / kBandRows; b <= (q.dy1 - 1) / kBandRows; ++b)
            ++bandStart_[static_cast<size_t>(b) + 1];
    for (size_t b = 1; b < bandStart_.size(); ++b) bandStart_[b] += bandStart_[b - 1];
    bandPieces_.resize(bandStart_.back());
    bandCursor_.assign(bandStart_.begin(), bandStart_.end() - 1);
    for (size_t i = 0; i < queued_.size(); ++i)
        for (int b = queued_[i].dy0 / kBandRows; b <= (queued_[i].dy1 - 1) / kBandRows; ++b)
            bandPieces_[bandCursor_[static_cast<size_t>(b)]++] = static_cast<uint32_t>(i);
}

void SdlDrawing::composeRows(uint32_t* own, uint8_t* pixels, int pitch, int y0, int y1, int c0,
                             int c1, const uint32_t* pieces, size_t count) {
    // Where the rows are composed and the first row's place there.
    const int width = queuedW_;
    Uint8* const to = own ? reinterpret_cast<Uint8*>(own) : pixels;
    const int toPitch = own ? width * 4 : pitch, origin = own ? y0 : 0;
    // An opaque piece over all of it first (a kept picture of the window) leaves nothing of
    // the clear to show.
    const bool covered = !queued_.empty() && queued_.front().piece->opaque &&
                         queued_.front().fade == 255 && queued_.front().dx0 <= c0 &&
                         queued_.front().dx1 >= c1 && queued_.front().dy0 <= y0 &&
                         queued_.front().dy1 >= y1;
    if (own && !covered)
        fillRows(to + static_cast<size_t>(c0) * 4, toPitch, c1 - c0, 0, y1 - y0, clearPixel_);
    const size_t n = pieces ? count : queued_.size();
    for (size_t i = 0; i < n; ++i) {
        const QueuedPiece& q = queued_[pieces ? pieces[i] : i];
        const int a = std::max(q.dy0, y0), b = std::min(q.dy1, y1);
        const int l = std::max(q.dx0, c0), r = std::min(q.dx1, c1);
        if (a >= b || l >= r) continue;
        const Prepared& p = *q.piece;
        const SpanTarget t{to,         toPitch, q.left, q.top - origin, a - origin,
                           b - origin, l,       r,      width};
        // A shape's spans are all of one colour: it has no pixels of its own.
        static const Uint32 kNoPixels = 0;
        const bool hasPixels = !p.premultiplied.empty();
        const Uint32* from = hasPixels ? p.premultiplied.data() : &kNoPixels;
        if (q.fade == 255)
            drawSpans(p.spans.data(), p.rowSpans.data(), from, hasPixels ? p.inkW : 0, t);
        else
            drawFadedSpans(p.spans.data(), p.rowSpans.data(), from, hasPixels ? p.inkW : 0, t,
                           q.fade);
    }
    if (own) streamRows(pixels, pitch, own, width, c0, c1, y0, y1);
}

namespace {

// Damaged pieces of one band of rows closer than this in a row are composed as one rectangle:
// each rectangle walks the band's pieces once.
constexpr int kMergeGap = 32;
// How far ahead the two frames' lists are searched for a piece the other has in its place.
constexpr size_t kLookAhead = 64;

}  // namespace

bool SdlDrawing::changedSincePresented(std::vector<PixelRect>& out) {
    out.clear();
    if (!presentedStillShown()) return false;
    // Pieces matched in order between the two lists compose the same pixels in the same order
    // wherever no other piece reaches, so such a pixel is as presented: only the boxes of the
    // pieces left unmatched change. A piece one list has and the other lacks (a flare coming
    // or going) is passed over by finding the other's next piece a little further on.
    const size_t nq = queued_.size(), np = presented_.size();
    const int64_t window = int64_t{queuedW_} * queuedH_;
    const int bands = (queuedH_ + kBandRows - 1) / kBandRows;
    using Cut = DamageCut;
    std::vector<Cut>& cuts = damageCuts_;
    cuts.clear();
    int64_t boxed = 0;
    auto add = [&](const QueuedPiece& q) {
        boxed += int64_t{q.dx1 - q.dx0} * (q.dy1 - q.dy0);
        for (int b = q.dy0 / kBandRows; b <= (q.dy1 - 1) / kBandRows && b < bands; ++b)
            cuts.push_back({b, q.dx0, q.dx1, std::max(q.dy0, b * kBandRows),
                            std::min(q.dy1, (b + 1) * kBandRows)});
    };
    size_t i = 0, j = 0;
    while (i < nq || j < np) {
        // Boxes past twice the window: the frame is composed whole anyway.
        if (boxed > 2 * window) return false;
        if (i < nq && j < np && queued_[i].samePlace(presented_[j])) {
            ++i;
            ++j;
            continue;
        }
        size_t skipP = 0, skipQ = 0;
        for (size_t k = 1; i < nq && k <= kLookAhead && j + k < np && skipP == 0; ++k)
            if (queued_[i].samePlace(presented_[j + k])) skipP = k;
        for (size_t k = 1; j < np && k <= kLookAhead && i + k < nq && skipQ == 0; ++k)
            if (queued_[i + k].samePlace(presented_[j])) skipQ = k;
        if (skipP != 0 && (skipQ == 0 || skipP <= skipQ)) {
            for (size_t k = 0; k < skipP; ++k) add(presented_[j + k]);
            j += skipP;
        } else if (skipQ != 0) {
            for (size_t k = 0; k < skipQ; ++k) add(queued_[i + k]);
            i += skipQ;
        } else {
            if (i < nq) add(queued_[i++]);
            if (j < np) add(presented_[j++]);
        }
    }
    if (cuts.empty()) return false;
    // Band by band, left to right, the cuts near each other become one rectangle.
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        return a.band != b.band ? a.band < b.band : a.x0 < b.x0;
    });
    int64_t area = 0;
    Cut run = cuts.front();
    auto emit = [&] {
        out.push_back({run.x0, run.y0, run.x1 - run.x0, run.y1 - run.y0});
        area += int64_t{run.x1 - run.x0} * (run.y1 - run.y0);
    };
    for (size_t k = 1; k < cuts.size(); ++k) {
        const Cut& c = cuts[k];
        if (c.band == run.band && c.x0 <= run.x1 + kMergeGap) {
            run.x1 = std::max(run.x1, c.x1);
            run.y0 = std::min(run.y0, c.y0);
            run.y1 = std::max(run.y1, c.y1);
            continue;
        }
        emit();
        run = c;
    }
    emit();
    // Past half the window, the whole frame on every thread is as cheap.
    if (2 * area > window) {
        out.clear();
        return false;
    }
    return true;
}

bool SdlDrawing::presentParts(const std::vector<PixelRect>& rects) {
    SDL_Surface* out = windowPixels();
    if (!sameWindowPixels(out) || (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0)) return false;
    SDL_RenderFlush(renderer_);
    rememberPresented();
    if (bandBuffers_.empty()) bandBuffers_.resize(1);
    bandBuffers_[0].resize(static_cast<size_t>(out->w) * kBandRows);
    auto* pixels = static_cast<Uint8*>(out->pixels);
    // Each rectangle lies in one band of rows: it walks that band's pieces only.
    binPieces((out->h + kBandRows - 1) / kBandRows);
    uint64_t composed = 0;
    for (const PixelRect& r : rects) {
        const size_t b = static_cast<size_t>(r.y / kBandRows);
        composeRows(bandBuffers_[0].data(), pixels, out->pitch, r.y, r.y + r.h, r.x, r.x + r.w,
                    bandPieces_.data() + bandStart_[b], bandStart_[b + 1] - bandStart_[b]);
        composed += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    streamFence();
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    pixelsLastComposed_ = composed;
    clearQueue();
    clearOwed_ = false;
    frameOnlyQueued_ = false;
    // Only those rectangles go out; the screen already shows the rest.
    if (ownedSurface_ == nullptr) {
        SDL_Window* w = SDL_RenderGetWindow(renderer_);
        std::vector<SDL_Rect> sent;
        sent.reserve(rects.size());
        for (const PixelRect& r : rects) sent.push_back({r.x, r.y, r.w, r.h});
        if (w) SDL_UpdateWindowSurfaceRects(w, sent.data(), static_cast<int>(sent.size()));
    }
    presentedValid_ = true;
    return true;
}
