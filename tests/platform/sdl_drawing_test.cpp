// The SDL drawing back end on an off-screen software renderer: placement by the GUI scale,
// art and its downscaled copies, surfaces, and text drawn from glyph atlases.
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/band_pool.h"
#include "ui/kept_layer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

const std::string kFonts = std::string(QV_SOURCE_DIR) + "/assets";

bool fontFilesPresent() {
    return std::filesystem::exists(kFonts + "/Rajdhani-SemiBold.ttf");
}

struct Offscreen {
    explicit Offscreen(bool systemFallback = true, int w = 320, int h = 200)
        : d(makeOffscreenSdlDrawing(w, h, kFonts, systemFallback)) {
        std::filesystem::create_directories(dir);
    }
    std::unique_ptr<SdlDrawing> d;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_sdl_drawing_" + std::to_string(::getpid()));
    ~Offscreen() { std::filesystem::remove_all(dir); }
    // A square PNG of one colour, `px` pixels a side.
    std::string png(const std::string& name, int px, uint32_t rgb) {
        std::vector<uint8_t> p(static_cast<size_t>(px) * px * 4);
        for (size_t i = 0; i < p.size(); i += 4) {
            p[i] = (rgb >> 16) & 0xFF;
            p[i + 1] = (rgb >> 8) & 0xFF;
            p[i + 2] = rgb & 0xFF;
            p[i + 3] = 255;
        }
        const std::string path = (dir / name).string();
        EXPECT_TRUE(writePngRgba(path, px, px, p));
        return path;
    }
};

