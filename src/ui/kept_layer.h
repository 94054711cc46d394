// Drawing calls taken down instead of drawn, to be compared with an earlier frame's and played
// onto a real drawing: layers whose calls did not change can be shown from a kept picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing.h"

// One call with the drawing state it was made in.
struct KeptCall {
    uint8_t op = 0;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    Rgb colour, tint;
    int font = -1;
    int a = 0, b = 0;  // sprite and frame, a surface, a blend mode, a pool range's start/size
    uint32_t from = 0, count = 0;
    double alpha = 1;
    double n[10] = {};
    bool operator==(const KeptCall& o) const;
};

struct KeptCalls {
    std::vector<KeptCall> calls;
    std::vector<double> numbers;   // drawLines' coordinates
    std::vector<Vertex> vertices;  // drawVertices' triangles
    std::vector<std::string> texts;
    std::vector<VideoFrame> pictures;
    // Something was drawn whose pixels the calls do not fix (a surface, a video picture).
    bool unstable = false;
    // The state the drawing is left in.
    Rgb colour;
    double alpha = 1;
    int font = -1;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    BlendMode blend = BlendMode::Normal;
    bool viewOn = false;
    WorldView view;
    bool operator==(const KeptCalls& o) const;
};

// The window a kept picture was taken for: another drawing, size or scale, or a lost surface,
// makes the picture stale.
struct KeptWindow {
    const Drawing* drawing = nullptr;
    int width = 0, height = 0;
    double guiScale = 0, guiWidth = 0, guiHeight = 0;
    uint64_t losses = 0;
    static KeptWindow of(const Drawing& d, double guiWidth, double guiHeight) {
        return {&d,       d.windowWidth(), d.windowHeight(), d.guiScale(),
                guiWidth, guiHeight,       d.surfaceLosses()};
    }
    bool operator==(const KeptWindow&) const = default;
};

// A surface of the GUI size that a picture of the window is kept in.
struct KeptWindowSurface {
    int surface = -1;
    const Drawing* drawing = nullptr;
    int width = 0, height = 0;
    // Copies what the window shows so far into the surface, made first (again) where it is
    // missing, another drawing's or of another size; false when that cannot be done.
    bool keep(Drawing& d, double guiWidth, double guiHeight);
    // Gives the surface back when it is d's.
    void free(Drawing* d);
};

// A drawing that takes down every call and answers questions (text sizes, art, fonts, the
// window) from the real one. Starts in the real drawing's state.
class KeptLayerCapture : public Drawing {
  public:
    explicit KeptLayerCapture(Drawing& real);
    // The calls so far, with the state now as the state to leave.
    KeptCalls& finish();
    // Plays the calls onto d in order and leaves d in their final state.
    static void replay(const KeptCalls& k, Drawing& d);
    // Leaves d in the calls' final state without drawing them.
    static void leaveState(const KeptCalls& k, Drawing& d);

    int windowWidth() const override { return real_.windowWidth(); }
    int windowHeight() const override { return real_.windowHeight(); }
    void beginFrame(Rgb) override { out_.unstable = true; }
    void endFrame() override { out_.unstable = true; }
    // Takes the view down as the real drawing places it: calls a fraction of a pixel apart
    // there are the same calls.
    void setWorldView(const WorldView& v) override;
    void clearWorldView() override;
    WorldView placedView(const WorldView& v) const override { return real_.placedView(v); }
    int addSprite(const SpriteSpec& spec) override { return real_.addSprite(spec); }
    bool spriteExists(int sprite) const override { return real_.spriteExists(sprite); }
    void freeSprite(int sprite) override { real_.freeSprite(sprite); }
    void drawSprite(int sprite, int frame, double x, double y, double xscale, double yscale,
                    double rotation, Rgb tint, double alpha) override;
    void drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW, double srcH,
                        double x, double y, double w, double h, Rgb tint, double alpha) override;
    void fillRect(double left, double top, double right, double bottom) override;
    void outlineRect(double left, double top, double right, double bottom) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void drawLines(const std::vector<double>& xy, double width) override;
    void circleOutline(double x, double y, double radius) override;
    void ellipseOutline(double x, double y, double rx, double ry) override;
    void ellipseFill(double x, double y, double rx, double ry) override;
    void drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) override;
    void fillCircle(double x, double y, double radius) override;
    void setBlendMode(BlendMode m) override;
    int createSurface(int width, int height) override { return real_.createSurface(width, height); }
    void freeSurface(int surface) override { real_.freeSurface(surface); }
    bool setTarget(int surface) override;
    void clearTarget() override;
    void drawSurface(int surface, double x, double y, double alpha) override;
    bool surfaceLost(int surface) const override { return real_.surfaceLost(surface); }
    void drawVideoFrame(const VideoFrame& frame, double x, double y, double scale,
                        double alpha) override;
    int loadFont(const std::string& file, int size) override { return real_.loadFont(file, size); }
    bool fontExists(int font) const override { return real_.fontExists(font); }
    void freeFont(int font) override { real_.freeFont(font); }
    void drawText(double x, double y, std::string_view text, double xscale, double yscale) override;
    double textWidth(std::string_view text) override;
    double textHeight(std::string_view text) override;

  private:
    KeptCall& add(uint8_t op);
    Drawing& real_;
    KeptCalls out_;
};
