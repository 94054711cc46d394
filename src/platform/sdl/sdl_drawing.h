// The SDL drawing back end: SDL_Renderer primitives, PNG art with downscaled copies, and
// TrueType fonts rasterised once per glyph into per-font atlases at the GUI scale.
// SDL's own headers stay inside the back end's sources (sdl_drawing_internal.h is theirs
// alone), so callers include no SDL.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drawing.h"
#include "platform/sdl/band_pool.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
struct SDL_Color;
struct _TTF_Font;

// A run of one row of a kept piece: opaque runs are copied, mixed ones blended, long runs of
// one colour filled or blended without reading the piece; wide transparent gaps have none.
// Add brightens the window by its (premultiplied) colour, as additive blending does, and
// AddPixels by the piece's own pixels.
enum class PixelSpanKind : uint8_t { Copy, Blend, Fill, Shade, Add, AddPixels };
struct PixelSpan {
    int x = 0, n = 0;
    PixelSpanKind kind = PixelSpanKind::Blend;
    uint32_t colour = 0;  // Fill and Shade
};

class SdlDrawing : public Drawing {
  public:
    // Draws with the renderer (not owned, outliving this). Bare font names are opened from
    // fontFolder ("" for the current folder). The default font is the system's sans face,
    // or without one (or without systemFallback) the built-in stroke face.
    SdlDrawing(SDL_Renderer* renderer, std::string fontFolder, bool systemFallback = true);
    ~SdlDrawing() override;
    SdlDrawing(const SdlDrawing&) = delete;
    SdlDrawing& operator=(const SdlDrawing&) = delete;

    int windowWidth() const override;
    int windowHeight() const override;
    void beginFrame(Rgb clear) override;
    // On the software window the view is placed on whole pixels: a move by part of a pixel
    // draws nothing new, and any other is a move by whole pixels, which kept pieces follow.
    void setWorldView(const WorldView& v) override { Drawing::setWorldView(placedView(v)); }
    WorldView placedView(const WorldView& v) const override;
    // Saves a requested screenshot, then presents.
    void endFrame() override;

