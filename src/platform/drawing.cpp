/*
 * Builds default shapes on the back end's own line and drawVertices: curves become flat lists of
 * triangles, three vertices each. Ellipse points stay in the caller's units, world or GUI; the
 * view affects only their side count and outline thickness.
 */
#include "platform/drawing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Enough sides that the curve looks round at its size on the window.
int ellipseSides(double pixelRadius) {
    // One side per pixel of radius within limits: radius 5 gives 16, 50 gives 50 and 300 gives 96.
    return std::clamp(static_cast<int>(pixelRadius), 16, 96);
}

}  // namespace

void Drawing::drawLines(const std::vector<double>& xy, double width) {
    // An incomplete last group is ignored: 10 numbers make two lines and leave two over.
    for (size_t i = 0; i + 3 < xy.size(); i += 4)
        line(xy[i], xy[i + 1], xy[i + 2], xy[i + 3], width);
}

void Drawing::fillCircles(const std::vector<Disc>& discs, BlendMode mode) {
    std::vector<Vertex> tri;
    tri.reserve(discs.size() * 3 * 8);
    for (const Disc& c : discs) {
        // Written as a negation so that a NaN radius is skipped too.
        if (!(c.radius > 0)) continue;
        // Small discs (a crowd of hit flashes) need few sides.
        const int sides = std::clamp(static_cast<int>(c.radius / 1.5), 8, 24);
        // Each side starts where the one before ended: one angle's sine and cosine per side.
        Vertex rim{c.x + c.radius, c.y, c.colour, c.alpha};
        for (int k = 0; k < sides; ++k) {
            const double t = 2 * kPi * (k + 1) / sides;
            const Vertex next{c.x + c.radius * std::cos(t), c.y + c.radius * std::sin(t), c.colour,
                              c.alpha};
            tri.push_back({c.x, c.y, c.colour, c.alpha});
            tri.push_back(rim);
            tri.push_back(next);
            rim = next;
        }
    }
    if (!tri.empty()) drawVertices(tri, mode);
}

void Drawing::ellipseOutline(double x, double y, double rx, double ry) {
    if (!(alpha() > 0) || !(rx > 0) || !(ry > 0)) return;
    // One GUI unit thick, whatever the view, as circleOutline draws it.
    const double t = guiLength(1) > 0 ? 1 / guiLength(1) : 1;
    // Radius in pixels: 100 world units at view scale 4 and GUI scale 2 give 100 / 4 * 2 = 50
    // sides.
    const int n = ellipseSides(guiLength(std::max(rx, ry)) * guiScale());
    std::vector<Vertex> v;
    v.reserve(static_cast<size_t>(n) * 6);
    // Point i of the rim, moved outward or inward by grow; the floor of 0 keeps the inner rim of a
    // very thin ellipse from crossing the centre.
    auto at = [&](int i, double grow) {
        const double a = 2 * kPi * i / n;
        return Vertex{x + std::cos(a) * std::max(0.0, rx + grow),
                      y + std::sin(a) * std::max(0.0, ry + grow), colour(), 1};
    };
    for (int i = 0; i < n; ++i) {
        const Vertex o0 = at(i, t / 2), i0 = at(i, -t / 2), o1 = at(i + 1, t / 2),
                     i1 = at(i + 1, -t / 2);
        // Two triangles sharing the edge o1 to i0 fill one side of the ring. The last side ends at
        // i = n, a full turn, which closes it.
        v.insert(v.end(), {o0, i0, o1, o1, i0, i1});
    }
    drawVertices(v, BlendMode::Normal);
}

void Drawing::ellipseFill(double x, double y, double rx, double ry) {
    if (!(alpha() > 0) || !(rx > 0) || !(ry > 0)) return;
    const int n = ellipseSides(guiLength(std::max(rx, ry)) * guiScale());
    std::vector<Vertex> v;
    v.reserve(static_cast<size_t>(n) * 3);
    const Vertex centre{x, y, colour(), 1};
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        v.push_back(centre);
        v.push_back({x + std::cos(a0) * rx, y + std::sin(a0) * ry, colour(), 1});
        v.push_back({x + std::cos(a1) * rx, y + std::sin(a1) * ry, colour(), 1});
    }
    drawVertices(v, BlendMode::Normal);
}
