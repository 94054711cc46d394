// The software window's turned art: art drawn turned, mirrored or additively becomes a queued
// piece like the unturned art, so that a frame with orbiting fleets and flares is still one of
// queued pieces only, composed just where they moved.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_drawing_internal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Larger turned art (a whole backdrop) is left to the renderer.
constexpr long kLargestTurned = 1024L * 1024L;

}  // namespace

size_t SdlDrawing::TurnHash::operator()(const TurnKey& k) const {
    size_t h = std::hash<const void*>()(k.source);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, k.ox, k.oy, static_cast<int>(k.tint),
                  static_cast<int>(k.degrees), k.flip | k.mode << 8 | k.smooth << 16})
        h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
}

bool SdlDrawing::turnedArt(SDL_Texture* t, const PixelRect& src, double px, double py, double dw,
                           double dh, double ox, double oy, double rotation, int flip, Rgb tint,
                           double alpha, bool smooth) {
    const BlendMode mode = blendMode();
    if (!software_ || target_ != -1 || (mode != BlendMode::Normal && mode != BlendMode::Add) ||
        !std::isfinite(rotation) || !std::isfinite(px) || !std::isfinite(py))
        return false;
    SDL_Surface* out = frameSurface();
    if (out == nullptr || !directPixels(out)) return false;
    // Sizes and origins past any window are left to the renderer, which clips them.
    constexpr double kLargest = 1 << 16;
    if (!(dw < kLargest && dh < kLargest && std::fabs(ox) < kLargest && std::fabs(oy) < kLargest))
        return false;
    const int w = static_cast<int>(std::lround(dw)), h = static_cast<int>(std::lround(dh));
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h > kLargestTurned) return false;
    const uint8_t fade = alphaByte(alpha);
    if (fade == 0) return true;
    // The origin's pixel on the window; a piece far off it is not worth making.
    constexpr double kFar = 1 << 24;
    if (std::fabs(px) > kFar || std::fabs(py) > kFar) return false;
    const int cx = static_cast<int>(std::lround(px)), cy = static_cast<int>(std::lround(py));
    // No pixel of the art lies further from its origin than this.
    const int reach = static_cast<int>(std::hypot(std::fabs(ox) + w, std::fabs(oy) + h)) + 2;
    if (cx + reach < 0 || cy + reach < 0 || cx - reach > out->w || cy - reach > out->h) return true;
    const int degrees = static_cast<int>((std::lround(std::fmod(rotation, 360.0)) + 360) % 360);
    const uint32_t rgb =
        (uint32_t{tint.r} << 24) | (uint32_t{tint.g} << 16) | (uint32_t{tint.b} << 8);
    const TurnKey key{t,
                      src.x,
                      src.y,
                      src.w,
                      src.h,
                      w,
                      h,
                      static_cast<int>(std::lround(ox)),
                      static_cast<int>(std::lround(oy)),
                      rgb,
                      static_cast<int16_t>(degrees),
                      static_cast<uint8_t>(flip),
                      static_cast<uint8_t>(mode),
                      static_cast<uint8_t>(smooth)};
    auto it = turned_.find(key);
    if (it == turned_.end()) {
        // The tinted copy at full opacity: the opacity is the queued piece's own.
        const PreparedKey from{t, src.x, src.y, src.w, src.h, w, h, rgb | 0xFFu};
        const Prepared* base = prepared(t, from);
        if (base == nullptr) return false;
        TurnedArt made;
        turnPixels(*base, w, h, key.ox, key.oy, degrees, flip, smooth, mode == BlendMode::Add,
                   made);
        made.piece.bytes =
            made.piece.premultiplied.size() * 4 + made.piece.spans.size() * sizeof(PixelSpan);
        if (preparedBytes_ + made.piece.bytes > kPreparedBudget) return false;
        preparedBytes_ += made.piece.bytes;
        made.piece.serial = ++pieceSerial_;
        it = turned_.emplace(key, std::move(made)).first;
    }
    TurnedArt& a = it->second;
    a.piece.lastFrame = frame_;
    if (!a.empty) {
        queueFor(out);
        queuePiece(a.piece, cx + a.left, cy + a.top, fade);
    }
    return true;
}

