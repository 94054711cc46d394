#include "platform/sdl/sdl_drawing.h"

#include "platform/sdl/builtin_face.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The pixel loops are built twice on x86, the AVX2 form picked at load time where the
// processor has it; elsewhere once, for the target's own vectors. The thread sanitizer
// cannot run the picking code, which runs before it starts.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__SANITIZE_THREAD__)
#define WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_CLONES
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
// The runtime's default font when a text has no font of its own.
constexpr int kFallbackSize = 10;
// What the software renderer's kept copies of art and text lines may take.
constexpr size_t kPreparedBudget = size_t{128} << 20;
// Measured line widths kept before they are all forgotten.
constexpr size_t kWidthsKept = 8192;
// The software window is drawn in bands of this many rows (see settleNow).
constexpr int kBandRows = 32;
// Threads that may draw the window's bands besides the calling one.
constexpr int kMaxDrawHelpers = 3;
// A band's estimated cost: a cleared pixel and a pixel of a piece's box, and the least cost
// worth a thread of its own.
constexpr uint64_t kClearWeight = 1, kPieceWeight = 2;
constexpr uint64_t kMinGroupCost = uint64_t{1} << 18;

Uint8 alphaByte(double a) {
    if (!(a > 0)) return 0;
    return static_cast<Uint8>(std::lround(std::min(1.0, a) * 255));
}

// A scale as a key: the atlas is made for exactly that scale.
int64_t scaleBits(double k) {
    int64_t bits = 0;
    std::memcpy(&bits, &k, sizeof bits);
    return bits;
}

// One code point from UTF-8; a byte that starts no valid sequence is taken as Latin-1.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b >= 0xF0 && b < 0xF5   ? 3
                      : b >= 0xE0 && b < 0xF0 ? 2
                      : b >= 0xC2 && b < 0xE0 ? 1
                                              : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return b;
    }
    uint32_t cp = b & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) return out;
        start = nl + 1;
    }
}

SDL_Surface* rgbaSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Halves a surface by averaging 2x2 blocks weighted by alpha, so transparent pixels lend no
// colour to the edges.
SDL_Surface* halve(SDL_Surface* src) {
    const int w = std::max(1, (src->w + 1) / 2), h = std::max(1, (src->h + 1) / 2);
    SDL_Surface* dst = rgbaSurface(w, h);
    if (!dst) return nullptr;
    auto at = [](SDL_Surface* s, int x, int y) {
        return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint32*>(dst->pixels) + y * (dst->pitch / 4);
        for (int x = 0; x < w; ++x) {
            uint32_t a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Uint32 p =
                        at(src, std::min(src->w - 1, 2 * x + dx), std::min(src->h - 1, 2 * y + dy));
                    const uint32_t pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            row[x] = a == 0 ? 0 : ((a / 4) << 24) | ((r / a) << 16) | ((g / a) << 8) | (b / a);
        }
    }
    return dst;
}

// Window pixels this file writes itself: 32 bits with the colour where ARGB has it.
bool directPixels(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
           s->format->format == SDL_PIXELFORMAT_RGB888;
}

SDL_BlendMode blendFor(BlendMode m) {
    switch (m) {
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MUL;
        case BlendMode::Subtract:
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ZERO,
                                              SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        case BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlDrawing::SdlDrawing(SDL_Renderer* renderer, std::string fontFolder, bool systemFallback)
    : renderer_(renderer), fontFolder_(std::move(fontFolder)) {
    ttfStarted_ = TTF_Init() == 0;
    IMG_Init(IMG_INIT_PNG);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    fallback_.builtIn = true;
    fallback_.live = true;
    fallback_.size = kFallbackSize;
    // The default font is the system's sans face where there is one (fixed paths only), else
    // the built-in stroke face.
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}) {
        if (!systemFallback || !ttfStarted_) break;
        if (TTF_Font* probe = TTF_OpenFont(path, kFallbackSize)) {
            TTF_CloseFont(probe);
            fallback_.builtIn = false;
            fallback_.path = path;
            break;
        }
    }
}

