/*
 * Turns drawing calls into short text lines in a log, which can be compared as plain strings
 * instead of pixels. Sprites and fonts are handed out as indexes into lists that only grow.
 * Freeing one clears its live flag and leaves the entry in place, so later numbers stay valid and
 * no number is used twice. The drawing calls build their lines from the same few formatters, and
 * shapes and text take their colour and alpha from the state held by the base class at the time of
 * the call.
 */
#include "platform/recording_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

// The buffer holds exactly "#", six digits and the terminator, which is enough while each channel
// stays within 0 to 255.
std::string rgbHex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// Rounds first, so that tiny negatives can be caught: -0.0004 rounds to -0, which equals 0 and is
// replaced by a plain 0. 1.5 is printed as "1.500" and returned as "1.5"; 2 goes through "2.000"
// and "2." to "2".
std::string drawNum(double v) {
    double r = std::round(v * 1000) / 1000;
    if (r == 0) r = 0;  // no "-0"
    // As "%.3f" would print it, several times faster: every call of a frame formats numbers.
    char buf[400];
    // to_chars writes no terminator, so the string is built from the end pointer. The largest
    // double needs 309 digits, a sign, the point and three decimals, which fits in the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
    if (ec != std::errc()) end = buf + std::snprintf(buf, sizeof buf, "%.3f", r);
    std::string s(buf, end);
    while (s.back() == '0') s.pop_back();
    // The point has stopped the loop above, so 100 keeps its own zeros: "100.000" becomes "100."
    // and then "100".
    if (s.back() == '.') s.pop_back();
    return s;
}

