// The SDL drawing's frame, primitives and surfaces, the off-screen drawing and PNG files.
#include "platform/sdl/sdl_drawing.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/sdl_drawing_internal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The runtime's default font when a text has no font of its own.
constexpr int kFallbackSize = 10;

// A line's quad in window pixels, as four vertices and six indices. The software renderer
// fills a triangle by testing every pixel of its bounding box, so a long slanted line costs
// the square of its length; cut into short pieces it costs its length.
void lineQuads(double x1, double y1, double x2, double y2, double widthPx, SDL_Color col,
               std::vector<SDL_Vertex>& vs, std::vector<int>& idx) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    // A point is a square of the line's width.
    const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 1;
    // Only a line of no length gets its ends pushed out along x. At (10, 10) with width 4 the
    // normal is (0, 1), so the corners run from 8 to 12 both ways.
    const double tx = len > 0 ? 0 : widthPx / 2;
    const double hw = widthPx / 2;
    auto v = [&](double px, double py) {
        return SDL_Vertex{{static_cast<float>(px), static_cast<float>(py)}, col, {0, 0}};
    };
    const bool slanted = std::fabs(dx) > 1 && std::fabs(dy) > 1;
    // A slanted line of length 200 and width 3 gets 200 / 16 = 12 pieces. A level or upright one
    // fills its own bounding box, so it stays a single quad, and 256 caps the vertices of a very
    // long line.
    const int pieces =
        slanted ? std::clamp(static_cast<int>(len / std::max(16.0, 2 * widthPx)), 1, 256) : 1;
    for (int i = 0; i < pieces; ++i) {
        const double a = double(i) / pieces, b = double(i + 1) / pieces;
        const double ax = x1 + dx * a, ay = y1 + dy * a, bx = x1 + dx * b, by = y1 + dy * b;
        // Indices count from what vs already holds, so many lines can be gathered in one pair of
        // lists and drawn with one call.
        const int base = static_cast<int>(vs.size());
        vs.push_back(v(ax + nx * hw - tx, ay + ny * hw));
        vs.push_back(v(bx + nx * hw + tx, by + ny * hw));
        vs.push_back(v(bx - nx * hw + tx, by - ny * hw));
        vs.push_back(v(ax - nx * hw - tx, ay - ny * hw));
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

// The renderer is borrowed here: the destructor destroys it only when ownedRenderer_ is set, as
// makeOffscreenSdlDrawing does. A failed TTF_Init is no error; it leaves the default font on the
// built-in face.
SdlDrawing::SdlDrawing(SDL_Renderer* renderer, std::string fontFolder, bool systemFallback)
    : renderer_(renderer), fontFolder_(std::move(fontFolder)) {
    ttfStarted_ = TTF_Init() == 0;
    IMG_Init(IMG_INIT_PNG);
    SDL_RendererInfo info{};
    // This flag opens the paths below that keep finished pieces between frames. If the renderer
    // cannot be queried it counts as not software, and drawing goes through SDL.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    fallback_.builtIn = true;
    fallback_.live = true;
    fallback_.size = kFallbackSize;
    // The default font is the system's sans face where there is one (fixed paths only), else
    // the built-in stroke face.
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}) {
        if (!systemFallback || !ttfStarted_) break;
        // Opened only to learn whether the file loads, and closed at once; the path is what is
        // kept. The first path that loads wins.
        if (TTF_Font* probe = TTF_OpenFont(path, kFallbackSize)) {
            TTF_CloseFont(probe);
            fallback_.builtIn = false;
            fallback_.path = path;
            break;
        }
    }
}

