// The software window's primitives as kept pieces of their own: each rectangle, line, disc,
// ring or solid triangle list is cut into spans of rows in one colour and queued with the art,
// so that a frame of many small primitives is drawn band by band (and on the band pool's
// threads) instead of one renderer call each, which waits for everything queued before it.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_drawing_internal.h"

namespace {

// Pixel rows (or columns) whose centres lie in [lo, hi), clipped to [from, to). Values far
// outside the clip are cut first, so the conversion to int stays in range.
void pixelRange(double lo, double hi, int from, int to, int& p0, int& p1) {
    // Nothing for an empty range, or one that is not a number.
    if (!(hi > lo)) {
        p0 = p1 = from;
        return;
    }
    lo = std::clamp(lo, from - 1.0, to + 1.0);
    hi = std::clamp(hi, from - 1.0, to + 1.0);
    p0 = std::max(from, static_cast<int>(std::ceil(lo - 0.5)));
    p1 = std::min(to, static_cast<int>(std::ceil(hi - 0.5)));
}

}  // namespace

void SdlDrawing::ShapeBuilder::begin(int x0, int y0, int x1, int y1) {
    clipX0 = x0;
    clipY0 = y0;
    clipX1 = x1;
    clipY1 = y1;
    originX = originY = 0;
    runs.clear();
}

void SdlDrawing::ShapeBuilder::anchor(int ox, int oy) {
    clipX0 += ox - originX;
    clipX1 += ox - originX;
    clipY0 += oy - originY;
    clipY1 += oy - originY;
    originX = ox;
    originY = oy;
}

void SdlDrawing::ShapeBuilder::run(int row, int c0, int c1) {
    if (c1 > c0) runs.push_back({row - originY, c0 - originX, c1 - c0});
}