void SdlDrawing::turnPixels(const Prepared& base, int w, int h, int ox, int oy, int degrees,
                            int flip, bool smooth, bool add, TurnedArt& out) {
    Prepared& p = out.piece;
    out.empty = true;
    if (base.inkW <= 0 || base.inkH <= 0 || base.premultiplied.empty()) return;
    // Counter-clockwise on the window (y down): a window offset s from the origin shows the
    // art's point u = R(s), the art mirrored first where asked.
    const double a = degrees * kPi / 180;
    double c = std::cos(a), s = std::sin(a);
    if (degrees % 90 == 0) {  // exact quarter turns: no stray weights from rounding
        c = std::round(c);
        s = std::round(s);
    }
    const bool fx = (flip & SDL_FLIP_HORIZONTAL) != 0, fy = (flip & SDL_FLIP_VERTICAL) != 0;
    // The ink box in the mirrored art, from the origin.
    const double bx0 = (fx ? w - base.inkX - base.inkW : base.inkX) - ox;
    const double by0 = (fy ? h - base.inkY - base.inkH : base.inkY) - oy;
    const double bx1 = bx0 + base.inkW, by1 = by0 + base.inkH;
    // Its corners turned: art offset u shows at window offset (ux c + uy s, -ux s + uy c).
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double ux : {bx0, bx1})
        for (double uy : {by0, by1}) {
            const double wx = ux * c + uy * s, wy = -ux * s + uy * c;
            x0 = std::min(x0, wx);
            x1 = std::max(x1, wx);
            y0 = std::min(y0, wy);
            y1 = std::max(y1, wy);
        }
    const int left = static_cast<int>(std::floor(x0)) - 1,
              top = static_cast<int>(std::floor(y0)) - 1;
    const int bw = static_cast<int>(std::ceil(x1)) + 1 - left;
    const int bh = static_cast<int>(std::ceil(y1)) + 1 - top;
    std::vector<uint32_t> pixels(static_cast<size_t>(bw) * bh, 0);
    const uint32_t* from = base.premultiplied.data();
    auto at = [&](int x, int y) -> uint32_t {
        // Art pixel (x, y) of the unmirrored copy, transparent outside its ink box.
        x -= base.inkX;
        y -= base.inkY;
        if (x < 0 || y < 0 || x >= base.inkW || y >= base.inkH) return 0;
        return from[static_cast<size_t>(y) * base.inkW + x];
    };
    int ix0 = bw, iy0 = bh, ix1 = -1, iy1 = -1;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const double wx = left + x + 0.5, wy = top + y + 0.5;
            // The window offset back to the art: the inverse of the turn above.
            double ax = wx * c - wy * s + ox, ay = wx * s + wy * c + oy;
            if (fx) ax = w - ax;
            if (fy) ay = h - ay;
            uint32_t v = 0;
            if (smooth) {
                const double sx = ax - 0.5, sy = ay - 0.5;
                const double flx = std::floor(sx), fly = std::floor(sy);
                const int x0i = static_cast<int>(flx), y0i = static_cast<int>(fly);
                const double tx = sx - flx, ty = sy - fly;
                const uint32_t q[4] = {at(x0i, y0i), at(x0i + 1, y0i), at(x0i, y0i + 1),
                                       at(x0i + 1, y0i + 1)};
                const double wgt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
                for (int shift = 0; shift < 32; shift += 8) {
                    double sum = 0;
                    for (int k = 0; k < 4; ++k) sum += wgt[k] * ((q[k] >> shift) & 0xFF);
                    v |= static_cast<uint32_t>(std::clamp(std::lround(sum), 0L, 255L)) << shift;
                }
                // Premultiplied: no channel above the opacity.
                const uint32_t al = v >> 24;
                for (int shift = 0; shift < 24; shift += 8)
                    if (((v >> shift) & 0xFF) > al) v = (v & ~(0xFFu << shift)) | (al << shift);
            } else {
                v = at(static_cast<int>(std::floor(ax)), static_cast<int>(std::floor(ay)));
            }
            // Added art counts where it brightens; blended art where it covers.
            if ((add ? v & 0xFFFFFFu : v >> 24) == 0) v = 0;
            pixels[static_cast<size_t>(y) * bw + x] = v;
            if (v == 0) continue;
            ix0 = std::min(ix0, x);
            ix1 = std::max(ix1, x);
            iy0 = std::min(iy0, y);
            iy1 = std::max(iy1, y);
        }
    if (ix1 < ix0) return;
    out.empty = false;
    p.inkX = p.inkY = 0;
    p.inkW = ix1 - ix0 + 1;
    p.inkH = iy1 - iy0 + 1;
    p.opaque = false;
    p.premultiplied.resize(static_cast<size_t>(p.inkW) * p.inkH);
    for (int y = 0; y < p.inkH; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y + iy0) * bw + ix0, p.inkW,
                    p.premultiplied.begin() + static_cast<std::ptrdiff_t>(y) * p.inkW);
    if (add)  // an added pixel's opacity says nothing: its colour is what it adds
        for (uint32_t& v : p.premultiplied)
            if (v != 0) v |= 0xFF000000u;
    measureSpans(p);
    if (add)
        for (PixelSpan& sp : p.spans) {
            if (sp.kind == PixelSpanKind::Copy || sp.kind == PixelSpanKind::Blend)
                sp.kind = PixelSpanKind::AddPixels;
            else
                sp.kind = PixelSpanKind::Add;
        }
    out.left = left + ix0;
    out.top = top + iy0;
}