TEST(SdlDrawing, PrimitivesAndArtArePlacedByTheGuiScale) {
    Offscreen o;
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.setGuiScale(2);
    d.beginFrame(Rgb{0, 0, 0});
    d.setColour(Rgb{255, 0, 0});
    d.fillRect(10, 10, 20, 20);  // pixels 20..40
    EXPECT_EQ(d.pixelAt(21, 21), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(39, 39), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(41, 41), 0u);
    EXPECT_EQ(d.pixelAt(18, 18), 0u);

    // 64 pixels of art that are 32 art units: drawn by its centre at scale 1 it covers
    // 32 GUI units, 64 pixels; tinted, the white becomes the tint.
    const int spr = d.addSprite({"spr_Test", o.png("white.png", 64, 0xFFFFFF), 32, 32, 1, 16, 16});
    ASSERT_TRUE(d.spriteExists(spr));
    d.drawSprite(spr, 0, 100, 50, 1, 1, 0, Rgb{0, 255, 0}, 1);
    EXPECT_EQ(d.pixelAt(200, 100), 0x00FF00u);
    EXPECT_EQ(d.pixelAt(169, 100), 0x00FF00u);
    EXPECT_EQ(d.pixelAt(166, 100), 0u);
    // Drawn at a tenth of its size it comes from a downscaled copy and keeps its colour.
    d.drawSprite(spr, 0, 20, 80, 0.1, 0.1, 0, Rgb{0, 0, 255}, 1);
    EXPECT_EQ(d.pixelAt(40, 160), 0x0000FFu);

    // Half opacity over red and over black; a piece hanging off the window's edges is cut.
    d.setColour(Rgb{255, 0, 0});
    d.fillRect(120, 0, 160, 20);
    d.drawSprite(spr, 0, 140, 20, 1, 1, 0, Rgb{255, 255, 255}, 0.5);
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                         static_cast<int>((want >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    EXPECT_TRUE(near(d.pixelAt(280, 30), 0xFF8080u)) << std::hex << d.pixelAt(280, 30);
    EXPECT_TRUE(near(d.pixelAt(280, 60), 0x808080u)) << std::hex << d.pixelAt(280, 60);
    d.drawSprite(spr, 0, -5, -5, 1, 1, 0, Rgb{255, 255, 255}, 0.5);
    d.drawSprite(spr, 0, 158, 98, 1, 1, 0, Rgb{255, 255, 255}, 1);
    EXPECT_TRUE(near(d.pixelAt(0, 0), 0x808080u));
    EXPECT_EQ(d.pixelAt(319, 199), 0xFFFFFFu);

    const int missing = d.addSprite({"spr_None", (o.dir / "none.png").string(), 8, 8, 1, 0, 0});
    EXPECT_FALSE(d.spriteExists(missing));
    d.drawSprite(missing, 0, 0, 0, 1, 1, 0, Rgb{}, 1);  // nothing, and no crash
}

// The map's world view: world units through the view's corner and zoom, then the GUI scale.
TEST(SdlDrawing, WorldViewMapsPositionsSizesAndWidthsByTheZoom) {
    Offscreen o;
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.setGuiScale(2);
    d.beginFrame(Rgb{0, 0, 0});
    // Four world units per GUI unit from (1000, 500): 1 world unit is half a pixel.
    d.setWorldView({1000, 500, 4});
    d.setColour(Rgb{255, 0, 0});
    d.fillRect(1040, 540, 1080, 580);  // pixels 20..40
    EXPECT_EQ(d.pixelAt(21, 21), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(39, 39), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(41, 41), 0u);
    // A 16-unit line is 8 pixels wide; a hairline still one pixel.
    d.setColour(Rgb{0, 255, 0});
    d.line(1000, 700, 1400, 700, 16);  // y 100, pixels 96..104
    EXPECT_EQ(d.pixelAt(100, 97), 0x00FF00u);
    EXPECT_EQ(d.pixelAt(100, 94), 0u);
    d.setColour(Rgb{0, 0, 255});
    d.drawLines({1000, 801, 1400, 801, 1601, 500, 1601, 900}, 0);  // pixel centres
    EXPECT_EQ(d.pixelAt(100, 150), 0x0000FFu);
    EXPECT_EQ(d.pixelAt(300, 120), 0x0000FFu);
    // At half opacity over red, blended channel by channel.
    d.setAlpha(0.5);
    d.drawLines({1040, 561, 1080, 561}, 0);  // row 30 across the red square
    d.setAlpha(1);
    EXPECT_EQ(d.pixelAt(30, 30), 0x7F0080u);
    // 64 pixels of art that are 32 art units: at scale 1 it covers 32 world units, 16 pixels.
    const int spr = d.addSprite({"spr_Test", o.png("white.png", 64, 0xFFFFFF), 32, 32, 1, 16, 16});
    d.drawSprite(spr, 0, 1400, 800, 1, 1, 0, Rgb{255, 255, 0}, 1);  // centre pixel (200, 150)
    EXPECT_EQ(d.pixelAt(206, 156), 0xFFFF00u);
    EXPECT_EQ(d.pixelAt(210, 160), 0u);
    // A disc of radius 40 world units about (1200, 800): 20 pixels about (100, 150).
    d.setColour(Rgb{0, 255, 255});
    d.fillCircle(1200, 800, 40);
    EXPECT_EQ(d.pixelAt(100, 150), 0x00FFFFu);
    EXPECT_EQ(d.pixelAt(100, 135), 0x00FFFFu);
    EXPECT_EQ(d.pixelAt(100, 128), 0u);
    d.clearWorldView();
    d.setColour(Rgb{255, 255, 255});
    d.fillRect(150, 90, 155, 95);  // GUI units again: pixels 300..310
    EXPECT_EQ(d.pixelAt(305, 185), 0xFFFFFFu);
}

// Kept art waits to be drawn until the pixels are needed; the renderer's own drawing and the
// owed clear must still land in the order they were asked for.
TEST(SdlDrawing, WaitingArtKeepsItsOrderWithTheRenderersDrawing) {
    Offscreen o;
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    const int spr = d.addSprite({"spr_Test", o.png("white.png", 64, 0xFFFFFF), 64, 64, 1, 0, 0});
    d.beginFrame(Rgb{0, 0, 40});
    d.drawSprite(spr, 0, 10, 10, 1, 1, 0, Rgb{0, 255, 0}, 1);  // rows 10..74, several bands
    d.setColour(Rgb{255, 0, 0});
    d.fillRect(40, 40, 100, 100);                              // over part of the art
    d.drawSprite(spr, 0, 60, 60, 1, 1, 0, Rgb{0, 0, 255}, 1);  // over part of the fill
    d.endFrame();
    EXPECT_EQ(d.pixelAt(20, 20), 0x00FF00u);
    EXPECT_EQ(d.pixelAt(45, 45), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(50, 70), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(70, 70), 0x0000FFu);
    EXPECT_EQ(d.pixelAt(120, 120), 0x0000FFu);
    EXPECT_EQ(d.pixelAt(5, 5), 0x000028u);
    EXPECT_EQ(d.pixelAt(319, 199), 0x000028u);
    // A frame of nothing but its clear; art only, read without ending the frame.
    d.beginFrame(Rgb{30, 0, 0});
    d.endFrame();
    EXPECT_EQ(d.pixelAt(20, 20), 0x1E0000u);
    EXPECT_EQ(d.pixelAt(319, 199), 0x1E0000u);
    d.beginFrame(Rgb{0, 0, 0});
    d.drawSprite(spr, 0, 290, 180, 1, 1, 0, Rgb{255, 255, 255}, 1);  // cut at the corner
    EXPECT_EQ(d.pixelAt(319, 199), 0xFFFFFFu);
    EXPECT_EQ(d.pixelAt(289, 199), 0u);
}

// An unchanging screen is composed and presented once; a moved or new piece, another clear,
// the renderer's own drawing, a screenshot or invalidate() has the frame drawn whole again.
TEST(SdlDrawing, AFrameEqualToThePresentedOneIsLeftAsItIs) {
    Offscreen o;
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    const int spr = d.addSprite({"spr_Test", o.png("white.png", 64, 0xFFFFFF), 64, 64, 1, 0, 0});
    auto frame = [&](Rgb clear, Rgb tint, double x, bool fill = false) {
        d.beginFrame(clear);
        d.drawSprite(spr, 0, x, 10, 1, 1, 0, tint, 1);
        if (fill) {
            // Shaded triangles are the renderer's own drawing.
            const Rgb red{255, 0, 0}, dark{250, 0, 0};
            d.drawVertices({{200, 100, red, 1}, {212, 100, red, 1}, {200, 112, dark, 1}},
                           BlendMode::Normal);
        }
        d.endFrame();
        return d.framesUnchanged();
    };
    const Rgb navy{0, 0, 40}, green{0, 255, 0}, blue{0, 0, 255};
    EXPECT_EQ(frame(navy, green, 10), 0u);
    EXPECT_EQ(frame(navy, green, 10), 1u);
    EXPECT_EQ(d.pixelAt(20, 20), 0x00FF00u);  // still shown
    EXPECT_EQ(d.pixelAt(5, 5), 0x000028u);
    EXPECT_EQ(frame(navy, green, 12), 1u);  // moved
    EXPECT_EQ(d.pixelAt(11, 20), 0x000028u);
    EXPECT_EQ(frame(navy, blue, 12), 1u);  // another piece
    EXPECT_EQ(d.pixelAt(20, 20), 0x0000FFu);
    EXPECT_EQ(frame(Rgb{40, 0, 0}, blue, 12), 1u);  // another clear
    EXPECT_EQ(d.pixelAt(5, 5), 0x280000u);
    EXPECT_EQ(frame(Rgb{40, 0, 0}, blue, 12), 2u);
    d.invalidate();
    EXPECT_EQ(frame(Rgb{40, 0, 0}, blue, 12), 2u);
    EXPECT_EQ(frame(Rgb{40, 0, 0}, blue, 12), 3u);
    // The renderer's own drawing is not followed: such frames are always drawn.
    EXPECT_EQ(frame(navy, blue, 12, true), 3u);
    EXPECT_EQ(frame(navy, blue, 12, true), 3u);
    EXPECT_EQ(d.pixelAt(202, 102) & 0xF0FFFFu, 0xF00000u);
    EXPECT_EQ(frame(navy, blue, 12), 3u);  // the fill is gone
    EXPECT_EQ(d.pixelAt(202, 102), 0x000028u);
    EXPECT_EQ(frame(navy, blue, 12), 4u);
    // A screenshot is taken of a composed frame.
    const std::string shot = (o.dir / "same.png").string();
    d.requestScreenshot(shot);
    EXPECT_EQ(frame(navy, blue, 12), 4u);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// Primitives drawn again as they were (lines, outlines, the map's discs and rings) keep their
// pieces, so a steady frame of them is left out; one that moves is composed only where it
// was and is, as the whole frame would be.
TEST(SdlDrawing, RepeatedPrimitivesKeepTheirPieces) {
    Offscreen a, b;
    ASSERT_NE(a.d, nullptr);
    ASSERT_NE(b.d, nullptr);
    auto frame = [](SdlDrawing& d, double x) {
        d.beginFrame(Rgb{0, 0, 40});
        d.setColour(Rgb{255, 0, 0});
        d.line(x, 105, x + 60, 150, 4);
        d.outlineRect(20, 20, 120, 90);
        d.setWorldView({100, 50, 2.5});
        d.setColour(Rgb{40, 200, 90});
        d.setAlpha(0.6);
        d.fillCircle(400, 300, 40);
        d.setBlendMode(BlendMode::Add);
        d.fillCircle(420, 310, 25);
        d.setBlendMode(BlendMode::Normal);
        d.setAlpha(1);
        d.circleOutline(400, 300, 55);
        d.clearWorldView();
        d.endFrame();
    };
    for (int i = 0; i < 3; ++i) frame(*a.d, 200);
    EXPECT_EQ(a.d->framesUnchanged(), 2u);
    frame(*a.d, 230);
    EXPECT_EQ(a.d->framesPartlyComposed(), 1u);
    frame(*b.d, 230);
    EXPECT_TRUE(a.d->readPixels() == b.d->readPixels());
}

// A small ring (the pointer's) is a kept piece with the renderer's own pixels, so a steady
// frame that draws one is still left out.
TEST(SdlDrawing, ASmallRingIsAKeptPieceWithTheRenderersPixels) {
    Offscreen o;
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.setGuiScale(1.5);
    auto ring = [&](double x, bool world) {
        d.beginFrame(Rgb{0, 0, 40});
        if (world) d.setWorldView({0, 0, 1});
        d.setColour(Rgb{255, 255, 0});
        d.circleOutline(x, 60.5, 3);
        d.clearWorldView();
    };
    auto pixels = [&] {
        std::vector<uint32_t> box;
        for (int y = 80; y < 102; ++y)
            for (int x = 140; x < 162; ++x) box.push_back(d.pixelAt(x, y));
        d.endFrame();
        return box;
    };
    // In the world view it is a shape of the frame's queue; on the window a kept piece.
    ring(100.5, true);
    const std::vector<uint32_t> world = pixels();
    ASSERT_NE(std::count(world.begin(), world.end(), 0xFFFF00u), 0);
    ring(100.5, false);
    const std::vector<uint32_t> drawn = pixels();
    ASSERT_NE(std::count(drawn.begin(), drawn.end(), 0xFFFF00u), 0);
    const uint64_t before = d.framesUnchanged();
    for (int i = 0; i < 3; ++i) {
        ring(100.5, false);
        d.endFrame();
    }
    EXPECT_EQ(d.framesUnchanged(), before + 2);
    // Moved, it is shown where it now is.
    ring(102, false);
    d.endFrame();
    EXPECT_EQ(d.framesUnchanged(), before + 2);
    EXPECT_EQ(d.pixelAt(157, 90), 0xFFFF00u);
}

// GUI fills are kept pieces on the window with the pixels the renderer gives them (drawn into
// a surface, they are the renderer's own).
TEST(SdlDrawing, GuiFillsAreKeptPiecesWithTheRenderersPixels) {
    Offscreen o;
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.setGuiScale(1.5);
    const int surface = d.createSurface(214, 134);
    ASSERT_GE(surface, 0);
    auto shapes = [&d] {
        d.setColour(Rgb{200, 40, 40});
        d.fillRect(10.3, 20.7, 40.2, 30.1);
        d.setColour(Rgb{0x43, 0x5B, 0x74});
        d.fillRect(120.25, 12, 121, 40.4);
        d.fillRect(150.6, 100.5, 20.1, 110);
    };
    auto pixels = [&d] {
        std::vector<uint32_t> box;
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 240; ++x) box.push_back(d.pixelAt(x, y));
        d.endFrame();
        return box;
    };
    d.beginFrame(Rgb{0, 0, 40});
    ASSERT_TRUE(d.setTarget(surface));
    d.clearTarget();
    shapes();
    d.setTarget(-1);
    d.drawSurface(surface, 0, 0, 1);
    const std::vector<uint32_t> drawn = pixels();
    ASSERT_NE(std::count(drawn.begin(), drawn.end(), 0xC82828u), 0);
    d.beginFrame(Rgb{0, 0, 40});
    shapes();
    EXPECT_EQ(pixels(), drawn);
    const uint64_t before = d.framesUnchanged();
    for (int i = 0; i < 3; ++i) {
        d.beginFrame(Rgb{0, 0, 40});
        shapes();
        d.endFrame();
    }
    EXPECT_EQ(d.framesUnchanged(), before + 2);
}

// The texts of the last finished frame are kept for scripted checks, skipped frame or not.
TEST(SdlDrawing, TheLastFramesTextsAreKept) {
    Offscreen o(false);
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.beginFrame(Rgb{0, 0, 0});
    d.drawText(10, 10, "Join a galaxy", 1, 1);
    d.drawText(10, 40, "Back [Esc]\nsecond line", 1, 1);
    d.setAlpha(0);
    d.drawText(10, 70, "Invisible", 1, 1);
    d.setAlpha(1);
    EXPECT_FALSE(d.drewText("galaxy"));  // the frame has not ended
    d.endFrame();
    EXPECT_TRUE(d.drewText("galaxy"));
    EXPECT_TRUE(d.drewText("Esc]\nsecond"));
    EXPECT_FALSE(d.drewText("Invisible"));
    EXPECT_EQ(d.textRunCount(), 2u);
    // Making a new line draws into the line's own texture, not the window: the frame that
    // makes it is still composed from its queue, and the two after it are left out.
    for (int i = 0; i < 3; ++i) {
        d.beginFrame(Rgb{0, 0, 0});
        d.drawText(10, 10, "Options", 1, 1);
        d.endFrame();
    }
    EXPECT_EQ(d.framesUnchanged(), 2u);
    EXPECT_TRUE(d.drewText("Options"));
    EXPECT_FALSE(d.drewText("galaxy"));
    EXPECT_EQ(d.textRun(0), "Options");
}

// A frame that changes a few pieces of the presented one (a pulsing prompt over art, a ring
// that moves) is composed and presented only where those pieces lie now or lay before, and
// every pixel of it equals the same frame composed whole.
TEST(SdlDrawing, AFramePartlyComposedEqualsTheWholeFrame) {
    const int w = 640, h = 360;
    Offscreen parts(true, w, h), whole(true, w, h);
    ASSERT_NE(parts.d, nullptr);
    ASSERT_NE(whole.d, nullptr);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y * 2),
                                     static_cast<uint8_t>(90 + x / 4),
                                     static_cast<uint8_t>(x < 150 ? 255 : 120)});
    const std::string file = (parts.dir / "backdrop.png").string();
    ASSERT_TRUE(writePngRgba(file, 200, 120, rgba));
    struct Window {
        SdlDrawing& d;
        int art;
    };
    Window a{*parts.d, parts.d->addSprite({"spr_Back", file, 200, 120, 1, 0, 0})};
    Window b{*whole.d, whole.d->addSprite({"spr_Back", file, 200, 120, 1, 0, 0})};
    auto frame = [&](Window& o, double ms, double ring) {
        o.d.beginFrame(Rgb{0, 0, 0});
        o.d.drawSprite(o.art, 0, 0, 0, 640.0 / 200, 360.0 / 120, 0, Rgb{255, 255, 255}, 1);
        o.d.setAlign(HAlign::Center, VAlign::Middle);
        o.d.setAlpha(0.68 + 0.32 * std::sin(ms / 320));
        o.d.drawText(320, 300, "PRESS ANY BUTTON", 1.5, 1.5);
        o.d.setAlpha(1);
        o.d.setAlign(HAlign::Left, VAlign::Top);
        o.d.setColour(Rgb{255, 255, 0});
        o.d.circleOutline(ring, 60, 3);
        o.d.setColour(Rgb{255, 255, 255});
        o.d.endFrame();
    };
    frame(a, 0, 40);
    // A pulse's worth of frames, 100 ms apart, the ring moving now and then.
    for (int i = 1; i <= 20; ++i) {
        const double ms = i * 100.0, ring = 40 + (i / 4) * 30;
        frame(a, ms, ring);
        whole.d->invalidate();
        frame(b, ms, ring);
        EXPECT_EQ(a.d.framesPartlyComposed(), uint64_t(i)) << i;
        EXPECT_LT(a.d.pixelsLastComposed(), uint64_t(w * h / 8)) << i;
        EXPECT_EQ(b.d.pixelsLastComposed(), uint64_t(w * h)) << i;
        ASSERT_EQ(a.d.readPixels().size(), size_t(w * h));
        ASSERT_TRUE(a.d.readPixels() == b.d.readPixels()) << "frame " << i;
    }
    // A frame that changes most of the window is composed whole.
    a.d.beginFrame(Rgb{0, 0, 0});
    a.d.drawSprite(a.art, 0, 3, 0, 640.0 / 200, 360.0 / 120, 0, Rgb{255, 255, 255}, 1);
    a.d.endFrame();
    EXPECT_EQ(a.d.framesPartlyComposed(), 20u);
    EXPECT_EQ(a.d.pixelsLastComposed(), uint64_t(w * h));
}

