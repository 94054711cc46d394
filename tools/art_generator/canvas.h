// A small vector rasteriser for the generated art: filled contours with anti-aliased edges,
// solid or gradient paint, composited source-over into an RGBA canvas.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct Pt {
    double x = 0, y = 0;
};
using Contour = std::vector<Pt>;

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};
Colour hex(uint32_t rgb, double alpha = 1);
Colour mix(Colour a, Colour b, double t);

// The colour of a point: solid, or any function of the position.
using Paint = std::function<Colour(double x, double y)>;
Paint solid(Colour c);
// Linear gradient from c0 at p0 to c1 at p1, clamped beyond the ends.
Paint linear(Pt p0, Colour c0, Pt p1, Colour c1);
// Radial gradient from c0 at the centre to c1 at radius r, clamped beyond.
Paint radial(Pt centre, double r, Colour c0, Colour c1);

class Canvas {
  public:
    // Pixels of width x height; every drawing coordinate is multiplied by `scale`, so art is
    // described in art units and written at any resolution.
    Canvas(int width, int height, double scale);
    int width() const { return w_; }
    int height() const { return h_; }
    double scale() const { return scale_; }

    // Fills the contours together under the non-zero winding rule.
    void fill(const std::vector<Contour>& contours, const Paint& paint);
    void fill(const Contour& contour, const Paint& paint) {
        fill(std::vector<Contour>{contour}, paint);
    }
    // A stroked polyline: segments with round joins, `width` art units wide.
    void stroke(const Contour& line, double width, const Paint& paint, bool closed = false);

    // 8-bit straight-alpha RGBA, rows top first.
    std::vector<uint8_t> rgba() const;

  private:
    int w_, h_;
    double scale_;
    std::vector<float> px_;  // premultiplied RGBA
    std::vector<float> cover_;
};

// Shapes in art units.
// A rectangle whose corners are cut by the given chamfers (top-left, top-right, bottom-right,
// bottom-left), clockwise.
Contour chamferRect(double x0, double y0, double x1, double y1, double tl, double tr, double br,
                    double bl);
Contour circle(double cx, double cy, double r, int segments = 48);
// A regular polygon or star (inner radius ri < r gives a star with `points` tips).
Contour star(double cx, double cy, double r, double ri, int points, double rotationDeg);
Contour reversed(Contour c);
// Every point mirrored about x = axis (the order reversed so the winding stays clockwise).
Contour mirrorX(const Contour& c, double axis);
