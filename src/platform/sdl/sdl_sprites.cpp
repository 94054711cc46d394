// The SDL drawing's sprites: PNG art with halved copies, and each draw's pick among them.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_drawing_internal.h"

namespace {

// Halves a surface by averaging 2x2 blocks weighted by alpha, so transparent pixels lend no
// colour to the edges.
SDL_Surface* halve(SDL_Surface* src) {
    // Rounds odd sizes up so the last row or column is kept: a width of 5 gives 3, and the third
    // pixel reads source column 4 twice through the clamp below.
    const int w = std::max(1, (src->w + 1) / 2), h = std::max(1, (src->h + 1) / 2);
    SDL_Surface* dst = rgbaSurface(w, h);
    if (!dst) return nullptr;
    auto at = [](SDL_Surface* s, int x, int y) {
        // The pitch is in bytes and may include padding, so rows are stepped by pitch / 4 rather
        // than by the width.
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
            // Alpha is the plain mean of four, but colour is divided by the alpha sum. One opaque
            // red pixel beside three clear ones gives alpha 255 / 4 = 63 and red still 255. A
            // clear block is written as 0, which also avoids dividing by zero.
            row[x] = a == 0 ? 0 : ((a / 4) << 24) | ((r / a) << 16) | ((g / a) << 8) | (b / a);
        }
    }
    return dst;
}

// The copy whose pixels are nearest above what the target needs, and the factor from level-0
// pixels to its pixels.
int pickLevel(size_t levels, double pixelsPerSourcePixel, double& factor) {
    int level = 0;
    factor = 1;
    // With four levels and 0.3 target pixels per source pixel, 0.3 <= 0.5 moves to level 1, then
    // 0.3 > 0.25 stops there, so the copy is still shrunk and not enlarged. With no levels the
    // result is 0 as well, so the caller must know that one exists.
    while (static_cast<size_t>(level + 1) < levels && pixelsPerSourcePixel <= factor * 0.5) {
        ++level;
        factor *= 0.5;
    }
    return level;
}

// Rounds both edges instead of the size, so neighbouring parts of the art meet at the same pixel;
// a part that rounds away still gets one pixel.
SDL_Rect sourceRect(double x, double y, double w, double h, double factor) {
    const int x0 = static_cast<int>(std::lround(x * factor));
    const int y0 = static_cast<int>(std::lround(y * factor));
    const int x1 = static_cast<int>(std::lround((x + w) * factor));
    const int y1 = static_cast<int>(std::lround((y + h) * factor));
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

}  // namespace

// An index is returned even when the file can't be opened; such a sprite is never pending and has
// no levels, so spriteExists reports false and draws skip it.
int SdlDrawing::addSprite(const SpriteSpec& spec) {
    Sprite s;
    s.spec = spec;
    // Decoded when first drawn or asked about: a window shows only part of its art at a
    // time, and the title's backdrop alone takes tens of MiB.
    if (std::FILE* f = std::fopen(spec.file.c_str(), "rb")) {
        std::fclose(f);
        s.pending = true;
    }
    sprites_.push_back(std::move(s));
    return static_cast<int>(sprites_.size()) - 1;
}

void SdlDrawing::loadSprite(Sprite& s) const {
    // Cleared before decoding, so a file that fails to decode is tried once and not again at every
    // draw.
    s.pending = false;
    SDL_Surface* loaded = IMG_Load(s.spec.file.c_str());
    SDL_Surface* img =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!img) return;
    s.pixelWidth = img->w;
    s.pixelHeight = img->h;
    // Copies down to a few pixels: the GUI draws art at a tenth of its size and less.
    SDL_Surface* level = img;
    // Each pass uploads one surface, halves it and frees it. Art of 100x40 gives 50x20, 25x10 and
    // 13x5, where the height ends the chain. If a texture can't be made, the larger levels already
    // stored stay usable.
    while (level) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, level);
        if (!t) {
            SDL_FreeSurface(level);
            break;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, s.spec.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        s.levels.push_back(t);
        SDL_Surface* next = level->w > 8 && level->h > 8 ? halve(level) : nullptr;
        SDL_FreeSurface(level);
        level = next;
    }
}