// Art that turns, mirrors or adds light is a queued piece on the window, close to what the
// renderer draws for the same call (the angle rounded to a degree, the origin to a pixel):
// turned the same way, over the same pixels, at the same opacity.
TEST(SdlDrawing, TurnedArtLandsWhereTheRendererTurnsIt) {
    const int w = 200, h = 200;
    Offscreen queued(true, w, h), drawn(true, w, h);
    ASSERT_NE(queued.d, nullptr);
    ASSERT_NE(drawn.d, nullptr);
    // An arrow: a grey square with a red bar from its middle to the right edge and a blue one
    // to the bottom, its origin in the middle.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool red = x >= 20 && y >= 16 && y < 24, blue = y >= 20 && x >= 16 && x < 24;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(red ? 255 : 90), 90,
                                     static_cast<uint8_t>(blue ? 255 : 90), 255});
        }
    const std::string file = (queued.dir / "arrow.png").string();
    ASSERT_TRUE(writePngRgba(file, 40, 40, rgba));
    const SpriteSpec spec{"spr_Arrow", file, 40, 40, 1, 20, 20, false};
    const int qa = queued.d->addSprite(spec), da = drawn.d->addSprite(spec);
    const int surface = drawn.d->createSurface(w, h);
    ASSERT_GE(surface, 0);
    struct Case {
        double rotation, xscale, yscale;
        BlendMode mode;
        double alpha;
    };
    const Case cases[] = {
        {90, 1, 1, BlendMode::Normal, 1},   {-30, 1, 1, BlendMode::Normal, 1},
        {200, -1, 1, BlendMode::Normal, 1}, {45, 1.5, -0.75, BlendMode::Normal, 0.5},
        {0, 1, 1, BlendMode::Add, 0.7},     {135, 1, 1, BlendMode::Add, 1},
        {10, -1, -1, BlendMode::Add, 0.3},
    };
    const Rgb back{20, 40, 60}, tint{255, 220, 180};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        queued.d->beginFrame(back);
        queued.d->setBlendMode(c.mode);
        queued.d->drawSprite(qa, 0, 100, 100, c.xscale, c.yscale, c.rotation, tint, c.alpha);
        queued.d->setBlendMode(BlendMode::Normal);
        queued.d->endFrame();
        // The renderer's own drawing: onto a surface over the same colour, shown whole.
        drawn.d->beginFrame(Rgb{0, 0, 0});
        ASSERT_TRUE(drawn.d->setTarget(surface));
        drawn.d->setColour(back);
        drawn.d->fillRect(0, 0, w, h);
        drawn.d->setBlendMode(c.mode);
        drawn.d->drawSprite(da, 0, 100, 100, c.xscale, c.yscale, c.rotation, tint, c.alpha);
        drawn.d->setBlendMode(BlendMode::Normal);
        ASSERT_TRUE(drawn.d->setTarget(-1));
        drawn.d->drawSurface(surface, 0, 0, 1);
        drawn.d->endFrame();
        const std::vector<uint32_t> a = queued.d->readPixels(), b = drawn.d->readPixels();
        ASSERT_EQ(a.size(), b.size());
        int changed = 0, off = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                               static_cast<int>((b[i] >> shift) & 0xFF)));
            const bool art = b[i] != 0x14283Cu;
            changed += art;
            // Only along the art's edges and bars may a pixel differ much.
            off += most > 40;
        }
        EXPECT_GT(changed, 400);
        EXPECT_LT(off, changed / 12) << off << " of " << changed;
    }
}

