// The test back end of drawing: every call recorded as one compact text line, fake font
// metrics, and fonts or art that a test can declare missing.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/drawing.h"

class RecordingDrawing : public Drawing {
  public:
    int windowWidth() const override { return width; }
    int windowHeight() const override { return height; }
    void beginFrame(Rgb clear) override;
    void endFrame() override { record("end"); }

    int addSprite(const SpriteSpec& spec) override;
    bool spriteExists(int sprite) const override;
    // Logged as "free sprite NAME".
    void freeSprite(int sprite) override;
    void drawSprite(int sprite, int frame, double x, double y, double xscale, double yscale,
                    double rotation, Rgb tint, double alpha) override;
    void drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW, double srcH,
                        double x, double y, double w, double h, Rgb tint, double alpha) override;

    void fillRect(double left, double top, double right, double bottom) override;
    void outlineRect(double left, double top, double right, double bottom) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void circleOutline(double x, double y, double radius) override;
    void ellipseOutline(double x, double y, double rx, double ry) override;
    void ellipseFill(double x, double y, double rx, double ry) override;
    // Coordinates are logged as given: under a world view, in world units.
    void setWorldView(const WorldView& v) override;
    void clearWorldView() override;
    void drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) override;
    void fillCircle(double x, double y, double radius) override;
    void setBlendMode(BlendMode m) override;

    int createSurface(int w, int h) override;
    void freeSurface(int surface) override;
    bool setTarget(int surface) override;
    void drawSurface(int surface, double x, double y, double alpha) override;
    void clearTarget() override;
    bool surfaceLost(int surface) const override { return lostSurfaces.count(surface) > 0; }
    bool keepsWindowPixels() const override { return keepWindow; }
    bool keepWindowPixels(int surface) override;
    uint64_t surfaceLosses() const override { return losses; }
    void drawVideoFrame(const VideoFrame& frame, double x, double y, double scale,
                        double alpha) override;

    int loadFont(const std::string& file, int size) override;
    bool fontExists(int font) const override;
    void freeFont(int font) override;
    void drawText(double x, double y, std::string_view text, double xscale, double yscale) override;
    double textWidth(std::string_view text) override;
    double textHeight(std::string_view text) override;

    // "file@size" of a live font, "default" for the fallback, "" for a freed or unknown one.
    std::string fontName(int font) const;
    int liveFonts() const;

    // Fake metrics: every character is size x charWidth wide, every line size high; the
    // fallback font has size 10.
    double charWidth = 0.5;
    // Real metrics in place of the fake ones while set: the width and height in GUI units of
    // the text in the font ("file@size", "default" for the fallback) at this GUI scale.
    struct TextSize {
        double width = 0, height = 0;
    };
    std::function<TextSize(const std::string& font, double guiScale, std::string_view text)>
        metrics;
    int width = 1280;
    int height = 720;
    // Every createSurface fails (returns -1) while set.
    bool surfacesFail = false;
    // Surfaces the display system is to have discarded.
    std::set<int> lostSurfaces;
    // Window pixels can be kept (logged as "keep window N") while set.
    bool keepWindow = false;
    uint64_t losses = 0;
    std::set<std::string> missingFonts;
    std::set<std::string> missingArt;
    // The file of every sprite added, in order (what was looked for, not whether it exists).
    std::vector<std::string> spriteFiles;
    // What was drawn since the last beginFrame (or since a test cleared it).
    std::vector<std::string> log;
    // The triangles of the last vertex list drawn, for tests that check their places.
    std::vector<Vertex> lastVertices;
    int fontLoads = 0;
    int fontFrees = 0;

  private:
    struct Font {
        std::string file;
        int size = 0;
        bool live = false;
    };
    void record(std::string line) { log.push_back(std::move(line)); }
    std::string state() const;
    std::string spriteName(int sprite) const;
    int fontSize() const;
    std::vector<Font> fonts_;
    std::vector<SpriteSpec> sprites_;
    std::vector<bool> spriteLive_;
    int surfaces_ = 0;
};

// A number as the log writes it: at most three decimals, no trailing zeros.
std::string drawNum(double v);