// Textures go before their renderer, because SDL_DestroyRenderer frees the textures left to it and
// destroying one afterwards would touch freed memory. The surface goes last, as the software
// renderer draws into it.
SdlDrawing::~SdlDrawing() {
    clearQueue();
    dropPrepared(true);
    for (Font& f : fonts_) dropAtlas(f);
    dropAtlas(fallback_);
    for (Sprite& s : sprites_)
        for (SDL_Texture* t : s.levels) SDL_DestroyTexture(t);
    for (Surface& s : surfaces_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    if (videoTexture_) SDL_DestroyTexture(videoTexture_);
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

// Starts a frame in one of two ways. Where the window's pixels can be written directly the clear
// is only noted, and endFrame may later find that nothing changed; otherwise the renderer clears
// at once and endFrame always presents.
void SdlDrawing::beginFrame(Rgb clear) {
    settle();
    // Frames 64, 128 and so on pay for the clean-up of kept pieces, so the others do not.
    if (++frame_ % 64 == 0) dropPrepared(false);
    // Restarts the chain of discs in keptDisc at firstDisc_, so that the frame's first disc is
    // compared with the first one of the frame before.
    lastDisc_ = nullptr;
    SDL_SetRenderTarget(renderer_, nullptr);
    target_ = -1;
    // SDL clears a software window with stores that bypass the cache, so every piece drawn
    // afterwards would wait on memory. Here the clear is owed instead, and paid band by band
    // with the pieces drawn over it (settleNow).
    SDL_Surface* out = frameSurface();
    if (out && directPixels(out)) {
        // Commands SDL has batched must reach the surface before its pixels are written past the
        // renderer, or they would land later on top.
        SDL_RenderFlush(renderer_);
        clearOwed_ = true;
        clearPixel_ = SDL_MapRGBA(out->format, clear.r, clear.g, clear.b, 255);
        queuedFor_ = out;
        queuedPixels_ = out->pixels;
        queuedW_ = out->w;
        queuedH_ = out->h;
        queuedPitch_ = out->pitch;
        frameOnlyQueued_ = true;
        return;
    }
    frameOnlyQueued_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
}

WorldView SdlDrawing::placedView(const WorldView& v) const {
    // Moves the view's corner to a whole window pixel, so that a pan shifts kept pieces by whole
    // pixels and their shapes still fit. With scale 2 and a GUI scale of 4 a pixel is 0.5 world
    // units, and left 10.3 becomes 21 x 0.5 = 10.5. A scale or corner that cannot be used is
    // passed through unchanged.
    if (!software_ || !(v.scale > 0) || !std::isfinite(v.left) || !std::isfinite(v.top)) return v;
    const double pixel = v.scale / guiScale();  // world units per window pixel
    return {std::round(v.left / pixel) * pixel, std::round(v.top / pixel) * pixel, v.scale};
}

void SdlDrawing::endFrame() {
    // The frame ends in one of three ways: nothing is sent when it equals the shown one, only the
    // changed parts are sent when that works, or the whole window is composed and presented. A
    // frame that left a surface as its target is first put back on the window.
    if (target_ != -1) setTarget(-1);
    // The frame's texts become the shown ones whether or not its pixels are composed.
    std::swap(frameRuns_, shownRuns_);
    shownRunCount_ = frameRunCount_;
    frameRunCount_ = 0;
    const bool shot = !screenshotPath_.empty();
    // An unchanging screen would otherwise compose and send the whole window every frame.
    if (frameOnlyQueued_ && !shot && sameAsPresented()) {
        // The owed clear is dropped together with the pieces; left standing, it would be carried
        // into the next frame without them.
        clearQueue();
        clearOwed_ = false;
        frameOnlyQueued_ = false;
        pixelsLastComposed_ = 0;
        ++framesUnchanged_;
        return;
    }
    // The order of the conditions matters: changedSincePresented fills damage_, which presentParts
    // then reads. If either says no, the whole frame is composed below.
    if (frameOnlyQueued_ && !shot && changedSincePresented(damage_) && presentParts(damage_)) {
        ++framesPartlyComposed_;
        return;
    }
    const bool remember = frameOnlyQueued_;
    // Taken while the frame's pieces are still queued, before settle draws them.
    if (remember) rememberPresented();
    presentedValid_ = false;
    queueDropped_ = false;
    settle();
    // The read has to come before SDL_RenderPresent, after which SDL no longer promises what the
    // back buffer holds. Clearing the path makes one request save one frame, and a requested shot
    // also rules out both shortcuts above, so its picture is whole.
    if (shot) {
        error_.clear();
        saveScreenshot(screenshotPath_);
        screenshotPath_.clear();
    }
    SDL_RenderPresent(renderer_);
    // The remembered frame may serve for comparison only if all of it was queued pieces and none
    // was dropped while settling; otherwise the next frame is composed in full.
    presentedValid_ = remember && !queueDropped_;
}

void SdlDrawing::flush() {
    // Queued pieces first, then SDL's own batch: settling may itself add renderer commands that
    // the flush must carry out.
    settle();
    SDL_RenderFlush(renderer_);
}

bool SdlDrawing::saveScreenshot(const std::string& path) {
    // Pieces still in the queue are not in the renderer's picture yet, so they are drawn before it
    // is read.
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
            // Rows are reached through the pitch, as a surface may pad them beyond w x 4 bytes.
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    // A missing surface, a failed read and a failed write all end here, so the error is set in one
    // place and the surface is still freed.
    if (!ok) error_ = SDL_GetError();
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

// Counts art levels, glyph pages and surfaces. The video texture and the textures of kept pieces
// are left out.
int SdlDrawing::textureCount() const {
    int n = 0;
    for (const Sprite& s : sprites_) n += static_cast<int>(s.levels.size());
    for (const Font& f : fonts_) n += static_cast<int>(f.pages.size());
    n += static_cast<int>(fallback_.pages.size());
    for (const Surface& s : surfaces_) n += s.texture ? 1 : 0;
    return n;
}

// Gives 0xRRGGBB, and 0 when the read fails, which a caller cannot tell from black.
uint32_t SdlDrawing::pixelAt(int x, int y) {
    settle();
    Uint32 p = 0;
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return 0;
    return p & 0xFFFFFF;
}

// Row by row from the top without padding, each pixel 0xRRGGBB; the list is empty on failure.
std::vector<uint32_t> SdlDrawing::readPixels() {
    settle();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return {};
    std::vector<uint32_t> all(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, all.data(), w * 4) != 0)
        return {};
    for (uint32_t& p : all) p &= 0xFFFFFFu;
    return all;
}

// ---- Primitives ----

void SdlDrawing::applyDrawColour() {
    const Rgb c = colour();
    // A renderer may refuse a composed blend mode; the plain blend then stands in, so the shape is
    // still drawn.
    if (SDL_SetRenderDrawBlendMode(renderer_, blendFor(blendMode())) != 0)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, alphaByte(alpha()));
}

// Draws a plain GUI rectangle as a kept piece, like a line of text. False means that nothing was
// drawn and the caller must take another way: a surface as target, the world view, another blend,
// no direct pixels or a spent budget.
bool SdlDrawing::keptFill(int x, int y, int w, int h) {
    if (!software_ || target_ != -1 || inWorldView() || blendMode() != BlendMode::Normal ||
        w <= 0 || h <= 0)
        return false;
    SDL_Surface* out = frameSurface();
    if (out == nullptr || !directPixels(out)) return false;
    const Rgb c = colour();
    const Uint32 a = alphaByte(alpha());
    // Multiplies by alpha with rounding: 200 at alpha 128 is (25600 + 127) / 255 = 100. Adding
    // 127, not 0, is what makes it round to nearest.
    auto ch = [a](Uint32 v) { return (v * a + 127) / 255; };
    // Alpha is part of the pixel and the pixel part of the key, while the place is not: equal
    // rectangles share one piece wherever they stand.
    const Uint32 pixel = (a << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    // Keys of text lines begin with a font's serial, never this.
    const int64_t head[3] = {-2, (int64_t{w} << 32) | h, pixel};
    std::string& key = lineKey_;
    key.assign(reinterpret_cast<const char*>(head), sizeof head);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        // Its pixels are never read: every row is one span of the colour.
        CachedLine made;
        Prepared& p = made.prepared;
        p.serial = ++pieceSerial_;
        p.inkW = w;
        p.inkH = h;
        p.opaque = a == 255;
        p.premultiplied.assign(1, pixel);
        p.spans.assign(
            static_cast<size_t>(h),
            PixelSpan{0, w, a == 255 ? PixelSpanKind::Fill : PixelSpanKind::Shade, pixel});
        p.rowSpans.resize(static_cast<size_t>(h) + 1);
        // The spans of row r run from entry r up to entry r + 1. With one span a row the entries
        // are simply 0 to h, which is why there is one more than there are rows.
        for (int r = 0; r <= h; ++r) p.rowSpans[static_cast<size_t>(r)] = static_cast<uint32_t>(r);
        p.bytes = p.spans.size() * sizeof(PixelSpan);
        // Tested before anything is stored, so a refusal leaves the cache and its byte count as
        // they were.
        if (preparedBytes_ + p.bytes > kPreparedBudget) return false;
        preparedBytes_ += p.bytes;
        it = lines_.emplace(key, std::move(made)).first;
    }
    it->second.prepared.lastFrame = frame_;
    drawPrepared(it->second.prepared, x, y);
    return true;
}

void SdlDrawing::fillRect(double left, double top, double right, double bottom) {
    // Written as a negation so that a NaN alpha draws nothing as well. The corners may come in any
    // order, and a rectangle thinner than a pixel is widened to one, so a thin rule does not
    // vanish at a small GUI scale.
    if (!(alpha() > 0)) return;
    const double k = guiScale();
    const SDL_FRect r{static_cast<float>(guiX(std::min(left, right)) * k),
                      static_cast<float>(guiY(std::min(top, bottom)) * k),
                      static_cast<float>(std::max(guiLength(std::fabs(right - left)) * k, 1.0)),
                      static_cast<float>(std::max(guiLength(std::fabs(bottom - top)) * k, 1.0))};
    // The software renderer fills the whole pixels its truncated rectangle names; the same
    // pixels as a kept piece keep a GUI frame one that can be left out when unchanged.
    if (keptFill(static_cast<int>(r.x), static_cast<int>(r.y), std::max(1, static_cast<int>(r.w)),
                 std::max(1, static_cast<int>(r.h))))
        return;
    if (shapesHere(blendMode())) {
        const double xs[4] = {r.x, r.x + r.w, r.x + r.w, r.x};
        const double ys[4] = {r.y, r.y, r.y + r.h, r.y + r.h};
        shape_.convex(xs, ys, 4);
        queueShape(colour(), alpha(), blendMode());
        return;
    }
    beforeRenderer();
    applyDrawColour();
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlDrawing::outlineRect(double left, double top, double right, double bottom) {
    if (!(alpha() > 0)) return;
    const double k = guiScale();
    // One GUI unit thick, so outlines keep their weight at every window size.
    const float t = static_cast<float>(std::max(1.0, std::floor(k)));
    const float x0 = static_cast<float>(guiX(std::min(left, right)) * k);
    const float y0 = static_cast<float>(guiY(std::min(top, bottom)) * k);
    const float w = std::max(t, static_cast<float>(guiLength(std::fabs(right - left)) * k));
    const float h = std::max(t, static_cast<float>(guiLength(std::fabs(bottom - top)) * k));
    // Top and bottom take the full width, left and right only the height between them, so a
    // translucent outline has no darker corners. At h = 10 and t = 2 the upright sides are 6 high;
    // below 2t they shrink to nothing.
    const SDL_FRect sides[4] = {{x0, y0, w, t},
                                {x0, y0 + h - t, w, t},
                                {x0, y0 + t, t, std::max(0.0f, h - 2 * t)},
                                {x0 + w - t, y0 + t, t, std::max(0.0f, h - 2 * t)}};
    if (shapesHere(blendMode())) {
        for (const SDL_FRect& side : sides) {
            const double xs[4] = {side.x, side.x + side.w, side.x + side.w, side.x};
            const double ys[4] = {side.y, side.y, side.y + side.h, side.y + side.h};
            shape_.convex(xs, ys, 4);
        }
        // The four sides form one shape and are queued once, after the loop.
        queueShape(colour(), alpha(), blendMode());
        return;
    }
    beforeRenderer();
    applyDrawColour();
    SDL_RenderFillRectsF(renderer_, sides, 4);
}

// Leaves the blend mode alone: the caller has to set it first, as line does.
void SdlDrawing::quad(double x1, double y1, double x2, double y2, double widthPx) {
    const Rgb c = colour();
    const SDL_Color col{c.r, c.g, c.b, alphaByte(alpha())};
    std::vector<SDL_Vertex> vs;
    std::vector<int> idx;
    lineQuads(x1, y1, x2, y2, widthPx, col, vs, idx);
    SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

size_t SdlDrawing::DiscHash::operator()(const DiscKey& k) const {
    size_t h = static_cast<size_t>(k.look) * 31 + static_cast<size_t>(k.mode);
    // The multiplication between fields makes their order count, so discs at (3, 5) and (5, 3)
    // generally hash apart. The values go in unrounded: only exactly equal ones share an entry.
    for (double v : {k.x, k.y, k.r, k.inner}) h = h * 1000003u ^ std::hash<double>()(v);
    return h;
}

bool SdlDrawing::keptDisc(double x, double y, double radiusPx, double innerPx, Rgb c, double alpha,
                          BlendMode mode) {
    // False means only that no world view is set and the caller must draw the disc itself. True
    // covers the fully transparent disc too, which needs no drawing.
    if (!inWorldView()) return false;
    const Uint32 a = alphaByte(alpha);
    if (a == 0) return true;
    const WorldView& v = worldView();
    // The key holds the centre in pixels from the world's origin, without the view's corner, so a
    // pan finds the same entry and a zoom does not. With a GUI scale of 2 and a view scale of 0.5,
    // f is 4: a disc at x = 100 has key 400, and a view at left = 30 places it 120 pixels further
    // left.
    const double f = guiScale() / v.scale;
    const DiscKey key{x * f,
                      y * f,
                      radiusPx,
                      innerPx,
                      (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | a,
                      static_cast<int>(mode)};
    // Discs tend to come in the same order every frame, so the one that followed the last disc
    // before is tried first, without hashing.
    DiscEntry* const guess = lastDisc_ ? lastDisc_->second.next : firstDisc_;
    DiscEntry* found = guess;
    bool made = false;
    if (!guess || !(guess->first == key)) {
        // On a wrong guess the map is searched and the chain relinked to what was found, so the
        // next frame with this order guesses right.
        auto [it, inserted] = discs_.try_emplace(key);
        found = &*it;
        made = inserted;
        (lastDisc_ ? lastDisc_->second.next : firstDisc_) = found;
    }
    lastDisc_ = found;
    KeptDisc& kept = found->second;
    if (made) {
        // Made whole, not cut to the window: a move may bring all of it in.
        constexpr int kFar = 1 << 29;
        shape_.begin(-kFar, -kFar, kFar, kFar);
        shape_.ellipse(key.x, key.y, radiusPx, radiusPx, innerPx, innerPx);
        // Remembered so that a disc too small to cover a pixel is not built again each frame.
        kept.empty = shape_.runs.empty();
        if (!kept.empty) makeShape(kept.piece, c, alpha, mode, kept.left, kept.top);
        shape_.runs.clear();
    }
    kept.lastFrame = frame_;
    // The view's corner is rounded once and taken from a whole-pixel place, so all discs of a
    // frame shift by the same amount. The clamp keeps the rounded value within an int for a view
    // very far out.
    if (!kept.empty)
        queuePiece(kept.piece,
                   kept.left - static_cast<int>(std::lround(std::clamp(v.left * f, -1e9, 1e9))),
                   kept.top - static_cast<int>(std::lround(std::clamp(v.top * f, -1e9, 1e9))));
    return true;
}

double SdlDrawing::anchorShape() {
    // Returns the factor from the caller's units to the shape's pixels. Under the world view the
    // shape is built from the world's origin and anchored at the view's corner, rounded exactly as
    // in keptDisc, so lines, meshes and discs stay together during a pan.
    const double k = guiScale();
    if (!inWorldView()) return k;
    const WorldView& v = worldView();
    const double f = k / v.scale;
    shape_.anchor(static_cast<int>(std::lround(std::clamp(v.left * f, -1e9, 1e9))),
                  static_cast<int>(std::lround(std::clamp(v.top * f, -1e9, 1e9))));
    return f;
}

void SdlDrawing::drawLines(const std::vector<double>& xy, double width) {
    if (!(alpha() > 0) || xy.size() < 4) return;
    const double k = guiScale();
    // World widths scale with the view, while GUI widths know two weights: at a GUI scale of 2 a
    // width of 3 gives 2 pixels and a width of 5 gives 8.
    const double px =
        std::max(1.0, inWorldView() ? guiLength(width) * k : (width >= 4 ? 4 : 1) * k);
    // Four numbers make a line and an unfinished set at the end is ignored: 10 numbers are 2
    // lines.
    const size_t n = xy.size() / 4;
    if (shapesHere(blendMode())) {
        int dx = 0, dy = 0;
        bool fractional = false;
        if (const KeptGeometry* g =
                keptGeometry(2, nullptr, &xy, width, blendMode(), dx, dy, fractional)) {
            // Found from an earlier call: the stored pieces are shown again, shifted by dx and dy,
            // and no line is computed.
            showKeptGeometry(*g, dx, dy);
            return;
        }
        // The kind, 2 for lines and 1 for triangles in drawVertices, must be the same as in the
        // lookup above, or the stored entry would not be found. With a fractional shift nothing is
        // stored, and without an entry the shape is queued for this frame alone.
        KeptGeometry* keep =
            fractional ? nullptr : newKeptGeometry(2, nullptr, &xy, width, blendMode());
        const double f = anchorShape();
        for (size_t i = 0; i < n; ++i)
            shape_.line(xy[4 * i] * f, xy[4 * i + 1] * f, xy[4 * i + 2] * f, xy[4 * i + 3] * f, px);
        if (keep)
            keepShape(*keep, colour(), alpha(), blendMode());
        else
            queueShape(colour(), alpha(), blendMode());
        return;
    }
    // All lines go to the renderer as one batch.
    const Rgb c = colour();
    const SDL_Color col{c.r, c.g, c.b, alphaByte(alpha())};
    std::vector<SDL_Vertex> vs;
    std::vector<int> idx;
    vs.reserve(n * 4);
    idx.reserve(n * 6);
    for (size_t i = 0; i < n; ++i)
        lineQuads(guiX(xy[4 * i]) * k, guiY(xy[4 * i + 1]) * k, guiX(xy[4 * i + 2]) * k,
                  guiY(xy[4 * i + 3]) * k, px, col, vs, idx);
    beforeRenderer();
    if (SDL_SetRenderDrawBlendMode(renderer_, blendFor(blendMode())) != 0)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SdlDrawing::line(double x1, double y1, double x2, double y2, double width) {
    if (!(alpha() > 0)) return;
    const double k = guiScale();
    // The world view's widths are world units; the GUI's are one or four GUI units.
    const double px = inWorldView() ? guiLength(width) * k : (width >= 4 ? 4 : 1) * k;
    if (shapesHere(blendMode())) {
        shape_.line(guiX(x1) * k, guiY(y1) * k, guiX(x2) * k, guiY(y2) * k, std::max(1.0, px));
        queueShape(colour(), alpha(), blendMode());
        return;
    }
    beforeRenderer();
    SDL_SetRenderDrawBlendMode(renderer_, blendFor(blendMode()));
    quad(guiX(x1) * k, guiY(y1) * k, guiX(x2) * k, guiY(y2) * k, std::max(1.0, px));
}

namespace {

// A ring of n segments about (cx, cy), between radii r + t / 2 and r - t / 2.
void ringGeometry(double cx, double cy, double r, double t, int n, SDL_Color col,
                  std::vector<SDL_Vertex>& vs, std::vector<int>& idx) {
    vs.reserve(static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double ux = std::cos(a), uy = std::sin(a);
        // Each angle adds its outer point, then its inner one, so even indices lie outside and odd
        // ones inside. A ring thicker than its radius allows gets an inner radius of 0 and closes
        // into a disc.
        for (double rr : {r + t / 2, std::max(0.0, r - t / 2)})
            vs.push_back({{static_cast<float>(cx + ux * rr), static_cast<float>(cy + uy * rr)},
                          col,
                          {0, 0}});
    }
    for (int i = 0; i < n; ++i) {
        // The modulo joins the end to the start: with 16 segments the last one runs from points 30
        // and 31 to 0 and 1.
        const int a = 2 * i, b = 2 * ((i + 1) % n);
        idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
}

// Rings up to this radius in pixels are kept as pieces on the software window.
constexpr double kKeptRingRadius = 48;

}  // namespace

void SdlDrawing::circleOutline(double x, double y, double radius) {
    if (!(alpha() > 0) || !(radius > 0)) return;
    const double k = guiScale();
    const double r = guiLength(radius) * k;
    const double cxp = guiX(x) * k, cyp = guiY(y) * k;
    const double t = std::max(1.0, std::floor(k));
    // The segments follow the radius in pixels: 5 gives 16, 60 gives 60 and 500 gives 128.
    const int n = std::clamp(static_cast<int>(r), 16, 128);
    const Rgb c = colour();
    const SDL_Color col{c.r, c.g, c.b, alphaByte(alpha())};
    // A small ring on the window (the pointer's, every frame) drawn anew each frame would make
    // every frame one that cannot be left out as unchanged; kept, it is a piece like text.
    if (software_ && target_ == -1 && !inWorldView() && blendMode() == BlendMode::Normal &&
        r <= kKeptRingRadius && keptRing(cxp, cyp, r, t, n, col))
        return;
    if (shapesHere(blendMode())) {
        const double inner = std::max(0.0, r - t / 2);
        // Under the world view the ring is kept as a disc with a hole; in the GUI keptDisc says no
        // and the shape is drawn for this frame only.
        if (keptDisc(x, y, r + t / 2, inner, c, alpha(), blendMode())) return;
        shape_.ellipse(cxp, cyp, r + t / 2, r + t / 2, inner, inner);
        queueShape(colour(), alpha(), blendMode());
        return;
    }
    std::vector<SDL_Vertex> vs;
    std::vector<int> idx;
    ringGeometry(cxp, cyp, r, t, n, col, vs, idx);
    beforeRenderer();
    SDL_SetRenderDrawBlendMode(renderer_, blendFor(blendMode()));
    SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

bool SdlDrawing::keptRing(double cx, double cy, double r, double t, int n, SDL_Color col) {
    // The whole-pixel place is where the piece goes; the fraction shapes its pixels.
    const double ix = std::floor(cx), iy = std::floor(cy);
    // A ring at x = 100.25 and one at 180.25 share a piece, since both have the fraction 0.25.
    const double fx = cx - ix, fy = cy - iy;
    // Leaves a margin of at least 2 pixels round the stroke for the fraction and the edge: r = 10
    // and t = 1 give half = 13 and a square of 27, whose middle pixel is the ring's place.
    const int half = static_cast<int>(std::ceil(r + t)) + 2, size = 2 * half + 1;
    // Keys of text lines begin with a font's serial, never all ones.
    const int64_t head[6] = {-1,
                             std::llround(r * 1e6),
                             std::llround(t * 1e6),
                             std::llround(fx * 1e6),
                             std::llround(fy * 1e6),
                             (int64_t{n} << 32) | (int64_t{col.r} << 24) | (int64_t{col.g} << 16) |
                                 (int64_t{col.b} << 8) | col.a};
    std::string& key = lineKey_;
    key.assign(reinterpret_cast<const char*>(head), sizeof head);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        const size_t bytes = static_cast<size_t>(size) * size * 4;
        // Tested before the texture is made, so a refusal leaves nothing to free and circleOutline
        // draws the ring directly.
        if (preparedBytes_ + bytes > kPreparedBudget) return false;
        SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, size, size);
        if (!tex) return false;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderFlush(renderer_);
        // This runs in the middle of a frame, so the target in force is noted here and put back
        // once the piece is finished.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, tex);
        // Transparent pixels of the ring's colour, so that its edge blends without a fringe.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, 0);
        SDL_RenderClear(renderer_);
        std::vector<SDL_Vertex> vs;
        std::vector<int> idx;
        ringGeometry(half + fx, half + fy, r, t, n, col, vs, idx);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), idx.data(),
                           static_cast<int>(idx.size()));
        CachedLine made;
        made.prepared.texture = tex;
        made.prepared.serial = ++pieceSerial_;
        made.prepared.lastFrame = frame_;
        made.prepared.bytes = bytes;
        made.width = made.height = size;
        // Called while the texture is still the target, because SDL reads pixels back from the
        // current target only.
        measureInk(made.prepared, size, size);
        SDL_SetRenderTarget(renderer_, previous);
        it = lines_.emplace(key, std::move(made)).first;
        preparedBytes_ += bytes;
    }
    CachedLine& ring = it->second;
    ring.prepared.lastFrame = frame_;
    // Steps back by half, since the ring's centre lies in the middle of its square.
    drawPrepared(ring.prepared, static_cast<int>(ix) - half, static_cast<int>(iy) - half);
    return true;
}

void SdlDrawing::drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) {
    // An unfinished triangle at the end is cut off: 8 vertices draw 2 triangles.
    const size_t n = triangles.size() - triangles.size() % 3;
    if (n == 0) return;
    const double k = guiScale();
    // Triangles each of one colour (a mesh of cells) become pieces, a piece per run of
    // triangles that share the colour; shaded ones go to the renderer.
    bool solid = true;
    // Compares the second and third corner with the first and stops at the first triangle that is
    // shaded.
    for (size_t i = 0; i < n && solid; i += 3)
        for (size_t j = 1; j < 3; ++j)
            solid = solid && triangles[i + j].colour == triangles[i].colour &&
                    triangles[i + j].alpha == triangles[i].alpha;
    if (solid && shapesHere(mode)) {
        int dx = 0, dy = 0;
        bool fractional = false;
        if (const KeptGeometry* g =
                keptGeometry(1, &triangles, nullptr, 0, mode, dx, dy, fractional)) {
            showKeptGeometry(*g, dx, dy);
            return;
        }
        KeptGeometry* keep =
            fractional ? nullptr : newKeptGeometry(1, &triangles, nullptr, 0, mode);
        const double f = anchorShape();
        for (size_t i = 0; i < n; i += 3) {
            double xs[3], ys[3];
            for (size_t j = 0; j < 3; ++j) {
                xs[j] = triangles[i + j].x * f;
                ys[j] = triangles[i + j].y * f;
            }
            shape_.convex(xs, ys, 3);
            // A run ends at the last triangle or where the next one has another colour or alpha.
            // Comparing first corners is enough, as the check above proved each triangle uniform.
            // Red, red, blue gives two pieces.
            const bool last = i + 3 >= n || !(triangles[i + 3].colour == triangles[i].colour) ||
                              triangles[i + 3].alpha != triangles[i].alpha;
            if (!last) continue;
            if (keep)
                keepShape(*keep, triangles[i].colour, triangles[i].alpha * alpha(), mode);
            else
                queueShape(triangles[i].colour, triangles[i].alpha * alpha(), mode);
            // The next colour has to start from an empty shape, or it would paint over the
            // triangles of this one.
            shape_.runs.clear();
        }
        return;
    }
    std::vector<SDL_Vertex> vs;
    vs.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = triangles[i];
        vs.push_back({{static_cast<float>(guiX(v.x) * k), static_cast<float>(guiY(v.y) * k)},
                      {v.colour.r, v.colour.g, v.colour.b, alphaByte(v.alpha * alpha())},
                      {0, 0}});
    }
    beforeRenderer();
    // A renderer without the custom subtract mode draws it as a plain blend.
    if (SDL_SetRenderDrawBlendMode(renderer_, blendFor(mode)) != 0)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Without an index list SDL takes the vertices three by three in order.
    SDL_RenderGeometry(renderer_, nullptr, vs.data(), static_cast<int>(vs.size()), nullptr, 0);
}

void SdlDrawing::fillCircle(double x, double y, double radius) {
    if (!(alpha() > 0) || !(radius > 0)) return;
    const double k = guiScale();
    // Under the world view the centre and radius are world units, as for every primitive.
    const double r = guiLength(radius) * k;
    const double cx = guiX(x) * k, cy = guiY(y) * k;
    if (shapesHere(blendMode())) {
        if (keptDisc(x, y, r, 0, colour(), alpha(), blendMode())) return;
        shape_.ellipse(cx, cy, r, r, 0, 0);
        queueShape(colour(), alpha(), blendMode());
        return;
    }
    // Small discs of a crowded map cost a few triangles, large ones stay round.
    const int n = std::clamp(static_cast<int>(r), 8, 96);
    const Rgb c = colour();
    const SDL_Color col{c.r, c.g, c.b, alphaByte(alpha())};
    // Members, not locals: clearing keeps their memory, so a map full of circles does not allocate
    // for each.
    circleVertices_.clear();
    circleIndices_.clear();
    circleVertices_.push_back({{static_cast<float>(cx), static_cast<float>(cy)}, col, {0, 0}});
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        circleVertices_.push_back(
            {{static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))},
             col,
             {0, 0}});
        // A fan: vertex 0 is the centre and the rim is 1 to n. With n = 8 the last triangle is 0,
        // 8, 1, where the modulo closes the circle.
        circleIndices_.insert(circleIndices_.end(), {0, i + 1, (i + 1) % n + 1});
    }
    beforeRenderer();
    SDL_SetRenderDrawBlendMode(renderer_, blendFor(blendMode()));
    SDL_RenderGeometry(renderer_, nullptr, circleVertices_.data(),
                       static_cast<int>(circleVertices_.size()), circleIndices_.data(),
                       static_cast<int>(circleIndices_.size()));
}