// A map at rest: over the backdrop, stars with added glows, coronas that turn every frame,
// flares that come, grow and fade, and fleets that orbit them, turned as they go. Each frame
// is composed only where those pieces are and were, and equals the whole composition.
TEST(SdlDrawing, AMapFramePartlyComposedEqualsTheWholeFrame) {
    const int w = 640, h = 360;
    Offscreen parts(true, w, h), whole(true, w, h);
    ASSERT_NE(parts.d, nullptr);
    ASSERT_NE(whole.d, nullptr);
    auto art = [&](const std::string& name, int px, auto pixel) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x) {
                const uint32_t v = pixel(x, y);
                rgba.insert(rgba.end(),
                            {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                             static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 24)});
            }
        const std::string file = (parts.dir / name).string();
        EXPECT_TRUE(writePngRgba(file, px, px, rgba));
        return file;
    };
    const std::string back = art("starry.png", 64, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>((x * 3) << 16 | (y * 2) << 8 | 40);
    });
    // A ship pointing right, its edges soft; a flare of light fading to its tip.
    const std::string ship = art("ship.png", 24, [](int x, int y) {
        const int d = std::abs(y - 12) * 2;
        return x > d ? (x - d < 3 ? 0x80FFFFFFu : 0xFFC0C0C0u) : 0u;
    });
    const std::string flare = art("flare.png", 32, [](int x, int y) {
        const int a = std::max(0, 255 - 8 * y - 20 * std::abs(x - 16));
        return static_cast<uint32_t>(a) << 24 | 0xFFE0A0u;
    });
    struct Window {
        SdlDrawing& d;
        int back, ship, flare;
    };
    auto open = [&](SdlDrawing& d) {
        d.setGuiScale(1);
        return Window{d, d.addSprite({"back_Starry", back, 64, 64, 1, 0, 0}),
                      d.addSprite({"spr_Ship", ship, 24, 24, 1, 12, 12}),
                      d.addSprite({"spr_Flare", flare, 32, 32, 1, 16, 32})};
    };
    Window a = open(*parts.d), b = open(*whole.d);
    auto frame = [&](Window& o, int t) {
        SdlDrawing& d = o.d;
        d.beginFrame(Rgb{0, 0, 0});
        d.drawSprite(o.back, 0, 0, 0, 10, 360.0 / 64, 0, Rgb{255, 255, 255}, 1);
        for (int star = 0; star < 12; ++star) {
            const double x = 60 + (star % 6) * 100, y = 80 + (star / 6) * 180;
            d.setBlendMode(BlendMode::Add);
            d.setColour(Rgb{200, 120, 40});
            d.setAlpha(0.3);
            d.fillCircle(x, y, 22);
            // A corona turning by the frame.
            std::vector<double> xy;
            for (int i = 0; i < 6; ++i) {
                const double u = (t * 7 + i * 60 + star * 13) * 3.14159265 / 180;
                xy.insert(xy.end(), {x + 12 * std::cos(u), y + 12 * std::sin(u),
                                     x + 20 * std::cos(u + 0.2), y + 20 * std::sin(u + 0.2)});
            }
            d.drawLines(xy, 1.5);
            d.setAlpha(1);
            // A flare on every other star, on for some frames, growing and fading.
            const int phase = (t + star) % 9;
            if (star % 2 == 0 && phase < 6) {
                const double rise = std::sin(3.14159265 * phase / 6);
                d.drawSprite(o.flare, 0, x, y - 10, 0.6, 0.4 + 0.3 * rise, star * 30 + t,
                             Rgb{255, 200, 120}, 0.2 + 0.6 * rise);
            }
            d.setBlendMode(BlendMode::Normal);
            d.setColour(Rgb{255, 255, 255});
            d.fillCircle(x, y, 8);
            // Two fleets orbiting, heading along the orbit.
            for (int f = 0; f < 2; ++f) {
                const double u = (t * 4 + f * 180 + star * 40) * 3.14159265 / 180;
                d.drawSprite(o.ship, 0, x + 34 * std::cos(u), y + 34 * std::sin(u), 0.8, 0.8,
                             -(u * 180 / 3.14159265) - 90, Rgb{120, 200, 255}, 1);
            }
        }
        d.endFrame();
    };
    frame(a, 0);
    for (int t = 1; t <= 20; ++t) {
        frame(a, t);
        whole.d->invalidate();
        frame(b, t);
        EXPECT_EQ(a.d.framesPartlyComposed(), uint64_t(t)) << t;
        EXPECT_LT(a.d.pixelsLastComposed(), uint64_t(w * h / 3)) << t;
        EXPECT_EQ(b.d.pixelsLastComposed(), uint64_t(w * h)) << t;
        ASSERT_TRUE(a.d.readPixels() == b.d.readPixels()) << "frame " << t;
    }
    // At rest the same frame again is left out.
    frame(a, 20);
    EXPECT_EQ(a.d.framesUnchanged(), 1u);
    EXPECT_EQ(a.d.pixelsLastComposed(), 0u);
}

