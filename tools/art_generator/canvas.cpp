/*
 * Turns contours into anti-aliased pixels and supplies paints and shapes to draw with. All drawing
 * ends in fill(), which scales art units to pixels; stroke() only builds contours for it. Sample
 * lines cross each pixel row, the spans between edges add up to a coverage per pixel, and the
 * paint is blended over what is there, so later calls land on top. Pixels stay premultiplied until
 * rgba() converts them.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Sample lines per pixel row: vertical coverage comes in quarters, while horizontal coverage is
// measured along each line.
constexpr int kSubRows = 4;
}  // namespace

Colour hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Paint solid(Colour c) {
    return [c](double, double) { return c; };
}

// Projects the point onto the line from p0 to p1: between (0, 0) and (10, 0), x = 2.5 gives 25 /
// 100 = 0.25. The floor on len2 avoids a division by zero when the ends coincide, and the paint is
// then c0.
Paint linear(Pt p0, Colour c0, Pt p1, Colour c1) {
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double len2 = std::max(1e-9, dx * dx + dy * dy);
    return [=](double x, double y) {
        const double t = std::clamp(((x - p0.x) * dx + (y - p0.y) * dy) / len2, 0.0, 1.0);
        return mix(c0, c1, t);
    };
}

Paint radial(Pt c, double r, Colour c0, Colour c1) {
    return [=](double x, double y) {
        return mix(c0, c1, std::clamp(std::hypot(x - c.x, y - c.y) / std::max(1e-9, r), 0.0, 1.0));
    };
}

Canvas::Canvas(int width, int height, double scale)
    : w_(width),
      h_(height),
      scale_(scale),
      px_(static_cast<size_t>(width) * height * 4, 0.0f),
      cover_(static_cast<size_t>(width) + 2, 0.0f) {}

void Canvas::fill(const std::vector<Contour>& contours, const Paint& paint) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double minY = 1e300, maxY = -1e300;
    for (const Contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            Pt a = c[i], b = c[(i + 1) % c.size()];
            a.x *= scale_, a.y *= scale_, b.x *= scale_, b.y *= scale_;
            minY = std::min({minY, a.y, b.y});
            maxY = std::max({maxY, a.y, b.y});
            if (a.y == b.y) continue;
            // Stored running downwards, with dir keeping the original direction for the winding
            // count.
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
        }
    }
    if (edges.empty()) return;
    const int row0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int row1 = std::min(h_ - 1, static_cast<int>(std::ceil(maxY)));
    std::vector<std::pair<double, int>> xs;
    for (int row = row0; row <= row1; ++row) {
        std::fill(cover_.begin(), cover_.end(), 0.0f);
        int spanMin = w_, spanMax = -1;
        for (int sub = 0; sub < kSubRows; ++sub) {
            const double sy = row + (sub + 0.5) / kSubRows;
            xs.clear();
            // The half-open test counts a vertex shared by two edges once where the outline passes
            // through it; counting it twice would upset the winding sum.
            for (const Edge& e : edges)
                if (sy >= e.y0 && sy < e.y1)
                    xs.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            std::sort(xs.begin(), xs.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += xs[i].second;
                if (winding == 0) continue;
                // Clamped only after the winding is summed, so edges left of the canvas still
                // count.
                const double a = std::clamp(xs[i].first, 0.0, static_cast<double>(w_));
                const double b = std::clamp(xs[i + 1].first, 0.0, static_cast<double>(w_));
                if (b <= a) continue;
                // A span from 2.25 to 5.5 covers 0.75 of pixel 2, all of pixels 3 and 4, and 0.5
                // of pixel 5, each times wgt.
                const int ia = static_cast<int>(a), ib = static_cast<int>(b);
                const float wgt = 1.0f / kSubRows;
                if (ia == ib) {
                    cover_[static_cast<size_t>(ia)] += static_cast<float>(b - a) * wgt;
                } else {
                    cover_[static_cast<size_t>(ia)] += static_cast<float>(ia + 1 - a) * wgt;
                    for (int x = ia + 1; x < ib; ++x) cover_[static_cast<size_t>(x)] += wgt;
                    if (ib < w_)
                        cover_[static_cast<size_t>(ib)] += static_cast<float>(b - ib) * wgt;
                }
                spanMin = std::min(spanMin, ia);
                spanMax = std::max(spanMax, std::min(ib, w_ - 1));
            }
        }
        for (int x = spanMin; x <= spanMax; ++x) {
            const float cov = std::min(1.0f, cover_[static_cast<size_t>(x)]);
            if (cov <= 0) continue;
            const Colour c = paint((x + 0.5) / scale_, (row + 0.5) / scale_);
            // Coverage acts as extra alpha: paint of alpha 0.5 on a half-covered pixel blends at
            // 0.25.
            const float a = static_cast<float>(std::clamp(c.a, 0.0, 1.0)) * cov;
            float* p = &px_[(static_cast<size_t>(row) * w_ + x) * 4];
            p[0] = static_cast<float>(c.r) * a + p[0] * (1 - a);
            p[1] = static_cast<float>(c.g) * a + p[1] * (1 - a);
            p[2] = static_cast<float>(c.b) * a + p[2] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
    }
}

// Segments and joins go into one fill, so translucent paint is not laid twice where they overlap.
// The ends of an open line are cut flat, since only its inner points get a join.
void Canvas::stroke(const Contour& line, double width, const Paint& paint, bool closed) {
    std::vector<Contour> parts;
    const double hw = width / 2;
    const size_t n = line.size();
    const size_t segs = closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < segs; ++i) {
        const Pt a = line[i], b = line[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len <= 0) continue;
        const double nx = -dy / len * hw, ny = dx / len * hw;
        Contour q{
            {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
        // Clockwise whichever way the segment runs, so the union stays filled.
        double area = 0;
        for (size_t k = 0; k < 4; ++k)
            area += q[k].x * q[(k + 1) % 4].y - q[(k + 1) % 4].x * q[k].y;
        if (area < 0) q = reversed(q);
        parts.push_back(q);
    }
    for (size_t i = closed ? 0 : 1; i < (closed ? n : (n > 0 ? n - 1 : 0)); ++i)
        parts.push_back(circle(line[i].x, line[i].y, hw, 16));
    fill(parts, paint);
}

std::vector<uint8_t> Canvas::rgba() const {
    std::vector<uint8_t> out(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        for (size_t k = 0; k < 3; ++k) {
            // Undoes the premultiplying: 0.25 at alpha 0.5 gives 0.5, written as 128. The test
            // avoids dividing by zero on untouched pixels.
            const float v = a > 0 ? px_[i + k] / a : 0;
            out[i + k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        }
        out[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    return out;
}

Contour chamferRect(double x0, double y0, double x1, double y1, double tl, double tr, double br,
                    double bl) {
    Contour c;
    auto add = [&](double x, double y) { c.push_back({x, y}); };
    add(x0 + tl, y0);
    add(x1 - tr, y0);
    if (tr > 0) add(x1, y0 + tr);
    add(x1, y1 - br);
    if (br > 0) add(x1 - br, y1);
    add(x0 + bl, y1);
    if (bl > 0) add(x0, y1 - bl);
    // With tl at 0 this repeats the first point; the edge between them has no height, so fill()
    // drops it.
    add(x0, y0 + tl);
    return c;
}

Contour circle(double cx, double cy, double r, int segments) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * kPi * i / segments;
        c.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return c;
}

// An ri that is not between 0 and r gives a plain polygon. Taking off 90 degrees points the first
// tip up, as y grows downwards. A five-pointed star has 10 vertices 36 degrees apart, the odd ones
// at ri.
Contour star(double cx, double cy, double r, double ri, int points, double rotationDeg) {
    Contour c;
    const bool isStar = ri > 0 && ri < r;
    const int n = isStar ? points * 2 : points;
    for (int i = 0; i < n; ++i) {
        const double a = (rotationDeg - 90) * kPi / 180 + 2 * kPi * i / n;
        const double rr = isStar && (i % 2) ? ri : r;
        c.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    return c;
}

// Put inside another contour in the same fill(), a reversed copy cuts a hole, because windings of
// 1 and -1 sum to 0.
Contour reversed(Contour c) {
    std::reverse(c.begin(), c.end());
    return c;
}

// With the axis at 16, x = 10 lands on 22.
Contour mirrorX(const Contour& c, double axis) {
    Contour m;
    for (auto it = c.rbegin(); it != c.rend(); ++it) m.push_back({2 * axis - it->x, it->y});
    return m;
}