// The slot itself stays in the list, because sprite numbers are indexes and removing one would
// shift those after it.
void SdlDrawing::freeSprite(int sprite) {
    if (sprite < 0 || sprite >= static_cast<int>(sprites_.size())) return;
    Sprite& s = sprites_[static_cast<size_t>(sprite)];
    // Without this, a sprite freed before its first draw would be decoded by the next
    // spriteExists.
    s.pending = false;
    for (SDL_Texture* t : s.levels) {
        // Prepared copies are keyed by texture pointer, so they go before the texture does: a
        // later texture could be given the same address.
        dropPreparedOf(t);
        SDL_DestroyTexture(t);
    }
    s.levels.clear();
}

// The first call for a sprite may decode its file. Drawing relies on a true result to know that
// there is at least one level to pick.
bool SdlDrawing::spriteExists(int sprite) const {
    if (sprite < 0 || sprite >= static_cast<int>(sprites_.size())) return false;
    Sprite& s = sprites_[static_cast<size_t>(sprite)];
    if (s.pending) loadSprite(s);
    return !s.levels.empty();
}

// Needs an existing sprite with its levels loaded, and a source size above zero, since it divides
// by srcW and srcH.
SDL_Texture* SdlDrawing::artSource(int sprite, int frame, double srcX, double srcY, double srcW,
                                   double srcH, double dstW, double dstH, PixelRect& out) {
    const Sprite& s = sprites_[static_cast<size_t>(sprite)];
    const SpriteSpec& sp = s.spec;
    const int frames = std::max(1, sp.frames);
    // Wraps in both directions: with 4 frames, -1 becomes 3 and 5 becomes 1.
    frame = ((frame % frames) + frames) % frames;
    // Art units to file pixels.
    const double ux = static_cast<double>(s.pixelWidth) / (std::max(1, sp.width) * frames);
    // Frames lie side by side in one row, so only the horizontal factor is divided by their
    // number.
    const double uy = static_cast<double>(s.pixelHeight) / std::max(1, sp.height);
    double factor = 1;
    // The axis that needs more pixels decides, so art squeezed in one direction keeps its detail
    // in the other.
    const int level =
        pickLevel(s.levels.size(), std::max(dstW / (srcW * ux), dstH / (srcH * uy)), factor);
    const SDL_Rect r =
        sourceRect((frame * sp.width + srcX) * ux, srcY * uy, srcW * ux, srcH * uy, factor);
    out = {r.x, r.y, r.w, r.h};
    return s.levels[static_cast<size_t>(level)];
}