TEST(SdlDrawing, KeptArtBlendsEveryKindOfRunExactly) {
    // One row of art with an opaque run of changing colours, a transparent gap, an opaque
    // run of one colour, a half-covering run of one colour and a run of changing coverage,
    // drawn over a known colour and hanging off the window's left edge.
    Offscreen o;
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    struct Px {
        int r, g, b, a;
    };
    auto art = [](int x) -> Px {
        if (x < 20) return {12 * x, 255 - 10 * x, 90, 255};
        if (x < 40) return {0, 0, 0, 0};
        if (x < 60) return {10, 200, 30, 255};
        if (x < 80) return {200, 100, 50, 128};
        return {250, 40, 180, (x - 80) * 13};
    };
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 100; ++x) {
            const Px p = art(x);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g),
                                     static_cast<uint8_t>(p.b), static_cast<uint8_t>(p.a)});
        }
    const std::string file = (o.dir / "runs.png").string();
    ASSERT_TRUE(writePngRgba(file, 100, 4, rgba));
    const int spr = d.addSprite({"spr_Runs", file, 100, 4, 1, 0, 0});
    ASSERT_TRUE(d.spriteExists(spr));
    for (int frame = 0; frame < 2; ++frame) {  // made, then drawn from what was kept
        d.beginFrame(Rgb{0, 0, 0});
        d.setColour(Rgb{40, 80, 120});
        d.fillRect(0, 0, 320, 200);
        d.drawSprite(spr, 0, -5, 10, 1, 1, 0, Rgb{255, 255, 255}, 1);
        for (int x = 0; x < 95; ++x) {
            const Px p = art(x + 5);
            auto over = [&](int s, int dst) {
                return static_cast<int>(std::lround((s * p.a + dst * (255 - p.a)) / 255.0));
            };
            const uint32_t got = d.pixelAt(x, 11);
            const int want[3] = {over(p.r, 40), over(p.g, 80), over(p.b, 120)};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(static_cast<int>((got >> (16 - 8 * c)) & 0xFF), want[c], 1)
                    << "x " << x << " channel " << c << " frame " << frame;
        }
    }
}

// Runs of one colour of every short length, at the start, inside and at the end of a row, each
// change only their own pixels, exactly as one pixel at a time would: filled, blended over
// art whose every pixel differs, and added (held at 255). Opaque art cut by the window's edges
// leaves copies of every short length.
TEST(SdlDrawing, RunsOfEveryLengthChangeOnlyTheirOwnPixels) {
    const int w = 48, h = 60;
    Offscreen o(true, w, h);
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 4),
                                     static_cast<uint8_t>(x * y % 251), 255});
    const std::string file = (o.dir / "every.png").string();
    ASSERT_TRUE(writePngRgba(file, w, h, rgba));
    const int art = d.addSprite({"spr_Every", file, w, h, 1, 0, 0});
    ASSERT_TRUE(d.spriteExists(art));
    auto backdrop = [&](double x) { d.drawSprite(art, 0, x, 0, 1, 1, 0, Rgb{255, 255, 255}, 1); };
    d.beginFrame(Rgb{0, 0, 0});
    backdrop(0);
    d.endFrame();
    const std::vector<uint32_t> under = d.readPixels();
    ASSERT_EQ(under.size(), size_t(w * h));
    // Row y's run: 1 to 20 pixels, from the row's start, its middle or flush with its end.
    auto run = [&](int y, int& x0, int& n) {
        n = 1 + y % 20;
        x0 = y < 20 ? 0 : y < 40 ? 3 + y % 7 : w - n;
    };
    const Rgb c{200, 120, 40};
    struct Case {
        const char* what;
        double alpha;
        BlendMode mode;
    };
    for (const Case& k :
         {Case{"filled", 1, BlendMode::Normal}, Case{"blended", 0.4, BlendMode::Normal},
          Case{"added", 1, BlendMode::Add}}) {
        d.beginFrame(Rgb{0, 0, 0});
        backdrop(0);
        d.setColour(c);
        d.setAlpha(k.alpha);
        d.setBlendMode(k.mode);
        for (int y = 0; y < h; ++y) {
            int x0 = 0, n = 0;
            run(y, x0, n);
            d.fillRect(x0, y, x0 + n, y + 1);
        }
        d.setBlendMode(BlendMode::Normal);
        d.setAlpha(1);
        d.endFrame();
        const std::vector<uint32_t> got = d.readPixels();
        ASSERT_EQ(got.size(), under.size());
        const uint32_t a = static_cast<uint32_t>(std::lround(k.alpha * 255));
        for (int y = 0; y < h; ++y) {
            int x0 = 0, n = 0;
            run(y, x0, n);
            for (int x = 0; x < w; ++x) {
                const uint32_t was = under[size_t(y * w + x)];
                uint32_t want = was;
                if (x >= x0 && x < x0 + n) {
                    want = 0;
                    for (int shift : {16, 8, 0}) {
                        const uint32_t dst = (was >> shift) & 0xFF;
                        const uint32_t src = shift == 16 ? c.r : shift == 8 ? c.g : c.b;
                        const uint32_t v =
                            k.mode == BlendMode::Add
                                ? std::min<uint32_t>(255, dst + src)
                                : (src * a + 127) / 255 +
                                      static_cast<uint32_t>(std::lround(dst * (255 - a) / 255.0));
                        want |= v << shift;
                    }
                }
                ASSERT_EQ(got[size_t(y * w + x)], want) << k.what << " at " << x << "," << y;
            }
        }
    }
    // Bars of 10 opaque pixels 6 apart moved off either edge by up to 20 pixels: copies of
    // every length from 1 to 10, each of the art's own pixels, the clear between them.
    rgba.clear();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 4),
                                     static_cast<uint8_t>(x * y % 251),
                                     static_cast<uint8_t>(x % 16 < 10 ? 255 : 0)});
    const std::string barsFile = (o.dir / "bars.png").string();
    ASSERT_TRUE(writePngRgba(barsFile, w, h, rgba));
    const int bars = d.addSprite({"spr_Bars", barsFile, w, h, 1, 0, 0});
    for (int by = -20; by <= 20; ++by) {
        d.beginFrame(Rgb{0, 0, 0});
        d.drawSprite(bars, 0, by, 0, 1, 1, 0, Rgb{255, 255, 255}, 1);
        d.endFrame();
        const std::vector<uint32_t> got = d.readPixels();
        ASSERT_EQ(got.size(), under.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int from = x - by;
                const uint32_t want =
                    from >= 0 && from < w && from % 16 < 10 ? under[size_t(y * w + from)] : 0;
                ASSERT_EQ(got[size_t(y * w + x)], want)
                    << "moved " << by << " at " << x << "," << y;
            }
    }
}