void SdlDrawing::fillCircles(const std::vector<Disc>& discs, BlendMode mode) {
    if (!(alpha() > 0) || discs.empty()) return;
    if (!shapesHere(mode)) {
        Drawing::fillCircles(discs, mode);
        return;
    }
    const double k = guiScale();
    for (const Disc& c : discs) {
        if (!(c.radius > 0)) continue;
        const double r = guiLength(c.radius) * k;
        // The disc's own alpha is multiplied by the drawing's, so a fade of the whole drawing
        // reaches the discs as well.
        if (keptDisc(c.x, c.y, r, 0, c.colour, c.alpha * alpha(), mode)) continue;
        shape_.ellipse(guiX(c.x) * k, guiY(c.y) * k, r, r, 0, 0);
        queueShape(c.colour, c.alpha * alpha(), mode);
        // The shape buffer is shared by the loop, so it is emptied before the next disc adds its
        // runs.
        shape_.runs.clear();
    }
}

// ---- Surfaces ----

int SdlDrawing::createSurface(int width, int height) {
    if (width <= 0 || height <= 0) return -1;
    const double k = guiScale();
    Surface s;
    // Rounded up so the surface covers its whole GUI size: 101 units at scale 1.5 are 151.5, so
    // 152 pixels.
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
    // The slot of a freed surface is used again before the list grows. A handle is just an index,
    // so one kept after freeSurface may later name a different surface.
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
    // The order counts: the renderer leaves the surface and the pieces made from its texture are
    // dropped while the texture still exists. Freeing an unknown or already freed handle does
    // nothing.
    if (target_ == surface) setTarget(-1);
    dropPreparedOf(s.texture);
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
    Surface& s = surfaces_[static_cast<size_t>(surface)];
    // The picture is about to change, so pieces made from the old one go. The frame number set
    // next tells drawSurface not to make new ones before this frame is over.
    dropPreparedOf(s.texture);
    s.filledFrame = frame_;
    if (SDL_SetRenderTarget(renderer_, s.texture) != 0) return false;
    // Changed only once SDL has accepted the texture, so a failure leaves target_ as it was.
    target_ = surface;
    return true;
}

