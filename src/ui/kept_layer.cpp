/*
 * Records drawing calls as plain data so that two frames can be compared and an unchanged one
 * replayed or skipped. KeptLayerCapture stands in for a real Drawing: its overrides append a
 * KeptCall with the current state, while longer data goes into pools that the call points into.
 * finish() adds the closing state, after which replay() plays the list onto a drawing and
 * leaveState() applies just the closing state. KeptWindowSurface separately holds a surface with a
 * copy of the window's pixels.
 */
#include "ui/kept_layer.h"

#include <algorithm>
#include <cmath>

namespace {

// The tag in KeptCall::op, which decides what a, b and n mean. A new kind needs both an override
// that records it and a case in replay(), which passes over unknown tags without a word.
enum Op : uint8_t {
    kView,
    kClearView,
    kBlend,
    kSprite,
    kSpritePart,
    kFillRect,
    kOutlineRect,
    kLine,
    kLines,
    kCircleOutline,
    kEllipseOutline,
    kEllipseFill,
    kVertices,
    kFillCircle,
    kTarget,
    kClearTarget,
    kSurface,
    kVideo,
    kText,
};

bool sameVertex(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.colour == b.colour && a.alpha == b.alpha;
}

}  // namespace

// All ten numbers are compared, which works because a call leaves the slots it does not use at
// zero. from and count match too when both frames filled their pools in the same order.
bool KeptCall::operator==(const KeptCall& o) const {
    return op == o.op && halign == o.halign && valign == o.valign && colour == o.colour &&
           tint == o.tint && font == o.font && a == o.a && b == o.b && from == o.from &&
           count == o.count && alpha == o.alpha && std::equal(n, n + 10, o.n);
}

// Pictures are compared by number only, not by content; the unstable flag tells that equal calls
// may still show different pixels.
bool KeptCalls::operator==(const KeptCalls& o) const {
    if (calls != o.calls || numbers != o.numbers || texts != o.texts ||
        vertices.size() != o.vertices.size() || pictures.size() != o.pictures.size() ||
        unstable != o.unstable || !(colour == o.colour) || alpha != o.alpha || font != o.font ||
        halign != o.halign || valign != o.valign || blend != o.blend || viewOn != o.viewOn ||
        view.left != o.view.left || view.top != o.view.top || view.scale != o.view.scale)
        return false;
    // The sizes were found equal above, which this form of std::equal needs, as it reads the
    // second range to the length of the first.
    return std::equal(vertices.begin(), vertices.end(), o.vertices.begin(), sameVertex);
}

KeptLayerCapture::KeptLayerCapture(Drawing& real) : real_(real) {
    setGuiScale(real.guiScale());
    setColour(real.colour());
    setAlpha(real.alpha());
    setFont(real.font());
    setAlign(real.halign(), real.valign());
    // The base versions are named here and below because this class's own overrides would record a
    // call. The starting blend mode and view are thus state, not entries in the list.
    Drawing::setBlendMode(real.blendMode());
    if (real.inWorldView()) Drawing::setWorldView(real.worldView());
}

// Colour, alpha, font and alignment changes are not recorded by themselves; each call carries a
// snapshot of them instead. The returned reference holds only until the next add(), which may move
// the vector.
KeptCall& KeptLayerCapture::add(uint8_t op) {
    KeptCall& c = out_.calls.emplace_back();
    c.op = op;
    c.halign = halign();
    c.valign = valign();
    c.colour = colour();
    c.font = font();
    c.alpha = alpha();
    return c;
}

// The result belongs to the capture and is not cleared, so it must be copied or moved out to
// outlive it.
KeptCalls& KeptLayerCapture::finish() {
    out_.colour = colour();
    out_.alpha = alpha();
    out_.font = font();
    out_.halign = halign();
    out_.valign = valign();
    out_.blend = blendMode();
    out_.viewOn = inWorldView();
    // With no view on, a default one is stored, so an old view cannot make two equal recordings
    // differ.
    out_.view = inWorldView() ? worldView() : WorldView{};
    return out_;
}

void KeptLayerCapture::setWorldView(const WorldView& v) {
    const WorldView placed = placedView(v);
    // The base keeps the view as well, so inWorldView() and worldView() answer correctly during
    // the capture.
    Drawing::setWorldView(placed);
    KeptCall& c = add(kView);
    c.n[0] = placed.left;
    c.n[1] = placed.top;
    c.n[2] = placed.scale;
}

void KeptLayerCapture::clearWorldView() {
    Drawing::clearWorldView();
    add(kClearView);
}

void KeptLayerCapture::setBlendMode(BlendMode m) {
    Drawing::setBlendMode(m);
    add(kBlend).a = static_cast<int>(m);
}

// The alpha argument goes into n[5]; c.alpha holds the drawing's own alpha from add(). The order
// of n must match the reads in replay().
void KeptLayerCapture::drawSprite(int sprite, int frame, double x, double y, double xscale,
                                  double yscale, double rotation, Rgb tint, double alpha) {
    KeptCall& c = add(kSprite);
    c.a = sprite;
    c.b = frame;
    c.tint = tint;
    const double n[] = {x, y, xscale, yscale, rotation, alpha};
    std::copy(std::begin(n), std::end(n), c.n);
}