// The software window's primitives wait with the art: added light adds (held at 255), a mesh
// blends each pixel once however its triangles meet, and a ring leaves its middle alone.
TEST(SdlDrawing, QueuedPrimitivesBlendAsTheirModesSay) {
    Offscreen o;
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    d.beginFrame(Rgb{0, 0, 0});
    d.setColour(Rgb{0x40, 0x20, 0xF0});
    d.fillRect(0, 0, 320, 200);
    d.setBlendMode(BlendMode::Add);
    d.setColour(Rgb{0x40, 0x40, 0x40});
    d.drawLines({10, 10.5, 100, 10.5, 10, 20.5, 100, 20.5}, 1);
    d.setAlpha(0.5);
    d.fillCircle(50, 50, 10);
    d.setAlpha(1);
    d.line(10, 80.5, 100, 80.5, 1);
    d.line(10, 80.5, 100, 80.5, 1);
    d.setBlendMode(BlendMode::Normal);
    // Two triangles of one colour at half opacity meeting along a diagonal, as a mesh's cells.
    const Rgb white{255, 255, 255};
    d.setColour(white);
    d.drawVertices({{200, 100, white, 0.5},
                    {260, 100, white, 0.5},
                    {200, 160, white, 0.5},
                    {260, 100, white, 0.5},
                    {260, 160, white, 0.5},
                    {200, 160, white, 0.5}},
                   BlendMode::Normal);
    d.setColour(Rgb{255, 0, 0});
    // Larger than the kept GUI rings, so a queued shape.
    d.circleOutline(100, 150, 60);
    // Positions that are not numbers, or far off, draw nothing and break nothing.
    d.fillCircle(std::nan(""), 10, 5);
    d.line(std::nan(""), 0, 5, 5, 1);
    d.circleOutline(1e12, 1e12, 1e12);
    EXPECT_EQ(d.pixelAt(50, 10), 0x8060FFu);
    EXPECT_EQ(d.pixelAt(50, 20), 0x8060FFu);
    EXPECT_EQ(d.pixelAt(50, 15), 0x4020F0u);
    EXPECT_EQ(d.pixelAt(50, 50), 0x6040FFu);
    EXPECT_EQ(d.pixelAt(50, 80), 0xC0A0FFu);
    for (int x = 201; x < 259; x += 3) {
        EXPECT_EQ(d.pixelAt(x, 99 + (260 - x)), 0xA090F8u) << x;
        EXPECT_EQ(d.pixelAt(x, 100 + (260 - x)), 0xA090F8u) << x;
    }
    EXPECT_EQ(d.pixelAt(159, 150), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(100, 90), 0xFF0000u);
    EXPECT_EQ(d.pixelAt(100, 150), 0x4020F0u);
}

// Discs given in one call land as the same discs drawn one by one: in order, each at its own
// opacity times the current one, added light held at 255; a surface target takes the fans.
TEST(SdlDrawing, DiscsInOneCallDrawAsDiscsOneByOne) {
    std::vector<Disc> discs;
    uint32_t seed = 99;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 300; ++i)
        discs.push_back({next(340) - 10.0 + next(4) / 4.0, next(220) - 10.0, 0.5 + next(40) / 2.0,
                         Rgb{static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)),
                             static_cast<uint8_t>(next(256))},
                         (1 + next(10)) / 10.0});
    // Two bright ones over each other, for the cap of added light.
    discs.push_back({160, 100, 12, Rgb{200, 200, 200}, 1});
    discs.push_back({160, 100, 12, Rgb{200, 200, 200}, 1});
    const std::vector<Disc> none;
    auto frame = [&](SdlDrawing& d, bool batched, BlendMode mode) {
        d.setGuiScale(1.5);
        d.beginFrame(Rgb{20, 30, 40});
        d.setAlpha(0.8);
        if (batched) {
            d.fillCircles(discs, mode);
            d.fillCircles(none, mode);
            return;
        }
        d.setBlendMode(mode);
        for (const Disc& c : discs) {
            d.setColour(c.colour);
            d.setAlpha(c.alpha * 0.8);
            d.fillCircle(c.x, c.y, c.radius);
        }
        d.setBlendMode(BlendMode::Normal);
    };
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Add}) {
        Offscreen one(true, 480, 300), many(true, 480, 300);
        frame(*one.d, false, mode);
        frame(*many.d, true, mode);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 480; ++x) {
                ASSERT_EQ(one.d->pixelAt(x, y), many.d->pixelAt(x, y))
                    << x << "," << y << " blend " << static_cast<int>(mode);
            }
        }
        if (mode == BlendMode::Add) {
            EXPECT_EQ(many.d->pixelAt(240, 150), 0xFFFFFFu);
        }
    }
    // Into a surface the renderer draws them, still where they belong.
    Offscreen o;
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    d.beginFrame(Rgb{0, 0, 0});
    const int surface = d.createSurface(100, 100);
    ASSERT_TRUE(d.setTarget(surface));
    d.setAlpha(1);
    d.fillCircles({{50, 50, 20, Rgb{0, 255, 0}, 1}}, BlendMode::Normal);
    d.setTarget(-1);
    d.drawSurface(surface, 0, 0, 1);
    EXPECT_EQ(d.pixelAt(50, 50), 0x00FF00u);
    EXPECT_EQ(d.pixelAt(50, 75), 0u);
}

// A mesh and lines drawn again as the view moves by whole pixels come from the pieces made
// the first time, moved, or anew past the margin: every pixel as a fresh drawing's.
TEST(SdlDrawing, GeometryMovedWithTheViewShowsWhatAFreshDrawingShows) {
    const Rgb green{40, 200, 90}, white{255, 255, 255};
    const std::vector<Vertex> mesh = {{100, 100, green, 0.4}, {900, 150, green, 0.4},
                                      {300, 700, green, 0.4}, {900, 150, green, 0.4},
                                      {800, 800, green, 0.4}, {300, 700, green, 0.4}};
    const std::vector<double> routes = {0, 0, 1000, 600, 50, 500, 700, 20, 640, 0, 640, 700};
    auto frame = [&](SdlDrawing& d, double left, double top) {
        d.beginFrame(Rgb{10, 20, 30});
        d.setWorldView({left, top, 2.5});
        d.drawVertices(mesh, BlendMode::Normal);
        d.setColour(white);
        d.setAlpha(0.6);
        d.drawLines(routes, 6);
        d.setAlpha(1);
        d.clearWorldView();
    };
    Offscreen kept;
    SdlDrawing& d = *kept.d;
    d.setGuiScale(2);
    frame(d, 0, 0);
    d.endFrame();
    // 2.5 world units per GUI unit at two pixels a unit: 1.25 world units a pixel.
    for (const auto& [left, top] : {std::pair{3 * 1.25, -7 * 1.25}, std::pair{-40 * 1.25, 0.0},
                                    std::pair{300 * 1.25, 20 * 1.25}, std::pair{0.3, 0.0}}) {
        frame(d, left, top);
        Offscreen fresh;
        fresh.d->setGuiScale(2);
        frame(*fresh.d, left, top);
        for (int y = 1; y < 200; y += 6)
            for (int x = 1; x < 320; x += 5)
                ASSERT_EQ(d.pixelAt(x, y), fresh.d->pixelAt(x, y))
                    << x << "," << y << " view " << left << "," << top;
        d.endFrame();
    }
}

