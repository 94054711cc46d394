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

// Pixel rows whose centres lie in [top, bottom), clipped to the window.
void rowRange(double top, double bottom, int height, int& r0, int& r1) {
    r0 = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
    r1 = std::min(height, static_cast<int>(std::ceil(bottom - 0.5)));
}

// Pixel columns whose centres lie in [lo, hi), clipped to the window.
void columnRange(double lo, double hi, int width, int& c0, int& c1) {
    c0 = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
    c1 = std::min(width, static_cast<int>(std::ceil(hi - 0.5)));
}

}  // namespace

void SdlDrawing::ShapeBuilder::begin(int width, int height) {
    w = width;
    h = height;
    runs.clear();
}

void SdlDrawing::ShapeBuilder::run(int row, int c0, int c1) {
    if (c1 > c0) runs.push_back({row, c0, c1 - c0});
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
    rowRange(top, bottom, h, r0, r1);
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
        columnRange(lo, hi, w, c0, c1);
        run(row, c0, c1);
    }
}

void SdlDrawing::ShapeBuilder::ellipse(double cx, double cy, double rx, double ry, double irx,
                                       double iry) {
    if (!(rx > 0) || !(ry > 0)) return;
    int r0 = 0, r1 = 0;
    rowRange(cy - ry, cy + ry, h, r0, r1);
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
            columnRange(cx - half, cx - inner, w, c0, c1);
            run(row, c0, c1);
            columnRange(cx + inner, cx + half, w, c0, c1);
            run(row, c0, c1);
        } else {
            columnRange(cx - half, cx + half, w, c0, c1);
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
    if (!sameWindowPixels(out)) {
        settle();
        queuedFor_ = out;
        queuedPixels_ = out->pixels;
        queuedW_ = out->w;
        queuedH_ = out->h;
        queuedPitch_ = out->pitch;
    }
    shape_.begin(out->w, out->h);
    return true;
}

void SdlDrawing::queueShape(Rgb c, double alpha, BlendMode mode) {
    const std::vector<ShapeBuilder::Run>& runs = shape_.runs;
    const Uint32 a = alphaByte(alpha);
    if (runs.empty() || a == 0) return;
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
    if (shapesUsed_ == shapes_.size()) shapes_.emplace_back();
    Prepared& p = shapes_[shapesUsed_++];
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
    queued_.push_back({&p, p.serial, x0, y0, x0, x1, y0, y1});
}