void SdlDrawing::drawSurface(int surface, double x, double y, double a) {
    // A surface cannot be drawn onto itself: a texture may not be source and render target at
    // once.
    if (surface < 0 || surface >= static_cast<int>(surfaces_.size()) || surface == target_) return;
    const Surface& s = surfaces_[static_cast<size_t>(surface)];
    if (!s.texture || !(a > 0)) return;
    const double k = guiScale();
    // A surface kept from an earlier frame is drawn like art: made once into spans that skip
    // its transparent pixels, blended by the window's bands.
    if (software_ && s.filledFrame < frame_) {
        copyArt(s.texture, PixelRect{0, 0, s.pixelWidth, s.pixelHeight}, std::round(x * k),
                std::round(y * k), s.pixelWidth, s.pixelHeight, Rgb{255, 255, 255}, a);
        return;
    }
    // Reached with a hardware renderer, or for a surface filled in this same frame, whose pixels
    // may still change.
    const SDL_FRect dst{static_cast<float>(std::round(x * k)),
                        static_cast<float>(std::round(y * k)), static_cast<float>(s.pixelWidth),
                        static_cast<float>(s.pixelHeight)};
    beforeRenderer();
    SDL_SetTextureColorMod(s.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(s.texture, alphaByte(a));
    // The software renderer refuses composed modes: the plain blend is the nearest it has.
    const bool custom = blendMode() != BlendMode::Normal;
    if (custom && SDL_SetTextureBlendMode(s.texture, blendFor(blendMode())) != 0)
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(renderer_, s.texture, nullptr, &dst);
    // Put back because a draw in normal mode does not set the blend and counts on the one from
    // createSurface.
    if (custom) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
}

void SdlDrawing::clearTarget() {
    beforeRenderer();
    // Blending is off because transparent black blended over a picture would leave it as it is.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, blendFor(blendMode()));
}

bool SdlDrawing::surfaceLost(int surface) const {
    return surface >= 0 && surface < static_cast<int>(surfaces_.size()) &&
           surfaces_[static_cast<size_t>(surface)].lost;
}

void SdlDrawing::targetsReset() {
    // A reset loses what target textures held, not the textures themselves, so they are marked
    // instead of destroyed and the handles stay valid. The counter lets a caller notice a loss
    // without asking about each surface.
    for (Surface& s : surfaces_)
        if (s.texture) s.lost = true;
    ++surfaceLosses_;
    invalidate();
}

// Copies the window as drawn so far into a surface. It works only while the window is the target,
// and false is returned before the surface is touched if the window does not fit or cannot be
// read.
bool SdlDrawing::keepWindowPixels(int surface) {
    if (target_ != -1 || surface < 0 || surface >= static_cast<int>(surfaces_.size())) return false;
    Surface& s = surfaces_[static_cast<size_t>(surface)];
    int w = 0, h = 0;
    // A surface made from the GUI size may round up past the window by a pixel or two; its
    // rim stays transparent.
    if (!s.texture || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w > s.pixelWidth ||
        h > s.pixelHeight)
        return false;
    // Brings queued pieces into the picture before it is read.
    settle();
    std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) !=
        0)
        return false;
    // The window's alpha is meaningless: the kept picture is opaque, so it is copied back.
    for (Uint32& p : pixels) p |= 0xFF000000u;
    dropPreparedOf(s.texture);
    const SDL_Rect window{0, 0, w, h};
    if (SDL_UpdateTexture(s.texture, &window, pixels.data(), w * 4) != 0) return false;
    // For the rest of this frame drawSurface copies the texture directly; from the next frame on
    // the software renderer may draw it from a kept piece.
    s.filledFrame = frame_;
    return true;
}