// Discs under the world view are kept and found again by the order they came in last frame:
// discs that come, go, change places in the order or age out of the keeping must not show
// another's piece. Every frame as a fresh drawing's.
TEST(SdlDrawing, DiscsDrawnInAChangingOrderShowWhatAFreshDrawingShows) {
    auto frame = [](SdlDrawing& d, int t) {
        d.beginFrame(Rgb{10, 20, 30});
        d.setWorldView({t * 0.5, 0, 2});
        d.setBlendMode(t % 3 == 0 ? BlendMode::Add : BlendMode::Normal);
        const int shift = (t / 9) % 40;
        for (int k = 0; k < 40; ++k) {
            const int i = (k + shift) % 40;
            if ((i + t / 10) % 5 == 0) continue;  // a few leave and come back
            d.setColour(Rgb{static_cast<uint8_t>(40 + 5 * i), 90, static_cast<uint8_t>(250 - i)});
            d.setAlpha(0.3 + (i % 7) / 10.0);
            d.fillCircle(20 + (i % 10) * 60, 30 + (i / 10) * 90, 8 + i % 9);
        }
        // One that lives for a while only, then stays away long enough to be let go.
        d.setAlpha(1);
        d.fillCircle(300, 200 + 20 * (t / 50), 12);
        d.setBlendMode(BlendMode::Normal);
        d.clearWorldView();
    };
    Offscreen kept;
    SdlDrawing& d = *kept.d;
    d.setGuiScale(1);
    for (int t = 0; t < 300; ++t) {
        frame(d, t);
        Offscreen fresh;
        fresh.d->setGuiScale(1);
        frame(*fresh.d, t);
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 320; x += 3)
                ASSERT_EQ(d.pixelAt(x, y), fresh.d->pixelAt(x, y)) << x << "," << y << " t " << t;
        d.endFrame();
    }
}

TEST(BandPool, EveryItemIsTakenOnceAndDoneBeforeTheCallReturns) {
    // The threads share the items through a counter; a helper may join late or not at all,
    // and each thread's index comes at most once per call.
    BandPool pool(3);
    ASSERT_EQ(pool.helpers(), 3);
    constexpr int kItems = 37;
    for (int groups : {1, 2, 4, 9}) {
        for (int call = 0; call < 300; ++call) {
            std::atomic<int> next{0};
            std::vector<std::atomic<int>> done(kItems);
            std::array<std::atomic<int>, 4> calls{};
            auto work = [&](int i) {
                calls[static_cast<size_t>(i)].fetch_add(1);
                for (int k = next.fetch_add(1); k < kItems; k = next.fetch_add(1))
                    done[static_cast<size_t>(k)].fetch_add(1);
            };
            pool.run(groups, work);
            for (int k = 0; k < kItems; ++k)
                ASSERT_EQ(done[static_cast<size_t>(k)].load(), 1) << groups << " " << k;
            EXPECT_EQ(calls[0].load(), 1);
            for (size_t i = 1; i < calls.size(); ++i) {
                EXPECT_LE(calls[i].load(), static_cast<int>(i) < groups ? 1 : 0);
            }
        }
    }
}

TEST(SdlDrawing, SharingTheRowsAmongThreadsDrawsTheSamePixels) {
    // Art with every kind of run (opaque, transparent, graded), drawn many times over at odd
    // places, scales and tints so that pieces overlap and cross the row bands; a rectangle
    // from the renderer in the middle makes the queue land in two parts.
    Offscreen o(true, 1280, 720);
    ASSERT_NE(o.d, nullptr);
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x) {
            const int a = x < 30 ? 255 : x < 45 ? 0 : x < 60 ? 140 : (x * 7 + y * 3) % 256;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2),
                                     static_cast<uint8_t>(200 - x), static_cast<uint8_t>(a)});
        }
    const std::string file = (o.dir / "mixed.png").string();
    ASSERT_TRUE(writePngRgba(file, 90, 90, rgba));
    const int spr = d.addSprite({"spr_Mixed", file, 90, 90, 1, 0, 0});
    ASSERT_TRUE(d.spriteExists(spr));
    auto frame = [&](const std::string& shot) {
        d.beginFrame(Rgb{8, 12, 20});
        uint32_t seed = 12345;
        auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
        };
        for (int i = 0; i < 160; ++i) {
            if (i == 80) {
                d.setColour(Rgb{90, 30, 60});
                d.fillRect(300, 61, 700, 250);
            }
            const double scale = 0.5 + next(60) / 10.0;
            d.drawSprite(spr, 0, next(1400) - 60, next(800) - 60, scale, scale * 0.8, 0,
                         Rgb{static_cast<uint8_t>(155 + next(100)), 255, 200},
                         0.3 + next(8) / 10.0);
        }
        EXPECT_TRUE(d.saveScreenshot(shot)) << d.lastError();
        return d.groupsLastDrawn();
    };
    const std::string one = (o.dir / "one.png").string(), many = (o.dir / "many.png").string();
    d.setDrawHelpers(0);
    EXPECT_EQ(frame(one), 1);
    d.setDrawHelpers(3);
    EXPECT_EQ(frame(many), 4);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(readPngRgba(one, w1, h1, a));
    ASSERT_TRUE(readPngRgba(many, w2, h2, b));
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    EXPECT_TRUE(a == b) << "the pixels differ";
}

TEST(SdlDrawing, SurfacesKeepWhatWasDrawnOnThem) {
    Offscreen o;
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    d.beginFrame(Rgb{0, 0, 0});
    const int s = d.createSurface(20, 20);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(d.setTarget(s));
    d.setColour(Rgb{255, 255, 0});
    d.fillRect(0, 0, 10, 10);
    ASSERT_TRUE(d.setTarget(-1));
    d.drawSurface(s, 100, 100, 1);
    EXPECT_EQ(d.pixelAt(105, 105), 0xFFFF00u);
    EXPECT_EQ(d.pixelAt(115, 115), 0u);  // the rest of the surface is transparent
    // Kept into later frames, it is shown from a kept copy: the same pixels, and new ones once
    // it is drawn on again, never the stale copy; a surface made after it shows its own.
    auto nextFrame = [&](int x) {
        d.endFrame();
        d.beginFrame(Rgb{0, 0, 0});
        d.drawSurface(s, x, 100, 1);
    };
    nextFrame(100);
    EXPECT_EQ(d.pixelAt(105, 105), 0xFFFF00u);
    EXPECT_EQ(d.pixelAt(115, 115), 0u);
    nextFrame(140);
    EXPECT_EQ(d.pixelAt(145, 105), 0xFFFF00u);
    EXPECT_EQ(d.pixelAt(105, 105), 0u);
    ASSERT_TRUE(d.setTarget(s));
    d.setColour(Rgb{0, 0, 255});
    d.fillRect(0, 0, 20, 20);
    ASSERT_TRUE(d.setTarget(-1));
    nextFrame(100);
    EXPECT_EQ(d.pixelAt(105, 105), 0x0000FFu);
    EXPECT_EQ(d.pixelAt(115, 115), 0x0000FFu);
    d.freeSurface(s);
    EXPECT_FALSE(d.setTarget(s));
    const int t = d.createSurface(20, 20);
    ASSERT_GE(t, 0);
    ASSERT_TRUE(d.setTarget(t));
    d.setColour(Rgb{0, 255, 0});
    d.fillRect(0, 0, 20, 20);
    ASSERT_TRUE(d.setTarget(-1));
    d.endFrame();
    d.beginFrame(Rgb{0, 0, 0});
    d.drawSurface(t, 100, 100, 1);
    EXPECT_EQ(d.pixelAt(105, 105), 0x00FF00u);
    d.freeSurface(t);
}