    int addSprite(const SpriteSpec& spec) override;
    void freeSprite(int sprite) override;
    bool spriteExists(int sprite) const override;
    void drawSprite(int sprite, int frame, double x, double y, double xscale, double yscale,
                    double rotation, Rgb tint, double alpha) override;
    void drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW, double srcH,
                        double x, double y, double w, double h, Rgb tint, double alpha) override;

    void fillRect(double left, double top, double right, double bottom) override;
    void outlineRect(double left, double top, double right, double bottom) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    // One geometry call for all of them.
    void drawLines(const std::vector<double>& xy, double width) override;
    void circleOutline(double x, double y, double radius) override;
    void drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) override;
    // A fan of as few triangles as its size in pixels needs.
    void fillCircle(double x, double y, double radius) override;
    // On the software window each a queued disc, as fillCircle draws it.
    void fillCircles(const std::vector<Disc>& discs, BlendMode mode) override;

    int createSurface(int width, int height) override;
    void freeSurface(int surface) override;
    bool setTarget(int surface) override;
    void drawSurface(int surface, double x, double y, double alpha) override;
    void clearTarget() override;
    bool surfaceLost(int surface) const override;
    // The renderer's targets (or the whole device) were reset: every surface's pixels are gone.
    void targetsReset();
    bool keepsWindowPixels() const override { return software_; }
    bool keepWindowPixels(int surface) override;
    uint64_t surfaceLosses() const override { return surfaceLosses_; }
    void drawVideoFrame(const VideoFrame& frame, double x, double y, double scale,
                        double alpha) override;

    int loadFont(const std::string& file, int size) override;
    bool fontExists(int font) const override;
    void freeFont(int font) override;
    void drawText(double x, double y, std::string_view text, double xscale, double yscale) override;
    double textWidth(std::string_view text) override;
    double textHeight(std::string_view text) override;
    void noteShownText(std::string_view text) override;

    // Runs the queued drawing commands now (the renderer batches them until presenting).
    void flush();
    // The next endFrame writes what was drawn to this PNG before presenting.
    void requestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
    bool screenshotRequested() const { return !screenshotPath_.empty(); }
    // Writes the current target's pixels to a PNG now; false (with the reason logged by the
    // caller from lastError()) when reading or writing fails.
    bool saveScreenshot(const std::string& path);
    const std::string& lastError() const { return error_; }

    // The texts drawText was given in the last finished frame (each call's whole text), for
    // scripted checks of what the window shows; at most kTextRunsKept of them.
    static constexpr size_t kTextRunsKept = 4096;
    size_t textRunCount() const { return shownRunCount_; }
    const std::string& textRun(size_t i) const { return shownRuns_[i]; }
    // True when one of those texts contains `part`.
    bool drewText(std::string_view part) const;

    // A software frame drawn only from kept pieces, exactly as the last presented one, is
    // neither composed nor presented: the window still shows it. invalidate() forgets what
    // was presented, so the next frame is shown whole (after the window was exposed).
    void invalidate() { presentedValid_ = false; }
    // Frames so left out since the drawing was made.
    uint64_t framesUnchanged() const { return framesUnchanged_; }
    // A frame that differs from the presented one in a few pieces only (a pulsing prompt, a
    // ring) is composed and presented only where those pieces lie, now or then: the rest of
    // the window already shows the same pixels. Frames so composed, and the window pixels
    // the last frame composed (all of them for a whole frame).
    uint64_t framesPartlyComposed() const { return framesPartlyComposed_; }
    uint64_t pixelsLastComposed() const { return pixelsLastComposed_; }

    // Helper threads that draw the software window's rows alongside the calling one: by
    // default min(3, hardware threads - 1), made when first needed. 0 draws on the calling
    // thread alone; more than 3 is taken as 3. Takes effect from the next settled frame.
    void setDrawHelpers(int helpers);
    int drawHelpers() const { return drawHelpers_; }
    // The default above for this machine.
    static int defaultDrawHelpers();

    // For tests and benchmarks: textures alive (art, atlas pages, surfaces), glyphs
    // rasterised so far, and one pixel of the current target as 0xRRGGBB.
    int textureCount() const;
    int glyphsRasterised() const { return glyphsRasterised_; }
    size_t preparedCount() const { return prepared_.size() + lines_.size(); }
    // The bytes those kept pieces' copies take.
    size_t preparedBytes() const { return preparedBytes_; }
    uint32_t pixelAt(int x, int y);
    // Every pixel of the current target as 0xRRGGBB, row by row; empty when unreadable.
    std::vector<uint32_t> readPixels();
    // How many groups of rows the last settled frame was drawn in (1: the calling thread's).
    int groupsLastDrawn() const { return groupsLastDrawn_; }

  private:
    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space)
        int sx = 0, sy = 0, w = 0, h = 0;
        int offsetX = 0;  // from the pen to the image's left edge, in pixels
        int advance = 0;
    };
    struct Font {
        std::string path;
        int size = 0;
        bool live = false;
        bool builtIn = false;
        uint64_t serial = 0;  // never reused, unlike the handle
        _TTF_Font* ttf = nullptr;
        double rasterScale = 0;  // GUI scale the atlas was made for
        int pixelSize = 0;
        int lineHeight = 0;
        std::vector<SDL_Texture*> pages;
        int pageSize = 0, penX = 0, penY = 0, rowHeight = 0;
        std::unordered_map<uint32_t, Glyph> glyphs;
    };
    struct Sprite {
        SpriteSpec spec;
        // Level 0 is the file; each further level halves it, for sharp downscaling.
        std::vector<SDL_Texture*> levels;
        int pixelWidth = 0, pixelHeight = 0;
        // Its file was there when it was added and has not been decoded yet.
        bool pending = false;
    };
    // Decodes a pending sprite's file into its levels (none when it cannot be read).
    void loadSprite(Sprite& s) const;
    struct Surface {
        SDL_Texture* texture = nullptr;
        int pixelWidth = 0, pixelHeight = 0;
        // The frame it was last drawn into: one kept from an earlier frame is shown as a kept
        // piece on the software renderer, one refilled every frame as a plain copy.
        uint64_t filledFrame = 0;
        bool lost = false;
    };

    // A software renderer blends an untinted 1:1 copy several times faster than it scales
    // and tints one, so there each tinted, scaled piece of art is made once and kept while
    // it is drawn (the interface stays immediate: nothing else changes).
    struct Prepared {
        SDL_Texture* texture = nullptr;
        // Never reused, unlike the address: a frame's pieces are compared by it.
        uint64_t serial = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        // The box of its visible pixels: only that is copied (empty: nothing is).
        int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
        bool opaque = false;
        // The box's pixels, premultiplied, for blending straight into the window's pixels.
        std::vector<uint32_t> premultiplied;
        // Each row of the box as spans; rowSpans[y] is row y's first span (one entry more
        // than rows).
        std::vector<PixelSpan> spans;
        std::vector<uint32_t> rowSpans;
    };
    struct PreparedKey {
        SDL_Texture* source;
        int sx, sy, sw, sh, dw, dh;
        uint32_t tint;  // RGB and alpha
        bool operator==(const PreparedKey&) const = default;
    };
    struct PreparedHash {
        size_t operator()(const PreparedKey& k) const;
    };
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // The copy of an existing sprite's art to draw a region of a frame from at the target's
    // pixel size, and the region in that copy's pixels.
    SDL_Texture* artSource(int sprite, int frame, double srcX, double srcY, double srcW,
                           double srcH, double dstW, double dstH, PixelRect& out);
    // Window pixels; unrotated and unmirrored.
    void copyArt(SDL_Texture* t, const PixelRect& from, double x, double y, double w, double h,
                 Rgb tint, double alpha);
    const Prepared* prepared(SDL_Texture* t, const PreparedKey& key);
    // Reads back the current target (the new copy) for its visible box and opacity.
    void measureInk(Prepared& p, int width, int height);
    static void measureSpans(Prepared& p);
    // `fade`: the piece's opacity on top of its own pixels' (255: as made).
    void drawPrepared(const Prepared& p, int x, int y, uint8_t fade = 255);
    // The pixels the software renderer draws the window into; null when not known, and
    // null from frameSurface() while a surface is the target.
    SDL_Surface* windowPixels();
    SDL_Surface* frameSurface();
    // Draws the queued pieces and pays the owed clear; anything else that reads or writes the
    // window's pixels calls it first.
    void settle() {
        if (!queued_.empty() || clearOwed_) settleNow();
    }
    void settleNow();
    // How many threads the window's bands are worth sharing among, by the frame's estimated
    // cost; 1 draws them all on the calling thread.
    int splitBands(int bands, int clearWidth);
    // Before the renderer draws: onto the window, only once what waits for it has landed.
    void beforeRenderer() {
        if (target_ == -1) settle();
    }
    // Whether the window's pixels are still those the queue and the owed clear were made for.
    bool sameWindowPixels(const SDL_Surface* out) const;
    // Before queueing for these window pixels: what waits for other pixels is drawn first.
    void queueFor(SDL_Surface* out);
    void dropPrepared(bool all);
    // Drops the kept pieces made from this texture (its pixels are about to change or go).
    void dropPreparedOf(SDL_Texture* t);
    // One primitive's pixels as runs of rows, before they become a queued piece.
    struct ShapeBuilder {
        struct Run {
            int row, x, n;
            bool operator==(const Run&) const = default;
        };
        std::vector<Run> runs;
        // The pixels the runs are clipped to: the window's, or more around it.
        int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
        // Where the window's top-left lies in the coordinates shapes are given in (0, 0 but
        // for anchor()); runs are made in window pixels.
        int originX = 0, originY = 0;
        void begin(int x0, int y0, int x1, int y1);
        // Shapes given from now on in pixels from another origin, the window's top-left at
        // (ox, oy) there.
        void anchor(int ox, int oy);
        void run(int row, int c0, int c1);
        // The pixels whose centres a convex polygon covers (window pixels).
        void convex(const double* xs, const double* ys, int n);
        // A filled ellipse, or with an inner ellipse a ring (irx, iry 0: none).
        void ellipse(double cx, double cy, double rx, double ry, double irx, double iry);
        void line(double x1, double y1, double x2, double y2, double widthPx);
    };
    // True when primitives in this blend mode can be queued as pieces now: the software
    // window is the target. Starts a new shape in shape_.
    bool shapesHere(BlendMode mode);
    // Queues shape_'s runs as a piece in one colour, opacity and blend mode.
    void queueShape(Rgb c, double alpha, BlendMode mode);
    // Makes shape_'s runs into p, its box's top-left in window pixels at left, top.
    void makeShape(Prepared& p, Rgb c, double alpha, BlendMode mode, int& left, int& top);
    // Queues a piece with its box's top-left at (left, top), cut to the window.
    void queuePiece(const Prepared& p, int left, int top, uint8_t fade = 255);
    // Art turned, mirrored or blended additively on the software window, as a queued piece:
    // the angle rounded to a degree and the origin placed on a whole pixel, so that art that
    // turns or moves every frame (orbiting fleets, flares) takes its pieces from a few kept
    // ones, and its opacity applied as the piece is drawn. The tinted, scaled copy it is
    // turned from is the unturned art's. False where it cannot be one (then the renderer
    // draws it).
    bool turnedArt(SDL_Texture* t, const PixelRect& src, double px, double py, double dw, double dh,
                   double ox, double oy, double rotation, int flip, Rgb tint, double alpha,
                   bool smooth);
    struct TurnKey {
        SDL_Texture* source;
        int sx, sy, sw, sh, dw, dh, ox, oy;
        uint32_t tint;  // RGB
        int16_t degrees;
        uint8_t flip, mode, smooth;
        bool operator==(const TurnKey&) const = default;
    };
    struct TurnHash {
        size_t operator()(const TurnKey& k) const;
    };
    struct TurnedArt {
        Prepared piece;
        int left = 0, top = 0;  // the box's top-left from the origin's pixel
        bool empty = true;
    };
    // Nodes never move, so queued pieces may point into it.
    std::unordered_map<TurnKey, TurnedArt, TurnHash> turned_;
    // Turns the tinted copy `base` (w x h, origin at ox, oy) into `out`.
    static void turnPixels(const Prepared& base, int w, int h, int ox, int oy, int degrees,
                           int flip, bool smooth, bool add, TurnedArt& out);
    // A world-view triangle list or line list drawn again exactly as before but for a move of
    // the view by whole pixels (the map dragged) is shown from the pieces made the first time,
    // moved: made over a margin around the window, they hold what the move brings in.
    static constexpr int kGeometryMargin = 256;
    static constexpr size_t kKeptGeometrySlots = 4;
    struct KeptGeometry {
        int kind = 0;  // 1: drawVertices, 2: drawLines
        std::vector<Vertex> vertices;
        std::vector<double> xy;
        double width = 0, alpha = 0;
        Rgb colour;
        BlendMode mode = BlendMode::Normal;
        // The view, GUI scale and window the pieces were made for.
        double scale = 0, left = 0, top = 0, k = 0;
        int w = 0, h = 0;
        std::deque<Prepared> pieces;          // queued ones are pointed at: they never move
        std::vector<std::pair<int, int>> at;  // each piece's box top-left then, in pixels
        size_t used = 0;
        uint64_t lastFrame = 0;
    };
    // The kept geometry this call repeats, with the view's move in pixels; null when none.
    // `fractional`: kept geometry is repeated but moved by part of a pixel.
    KeptGeometry* keptGeometry(int kind, const std::vector<Vertex>* vertices,
                               const std::vector<double>* xy, double width, BlendMode mode, int& dx,
                               int& dy, bool& fractional);
    // A slot to keep this call's pieces in (shape_ is then begun over the margin); null when
    // every slot is in use this frame.
    KeptGeometry* newKeptGeometry(int kind, const std::vector<Vertex>* vertices,
                                  const std::vector<double>* xy, double width, BlendMode mode);
    void showKeptGeometry(const KeptGeometry& g, int dx, int dy);
    // Makes shape_'s runs into g's next piece and queues it.
    void keepShape(KeptGeometry& g, Rgb c, double alpha, BlendMode mode);
    // Pixels per unit of the coordinates drawing is given in; under the world view shape_ is
    // anchored at the world's origin, so that a shape made from the same world positions
    // covers the same pixels, exactly moved, whatever whole pixels the view moved by (a kept
    // one shows what a fresh drawing would, ties at pixel centres included).
    double anchorShape();
    // A disc or ring (inner radius above 0) under the world view, made once and kept while it
    // is drawn: by its centre and radii in pixels from the world's origin, so that the view
    // moving by whole pixels moves it exactly. Queued (nothing queued when it covers no
    // pixel); false where it cannot be kept (outside the world view).
    bool keptDisc(double x, double y, double radiusPx, double innerPx, Rgb c, double alpha,
                  BlendMode mode);
    struct DiscKey {
        double x, y, r, inner;
        uint32_t look;  // RGB and alpha
        int mode;
        bool operator==(const DiscKey&) const = default;
    };
    struct DiscHash {
        size_t operator()(const DiscKey& k) const;
    };
    struct KeptDisc;
    using DiscEntry = std::pair<const DiscKey, KeptDisc>;
    struct KeptDisc {
        // The disc asked for after this one the last time. A map draws the same discs in the
        // same order frame after frame, so the next one is found by following this rather
        // than hashing; a disc that comes or goes costs one lookup and mends the chain.
        DiscEntry* next = nullptr;
        // Ahead of the piece, so that the lookup and its use touch few cache lines.
        int left = 0, top = 0;  // the box's top-left from the world's origin, in pixels
        bool empty = true;
        uint64_t lastFrame = 0;
        Prepared piece;
    };
    // Nodes never move, so queued pieces and the chain may point into it.
    std::unordered_map<DiscKey, KeptDisc, DiscHash> discs_;
    // The chain's first disc and the frame's last one so far (none before its first).
    DiscEntry* firstDisc_ = nullptr;
    DiscEntry* lastDisc_ = nullptr;
    std::deque<KeptGeometry> keptGeometry_;  // never moved: queued pieces point into it
    ShapeBuilder shape_;
    // The pieces the queue's shapes point at, reused from frame to frame; those below
    // shapesUsed_ are queued.
    std::deque<Prepared> shapes_;
    size_t shapesUsed_ = 0;
    // What each of those pieces was made from: a slot given the same shape in the next frame
    // keeps its piece and serial, so a frame that repeats its shapes is the same frame.
    struct ShapeSource {
        std::vector<ShapeBuilder::Run> runs;
        uint32_t look = 0;  // RGB and alpha
        int mode = -1;
        int left = 0, top = 0;
    };
    std::deque<ShapeSource> shapeSources_;
    std::vector<uint32_t> shapeCursor_;  // kept for sorting a shape's runs by row
    void clearQueue() {
        queued_.clear();
        shapesUsed_ = 0;
    }
    struct CachedLine {
        Prepared prepared;
        double left = 0;  // image's left edge from the pen, pixels
        int width = 0, height = 0;
    };
    // Draws a line's glyphs from the atlas; with left/right given, only measures their extent.
    void glyphRun(Font& f, std::string_view line, double pen, double lineTop, double sx, double sy,
                  Rgb c, uint8_t a, double* left, double* right);
    void cachedLine(Font& f, std::string_view line, double pen, double lineTop, double sx,
                    double sy, Rgb c, uint8_t a);
    // The kept line, found or made; `derived`: made from the opaque line's pixels (no texture
    // of its own). Null when none can be made.
    CachedLine* lineFor(Font& f, std::string_view line, double sx, double sy, Rgb c, uint8_t a,
                        bool derived);
    Font& currentFont();
    void prepareFont(Font& f);
    void dropAtlas(Font& f);
    const Glyph& glyph(Font& f, uint32_t codepoint);
    bool packGlyph(Font& f, SDL_Surface* image, Glyph& out);
    double lineWidthPixels(Font& f, std::string_view line);
    double measureLinePixels(Font& f, std::string_view line);
    // The ring as a kept piece on the software window; false when none could be made.
    bool keptRing(double cx, double cy, double r, double t, int n, SDL_Color col);
    // A rectangle of window pixels in the current colour as a kept piece on the software
    // window; false when it cannot be one there (then the renderer draws it).
    bool keptFill(int x, int y, int w, int h);
    void applyDrawColour();
    void quad(double x1, double y1, double x2, double y2, double widthPx);

    SDL_Renderer* renderer_;
    std::string fontFolder_;
    std::vector<Font> fonts_;
    Font fallback_;
    // Mutable: asking whether a pending sprite exists decodes it.
    mutable std::vector<Sprite> sprites_;
    std::vector<Surface> surfaces_;
    // -1 the window, else a surface, or kLineTarget while a text line's own texture is made.
    static constexpr int kLineTarget = -2;
    int target_ = -1;
    uint64_t surfaceLosses_ = 0;
    // The one streaming texture video pictures are uploaded into, and the picture it holds.
    SDL_Texture* videoTexture_ = nullptr;
    int videoWidth_ = 0, videoHeight_ = 0;
    uint64_t videoSerial_ = 0;
    std::string screenshotPath_;
    std::string error_;
    int glyphsRasterised_ = 0;
    bool software_ = false;
    uint64_t frame_ = 0;
    std::unordered_map<PreparedKey, Prepared, PreparedHash> prepared_;
    std::unordered_map<std::string, CachedLine> lines_;
    // Line widths in atlas pixels by font, scale and text.
    std::unordered_map<std::string, double> widths_;
    // Kept buffers for building lookup keys without allocating.
    std::string widthKey_, lineKey_;
    size_t preparedBytes_ = 0;
    uint64_t fontSerial_ = 0;
    // Kept pieces bound for the window wait here, in drawing order, and are drawn band by band
    // of rows when the pixels are needed, so that the layers of a band meet in the cache.
    struct QueuedPiece {
        const Prepared* piece;
        uint64_t serial;         // the piece's
        int left, top;           // the box's top-left in the window
        int dx0, dx1, dy0, dy1;  // the window columns and rows it may write
        uint8_t fade;            // 255: drawn as made
        // The same piece at the same place: it writes the same pixels.
        bool samePlace(const QueuedPiece& o) const {
            return serial == o.serial && left == o.left && top == o.top && dx0 == o.dx0 &&
                   dx1 == o.dx1 && dy0 == o.dy0 && dy1 == o.dy1 && fade == o.fade;
        }
    };
    std::vector<QueuedPiece> queued_;
    uint64_t pieceSerial_ = 0;
    // Whether this frame so far is only the owed clear and queued pieces, and what the last
    // presented frame of that kind was (its pieces, clear and window pixels).
    bool frameOnlyQueued_ = false;
    bool queueDropped_ = false;  // settleNow found the window's pixels gone
    bool presentedValid_ = false;
    std::vector<QueuedPiece> presented_;
    uint32_t presentedClear_ = 0;
    const SDL_Surface* presentedFor_ = nullptr;
    const void* presentedPixels_ = nullptr;
    int presentedW_ = 0, presentedH_ = 0, presentedPitch_ = 0;
    uint64_t framesUnchanged_ = 0;
    // True when the window still shows the last presented frame, with this frame's clear
    // and window pixels; then sameAsPresented() when the queue too is the same.
    bool presentedStillShown();
    bool sameAsPresented();
    void rememberPresented();
    // The window rectangles (disjoint, none crossing a band of rows) outside which this
    // frame's queue composes the presented pixels; false when there is no presented frame to
    // start from or the change covers too much of the window to be worth composing in parts.
    bool changedSincePresented(std::vector<PixelRect>& out);
    // Composes the queue and the owed clear inside those rectangles only and sends just them
    // to the screen; false (nothing done) when the window's pixels cannot be reached.
    bool presentParts(const std::vector<PixelRect>& rects);
    // Composes window rows [y0, y1), columns [c0, c1) from the queue: with `own` (a band
    // buffer of the window's width, its first row y0) over the owed clear and streamed out
    // after; without, straight onto what the window's pixels hold.
    // `pieces`: the indexes in the queue of the pieces that may reach these rows, in order
    // (null: every piece).
    void composeRows(uint32_t* own, uint8_t* pixels, int pitch, int y0, int y1, int c0, int c1,
                     const uint32_t* pieces, size_t count);
    // Each band's queued pieces in drawing order (bandPieces_ from bandStart_[b]), for `bands`
    // bands of the window's rows.
    void binPieces(int bands);
    std::vector<uint32_t> bandStart_, bandCursor_, bandPieces_;
    std::vector<PixelRect> damage_;
    // The changed pieces' boxes cut to bands of rows, kept to avoid allocating.
    struct DamageCut {
        int band, x0, x1, y0, y1;
    };
    std::vector<DamageCut> damageCuts_;
    uint64_t framesPartlyComposed_ = 0;
    uint64_t pixelsLastComposed_ = 0;
    // This frame's text runs and the last finished frame's, reused to avoid allocating.
    std::vector<std::string> frameRuns_, shownRuns_;
    size_t frameRunCount_ = 0, shownRunCount_ = 0;
    // The frame's clear is owed until the pixels are needed, then paid a band at a time.
    bool clearOwed_ = false;
    uint32_t clearPixel_ = 0;
    // The window's pixels the queue and the owed clear are for.
    const SDL_Surface* queuedFor_ = nullptr;
    const void* queuedPixels_ = nullptr;
    int queuedW_ = 0, queuedH_ = 0, queuedPitch_ = 0;
    // Drawing the queue's bands on the pool's threads.
    int drawHelpers_ = defaultDrawHelpers();
    std::unique_ptr<BandPool> pool_;
    int groupsLastDrawn_ = 0;
    // Each thread's buffer for composing a band before it goes out to the window.
    std::vector<std::vector<uint32_t>> bandBuffers_;
    // Kept buffers of fillCircle, so a map of discs does not allocate per disc.
    std::vector<SDL_Vertex> circleVertices_;
    std::vector<int> circleIndices_;
    bool ttfStarted_ = false;
    // Set only for an off-screen drawing, which owns its renderer and memory surface.
    SDL_Renderer* ownedRenderer_ = nullptr;
    SDL_Surface* ownedSurface_ = nullptr;
    friend std::unique_ptr<SdlDrawing> makeOffscreenSdlDrawing(int, int, std::string, bool);
};

// An SDL drawing onto a memory surface of the given pixel size, with SDL's software renderer:
// no display needed. Null when SDL cannot make one.
std::unique_ptr<SdlDrawing> makeOffscreenSdlDrawing(int width, int height, std::string fontFolder,
                                                    bool systemFallback = true);

// Reads a PNG into tightly packed 8-bit RGBA pixels; false when it cannot be read.
bool readPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);
// Writes tightly packed 8-bit RGBA pixels as a PNG through SDL_image; false on failure.
bool writePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