void SdlDrawing::drawVideoFrame(const VideoFrame& f, double x, double y, double scale, double a) {
    // A pitch below four bytes a pixel would make the upload read each row past its end.
    if (!f.rgba || f.width <= 0 || f.height <= 0 || f.pitch < f.width * 4 || !(scale > 0) ||
        !(a > 0))
        return;
    // The texture is kept as long as the picture size holds. When making a new one fails the
    // stored size becomes 0, and the next call tries again.
    if (!videoTexture_ || f.width != videoWidth_ || f.height != videoHeight_) {
        if (videoTexture_) SDL_DestroyTexture(videoTexture_);
        videoTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        videoWidth_ = videoTexture_ ? f.width : 0;
        videoHeight_ = videoTexture_ ? f.height : 0;
        videoSerial_ = 0;
        if (!videoTexture_) return;
        SDL_SetTextureBlendMode(videoTexture_, SDL_BLENDMODE_BLEND);
    }
    // A frame shown again with the same serial is not uploaded twice. Serial 0 is uploaded on each
    // call, and resetting videoSerial_ to 0 for a new texture makes its first frame upload
    // whatever its serial.
    if (f.serial != videoSerial_ || f.serial == 0) {
        if (SDL_UpdateTexture(videoTexture_, nullptr, f.rgba, f.pitch) != 0) return;
        videoSerial_ = f.serial;
    }
    const double k = guiScale();
    const SDL_FRect dst{static_cast<float>(x * k), static_cast<float>(y * k),
                        static_cast<float>(f.width * scale * k),
                        static_cast<float>(f.height * scale * k)};
    beforeRenderer();
    SDL_SetTextureColorMod(videoTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(videoTexture_, alphaByte(a));
    SDL_RenderCopyF(renderer_, videoTexture_, nullptr, &dst);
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
    // Handed over only after the constructor has run; from here the destructor frees both,
    // renderer first. The failures above free what was made so far themselves.
    d->ownedRenderer_ = r;
    d->ownedSurface_ = surface;
    return d;
}

bool writePngRgba(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
    // The buffer must match exactly: 2 x 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    // The surface borrows the caller's memory, which is only read for saving, and SDL_FreeSurface
    // leaves such memory alone. RGBA32 means the bytes R, G, B, A in that order on any machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool readPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    // On failure width, height and rgba keep their old values, as they are set only after both
    // load and conversion succeed.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    width = s->w;
    height = s->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    // Copied row by row because the surface may pad its rows to the pitch, while rgba holds them
    // without gaps.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * width * 4],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(width) * 4);
    SDL_FreeSurface(s);
    return true;
}