// Blends of every kind, a world view, lines, discs and a vertex list: what a map's layers use.
void layeredScene(Drawing& d) {
    d.setColour(Rgb{20, 40, 90});
    d.fillRect(0, 0, 160, 100);
    d.setWorldView({-50, -20, 2});
    d.setColour(Rgb{200, 90, 30});
    d.setAlpha(0.35);
    d.drawVertices({{0, 0, Rgb{10, 200, 40}, 0.3},
                    {200, 10, Rgb{10, 200, 40}, 0.3},
                    {40, 150, Rgb{250, 20, 90}, 0.6}},
                   BlendMode::Normal);
    d.setBlendMode(BlendMode::Add);
    for (int i = 0; i < 4; ++i) {
        d.setAlpha(0.1 + 0.05 * i);
        d.fillCircle(60, 40, 30 - 6 * i);
    }
    d.setBlendMode(BlendMode::Normal);
    d.setAlpha(0.8);
    d.drawLines({-40, -10, 250, 170, 0, 150, 220, 0}, 3);
    d.line(10, 10, 10, 160, 0);
    d.circleOutline(100, 60, 20);
    d.clearWorldView();
    d.setAlpha(1);
}

std::vector<uint32_t> pixels(SdlDrawing& d, int w, int h) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(d.pixelAt(x, y));
    return out;
}

TEST(SdlDrawing, KeptWindowPixelsAndPlayedBackCallsShowTheSamePicture) {
    Offscreen o(true, 160, 100);
    SdlDrawing& d = *o.d;
    d.setGuiScale(1);
    ASSERT_TRUE(d.keepsWindowPixels());
    d.beginFrame(Rgb{0, 0, 0});
    layeredScene(d);
    const std::vector<uint32_t> drawn = pixels(d, 160, 100);
    const int s = d.createSurface(160, 100);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(d.keepWindowPixels(s));
    d.endFrame();

    d.beginFrame(Rgb{0, 0, 0});
    d.drawSurface(s, 0, 0, 1);
    EXPECT_EQ(pixels(d, 160, 100), drawn);
    d.endFrame();

    d.beginFrame(Rgb{0, 0, 0});
    KeptLayerCapture capture(d);
    layeredScene(capture);
    KeptLayerCapture::replay(capture.finish(), d);
    EXPECT_EQ(pixels(d, 160, 100), drawn);
    EXPECT_EQ(d.blendMode(), BlendMode::Normal);
    EXPECT_FALSE(d.inWorldView());
    d.endFrame();

    // A surface larger than the window holds it in its top-left corner.
    const int large = d.createSurface(170, 104);
    d.beginFrame(Rgb{0, 0, 0});
    layeredScene(d);
    ASSERT_TRUE(d.keepWindowPixels(large));
    d.endFrame();
    d.beginFrame(Rgb{0, 0, 0});
    d.drawSurface(large, 0, 0, 1);
    EXPECT_EQ(pixels(d, 160, 100), drawn);
    d.endFrame();

    // Never a surface smaller than the window, nor while drawing into a surface.
    const int small = d.createSurface(80, 100);
    EXPECT_FALSE(d.keepWindowPixels(small));
    ASSERT_TRUE(d.setTarget(small));
    EXPECT_FALSE(d.keepWindowPixels(s));
    d.setTarget(-1);
}

TEST(SdlDrawing, TextComesFromTheAtlasAndMeasuresInGuiUnits) {
    if (!fontFilesPresent()) GTEST_SKIP() << "fonts not fetched (scripts/setup.sh)";
    Offscreen o;
    SdlDrawing& d = *o.d;
    const int f = d.loadFont("Rajdhani-SemiBold.ttf", 17);
    ASSERT_GE(f, 0);
    d.setFont(f);
    d.setGuiScale(1);
    const double w1 = d.textWidth("Submit turn");
    const double h1 = d.textHeight("Submit turn");
    EXPECT_GT(w1, 40);
    EXPECT_LT(w1, 120);
    EXPECT_NEAR(d.textHeight("a\nb"), 2 * h1, 0.01);
    // At three times the scale glyphs are rasterised anew, and the width in GUI units stays.
    d.setGuiScale(3);
    EXPECT_NEAR(d.textWidth("Submit turn"), w1, w1 * 0.06);

    d.beginFrame(Rgb{0, 0, 0});
    d.setColour(Rgb{255, 255, 255});
    d.drawText(2, 2, "Submit turn", 1, 1);
    const int glyphs = d.glyphsRasterised(), textures = d.textureCount();
    d.drawText(2, 30, "turn Submit", 0.5, 0.5);
    // The software renderer keeps each line it composed; a steady screen adds none.
    const size_t kept = d.preparedCount();
    for (int frame = 0; frame < 20; ++frame) {
        d.beginFrame(Rgb{0, 0, 0});
        d.drawText(2, 2, "Submit turn", 1, 1);
        d.drawText(2, 30, "turn Submit", 0.5, 0.5);
    }
    EXPECT_EQ(d.glyphsRasterised(), glyphs);
    EXPECT_EQ(d.textureCount(), textures);
    EXPECT_EQ(d.preparedCount(), kept);
    // Something white landed inside the first label's box.
    bool lit = false;
    for (int x = 6; x < 3 * w1 && !lit; ++x)
        for (int y = 6; y < 3 * h1 && !lit; ++y) lit = (d.pixelAt(x, y) & 0xFF) > 200;
    EXPECT_TRUE(lit);
}

TEST(SdlDrawing, WithoutFontFilesTheDefaultFaceStillDrawsAndMeasures) {
    // The system's face where there is one, and the built-in boxes without it.
    for (bool system : {true, false}) {
        Offscreen o(system);
        SdlDrawing& d = *o.d;
        EXPECT_EQ(d.loadFont("NoSuchFont.ttf", 16), -1);
        d.setFont(-1);
        EXPECT_GT(d.textWidth("Options"), 0);
        EXPECT_GT(d.textHeight("Options"), 0);
        d.beginFrame(Rgb{0, 0, 0});
        d.setColour(Rgb{255, 255, 255});
        d.setAlign(HAlign::Center, VAlign::Middle);
        d.drawText(160, 100, "Options\n\xC3\xA9\xFF bad UTF-8 \xE2\x82", 1, 1);
        bool lit = false;
        for (int x = 100; x < 220 && !lit; ++x)
            for (int y = 80; y < 120 && !lit; ++y) lit = d.pixelAt(x, y) != 0;
        EXPECT_TRUE(lit) << "system face " << system;
    }
}

}  // namespace
#endif