void SdlDrawing::ShapeBuilder::convex(const double* xs, const double* ys, int n) {
    constexpr int kMostEdges = 8;
    if (n < 3 || n > kMostEdges) return;
    // Each edge counts for the rows whose centres lie in its half-open extent [top, bottom),
    // so shapes that share an edge neither overlap nor leave a gap along it.
    struct Edge {
        double top, bottom, x, slope;  // x at y = top, and its change per row
    } edges[kMostEdges];
    int count = 0;
    double top = ys[0], bottom = ys[0];
    for (int e = 0; e < n; ++e) {
        const double ax = xs[e], ay = ys[e], bx = xs[(e + 1) % n], by = ys[(e + 1) % n];
        top = std::min(top, ay);
        bottom = std::max(bottom, ay);
        if (ay == by) continue;
        const bool down = ay < by;
        const double slope = (bx - ax) / (by - ay);
        edges[count++] = {down ? ay : by, down ? by : ay, down ? ax : bx, slope};
    }
    if (!std::isfinite(top) || !std::isfinite(bottom)) return;
    int r0 = 0, r1 = 0;
    pixelRange(top, bottom, clipY0, clipY1, r0, r1);
    for (int row = r0; row < r1; ++row) {
        const double yc = row + 0.5;
        double lo = 1e300, hi = -1e300;
        for (int e = 0; e < count; ++e) {
            const Edge& g = edges[e];
            if (!(g.top <= yc && yc < g.bottom)) continue;
            const double x = g.x + (yc - g.top) * g.slope;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (!(hi > lo)) continue;
        int c0 = 0, c1 = 0;
        pixelRange(lo, hi, clipX0, clipX1, c0, c1);
        run(row, c0, c1);
    }
}

void SdlDrawing::ShapeBuilder::ellipse(double cx, double cy, double rx, double ry, double irx,
                                       double iry) {
    if (!(rx > 0) || !(ry > 0)) return;
    int r0 = 0, r1 = 0;
    pixelRange(cy - ry, cy + ry, clipY0, clipY1, r0, r1);
    const bool hole = irx > 0 && iry > 0;
    for (int row = r0; row < r1; ++row) {
        const double dy = row + 0.5 - cy;
        const double q = 1 - (dy * dy) / (ry * ry);
        if (!(q > 0)) continue;
        const double half = rx * std::sqrt(q);
        const double qi = hole ? 1 - (dy * dy) / (iry * iry) : 0;
        int c0 = 0, c1 = 0;
        if (qi > 0) {
            const double inner = irx * std::sqrt(qi);
            pixelRange(cx - half, cx - inner, clipX0, clipX1, c0, c1);
            run(row, c0, c1);
            pixelRange(cx + inner, cx + half, clipX0, clipX1, c0, c1);
            run(row, c0, c1);
        } else {
            pixelRange(cx - half, cx + half, clipX0, clipX1, c0, c1);
            run(row, c0, c1);
        }
    }
}

void SdlDrawing::ShapeBuilder::line(double x1, double y1, double x2, double y2, double widthPx) {
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    const double hw = widthPx / 2;
    // A point is a square of the line's width.
    const double nx = len > 0 ? -dy / len * hw : 0, ny = len > 0 ? dx / len * hw : hw;
    const double tx = len > 0 ? 0 : hw;
    const double xs[4] = {x1 + nx - tx, x2 + nx + tx, x2 - nx + tx, x1 - nx - tx};
    const double ys[4] = {y1 + ny, y2 + ny, y2 - ny, y1 - ny};
    convex(xs, ys, 4);
}

bool SdlDrawing::shapesHere(BlendMode mode) {
    if (!software_ || (mode != BlendMode::Normal && mode != BlendMode::Add)) return false;
    SDL_Surface* out = frameSurface();
    if (out == nullptr || !directPixels(out)) return false;
    queueFor(out);
    shape_.begin(0, 0, out->w, out->h);
    return true;
}

void SdlDrawing::queueShape(Rgb c, double alpha, BlendMode mode) {
    const Uint32 a = alphaByte(alpha);
    if (shape_.runs.empty() || a == 0) return;
    if (shapesUsed_ == shapes_.size()) {
        shapes_.emplace_back();
        shapeSources_.emplace_back();
    }
    Prepared& p = shapes_[shapesUsed_];
    ShapeSource& from = shapeSources_[shapesUsed_];
    ++shapesUsed_;
    const uint32_t look = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | a;
    if (from.mode != static_cast<int>(mode) || from.look != look || from.runs != shape_.runs) {
        makeShape(p, c, alpha, mode, from.left, from.top);
        from.runs = shape_.runs;
        from.look = look;
        from.mode = static_cast<int>(mode);
    }
    queuePiece(p, from.left, from.top);
}

void SdlDrawing::queuePiece(const Prepared& p, int left, int top, uint8_t fade) {
    SDL_Surface* out = frameSurface();
    if (out == nullptr || p.inkW <= 0 || p.inkH <= 0 || fade == 0) return;
    const int dx0 = std::max(0, left), dy0 = std::max(0, top);
    const int dx1 = std::min(out->w, left + p.inkW), dy1 = std::min(out->h, top + p.inkH);
    if (dx1 <= dx0 || dy1 <= dy0) return;
    queued_.push_back({&p, p.serial, left, top, dx0, dx1, dy0, dy1, fade});
}

void SdlDrawing::makeShape(Prepared& p, Rgb c, double alpha, BlendMode mode, int& left, int& top) {
    const std::vector<ShapeBuilder::Run>& runs = shape_.runs;
    const Uint32 a = alphaByte(alpha);
    int x0 = runs.front().x, x1 = x0, y0 = runs.front().row, y1 = y0;
    bool inOrder = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        const ShapeBuilder::Run& r = runs[i];
        x0 = std::min(x0, r.x);
        x1 = std::max(x1, r.x + r.n);
        y0 = std::min(y0, r.row);
        y1 = std::max(y1, r.row + 1);
        inOrder = inOrder && (i == 0 || runs[i - 1].row <= r.row);
    }
    p.serial = ++pieceSerial_;
    p.inkX = p.inkY = 0;
    p.inkW = x1 - x0;
    p.inkH = y1 - y0;
    auto premul = [a](uint8_t v) { return (uint32_t{v} * a + 127) / 255; };
    const Uint32 rgb = (premul(c.r) << 16) | (premul(c.g) << 8) | premul(c.b);
    PixelSpan span;
    if (mode == BlendMode::Add) {
        span.kind = PixelSpanKind::Add;
        span.colour = rgb;
    } else if (a == 255) {
        span.kind = PixelSpanKind::Fill;
        span.colour = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    } else {
        span.kind = PixelSpanKind::Shade;
        span.colour = (a << 24) | rgb;
    }
    // The runs by row, and within a row in the order they were made (a counting sort), so
    // that a piece of several lines blends where they cross as lines drawn one by one would.
    p.rowSpans.assign(static_cast<size_t>(p.inkH) + 1, 0);
    for (const ShapeBuilder::Run& r : runs) ++p.rowSpans[static_cast<size_t>(r.row - y0) + 1];
    for (size_t i = 1; i < p.rowSpans.size(); ++i) p.rowSpans[i] += p.rowSpans[i - 1];
    p.spans.resize(runs.size());
    if (!inOrder) shapeCursor_.assign(p.rowSpans.begin(), p.rowSpans.end() - 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const ShapeBuilder::Run& r = runs[i];
        span.x = r.x - x0;
        span.n = r.n;
        p.spans[inOrder ? i : shapeCursor_[static_cast<size_t>(r.row - y0)]++] = span;
    }
    // Runs that follow each other in a row and touch without overlapping (the triangles of
    // one cell, cells of one colour side by side) become one span: fewer, longer spans.
    size_t out = 0;
    for (int row = 0; row < p.inkH; ++row) {
        const uint32_t from = p.rowSpans[static_cast<size_t>(row)];
        const uint32_t to = p.rowSpans[static_cast<size_t>(row) + 1];
        p.rowSpans[static_cast<size_t>(row)] = static_cast<uint32_t>(out);
        for (uint32_t k = from; k < to; ++k) {
            const PixelSpan& next = p.spans[k];
            if (out > p.rowSpans[static_cast<size_t>(row)]) {
                PixelSpan& last = p.spans[out - 1];
                if (last.x + last.n == next.x) {
                    last.n += next.n;
                    continue;
                }
                if (next.x + next.n == last.x) {
                    last.x = next.x;
                    last.n += next.n;
                    continue;
                }
            }
            p.spans[out++] = next;
        }
    }
    p.spans.resize(out);
    p.rowSpans[static_cast<size_t>(p.inkH)] = static_cast<uint32_t>(out);
    left = x0;
    top = y0;
}