namespace {

std::string pair(double a, double b, char sep = ',') {
    return drawNum(a) + sep + drawNum(b);
}

const char* alignName(HAlign h) {
    return h == HAlign::Left ? "left" : h == HAlign::Center ? "center" : "right";
}
const char* alignName(VAlign v) {
    return v == VAlign::Top ? "top" : v == VAlign::Middle ? "middle" : "bottom";
}

// Lines of a text block; an empty text is one empty line.
std::vector<std::string_view> lines(std::string_view text) {
    // The views point into the caller's text and must not outlive it. A trailing newline yields
    // one more, empty line: "a\n" gives "a" and "".
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace

void RecordingDrawing::beginFrame(Rgb clear) {
    // Cleared before recording, so the clear line is the first entry of the new frame.
    log.clear();
    record("clear " + rgbHex(clear));
}

int RecordingDrawing::addSprite(const SpriteSpec& spec) {
    spriteFiles.push_back(spec.file);
    sprites_.push_back(spec);
    // Missing art still gets a number, but starts out not live, so drawing or freeing it does
    // nothing and logs nothing.
    spriteLive_.push_back(!missingArt.count(spec.name));
    return static_cast<int>(sprites_.size()) - 1;
}

bool RecordingDrawing::spriteExists(int sprite) const {
    return sprite >= 0 && sprite < static_cast<int>(sprites_.size()) &&
           spriteLive_[static_cast<size_t>(sprite)];
}

void RecordingDrawing::freeSprite(int sprite) {
    if (!spriteExists(sprite)) return;
    // Must come before the flag is cleared, because spriteName gives an empty string for a sprite
    // that is not live.
    record("free sprite " + spriteName(sprite));
    spriteLive_[static_cast<size_t>(sprite)] = false;
}

std::string RecordingDrawing::spriteName(int sprite) const {
    return spriteExists(sprite) ? sprites_[static_cast<size_t>(sprite)].name : "";
}

void RecordingDrawing::drawSprite(int sprite, int frame, double x, double y, double xscale,
                                  double yscale, double rotation, Rgb tint, double alpha) {
    if (!spriteExists(sprite)) return;
    // Gives, for example, "sprite ship f0 at 10,20 s1,1 r0 #FFFFFF a1".
    record("sprite " + spriteName(sprite) + " f" + std::to_string(frame) + " at " + pair(x, y) +
           " s" + pair(xscale, yscale) + " r" + drawNum(rotation) + " " + rgbHex(tint) + " a" +
           drawNum(alpha));
}

void RecordingDrawing::drawSpritePart(int sprite, int frame, double srcX, double srcY, double srcW,
                                      double srcH, double x, double y, double w, double h, Rgb tint,
                                      double alpha) {
    if (!spriteExists(sprite)) return;
    record("part " + spriteName(sprite) + " f" + std::to_string(frame) + " src " +
           pair(srcX, srcY) + " " + pair(srcW, srcH, 'x') + " to " + pair(x, y) + " " +
           pair(w, h, 'x') + " " + rgbHex(tint) + " a" + drawNum(alpha));
}

std::string RecordingDrawing::state() const {
    return rgbHex(colour()) + " a" + drawNum(alpha());
}

void RecordingDrawing::fillRect(double left, double top, double right, double bottom) {
    record("fill " + pair(left, top) + " " + pair(right, bottom) + " " + state());
}

void RecordingDrawing::outlineRect(double left, double top, double right, double bottom) {
    record("rect " + pair(left, top) + " " + pair(right, bottom) + " " + state());
}

void RecordingDrawing::line(double x1, double y1, double x2, double y2, double w) {
    record("line " + pair(x1, y1) + " " + pair(x2, y2) + " w" + drawNum(w) + " " + state());
}

void RecordingDrawing::circleOutline(double x, double y, double radius) {
    record("circle " + pair(x, y) + " r" + drawNum(radius) + " " + state());
}

void RecordingDrawing::fillCircle(double x, double y, double radius) {
    record("disc " + pair(x, y) + " r" + drawNum(radius) + " " + state());
}

void RecordingDrawing::setBlendMode(BlendMode m) {
    Drawing::setBlendMode(m);
    // Indexed by the integer value of the mode, so the names must keep the order of BlendMode and
    // grow along with it.
    static constexpr const char* kNames[] = {"normal",   "add",          "subtract",
                                             "multiply", "surface-over", "premultiplied"};
    record(std::string("blend ") + kNames[static_cast<int>(m)]);
}

void RecordingDrawing::ellipseOutline(double x, double y, double rx, double ry) {
    record("ellipse " + pair(x, y) + " r" + pair(rx, ry) + " " + state());
}

void RecordingDrawing::ellipseFill(double x, double y, double rx, double ry) {
    // Shares the word "disc" with fillCircle; the two radii tell them apart, as in "r5,5" against
    // "r5".
    record("disc " + pair(x, y) + " r" + pair(rx, ry) + " " + state());
}

void RecordingDrawing::setWorldView(const WorldView& v) {
    // The base class stores the view first, since the logged values are read back through
    // worldView().
    Drawing::setWorldView(v);
    record("view " + pair(worldView().left, worldView().top) + " s" + drawNum(worldView().scale));
}

void RecordingDrawing::clearWorldView() {
    Drawing::clearWorldView();
    record("view off");
}

void RecordingDrawing::drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) {
    lastVertices = triangles;
    // The mode is logged as its number here, not by name as in setBlendMode.
    record("vertices " + std::to_string(triangles.size()) + " blend" +
           std::to_string(static_cast<int>(mode)));
}

int RecordingDrawing::createSurface(int w, int h) {
    if (surfacesFail) {
        record("surface failed");
        return -1;
    }
    record("surface " + std::to_string(surfaces_) + " " + std::to_string(w) + "x" +
           std::to_string(h));
    // Numbers count up from 0; a failed creation uses none up.
    return surfaces_++;
}

void RecordingDrawing::freeSurface(int surface) {
    // Only logged: a freed number still counts as known to setTarget and keepWindowPixels.
    record("free surface " + std::to_string(surface));
}

bool RecordingDrawing::setTarget(int surface) {
    record("target " + std::to_string(surface));
    // False only for a number not handed out yet; negative numbers pass. The attempt is logged
    // either way.
    return surface < surfaces_;
}

void RecordingDrawing::drawSurface(int surface, double x, double y, double a) {
    record("draw surface " + std::to_string(surface) + " at " + pair(x, y) + " a" + drawNum(a));
}

void RecordingDrawing::clearTarget() {
    record("clear");
}

bool RecordingDrawing::keepWindowPixels(int surface) {
    // A refusal leaves no line in the log, unlike in setTarget.
    if (!keepWindow || surface < 0 || surface >= surfaces_) return false;
    record("keep window " + std::to_string(surface));
    return true;
}

void RecordingDrawing::drawVideoFrame(const VideoFrame& f, double x, double y, double scale,
                                      double a) {
    record("video " + std::to_string(f.width) + "x" + std::to_string(f.height) + " #" +
           std::to_string(f.serial) + " at " + pair(x, y) + " s" + drawNum(scale) + " a" +
           drawNum(a));
}

int RecordingDrawing::loadFont(const std::string& file, int size) {
    // Failures return before the counter, so fontLoads counts successes only. Loading the same
    // file and size again makes a second, separate font.
    if (missingFonts.count(file) || size <= 0) return -1;
    ++fontLoads;
    fonts_.push_back({file, size, true});
    return static_cast<int>(fonts_.size()) - 1;
}

bool RecordingDrawing::fontExists(int f) const {
    return f >= 0 && f < static_cast<int>(fonts_.size()) && fonts_[static_cast<size_t>(f)].live;
}

void RecordingDrawing::freeFont(int f) {
    // Keeps a second free of the same font from being counted in fontFrees.
    if (!fontExists(f)) return;
    fonts_[static_cast<size_t>(f)].live = false;
    ++fontFrees;
}

std::string RecordingDrawing::fontName(int f) const {
    // Tested first because fontExists is also false for negative numbers, which would then give an
    // empty name.
    if (f < 0) return "default";
    if (!fontExists(f)) return "";
    const Font& ft = fonts_[static_cast<size_t>(f)];
    return ft.file + "@" + std::to_string(ft.size);
}

int RecordingDrawing::liveFonts() const {
    int n = 0;
    for (const Font& f : fonts_) n += f.live ? 1 : 0;
    return n;
}

int RecordingDrawing::fontSize() const {
    return fontExists(font()) ? fonts_[static_cast<size_t>(font())].size : 10;
}

void RecordingDrawing::drawText(double x, double y, std::string_view text, double xscale,
                                double yscale) {
    std::string shown;
    // A newline is written as a backslash and an "n", so one call stays one log line.
    for (char c : text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    // A freed font is logged as "default", where fontName alone would give an empty string.
    const std::string f = fontExists(font()) ? fontName(font()) : "default";
    record("text \"" + shown + "\" at " + pair(x, y) + " s" + pair(xscale, yscale) + " " + f + " " +
           alignName(halign()) + "," + alignName(valign()) + " " + state());
}

double RecordingDrawing::textWidth(std::string_view text) {
    if (metrics)
        return metrics(fontExists(font()) ? fontName(font()) : "default", guiScale(), text).width;
    // The widest line decides, counted in bytes, so a multi-byte UTF-8 character counts more than
    // once. At size 20 and charWidth 0.5, "ab\nabcd" is 4 x 20 x 0.5 = 40 wide.
    size_t widest = 0;
    for (std::string_view l : lines(text)) widest = std::max(widest, l.size());
    return static_cast<double>(widest) * fontSize() * charWidth;
}

double RecordingDrawing::textHeight(std::string_view text) {
    if (metrics)
        return metrics(fontExists(font()) ? fontName(font()) : "default", guiScale(), text).height;
    // An empty text is still one line high, and a trailing newline adds a line: "a\n" at size 20
    // gives 40.
    return static_cast<double>(lines(text).size()) * fontSize();
}
