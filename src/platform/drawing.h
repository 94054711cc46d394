// The drawing interface: sprites, primitives, vertex lists, surfaces and text on the GUI layer.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

struct Rgb {
    uint8_t r = 255, g = 255, b = 255;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
// "#RRGGBB" with upper-case digits.
std::string rgbHex(Rgb c);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
// SurfaceOver: drawing into a transparent surface, colour by source opacity and opacity
// accumulated (source + destination x (1 - source)), so the surface keeps true opacity.
// Premultiplied: compositing such a surface (source x 1 + destination x (1 - source opacity)).
enum class BlendMode { Normal, Add, Subtract, Multiply, SurfaceOver, Premultiplied };

// What the back end needs to know of one piece of art: its file (a strip of `frames` frames of
// width x height side by side) and the origin it is placed by, in art units.
struct SpriteSpec {
    std::string name;
    std::string file;
    int width = 1;
    int height = 1;
    int frames = 1;
    double originX = 0;
    double originY = 0;
    // False: scaled with the nearest pixel, so pixel art keeps its hard edges.
    bool smooth = true;
};

struct Vertex {
    double x = 0, y = 0;
    Rgb colour;
    double alpha = 1;
};

// A filled disc of its own colour and opacity, for drawing many in one call.
struct Disc {
    double x = 0, y = 0, radius = 0;
    Rgb colour;
    double alpha = 1;
};

// The world view: the world rectangle whose top-left is (left, top), at `scale` world units per
// GUI unit. While it is set, positions, sizes, line widths and text are given in world units.
struct WorldView {
    double left = 0, top = 0, scale = 1;
};

// Every coordinate is in GUI units: the back end maps them onto the window by its GUI scale.
// The current font, colour, opacity and alignment are state that text and primitives use.
class Drawing {
  public:
    virtual ~Drawing() = default;

    // Window size in pixels, and the pixels per GUI unit the GUI layer is drawn at.
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
    void setGuiScale(double s) { guiScale_ = s > 0 ? s : 1; }
    double guiScale() const { return guiScale_; }

    virtual void beginFrame(Rgb clear) = 0;

    // While a world view is set, coordinates are world units (the map's layer): text, art and
    // line widths scale with the zoom, outlines stay one GUI unit thick, and a line never gets
    // thinner than one pixel. Surfaces and video stay in GUI units. The GUI layer clears it.
    virtual void setWorldView(const WorldView& v) {
        view_ = v;
        if (!(view_.scale > 0)) view_.scale = 1;
        viewOn_ = true;
    }
    virtual void clearWorldView() { viewOn_ = false; }
    // The view as this drawing places it: a back end may move it by part of a pixel, so that
    // views a pixel's fraction apart draw the same pixels.
    virtual WorldView placedView(const WorldView& v) const { return v; }
    bool inWorldView() const { return viewOn_; }
    const WorldView& worldView() const { return view_; }
    virtual void endFrame() = 0;

    // Sprites: an id >= 0, or -1 when the art is not there (drawing it then does nothing).
    virtual int addSprite(const SpriteSpec& spec) = 0;
    virtual bool spriteExists(int sprite) const = 0;
    // Gives the art's memory back; the id then names no art (drawing it does nothing).
    virtual void freeSprite(int sprite) = 0;
    // A whole frame by its origin at (x, y), scaled and rotated (degrees, counter-clockwise).
    virtual void drawSprite(int sprite, int frame, double x, double y, double xscale, double yscale,
                            double rotation, Rgb tint, double alpha) = 0;
    // The source rectangle (art units) of a frame stretched onto the target rectangle.
    virtual void drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW,
                                double srcH, double x, double y, double w, double h, Rgb tint,
                                double alpha) = 0;