SdlDrawing::~SdlDrawing() {
    queued_.clear();
    dropPrepared(true);
    for (Font& f : fonts_) dropAtlas(f);
    dropAtlas(fallback_);
    for (Sprite& s : sprites_)
        for (SDL_Texture* t : s.levels) SDL_DestroyTexture(t);
    for (Surface& s : surfaces_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    if (ttfStarted_) TTF_Quit();
    if (ownedRenderer_) SDL_DestroyRenderer(ownedRenderer_);
    if (ownedSurface_) SDL_FreeSurface(ownedSurface_);
}

int SdlDrawing::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlDrawing::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlDrawing::beginFrame(Rgb clear) {
    settle();
    if (++frame_ % 64 == 0) dropPrepared(false);
    SDL_SetRenderTarget(renderer_, nullptr);
    target_ = -1;
    // SDL clears a software window with stores that bypass the cache, so every piece drawn
    // afterwards would wait on memory. Here the clear is owed instead, and paid band by band
    // with the pieces drawn over it (settleNow).
    SDL_Surface* out = frameSurface();
    if (out && directPixels(out)) {
        SDL_RenderFlush(renderer_);
        clearOwed_ = true;
        clearPixel_ = SDL_MapRGBA(out->format, clear.r, clear.g, clear.b, 255);
        queuedFor_ = out;
        queuedPixels_ = out->pixels;
        queuedW_ = out->w;
        queuedH_ = out->h;
        queuedPitch_ = out->pitch;
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
}

void SdlDrawing::endFrame() {
    if (target_ != -1) setTarget(-1);
    settle();
    if (!screenshotPath_.empty()) {
        error_.clear();
        saveScreenshot(screenshotPath_);
        screenshotPath_.clear();
    }
    SDL_RenderPresent(renderer_);
}

void SdlDrawing::flush() {
    settle();
    SDL_RenderFlush(renderer_);
}

bool SdlDrawing::saveScreenshot(const std::string& path) {
    settle();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_Surface* shot = rgbaSurface(w, h);
    bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           shot->pixels, shot->pitch) == 0;
    // The back buffer's alpha is meaningless: the picture is opaque.
    if (ok) {
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    if (!ok) error_ = SDL_GetError();
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

int SdlDrawing::textureCount() const {
    int n = 0;
    for (const Sprite& s : sprites_) n += static_cast<int>(s.levels.size());
    for (const Font& f : fonts_) n += static_cast<int>(f.pages.size());
    n += static_cast<int>(fallback_.pages.size());
    for (const Surface& s : surfaces_) n += s.texture ? 1 : 0;
    return n;
}

uint32_t SdlDrawing::pixelAt(int x, int y) {
    settle();
    Uint32 p = 0;
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return 0;
    return p & 0xFFFFFF;
}

// ---- Sprites ----

int SdlDrawing::addSprite(const SpriteSpec& spec) {
    Sprite s;
    s.spec = spec;
    SDL_Surface* loaded = IMG_Load(spec.file.c_str());
    SDL_Surface* img =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (img) {
        s.pixelWidth = img->w;
        s.pixelHeight = img->h;
        // Copies down to a few pixels: the GUI draws art at a tenth of its size and less.
        SDL_Surface* level = img;
        while (level) {
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, level);
            if (!t) break;
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            s.levels.push_back(t);
            SDL_Surface* next = level->w > 8 && level->h > 8 ? halve(level) : nullptr;
            SDL_FreeSurface(level);
            level = next;
        }
    }
    sprites_.push_back(std::move(s));
    return static_cast<int>(sprites_.size()) - 1;
}

bool SdlDrawing::spriteExists(int sprite) const {
    return sprite >= 0 && sprite < static_cast<int>(sprites_.size()) &&
           !sprites_[static_cast<size_t>(sprite)].levels.empty();
}

namespace {

// The copy whose pixels are nearest above what the target needs, and the factor from level-0
// pixels to its pixels.
int pickLevel(size_t levels, double pixelsPerSourcePixel, double& factor) {
    int level = 0;
    factor = 1;
    while (static_cast<size_t>(level + 1) < levels && pixelsPerSourcePixel <= factor * 0.5) {
        ++level;
        factor *= 0.5;
    }
    return level;
}

SDL_Rect sourceRect(double x, double y, double w, double h, double factor) {
    const int x0 = static_cast<int>(std::lround(x * factor));
    const int y0 = static_cast<int>(std::lround(y * factor));
    const int x1 = static_cast<int>(std::lround((x + w) * factor));
    const int y1 = static_cast<int>(std::lround((y + h) * factor));
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

}  // namespace

SDL_Texture* SdlDrawing::artSource(int sprite, int frame, double srcX, double srcY, double srcW,
                                   double srcH, double dstW, double dstH, PixelRect& out) {
    const Sprite& s = sprites_[static_cast<size_t>(sprite)];
    const SpriteSpec& sp = s.spec;
    const int frames = std::max(1, sp.frames);
    frame = ((frame % frames) + frames) % frames;
    // Art units to file pixels.
    const double ux = static_cast<double>(s.pixelWidth) / (std::max(1, sp.width) * frames);
    const double uy = static_cast<double>(s.pixelHeight) / std::max(1, sp.height);
    double factor = 1;
    const int level =
        pickLevel(s.levels.size(), std::max(dstW / (srcW * ux), dstH / (srcH * uy)), factor);
    const SDL_Rect r =
        sourceRect((frame * sp.width + srcX) * ux, srcY * uy, srcW * ux, srcH * uy, factor);
    out = {r.x, r.y, r.w, r.h};
    return s.levels[static_cast<size_t>(level)];
}

void SdlDrawing::drawSprite(int sprite, int frame, double x, double y, double xscale, double yscale,
                            double rotation, Rgb tint, double alpha) {
    if (!spriteExists(sprite) || xscale == 0 || yscale == 0 || !(alpha > 0)) return;
    const SpriteSpec& sp = sprites_[static_cast<size_t>(sprite)].spec;
    const double k = guiScale();
    const double dw = std::fabs(xscale) * sp.width * k, dh = std::fabs(yscale) * sp.height * k;
    PixelRect src;
    SDL_Texture* t = artSource(sprite, frame, 0, 0, sp.width, sp.height, dw, dh, src);
    // The origin, measured from the drawn image's top-left after any mirroring.
    const double ox = (xscale < 0 ? sp.width - sp.originX : sp.originX) * std::fabs(xscale) * k;
    const double oy = (yscale < 0 ? sp.height - sp.originY : sp.originY) * std::fabs(yscale) * k;
    int flip = SDL_FLIP_NONE;
    if (xscale < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (yscale < 0) flip |= SDL_FLIP_VERTICAL;
    if (rotation == 0 && flip == SDL_FLIP_NONE) {
        copyArt(t, src, x * k - ox, y * k - oy, dw, dh, tint, alpha);
        return;
    }
    const SDL_Rect from{src.x, src.y, src.w, src.h};
    const SDL_FRect dst{static_cast<float>(x * k - ox), static_cast<float>(y * k - oy),
                        static_cast<float>(dw), static_cast<float>(dh)};
    const SDL_FPoint centre{static_cast<float>(ox), static_cast<float>(oy)};
    beforeRenderer();
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, alphaByte(alpha));
    // Rotation counter-clockwise on screen; SDL turns clockwise.
    SDL_RenderCopyExF(renderer_, t, &from, &dst, -rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlDrawing::drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW,
                                double srcH, double x, double y, double w, double h, Rgb tint,
                                double alpha) {
    if (!spriteExists(sprite) || !(w > 0) || !(h > 0) || !(srcW > 0) || !(srcH > 0) || !(alpha > 0))
        return;
    const double k = guiScale();
    PixelRect src;
    SDL_Texture* t = artSource(sprite, frame, srcX, srcY, srcW, srcH, w * k, h * k, src);
    copyArt(t, src, x * k, y * k, w * k, h * k, tint, alpha);
}

size_t SdlDrawing::PreparedHash::operator()(const PreparedKey& k) const {
    size_t h = std::hash<const void*>()(k.source);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, static_cast<int>(k.tint)})
        h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
}

void SdlDrawing::copyArt(SDL_Texture* t, const PixelRect& from, double x, double y, double w,
                         double h, Rgb tint, double alpha) {
    const int sx = from.x, sy = from.y, sw = from.w, sh = from.h;
    // Edges on whole pixels, so that pieces drawn side by side leave no seam.
    const int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
    const int x1 = static_cast<int>(std::lround(x + w)), y1 = static_cast<int>(std::lround(y + h));
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect src{sx, sy, sw, sh};
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    const Uint8 a = alphaByte(alpha);
    constexpr long kLargestPrepared = 2048L * 2048L;
    if (software_ && static_cast<long>(dst.w) * dst.h <= kLargestPrepared) {
        const PreparedKey key{
            t,
            sx,
            sy,
            sw,
            sh,
            dst.w,
            dst.h,
            (uint32_t{tint.r} << 24) | (uint32_t{tint.g} << 16) | (uint32_t{tint.b} << 8) | a};
        if (const Prepared* p = prepared(t, key)) {
            drawPrepared(*p, dst.x, dst.y);
            return;
        }
    }
    beforeRenderer();
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, a);
    SDL_RenderCopy(renderer_, t, &src, &dst);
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
    bool opaque = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 a = pixels[static_cast<size_t>(y) * w + x] >> 24;
            opaque = opaque && a == 255;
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

SDL_Surface* SdlDrawing::windowPixels() {
    if (!software_) return nullptr;
    if (ownedSurface_) return ownedSurface_;
    SDL_Window* w = SDL_RenderGetWindow(renderer_);
    return w ? SDL_GetWindowSurface(w) : nullptr;
}

SDL_Surface* SdlDrawing::frameSurface() {
    return target_ == -1 ? windowPixels() : nullptr;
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

Uint32 blendPixel(Uint32 s, Uint32 d) {
    const Uint32 inv = 255 - (s >> 24);
    Uint32 rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    Uint32 ag = ((d >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return s + (rb | ag);
}

// The pieces' pixels over a run of the destination; with OneColour, the single pixel at s
// over all of it.
template <bool OneColour>
[[gnu::always_inline]] inline void blendRun(Uint32* d, const Uint32* s, int n) {
    Pixels8 sv;
    if constexpr (OneColour)
        for (int k = 0; k < 8; ++k) sv[k] = *s;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Pixels8 dv;
        if constexpr (!OneColour) std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        const Pixels8 inv = 255 - (sv >> 24);
        const Lanes16 inv2 = reinterpret_cast<Lanes16>(inv | (inv << 16));
        Lanes16 rb = reinterpret_cast<Lanes16>(dv & 0x00FF00FFu) * inv2 + 0x80;
        rb = (rb + (rb >> 8)) >> 8;
        Lanes16 ag = reinterpret_cast<Lanes16>((dv >> 8) & 0x00FF00FFu) * inv2 + 0x80;
        ag = (ag + (ag >> 8)) >> 8;
        dv = sv + (reinterpret_cast<Pixels8>(rb) | (reinterpret_cast<Pixels8>(ag) << 8));
        std::memcpy(d + i, &dv, sizeof dv);
    }
    for (; i < n; ++i) d[i] = blendPixel(s[OneColour ? 0 : i], d[i]);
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
};

// Most of a software frame is spent in this loop.
WIDE_CLONES void drawSpans(const PixelSpan* spans, const uint32_t* rowSpans, const Uint32* pixels,
                           int inkW, const SpanTarget& t) {
    // The window's columns in the box's own.
    const int cx0 = t.dx0 - t.left, cx1 = t.dx1 - t.left;
    for (int row = t.dy0; row < t.dy1; ++row) {
        const size_t by = static_cast<size_t>(row - t.top);
        auto* d = reinterpret_cast<Uint32*>(t.pixels + static_cast<size_t>(row) * t.pitch);
        const Uint32* sp = pixels + by * inkW;
        for (uint32_t k = rowSpans[by]; k < rowSpans[by + 1]; ++k) {
            const PixelSpan& s = spans[k];
            const int a = std::max(s.x, cx0), b = std::min(s.x + s.n, cx1);
            if (a >= b) continue;
            Uint32* to = d + (t.left + a);
            switch (s.kind) {
                case PixelSpanKind::Copy:
                    std::memcpy(to, sp + a, static_cast<size_t>(b - a) * 4);
                    break;
                case PixelSpanKind::Blend:
                    blendRun<false>(to, sp + a, b - a);
                    break;
                case PixelSpanKind::Fill:
                    fillRow(to, s.colour, b - a);
                    break;
                case PixelSpanKind::Shade:
                    blendRun<true>(to, &s.colour, b - a);
                    break;
            }
        }
    }
}

// Fills rows [y0, y1) of the window with one pixel value.
WIDE_CLONES void fillRows(Uint8* pixels, int pitch, int w, int y0, int y1, Uint32 c) {
    for (int y = y0; y < y1; ++y)
        fillRow(reinterpret_cast<Uint32*>(pixels + static_cast<size_t>(y) * pitch), c, w);
}

// Copies rows [y0, y1) of the window from a band's own buffer (its rows from 0) with stores
// that bypass the cache, so that the window's old pixels are not fetched first.
void streamRows(Uint8* pixels, int pitch, const Uint32* band, int w, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<Uint32*>(pixels + static_cast<size_t>(y) * pitch);
        const Uint32* s = band + static_cast<size_t>(y - y0) * w;
#if defined(__SSE2__)
        int i = 0;
        for (; i < w && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0; ++i) d[i] = s[i];
        for (; i + 4 <= w; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        for (; i < w; ++i) d[i] = s[i];
#else
        std::memcpy(d, s, static_cast<size_t>(w) * 4);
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

void SdlDrawing::drawPrepared(const Prepared& p, int x, int y) {
    if (p.inkW <= 0 || p.inkH <= 0) return;
    // SDL's software blitter spends several nanoseconds on a pixel with alpha; blending the
    // kept premultiplied pixels straight into the window's own takes a fraction of that.
    SDL_Surface* out = frameSurface();
    if (out && !p.premultiplied.empty() && directPixels(out)) {
        const int dx0 = std::max(0, x + p.inkX), dy0 = std::max(0, y + p.inkY);
        const int dx1 = std::min(out->w, x + p.inkX + p.inkW);
        const int dy1 = std::min(out->h, y + p.inkY + p.inkH);
        if (dx1 <= dx0 || dy1 <= dy0) return;
        if (!sameWindowPixels(out)) {
            settle();
            queuedFor_ = out;
            queuedPixels_ = out->pixels;
            queuedW_ = out->w;
            queuedH_ = out->h;
            queuedPitch_ = out->pitch;
        }
        queued_.push_back({&p, x + p.inkX, y + p.inkY, dx0, dx1, dy0, dy1});
        return;
    }
    beforeRenderer();
    const SDL_Rect src{p.inkX, p.inkY, p.inkW, p.inkH};
    const SDL_Rect dst{x + p.inkX, y + p.inkY, p.inkW, p.inkH};
    SDL_RenderCopy(renderer_, p.texture, &src, &dst);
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
    // What each band costs, roughly: the pixels its clear and its pieces' boxes cover. The
    // pieces' transparent gaps are counted too, which is close enough to balance the groups.
    bandCost_.assign(static_cast<size_t>(bands),
                     static_cast<uint64_t>(clearWidth) * kBandRows * kClearWeight);
    for (const QueuedPiece& q : queued_) {
        const auto w = static_cast<uint64_t>(q.dx1 - q.dx0) * kPieceWeight;
        for (int b = q.dy0 / kBandRows; b <= (q.dy1 - 1) / kBandRows; ++b) {
            const int rows = std::min(q.dy1, (b + 1) * kBandRows) - std::max(q.dy0, b * kBandRows);
            bandCost_[static_cast<size_t>(b)] += w * static_cast<uint64_t>(rows);
        }
    }
    uint64_t total = 0;
    for (uint64_t c : bandCost_) total += c;
    // Waking a helper costs some microseconds: each takes a share worth more than that.
    const uint64_t worth = total / kMinGroupCost;
    int groups = static_cast<int>(std::min<uint64_t>(
        {worth, static_cast<uint64_t>(drawHelpers_) + 1, static_cast<uint64_t>(bands)}));
    if (groups <= 1) return 1;
    if (!pool_) pool_ = std::make_unique<BandPool>(drawHelpers_);
    groups = std::min(groups, pool_->helpers() + 1);
    if (groups <= 1) return 1;
    // Contiguous groups of bands of about equal cost; each keeps at least one band.
    groupStart_.assign(static_cast<size_t>(groups) + 1, bands);
    groupStart_[0] = 0;
    uint64_t sum = 0;
    int g = 1;
    for (int b = 0; b < bands && g < groups; ++b) {
        sum += bandCost_[static_cast<size_t>(b)];
        const int left = bands - (b + 1);  // bands after this one
        if (sum * static_cast<uint64_t>(groups) >= total * static_cast<uint64_t>(g) ||
            left == groups - g)
            groupStart_[static_cast<size_t>(g++)] = b + 1;
    }
    return groups;
}

void SdlDrawing::settleNow() {
    SDL_Surface* out = windowPixels();
    const bool owed = clearOwed_;
    clearOwed_ = false;
    if (!sameWindowPixels(out) || (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0)) {
        // The window's pixels went away under the frame (or cannot be reached): what was
        // queued for them is dropped, and a frame owed its clear gets it the renderer's way.
        queued_.clear();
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
    const uint32_t clearPixel = clearPixel_;
    auto drawBands = [&](int group, int b0, int b1) {
        Uint32* own = owed ? bandBuffers_[static_cast<size_t>(group)].data() : nullptr;
        const int ownPitch = width * 4;
        for (int y0 = b0 * kBandRows; y0 < std::min(height, b1 * kBandRows); y0 += kBandRows) {
            const int y1 = std::min(height, y0 + kBandRows);
            // Where this band is composed and its first row's place there.
            Uint8* const to = own ? reinterpret_cast<Uint8*>(own) : pixels;
            const int toPitch = own ? ownPitch : pitch, origin = own ? y0 : 0;
            if (own) fillRows(to, toPitch, width, 0, y1 - y0, clearPixel);
            for (const QueuedPiece& q : queued_) {
                const int a = std::max(q.dy0, y0), b = std::min(q.dy1, y1);
                if (a >= b) continue;
                const Prepared& p = *q.piece;
                const SpanTarget t{to,         toPitch,    q.left, q.top - origin,
                                   a - origin, b - origin, q.dx0,  q.dx1};
                drawSpans(p.spans.data(), p.rowSpans.data(), p.premultiplied.data(), p.inkW, t);
            }
            if (own) streamRows(pixels, pitch, own, width, y0, y1);
        }
        if (own) streamFence();
    };
    const int bands = (height + kBandRows - 1) / kBandRows;
    const int groups = splitBands(bands, owed ? width : 0);
    groupsLastDrawn_ = groups;
    if (owed) {
        if (bandBuffers_.size() < static_cast<size_t>(groups)) bandBuffers_.resize(groups);
        for (int i = 0; i < groups; ++i)
            bandBuffers_[static_cast<size_t>(i)].resize(static_cast<size_t>(width) * kBandRows);
    }
    if (groups <= 1) {
        drawBands(0, 0, bands);
    } else {
        auto group = [&](int i) { drawBands(i, groupStart_[i], groupStart_[i + 1]); };
        pool_->run(groups, group);
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    queued_.clear();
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
    made.lastFrame = frame_;
    made.bytes = bytes;
    measureInk(made, key.dw, key.dh);
    SDL_SetRenderTarget(renderer_, previous);
    preparedBytes_ += bytes;
    return &prepared_.emplace(key, made).first->second;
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

// ---- Primitives ----

void SdlDrawing::applyDrawColour() {
    const Rgb c = colour();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, alphaByte(alpha()));
}

void SdlDrawing::fillRect(double left, double top, double right, double bottom) {
    if (!(alpha() > 0)) return;
    const double k = guiScale();
    const SDL_FRect r{static_cast<float>(std::min(left, right) * k),
                      static_cast<float>(std::min(top, bottom) * k),
                      static_cast<float>(std::max(std::fabs(right - left) * k, 1.0)),
                      static_cast<float>(std::max(std::fabs(bottom - top) * k, 1.0))};
    beforeRenderer();
    applyDrawColour();
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlDrawing::outlineRect(double left, double top, double right, double bottom) {
    if (!(alpha() > 0)) return;
    const double k = guiScale();
    // One GUI unit thick, so outlines keep their weight at every window size.
    const float t = static_cast<float>(std::max(1.0, std::floor(k)));
    const float x0 = static_cast<float>(std::min(left, right) * k);
    const float y0 = static_cast<float>(std::min(top, bottom) * k);
    const float w = std::max(t, static_cast<float>(std::fabs(right - left) * k));
    const float h = std::max(t, static_cast<float>(std::fabs(bottom - top) * k));
    const SDL_FRect sides[4] = {{x0, y0, w, t},
                                {x0, y0 + h - t, w, t},
                                {x0, y0 + t, t, std::max(0.0f, h - 2 * t)},
                                {x0 + w - t, y0 + t, t, std::max(0.0f, h - 2 * t)}};
    beforeRenderer();
    applyDrawColour();
    SDL_RenderFillRectsF(renderer_, sides, 4);
}

void SdlDrawing::quad(double x1, double y1, double x2, double y2, double widthPx) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    // A point is a square of the line's width.
    const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 1;
    const double tx = len > 0 ? 0 : widthPx / 2;
    const double hw = widthPx / 2;
    const Rgb c = colour();
    const SDL_Color col{c.r, c.g, c.b, alphaByte(alpha())};
    auto v = [&](double px, double py) {
        return SDL_Vertex{{static_cast<float>(px), static_cast<float>(py)}, col, {0, 0}};
    };
    const SDL_Vertex vs[4] = {
        v(x1 + nx * hw - tx, y1 + ny * hw), v(x2 + nx * hw + tx, y2 + ny * hw),
        v(x2 - nx * hw + tx, y2 - ny * hw), v(x1 - nx * hw - tx, y1 - ny * hw)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vs, 4, idx, 6);
}

void SdlDrawing::line(double x1, double y1, double x2, double y2, double width) {
    if (!(alpha() > 0)) return;
    const double k = guiScale();
    beforeRenderer();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    quad(x1 * k, y1 * k, x2 * k, y2 * k, std::max(1.0, (width >= 4 ? 4 : 1) * k));
}

void SdlDrawing::circleOutline(double x, double y, double radius) {
    if (!(alpha() > 0) || !(radius > 0)) return;
    const double k = guiScale();
    const double r = radius * k;
    const double t = std::max(1.0, std::floor(k));
    const int n = std::clamp(static_cast<int>(r), 16, 128);
    const Rgb c = colour();
    const SDL_Color col{c.r, c.g, c.b, alphaByte(alpha())};
    std::vector<SDL_Vertex> vs;
    std::vector<int> idx;
    vs.reserve(static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double cx = std::cos(a), sy = std::sin(a);
        for (double rr : {r + t / 2, std::max(0.0, r - t / 2)})
            vs.push_back(
                {{static_cast<float>(x * k + cx * rr), static_cast<float>(y * k + sy * rr)},
                 col,
                 {0, 0}});
    }
    for (int i = 0; i < n; ++i) {
        const int a = 2 * i, b = 2 * ((i + 1) % n);
        idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
    beforeRenderer();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SdlDrawing::drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) {
    const size_t n = triangles.size() - triangles.size() % 3;
    if (n == 0) return;
    const double k = guiScale();
    std::vector<SDL_Vertex> vs;
    vs.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = triangles[i];
        vs.push_back({{static_cast<float>(v.x * k), static_cast<float>(v.y * k)},
                      {v.colour.r, v.colour.g, v.colour.b, alphaByte(v.alpha * alpha())},
                      {0, 0}});
    }
    beforeRenderer();
    // A renderer without the custom subtract mode draws it as a plain blend.
    if (SDL_SetRenderDrawBlendMode(renderer_, blendFor(mode)) != 0)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), nullptr, 0);
}

// ---- Surfaces ----

int SdlDrawing::createSurface(int width, int height) {
    if (width <= 0 || height <= 0) return -1;
    const double k = guiScale();
    Surface s;
    s.pixelWidth = std::max(1, static_cast<int>(std::ceil(width * k)));
    s.pixelHeight = std::max(1, static_cast<int>(std::ceil(height * k)));
    s.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  s.pixelWidth, s.pixelHeight);
    if (!s.texture) return -1;
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    // A new surface is transparent; the current target stays as it was.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, s.texture);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    for (size_t i = 0; i < surfaces_.size(); ++i)
        if (!surfaces_[i].texture) {
            surfaces_[i] = s;
            return static_cast<int>(i);
        }
    surfaces_.push_back(s);
    return static_cast<int>(surfaces_.size()) - 1;
}

void SdlDrawing::freeSurface(int surface) {
    if (surface < 0 || surface >= static_cast<int>(surfaces_.size())) return;
    Surface& s = surfaces_[static_cast<size_t>(surface)];
    if (!s.texture) return;
    if (target_ == surface) setTarget(-1);
    SDL_DestroyTexture(s.texture);
    s = Surface{};
}

bool SdlDrawing::setTarget(int surface) {
    if (surface == -1) {
        target_ = -1;
        return SDL_SetRenderTarget(renderer_, nullptr) == 0;
    }
    if (surface < 0 || surface >= static_cast<int>(surfaces_.size()) ||
        !surfaces_[static_cast<size_t>(surface)].texture)
        return false;
    if (SDL_SetRenderTarget(renderer_, surfaces_[static_cast<size_t>(surface)].texture) != 0)
        return false;
    target_ = surface;
    return true;
}

void SdlDrawing::drawSurface(int surface, double x, double y, double a) {
    if (surface < 0 || surface >= static_cast<int>(surfaces_.size()) || surface == target_) return;
    const Surface& s = surfaces_[static_cast<size_t>(surface)];
    if (!s.texture || !(a > 0)) return;
    const double k = guiScale();
    const SDL_FRect dst{static_cast<float>(std::round(x * k)),
                        static_cast<float>(std::round(y * k)), static_cast<float>(s.pixelWidth),
                        static_cast<float>(s.pixelHeight)};
    beforeRenderer();
    SDL_SetTextureColorMod(s.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(s.texture, alphaByte(a));
    SDL_RenderCopyF(renderer_, s.texture, nullptr, &dst);
}

// ---- Fonts and text ----

int SdlDrawing::loadFont(const std::string& file, int size) {
    if (size <= 0 || file.empty() || !ttfStarted_) return -1;
    const std::string path =
        file.front() == '/' || fontFolder_.empty() ? file : fontFolder_ + "/" + file;
    // Opened once now to report a missing or broken file at once; the atlas size follows the
    // GUI scale at first use.
    TTF_Font* probe = TTF_OpenFont(path.c_str(), size);
    if (!probe) return -1;
    Font f;
    f.serial = ++fontSerial_;
    f.path = path;
    f.size = size;
    f.live = true;
    f.ttf = probe;
    f.rasterScale = 1;
    f.pixelSize = size;
    TTF_SetFontHinting(probe, TTF_HINTING_LIGHT);
    f.lineHeight = TTF_FontHeight(probe);
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (!fonts_[i].live) {
            fonts_[i] = std::move(f);
            return static_cast<int>(i);
        }
    fonts_.push_back(std::move(f));
    return static_cast<int>(fonts_.size()) - 1;
}

bool SdlDrawing::fontExists(int font) const {
    return font >= 0 && font < static_cast<int>(fonts_.size()) &&
           fonts_[static_cast<size_t>(font)].live;
}

void SdlDrawing::freeFont(int font) {
    if (!fontExists(font)) return;
    Font& f = fonts_[static_cast<size_t>(font)];
    dropAtlas(f);
    f = Font{};
}

void SdlDrawing::dropAtlas(Font& f) {
    for (SDL_Texture* t : f.pages) SDL_DestroyTexture(t);
    f.pages.clear();
    f.glyphs.clear();
    f.penX = f.penY = f.rowHeight = 0;
    if (f.ttf) {
        TTF_CloseFont(f.ttf);
        f.ttf = nullptr;
    }
}

SdlDrawing::Font& SdlDrawing::currentFont() {
    Font& f = fontExists(font()) ? fonts_[static_cast<size_t>(font())] : fallback_;
    prepareFont(f);
    return f;
}

// Glyphs are rasterised at the pixel size the GUI scale gives, so text is as sharp at 4K as
// at 720p; a change of scale starts the atlas again.
void SdlDrawing::prepareFont(Font& f) {
    const double k = guiScale();
    if (f.rasterScale == k && (f.ttf || f.builtIn)) return;
    const int px = std::max(1, static_cast<int>(std::lround(f.size * k)));
    const std::string path = f.path;
    const int size = f.size;
    const bool builtIn = f.builtIn;
    const uint64_t serial = f.serial;
    dropAtlas(f);
    f.serial = serial;
    f.path = path;
    f.size = size;
    f.rasterScale = k;
    f.pixelSize = px;
    if (builtIn) {
        f.lineHeight = px;
        return;
    }
    f.ttf = TTF_OpenFont(path.c_str(), px);
    if (f.ttf) {
        TTF_SetFontHinting(f.ttf, TTF_HINTING_LIGHT);
        f.lineHeight = TTF_FontHeight(f.ttf);
    } else {
        // The file went away after loading: the font then draws as the built-in one.
        f.lineHeight = px;
    }
}

bool SdlDrawing::packGlyph(Font& f, SDL_Surface* image, Glyph& out) {
    if (f.pageSize == 0)
        f.pageSize =
            std::clamp(1 << static_cast<int>(std::ceil(std::log2(f.lineHeight * 12.0))), 256, 2048);
    if (image->w > f.pageSize || image->h > f.pageSize) return false;
    if (f.pages.empty() || f.penX + image->w > f.pageSize) {
        f.penX = 0;
        f.penY += f.rowHeight + 1;
        f.rowHeight = 0;
    }
    if (f.pages.empty() || f.penY + image->h > f.pageSize) {
        SDL_Texture* page = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, f.pageSize, f.pageSize);
        if (!page) return false;
        SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
        std::vector<Uint32> clear(static_cast<size_t>(f.pageSize) * f.pageSize, 0);
        SDL_UpdateTexture(page, nullptr, clear.data(), f.pageSize * 4);
        f.pages.push_back(page);
        f.penX = f.penY = f.rowHeight = 0;
    }
    const SDL_Rect at{f.penX, f.penY, image->w, image->h};
    SDL_UpdateTexture(f.pages.back(), &at, image->pixels, image->pitch);
    out.page = static_cast<int>(f.pages.size()) - 1;
    out.sx = at.x;
    out.sy = at.y;
    out.w = at.w;
    out.h = at.h;
    f.penX += image->w + 1;
    f.rowHeight = std::max(f.rowHeight, image->h);
    return true;
}

const SdlDrawing::Glyph& SdlDrawing::glyph(Font& f, uint32_t cp) {
    auto it = f.glyphs.find(cp);
    if (it != f.glyphs.end()) return it->second;
    Glyph gl;
    SDL_Surface* image = nullptr;
    if (f.ttf) {
        if (!TTF_GlyphIsProvided32(f.ttf, cp)) {
            const Glyph& q = glyph(f, '?');
            return f.glyphs.emplace(cp, q).first->second;
        }
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(f.ttf, cp, &minx, &maxx, &miny, &maxy, &advance);
        gl.advance = advance;
        // The rendered image begins at the pen, or left of it for a glyph that overhangs.
        gl.offsetX = std::min(0, minx);
        if (maxx > minx && maxy > miny) {
            SDL_Surface* raw = TTF_RenderGlyph32_Blended(f.ttf, cp, SDL_Color{255, 255, 255, 255});
            if (raw) {
                image = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(raw);
            }
        }
    } else {
        const BuiltInGlyph b = builtInGlyph(cp, f.pixelSize);
        gl.advance = b.width;
        if (!b.alpha.empty()) {
            image = rgbaSurface(b.width, b.height);
            if (image) {
                for (int y = 0; y < b.height; ++y) {
                    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) +
                                                          y * image->pitch);
                    for (int x = 0; x < b.width; ++x)
                        row[x] = (Uint32{b.alpha[static_cast<size_t>(y) * b.width + x]} << 24) |
                                 0xFFFFFFu;
                }
            }
        }
    }
    if (image) {
        if (packGlyph(f, image, gl)) ++glyphsRasterised_;
        SDL_FreeSurface(image);
    }
    return f.glyphs.emplace(cp, gl).first->second;
}

double SdlDrawing::lineWidthPixels(Font& f, std::string_view line) {
    // Screens measure the same labels every frame; a kerned sum over the glyphs is not free.
    const int64_t head[2] = {static_cast<int64_t>(f.serial), scaleBits(f.rasterScale)};
    std::string& key = widthKey_;
    key.assign(reinterpret_cast<const char*>(head), sizeof head);
    key.append(line);
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    if (widths_.size() >= kWidthsKept) widths_.clear();
    const double w = measureLinePixels(f, line);
    widths_.emplace(key, w);
    return w;
}

double SdlDrawing::measureLinePixels(Font& f, std::string_view line) {
    double w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
        const uint32_t cp = nextCodepoint(line, i);
        if (cp < 32) continue;
        if (prev != 0 && f.ttf) w += TTF_GetFontKerningSizeGlyphs32(f.ttf, prev, cp);
        w += glyph(f, cp).advance;
        prev = cp;
    }
    return w;
}

double SdlDrawing::textWidth(std::string_view text) {
    Font& f = currentFont();
    double widest = 0;
    for (std::string_view l : splitLines(text)) widest = std::max(widest, lineWidthPixels(f, l));
    return widest / f.rasterScale;
}

double SdlDrawing::textHeight(std::string_view text) {
    Font& f = currentFont();
    return static_cast<double>(splitLines(text).size()) * f.lineHeight / f.rasterScale;
}

void SdlDrawing::glyphRun(Font& f, std::string_view ln, double pen, double lineTop, double sx,
                          double sy, Rgb c, Uint8 a, double* left, double* right) {
    uint32_t prev = 0;
    for (size_t i = 0; i < ln.size();) {
        const uint32_t cp = nextCodepoint(ln, i);
        if (cp < 32) continue;
        if (prev != 0 && f.ttf) pen += TTF_GetFontKerningSizeGlyphs32(f.ttf, prev, cp) * sx;
        const Glyph gl = glyph(f, cp);
        if (gl.page >= 0) {
            const double gx = pen + gl.offsetX * sx;
            if (left) {
                // Measuring only.
                *left = std::min(*left, gx);
                *right = std::max(*right, gx + gl.w * sx);
            } else {
                SDL_Texture* page = f.pages[static_cast<size_t>(gl.page)];
                beforeRenderer();
                SDL_SetTextureColorMod(page, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(page, a);
                const SDL_Rect src{gl.sx, gl.sy, gl.w, gl.h};
                // At scale 1 the copy lands on whole pixels, which keeps small text crisp.
                const SDL_FRect dst =
                    sx == 1 && sy == 1
                        ? SDL_FRect{std::round(static_cast<float>(gx)),
                                    std::round(static_cast<float>(lineTop)),
                                    static_cast<float>(gl.w), static_cast<float>(gl.h)}
                        : SDL_FRect{static_cast<float>(gx), static_cast<float>(lineTop),
                                    static_cast<float>(gl.w * sx), static_cast<float>(gl.h * sy)};
                SDL_RenderCopyF(renderer_, page, &src, &dst);
            }
        }
        pen += gl.advance * sx;
        prev = cp;
    }
}

// The software renderer pays per copy as much as per pixel, so there a line is composed
// from the atlas once into a texture of its own and reused while it stays on screen.
void SdlDrawing::cachedLine(Font& f, std::string_view ln, double pen, double lineTop, double sx,
                            double sy, Rgb c, Uint8 a) {
    // The font, its atlas's scale, the line's scale to 1e-5 and the colour, then the text. Built in
    // a kept buffer, so that finding a line allocates nothing.
    const int64_t head[5] = {static_cast<int64_t>(f.serial), scaleBits(f.rasterScale),
                             std::llround(sx * 1e5), std::llround(sy * 1e5),
                             (int64_t{c.r} << 24) | (int64_t{c.g} << 16) | (int64_t{c.b} << 8) | a};
    std::string& key = lineKey_;
    key.assign(reinterpret_cast<const char*>(head), sizeof head);
    key.append(ln);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        double left = 1e300, right = -1e300;
        glyphRun(f, ln, 0, 0, sx, sy, c, a, &left, &right);
        if (right <= left) return;  // only spaces
        const int w = static_cast<int>(std::ceil(right - std::floor(left))) + 1;
        const int h = static_cast<int>(std::ceil(f.lineHeight * sy)) + 1;
        const size_t bytes = static_cast<size_t>(w) * h * 4;
        SDL_Texture* t = nullptr;
        if (w <= 4096 && h <= 4096 && preparedBytes_ + bytes <= kPreparedBudget)
            t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w,
                                  h);
        if (!t) {
            glyphRun(f, ln, pen, lineTop, sx, sy, c, a, nullptr, nullptr);
            return;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, t);
        // Transparent pixels already of the text's colour, so that blending glyphs onto
        // them leaves no dark fringe.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 0);
        SDL_RenderClear(renderer_);
        glyphRun(f, ln, -std::floor(left), 0, sx, sy, c, a, nullptr, nullptr);
        CachedLine made;
        made.prepared.texture = t;
        made.prepared.lastFrame = frame_;
        made.prepared.bytes = bytes;
        made.left = std::floor(left);
        made.width = w;
        made.height = h;
        measureInk(made.prepared, w, h);
        SDL_SetRenderTarget(renderer_, previous);
        it = lines_.emplace(key, made).first;
        preparedBytes_ += bytes;
    }
    CachedLine& cl = it->second;
    cl.prepared.lastFrame = frame_;
    drawPrepared(cl.prepared, static_cast<int>(std::lround(pen + cl.left)),
                 static_cast<int>(std::lround(lineTop)));
}

void SdlDrawing::drawText(double x, double y, std::string_view text, double xscale, double yscale) {
    if (!(alpha() > 0) || xscale == 0 || yscale == 0) return;
    Font& f = currentFont();
    const double k = guiScale();
    // From atlas pixels to window pixels: the atlas is made at the current scale already.
    const double sx = xscale * k / f.rasterScale, sy = yscale * k / f.rasterScale;
    const std::vector<std::string_view> lines = splitLines(text);
    const double blockH = static_cast<double>(lines.size()) * f.lineHeight * sy;
    double top = y * k;
    if (valign() == VAlign::Middle) top -= blockH / 2;
    if (valign() == VAlign::Bottom) top -= blockH;
    const Rgb c = colour();
    const Uint8 a = alphaByte(alpha());
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string_view ln = lines[li];
        double pen = x * k;
        if (halign() != HAlign::Left) {
            const double w = lineWidthPixels(f, ln) * sx;
            pen -= halign() == HAlign::Center ? w / 2 : w;
        }
        const double lineTop = top + static_cast<double>(li) * f.lineHeight * sy;
        if (software_)
            cachedLine(f, ln, pen, lineTop, sx, sy, c, a);
        else
            glyphRun(f, ln, pen, lineTop, sx, sy, c, a, nullptr, nullptr);
    }
}

// ---- Off-screen drawing and PNG files ----

std::unique_ptr<SdlDrawing> makeOffscreenSdlDrawing(int width, int height, std::string fontFolder,
                                                    bool systemFallback) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = rgbaSurface(width, height);
    if (!surface) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto d = std::make_unique<SdlDrawing>(r, std::move(fontFolder), systemFallback);
    d->ownedRenderer_ = r;
    d->ownedSurface_ = surface;
    return d;
}

bool writePngRgba(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool readPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    width = s->w;
    height = s->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * width * 4],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(width) * 4);
    SDL_FreeSurface(s);
    return true;
}