void SdlDrawing::drawSprite(int sprite, int frame, double x, double y, double xscale, double yscale,
                            double rotation, Rgb tint, double alpha) {
    // spriteExists comes first because it loads the levels; !(alpha > 0) also turns away a NaN.
    if (!spriteExists(sprite) || xscale == 0 || yscale == 0 || !(alpha > 0)) return;
    const SpriteSpec& sp = sprites_[static_cast<size_t>(sprite)].spec;
    // Pixels per art unit at scale 1: the world view scales art with the zoom.
    const double k = guiLength(1) * guiScale();
    const double dw = std::fabs(xscale) * sp.width * k, dh = std::fabs(yscale) * sp.height * k;
    const double px = guiX(x) * guiScale(), py = guiY(y) * guiScale();
    PixelRect src;
    SDL_Texture* t = artSource(sprite, frame, 0, 0, sp.width, sp.height, dw, dh, src);
    // The origin, measured from the drawn image's top-left after any mirroring.
    const double ox = (xscale < 0 ? sp.width - sp.originX : sp.originX) * std::fabs(xscale) * k;
    // For a height of 10, an origin at 3, yscale -2 and k 1, this is (10 - 3) * 2 = 14.
    const double oy = (yscale < 0 ? sp.height - sp.originY : sp.originY) * std::fabs(yscale) * k;
    int flip = SDL_FLIP_NONE;
    if (xscale < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (yscale < 0) flip |= SDL_FLIP_VERTICAL;
    const bool blended = blendMode() == BlendMode::Normal;
    // Kept copies are blended the normal way only; other modes go to the renderer.
    if (rotation == 0 && flip == SDL_FLIP_NONE && blended) {
        copyArt(t, src, px - ox, py - oy, dw, dh, tint, alpha);
        return;
    }
    // On false nothing has been settled here, and the renderer draws the sprite below.
    if (turnedArt(t, src, px, py, dw, dh, ox, oy, rotation, flip, tint, alpha, sp.smooth)) return;
    const SDL_Rect from{src.x, src.y, src.w, src.h};
    const SDL_FRect dst{static_cast<float>(px - ox), static_cast<float>(py - oy),
                        static_cast<float>(dw), static_cast<float>(dh)};
    const SDL_FPoint centre{static_cast<float>(ox), static_cast<float>(oy)};
    beforeRenderer();
    // Colour and alpha modulation stay on a texture between draws, so both are set before each
    // copy; otherwise the last tint would carry over.
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, alphaByte(alpha));
    // Rotation counter-clockwise on screen; SDL turns clockwise.
    if (!blended) SDL_SetTextureBlendMode(t, blendFor(blendMode()));
    SDL_RenderCopyExF(renderer_, t, &from, &dst, -rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
    // loadSprite sets this mode once and copyArt relies on it without setting it again.
    if (!blended) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
}

void SdlDrawing::drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW,
                                double srcH, double x, double y, double w, double h, Rgb tint,
                                double alpha) {
    if (!spriteExists(sprite) || !(w > 0) || !(h > 0) || !(srcW > 0) || !(srcH > 0) || !(alpha > 0))
        return;
    // guiX, guiY and guiLength are applied to each value below, so k holds the GUI scale alone,
    // unlike in drawSprite.
    const double k = guiScale();
    const double pw = guiLength(w) * k, ph = guiLength(h) * k;
    PixelRect src;
    SDL_Texture* t = artSource(sprite, frame, srcX, srcY, srcW, srcH, pw, ph, src);
    copyArt(t, src, guiX(x) * k, guiY(y) * k, pw, ph, tint, alpha);
}

void SdlDrawing::copyArt(SDL_Texture* t, const PixelRect& from, double x, double y, double w,
                         double h, Rgb tint, double alpha) {
    const int sx = from.x, sy = from.y, sw = from.w, sh = from.h;
    // Edges on whole pixels, so that pieces drawn side by side leave no seam.
    const int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
    // With x = 10.4 and w = 5.3 the edges are 10 and 16, and a neighbour starting at 15.7 also
    // begins at 16. Rounding the width by itself would give 5 and leave a gap.
    const int x1 = static_cast<int>(std::lround(x + w)), y1 = static_cast<int>(std::lround(y + h));
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect src{sx, sy, sw, sh};
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    const Uint8 a = alphaByte(alpha);
    constexpr long kLargestPrepared = 2048L * 2048L;
    if (software_ && static_cast<long>(dst.w) * dst.h <= kLargestPrepared) {
        // The key holds the source, target size, tint and opacity but not the position, so a
        // sprite that only moves can reuse its copy. The tint fills the upper three bytes and
        // alpha the lowest: 255, 128, 0 at alpha 64 is 0xFF800040.
        const PreparedKey key{
            t,
            sx,
            sy,
            sw,
            sh,
            dst.w,
            dst.h,
            (uint32_t{tint.r} << 24) | (uint32_t{tint.g} << 16) | (uint32_t{tint.b} << 8) | a};
        // When no prepared copy is to be had, the draw falls through to the renderer.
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