    // Primitives in the current colour and opacity.
    virtual void fillRect(double left, double top, double right, double bottom) = 0;
    virtual void outlineRect(double left, double top, double right, double bottom) = 0;
    // Width 1 or 4 in GUI units; in the world view any width in world units.
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    // Many lines of one width: xy holds x1, y1, x2, y2 for each (a back end may batch them).
    virtual void drawLines(const std::vector<double>& xy, double width);
    virtual void circleOutline(double x, double y, double radius) = 0;
    // Ellipses about (x, y) with radii rx and ry: an outline as thick as circleOutline's, and a
    // filled one (a disc when rx equals ry), drawn as triangles in the current colour.
    virtual void ellipseOutline(double x, double y, double rx, double ry);
    virtual void ellipseFill(double x, double y, double rx, double ry);
    virtual void drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) = 0;
    // Discs in order, each at its opacity times the current one, in one blend mode: by
    // default as one vertex list of small fans (a back end may draw them as true discs).
    virtual void fillCircles(const std::vector<Disc>& discs, BlendMode mode);
    // A filled disc in the current colour, opacity and blend mode.
    virtual void fillCircle(double x, double y, double radius) {
        if (!(radius > 0)) return;
        constexpr int kSegments = 48;
        std::vector<Vertex> fan;
        fan.reserve(kSegments * 3);
        const Vertex centre{x, y, colour(), 1};
        for (int i = 0; i < kSegments; ++i) {
            const double a0 = 6.283185307179586 * i / kSegments;
            const double a1 = 6.283185307179586 * (i + 1) / kSegments;
            fan.push_back(centre);
            fan.push_back({x + radius * std::cos(a0), y + radius * std::sin(a0), colour(), 1});
            fan.push_back({x + radius * std::cos(a1), y + radius * std::sin(a1), colour(), 1});
        }
        drawVertices(fan, blendMode());
    }
    // How later sprites and primitives (not vertex lists, which take their own) are blended:
    // Add for glows and light that brightens what lies beneath.
    virtual void setBlendMode(BlendMode m) { blend_ = m; }
    BlendMode blendMode() const { return blend_; }

    // Render surfaces (GUI units); -1 when none could be made. Target -1 is the window.
    virtual int createSurface(int width, int height) = 0;
    virtual void freeSurface(int surface) = 0;
    virtual bool setTarget(int surface) = 0;
    // Drawn in the current blend mode.
    virtual void drawSurface(int surface, double x, double y, double alpha) = 0;
    // The current target cleared to fully transparent.
    virtual void clearTarget() = 0;
    // True when the display system discarded the surface's pixels (a device or target reset):
    // its owner frees it and makes a new one.
    virtual bool surfaceLost(int surface) const {
        (void)surface;
        return false;
    }
    // Whether keepWindowPixels works here: copying back a kept picture is then far cheaper
    // than drawing its layers again (a software renderer).
    virtual bool keepsWindowPixels() const { return false; }
    // Copies what the window shows so far this frame into a surface made at the GUI size, to
    // be drawn back at (0, 0) by drawSurface; false when it cannot (nothing is kept then).
    virtual bool keepWindowPixels(int surface) {
        (void)surface;
        return false;
    }
    // Counts the times the display system threw the surfaces' pixels away: a picture kept
    // before the count changed is gone.
    virtual uint64_t surfaceLosses() const { return 0; }

    // A video's picture with its top-left at (x, y), scaled on both axes, at the opacity; the
    // back end uploads it again only when its serial changed.
    virtual void drawVideoFrame(const VideoFrame& frame, double x, double y, double scale,
                                double alpha) = 0;

    // Fonts: a handle >= 0, or -1 when the file cannot be loaded. setFont(-1) is the built-in
    // fallback font, which always exists.
    virtual int loadFont(const std::string& file, int size) = 0;
    virtual bool fontExists(int font) const = 0;
    virtual void freeFont(int font) = 0;
    void setFont(int font) { font_ = font; }
    int font() const { return font_; }

    void setColour(Rgb c) { colour_ = c; }
    Rgb colour() const { return colour_; }
    void setAlpha(double a) { alpha_ = a; }
    double alpha() const { return alpha_; }
    void setAlign(HAlign h, VAlign v) {
        halign_ = h;
        valign_ = v;
    }
    HAlign halign() const { return halign_; }
    VAlign valign() const { return valign_; }

    // Text in the current font, colour, opacity and alignment; "\n" breaks lines.
    virtual void drawText(double x, double y, std::string_view text, double xscale = 1,
                          double yscale = 1) = 0;
    // Size of the text block in the current font, unscaled.
    virtual double textWidth(std::string_view text) = 0;
    virtual double textHeight(std::string_view text) = 0;
    // A text the frame shows from a picture kept since an earlier frame, not drawn again: for
    // a back end that lists the texts its window shows.
    virtual void noteShownText(std::string_view text) { (void)text; }

  protected:
    // A position or size given to drawing, in GUI units (the world view applied).
    double guiX(double x) const { return viewOn_ ? (x - view_.left) / view_.scale : x; }
    double guiY(double y) const { return viewOn_ ? (y - view_.top) / view_.scale : y; }
    double guiLength(double l) const { return viewOn_ ? l / view_.scale : l; }

  private:
    WorldView view_;
    bool viewOn_ = false;
    double guiScale_ = 1;
    int font_ = -1;
    Rgb colour_;
    double alpha_ = 1;
    BlendMode blend_ = BlendMode::Normal;
    HAlign halign_ = HAlign::Left;
    VAlign valign_ = VAlign::Top;
};