void KeptLayerCapture::drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW,
                                      double srcH, double x, double y, double w, double h, Rgb tint,
                                      double alpha) {
    KeptCall& c = add(kSpritePart);
    c.a = sprite;
    c.b = frame;
    c.tint = tint;
    // Nine numbers, the most any call stores, against the ten slots of n.
    const double n[] = {srcX, srcY, srcW, srcH, x, y, w, h, alpha};
    std::copy(std::begin(n), std::end(n), c.n);
}

void KeptLayerCapture::fillRect(double left, double top, double right, double bottom) {
    KeptCall& c = add(kFillRect);
    c.n[0] = left, c.n[1] = top, c.n[2] = right, c.n[3] = bottom;
}

void KeptLayerCapture::outlineRect(double left, double top, double right, double bottom) {
    KeptCall& c = add(kOutlineRect);
    c.n[0] = left, c.n[1] = top, c.n[2] = right, c.n[3] = bottom;
}

void KeptLayerCapture::line(double x1, double y1, double x2, double y2, double width) {
    KeptCall& c = add(kLine);
    c.n[0] = x1, c.n[1] = y1, c.n[2] = x2, c.n[3] = y2, c.n[4] = width;
}

void KeptLayerCapture::drawLines(const std::vector<double>& xy, double width) {
    KeptCall& c = add(kLines);
    // The start is taken before the insert. With 6 numbers already in the pool, a call with 4 more
    // stores from 6 and count 4, and replay() reads entries 6 to 9.
    c.from = static_cast<uint32_t>(out_.numbers.size());
    c.count = static_cast<uint32_t>(xy.size());
    c.n[0] = width;
    out_.numbers.insert(out_.numbers.end(), xy.begin(), xy.end());
}

void KeptLayerCapture::circleOutline(double x, double y, double radius) {
    KeptCall& c = add(kCircleOutline);
    c.n[0] = x, c.n[1] = y, c.n[2] = radius;
}

void KeptLayerCapture::ellipseOutline(double x, double y, double rx, double ry) {
    KeptCall& c = add(kEllipseOutline);
    c.n[0] = x, c.n[1] = y, c.n[2] = rx, c.n[3] = ry;
}

void KeptLayerCapture::ellipseFill(double x, double y, double rx, double ry) {
    KeptCall& c = add(kEllipseFill);
    c.n[0] = x, c.n[1] = y, c.n[2] = rx, c.n[3] = ry;
}

// Uses the vertex pool as drawLines uses the numbers; the mode travels in a and does not change
// the recorded blend state.
void KeptLayerCapture::drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) {
    KeptCall& c = add(kVertices);
    c.a = static_cast<int>(mode);
    c.from = static_cast<uint32_t>(out_.vertices.size());
    c.count = static_cast<uint32_t>(triangles.size());
    out_.vertices.insert(out_.vertices.end(), triangles.begin(), triangles.end());
}

void KeptLayerCapture::fillCircle(double x, double y, double radius) {
    KeptCall& c = add(kFillCircle);
    c.n[0] = x, c.n[1] = y, c.n[2] = radius;
}

// Only notes the request: the real drawing's target stays as it is, and true lets a caller that
// checks the result go on drawing into the recording.
bool KeptLayerCapture::setTarget(int surface) {
    out_.unstable = true;
    add(kTarget).a = surface;
    return true;
}

void KeptLayerCapture::clearTarget() {
    out_.unstable = true;
    add(kClearTarget);
}

// A surface's pixels can change while its number stays the same, so equal calls do not prove an
// equal picture.
void KeptLayerCapture::drawSurface(int surface, double x, double y, double alpha) {
    out_.unstable = true;
    KeptCall& c = add(kSurface);
    c.a = surface;
    c.n[0] = x, c.n[1] = y, c.n[2] = alpha;
}

void KeptLayerCapture::drawVideoFrame(const VideoFrame& frame, double x, double y, double scale,
                                      double alpha) {
    out_.unstable = true;
    KeptCall& c = add(kVideo);
    c.from = static_cast<uint32_t>(out_.pictures.size());
    out_.pictures.push_back(frame);
    c.n[0] = x, c.n[1] = y, c.n[2] = scale, c.n[3] = alpha;
}

void KeptLayerCapture::drawText(double x, double y, std::string_view text, double xscale,
                                double yscale) {
    KeptCall& c = add(kText);
    c.from = static_cast<uint32_t>(out_.texts.size());
    // The text is copied, since the caller's view need not live until the replay. from is the
    // index of this one string.
    out_.texts.emplace_back(text);
    c.n[0] = x, c.n[1] = y, c.n[2] = xscale, c.n[3] = yscale;
}

double KeptLayerCapture::textWidth(std::string_view text) {
    // The font was set on the capture alone, so the real drawing must get it before it measures.
    // It keeps that font afterwards.
    real_.setFont(font());
    return real_.textWidth(text);
}