SdlDrawing::KeptGeometry* SdlDrawing::keptGeometry(int kind, const std::vector<Vertex>* vertices,
                                                   const std::vector<double>* xy, double width,
                                                   BlendMode mode, int& dx, int& dy,
                                                   bool& fractional) {
    fractional = false;
    SDL_Surface* out = frameSurface();
    if (!inWorldView() || out == nullptr) return nullptr;
    const WorldView& v = worldView();
    const double k = guiScale();
    const Rgb c = colour();
    for (KeptGeometry& g : keptGeometry_) {
        if (g.kind != kind || g.mode != mode || g.scale != v.scale || g.k != k || g.w != out->w ||
            g.h != out->h || !(g.colour == c) || g.alpha != alpha() || g.width != width)
            continue;
        // The view moved by whole pixels, and no further than the margin drawn around the
        // window when the pieces were made.
        const double sx = (v.left - g.left) / v.scale * k, sy = (v.top - g.top) / v.scale * k;
        const double rx = std::round(sx), ry = std::round(sy);
        const bool whole = std::fabs(sx - rx) <= 1e-6 && std::fabs(sy - ry) <= 1e-6;
        const bool same =
            vertices ? g.vertices.size() == vertices->size() &&
                           std::equal(g.vertices.begin(), g.vertices.end(), vertices->begin(),
                                      [](const Vertex& a, const Vertex& b) {
                                          return a.x == b.x && a.y == b.y && a.colour == b.colour &&
                                                 a.alpha == b.alpha;
                                      })
                     : xy != nullptr && g.xy == *xy;
        if (!same) continue;
        // Moved by part of a pixel (keys at some window sizes): nothing to gain from keeping.
        if (!whole) {
            fractional = true;
            continue;
        }
        if (std::fabs(rx) > kGeometryMargin || std::fabs(ry) > kGeometryMargin) continue;
        dx = static_cast<int>(rx);
        dy = static_cast<int>(ry);
        g.lastFrame = frame_;
        return &g;
    }
    return nullptr;
}

SdlDrawing::KeptGeometry* SdlDrawing::newKeptGeometry(int kind, const std::vector<Vertex>* vertices,
                                                      const std::vector<double>* xy, double width,
                                                      BlendMode mode) {
    SDL_Surface* out = frameSurface();
    if (!inWorldView() || out == nullptr) return nullptr;
    // A slot not used this frame (its pieces are not waiting in the queue).
    KeptGeometry* slot = nullptr;
    if (keptGeometry_.size() < kKeptGeometrySlots) {
        slot = &keptGeometry_.emplace_back();
    } else {
        for (KeptGeometry& g : keptGeometry_)
            if (g.lastFrame < frame_ && (slot == nullptr || g.lastFrame < slot->lastFrame))
                slot = &g;
        if (slot == nullptr) return nullptr;
    }
    const WorldView& v = worldView();
    slot->kind = kind;
    slot->mode = mode;
    slot->scale = v.scale;
    slot->left = v.left;
    slot->top = v.top;
    slot->k = guiScale();
    slot->w = out->w;
    slot->h = out->h;
    slot->colour = colour();
    slot->alpha = alpha();
    slot->width = width;
    if (vertices)
        slot->vertices = *vertices;
    else
        slot->vertices.clear();
    if (xy)
        slot->xy = *xy;
    else
        slot->xy.clear();
    slot->used = 0;
    slot->lastFrame = frame_;
    shape_.begin(-kGeometryMargin, -kGeometryMargin, out->w + kGeometryMargin,
                 out->h + kGeometryMargin);
    return slot;
}

void SdlDrawing::showKeptGeometry(const KeptGeometry& g, int dx, int dy) {
    for (size_t i = 0; i < g.used; ++i)
        queuePiece(g.pieces[i], g.at[i].first - dx, g.at[i].second - dy);
}

void SdlDrawing::keepShape(KeptGeometry& g, Rgb c, double alpha, BlendMode mode) {
    if (shape_.runs.empty() || alphaByte(alpha) == 0) return;
    if (g.used == g.pieces.size()) {
        g.pieces.emplace_back();
        g.at.emplace_back();
    }
    Prepared& p = g.pieces[g.used];
    makeShape(p, c, alpha, mode, g.at[g.used].first, g.at[g.used].second);
    queuePiece(p, g.at[g.used].first, g.at[g.used].second);
    ++g.used;
}