double KeptLayerCapture::textHeight(std::string_view text) {
    real_.setFont(font());
    return real_.textHeight(text);
}

// The drawing should start in the blend mode and view the capture started in, because those are
// not in the list. Colour, alpha, font and alignment are set anew before each call.
void KeptLayerCapture::replay(const KeptCalls& k, Drawing& d) {
    std::vector<double> xy;
    std::vector<Vertex> tri;
    for (const KeptCall& c : k.calls) {
        d.setColour(c.colour);
        d.setAlpha(c.alpha);
        d.setFont(c.font);
        d.setAlign(c.halign, c.valign);
        const double* n = c.n;
        switch (c.op) {
            case kView:
                d.setWorldView({n[0], n[1], n[2]});
                break;
            case kClearView:
                d.clearWorldView();
                break;
            case kBlend:
                d.setBlendMode(static_cast<BlendMode>(c.a));
                break;
            case kSprite:
                d.drawSprite(c.a, c.b, n[0], n[1], n[2], n[3], n[4], c.tint, n[5]);
                break;
            case kSpritePart:
                d.drawSpritePart(c.a, c.b, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], c.tint,
                                 n[8]);
                break;
            case kFillRect:
                d.fillRect(n[0], n[1], n[2], n[3]);
                break;
            case kOutlineRect:
                d.outlineRect(n[0], n[1], n[2], n[3]);
                break;
            case kLine:
                d.line(n[0], n[1], n[2], n[3], n[4]);
                break;
            case kLines:
                // Cuts this call's range out of the shared pool; the scratch vectors are reused
                // from call to call.
                xy.assign(k.numbers.begin() + c.from, k.numbers.begin() + c.from + c.count);
                d.drawLines(xy, n[0]);
                break;
            case kCircleOutline:
                d.circleOutline(n[0], n[1], n[2]);
                break;
            case kEllipseOutline:
                d.ellipseOutline(n[0], n[1], n[2], n[3]);
                break;
            case kEllipseFill:
                d.ellipseFill(n[0], n[1], n[2], n[3]);
                break;
            case kVertices:
                tri.assign(k.vertices.begin() + c.from, k.vertices.begin() + c.from + c.count);
                d.drawVertices(tri, static_cast<BlendMode>(c.a));
                break;
            case kFillCircle:
                d.fillCircle(n[0], n[1], n[2]);
                break;
            case kTarget:
                d.setTarget(c.a);
                break;
            case kClearTarget:
                d.clearTarget();
                break;
            case kSurface:
                d.drawSurface(c.a, n[0], n[1], n[2]);
                break;
            case kVideo:
                d.drawVideoFrame(k.pictures[c.from], n[0], n[1], n[2], n[3]);
                break;
            case kText:
                d.drawText(n[0], n[1], k.texts[c.from], n[2], n[3]);
                break;
            default:
                break;
        }
    }
    leaveState(k, d);
}

// Blend mode and view are set only where they differ, so a drawing that records its calls, such as
// a KeptLayerCapture, gets no needless entries.
void KeptLayerCapture::leaveState(const KeptCalls& k, Drawing& d) {
    d.setColour(k.colour);
    d.setAlpha(k.alpha);
    d.setFont(k.font);
    d.setAlign(k.halign, k.valign);
    if (d.blendMode() != k.blend) d.setBlendMode(k.blend);
    const WorldView& v = d.worldView();
    if (k.viewOn && (!d.inWorldView() || v.left != k.view.left || v.top != k.view.top ||
                     v.scale != k.view.scale))
        d.setWorldView(k.view);
    else if (!k.viewOn && d.inWorldView())
        d.clearWorldView();
}

bool KeptWindowSurface::keep(Drawing& d, double guiWidth, double guiHeight) {
    // Rounded up so a fractional GUI size is covered whole: 1280.4 units need a surface 1281 wide.
    const int w = static_cast<int>(std::ceil(guiWidth));
    const int h = static_cast<int>(std::ceil(guiHeight));
    if (surface >= 0 && (drawing != &d || width != w || height != h)) {
        // A surface number means something only to the drawing that made it, so another drawing's
        // surface is forgotten, not freed through d.
        free(drawing == &d ? &d : nullptr);
        surface = -1;
    }
    if (surface < 0) {
        surface = d.createSurface(w, h);
        drawing = &d;
        width = w;
        height = h;
    }
    // Also fails when createSurface gave a negative number. Either way no surface is left, and the
    // next call starts with a new one.
    if (surface >= 0 && d.keepWindowPixels(surface)) return true;
    // A surface that could not hold the window (made at another GUI scale) is made anew.
    free(&d);
    return false;
}

// The number is dropped in every case, even when d is null or not the owner and nothing is given
// back. The stored drawing pointer is only compared, never followed.
void KeptWindowSurface::free(Drawing* d) {
    if (surface >= 0 && d != nullptr && d == drawing) d->freeSurface(surface);
    surface = -1;
}
