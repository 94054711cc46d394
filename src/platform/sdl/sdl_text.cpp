// The SDL drawing's text: TrueType fonts rasterised once per glyph into per-font atlases at
// the GUI scale, the built-in face without them, and lines kept whole for the software window.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/builtin_face.h"
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_drawing_internal.h"

namespace {

// Measured line widths kept before they are all forgotten.
constexpr size_t kWidthsKept = 8192;

// A scale as a key: the atlas is made for exactly that scale.
int64_t scaleBits(double k) {
    int64_t bits = 0;
    std::memcpy(&bits, &k, sizeof bits);
    return bits;
}

// One code point from UTF-8; a byte that starts no valid sequence is taken as Latin-1.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b >= 0xF0 && b < 0xF5   ? 3
                      : b >= 0xE0 && b < 0xF0 ? 2
                      : b >= 0xC2 && b < 0xE0 ? 1
                                              : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return b;
    }
    uint32_t cp = b & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) return out;
        start = nl + 1;
    }
}

}  // namespace

int SdlDrawing::loadFont(const std::string& file, int size) {
    if (size <= 0 || file.empty() || !ttfStarted_) return -1;
    const std::string path =
        file.front() == '/' || fontFolder_.empty() ? file : fontFolder_ + "/" + file;
    // Opened once now to report a missing or broken file at once; the atlas size follows the
    // GUI scale at first use.
    TTF_Font* probe = TTF_OpenFont(path.c_str(), size);
    if (!probe) return -1;
    Font f;
    f.serial = ++fontSerial_;
    f.path = path;
    f.size = size;
    f.live = true;
    f.ttf = probe;
    f.rasterScale = 1;
    f.pixelSize = size;
    TTF_SetFontHinting(probe, TTF_HINTING_LIGHT);
    f.lineHeight = TTF_FontHeight(probe);
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (!fonts_[i].live) {
            fonts_[i] = std::move(f);
            return static_cast<int>(i);
        }
    fonts_.push_back(std::move(f));
    return static_cast<int>(fonts_.size()) - 1;
}

bool SdlDrawing::fontExists(int font) const {
    return font >= 0 && font < static_cast<int>(fonts_.size()) &&
           fonts_[static_cast<size_t>(font)].live;
}

void SdlDrawing::freeFont(int font) {
    if (!fontExists(font)) return;
    Font& f = fonts_[static_cast<size_t>(font)];
    dropAtlas(f);
    f = Font{};
}

void SdlDrawing::dropAtlas(Font& f) {
    for (SDL_Texture* t : f.pages) SDL_DestroyTexture(t);
    f.pages.clear();
    f.glyphs.clear();
    f.penX = f.penY = f.rowHeight = 0;
    if (f.ttf) {
        TTF_CloseFont(f.ttf);
        f.ttf = nullptr;
    }
}

SdlDrawing::Font& SdlDrawing::currentFont() {
    Font& f = fontExists(font()) ? fonts_[static_cast<size_t>(font())] : fallback_;
    prepareFont(f);
    return f;
}

// Glyphs are rasterised at the pixel size the GUI scale gives, so text is as sharp at 4K as
// at 720p; a change of scale starts the atlas again.
void SdlDrawing::prepareFont(Font& f) {
    const double k = guiScale();
    if (f.rasterScale == k && (f.ttf || f.builtIn)) return;
    const int px = std::max(1, static_cast<int>(std::lround(f.size * k)));
    const std::string path = f.path;
    const int size = f.size;
    const bool builtIn = f.builtIn;
    const uint64_t serial = f.serial;
    dropAtlas(f);
    f.serial = serial;
    f.path = path;
    f.size = size;
    f.rasterScale = k;
    f.pixelSize = px;
    if (builtIn) {
        f.lineHeight = px;
        return;
    }
    f.ttf = TTF_OpenFont(path.c_str(), px);
    if (f.ttf) {
        TTF_SetFontHinting(f.ttf, TTF_HINTING_LIGHT);
        f.lineHeight = TTF_FontHeight(f.ttf);
    } else {
        // The file went away after loading: the font then draws as the built-in one.
        f.lineHeight = px;
    }
}

bool SdlDrawing::packGlyph(Font& f, SDL_Surface* image, Glyph& out) {
    if (f.pageSize == 0)
        f.pageSize =
            std::clamp(1 << static_cast<int>(std::ceil(std::log2(f.lineHeight * 12.0))), 256, 2048);
    if (image->w > f.pageSize || image->h > f.pageSize) return false;
    if (f.pages.empty() || f.penX + image->w > f.pageSize) {
        f.penX = 0;
        f.penY += f.rowHeight + 1;
        f.rowHeight = 0;
    }
    if (f.pages.empty() || f.penY + image->h > f.pageSize) {
        SDL_Texture* page = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, f.pageSize, f.pageSize);
        if (!page) return false;
        SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
        std::vector<Uint32> clear(static_cast<size_t>(f.pageSize) * f.pageSize, 0);
        SDL_UpdateTexture(page, nullptr, clear.data(), f.pageSize * 4);
        f.pages.push_back(page);
        f.penX = f.penY = f.rowHeight = 0;
    }
    const SDL_Rect at{f.penX, f.penY, image->w, image->h};
    SDL_UpdateTexture(f.pages.back(), &at, image->pixels, image->pitch);
    out.page = static_cast<int>(f.pages.size()) - 1;
    out.sx = at.x;
    out.sy = at.y;
    out.w = at.w;
    out.h = at.h;
    f.penX += image->w + 1;
    f.rowHeight = std::max(f.rowHeight, image->h);
    return true;
}

const SdlDrawing::Glyph& SdlDrawing::glyph(Font& f, uint32_t cp) {
    auto it = f.glyphs.find(cp);
    if (it != f.glyphs.end()) return it->second;
    Glyph gl;
    SDL_Surface* image = nullptr;
    if (f.ttf) {
        if (!TTF_GlyphIsProvided32(f.ttf, cp)) {
            const Glyph& q = glyph(f, '?');
            return f.glyphs.emplace(cp, q).first->second;
        }
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(f.ttf, cp, &minx, &maxx, &miny, &maxy, &advance);
        gl.advance = advance;
        // The rendered image begins at the pen, or left of it for a glyph that overhangs.
        gl.offsetX = std::min(0, minx);
        if (maxx > minx && maxy > miny) {
            SDL_Surface* raw = TTF_RenderGlyph32_Blended(f.ttf, cp, SDL_Color{255, 255, 255, 255});
            if (raw) {
                image = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(raw);
            }
        }
    } else {
        const BuiltInGlyph b = builtInGlyph(cp, f.pixelSize);
        gl.advance = b.width;
        if (!b.alpha.empty()) {
            image = rgbaSurface(b.width, b.height);
            if (image) {
                for (int y = 0; y < b.height; ++y) {
                    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) +
                                                          y * image->pitch);
                    for (int x = 0; x < b.width; ++x)
                        row[x] = (Uint32{b.alpha[static_cast<size_t>(y) * b.width + x]} << 24) |
                                 0xFFFFFFu;
                }
            }
        }
    }
    if (image) {
        if (packGlyph(f, image, gl)) ++glyphsRasterised_;
        SDL_FreeSurface(image);
    }
    return f.glyphs.emplace(cp, gl).first->second;
}

double SdlDrawing::lineWidthPixels(Font& f, std::string_view line) {
    // Screens measure the same labels every frame; a kerned sum over the glyphs is not free.
    const int64_t head[2] = {static_cast<int64_t>(f.serial), scaleBits(f.rasterScale)};
    std::string& key = widthKey_;
    key.assign(reinterpret_cast<const char*>(head), sizeof head);
    key.append(line);
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    if (widths_.size() >= kWidthsKept) widths_.clear();
    const double w = measureLinePixels(f, line);
    widths_.emplace(key, w);
    return w;
}

double SdlDrawing::measureLinePixels(Font& f, std::string_view line) {
    double w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
        const uint32_t cp = nextCodepoint(line, i);
        if (cp < 32) continue;
        if (prev != 0 && f.ttf) w += TTF_GetFontKerningSizeGlyphs32(f.ttf, prev, cp);
        w += glyph(f, cp).advance;
        prev = cp;
    }
    return w;
}

double SdlDrawing::textWidth(std::string_view text) {
    Font& f = currentFont();
    double widest = 0;
    for (std::string_view l : splitLines(text)) widest = std::max(widest, lineWidthPixels(f, l));
    return widest / f.rasterScale;
}

double SdlDrawing::textHeight(std::string_view text) {
    Font& f = currentFont();
    return static_cast<double>(splitLines(text).size()) * f.lineHeight / f.rasterScale;
}

void SdlDrawing::glyphRun(Font& f, std::string_view ln, double pen, double lineTop, double sx,
                          double sy, Rgb c, Uint8 a, double* left, double* right) {
    uint32_t prev = 0;
    for (size_t i = 0; i < ln.size();) {
        const uint32_t cp = nextCodepoint(ln, i);
        if (cp < 32) continue;
        if (prev != 0 && f.ttf) pen += TTF_GetFontKerningSizeGlyphs32(f.ttf, prev, cp) * sx;
        const Glyph gl = glyph(f, cp);
        if (gl.page >= 0) {
            const double gx = pen + gl.offsetX * sx;
            if (left) {
                // Measuring only.
                *left = std::min(*left, gx);
                *right = std::max(*right, gx + gl.w * sx);
            } else {
                SDL_Texture* page = f.pages[static_cast<size_t>(gl.page)];
                beforeRenderer();
                SDL_SetTextureColorMod(page, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(page, a);
                const SDL_Rect src{gl.sx, gl.sy, gl.w, gl.h};
                // At scale 1 the copy lands on whole pixels, which keeps small text crisp.
                const SDL_FRect dst =
                    sx == 1 && sy == 1
                        ? SDL_FRect{std::round(static_cast<float>(gx)),
                                    std::round(static_cast<float>(lineTop)),
                                    static_cast<float>(gl.w), static_cast<float>(gl.h)}
                        : SDL_FRect{static_cast<float>(gx), static_cast<float>(lineTop),
                                    static_cast<float>(gl.w * sx), static_cast<float>(gl.h * sy)};
                SDL_RenderCopyF(renderer_, page, &src, &dst);
            }
        }
        pen += gl.advance * sx;
        prev = cp;
    }
}

// The software renderer pays per copy as much as per pixel, so there a line is composed
// from the atlas once into a texture of its own and reused while it stays on screen.
SdlDrawing::CachedLine* SdlDrawing::lineFor(Font& f, std::string_view ln, double sx, double sy,
                                            Rgb c, Uint8 a, bool derived) {
    // The font, its atlas's scale, the line's scale to 1e-5, the colour and whether it is
    // derived, then the text. Built in a kept buffer, so that finding a line allocates nothing.
    const int64_t head[6] = {static_cast<int64_t>(f.serial),
                             scaleBits(f.rasterScale),
                             std::llround(sx * 1e5),
                             std::llround(sy * 1e5),
                             (int64_t{c.r} << 24) | (int64_t{c.g} << 16) | (int64_t{c.b} << 8) | a,
                             derived ? 1 : 0};
    std::string& key = lineKey_;
    key.assign(reinterpret_cast<const char*>(head), sizeof head);
    key.append(ln);
    if (auto it = lines_.find(key); it != lines_.end()) return &it->second;
    if (derived) {
        // From the opaque line, pixel by pixel: a text whose opacity changes every frame (a
        // pulsing prompt) would otherwise be drawn through the renderer every frame.
        const std::string derivedKey = key;
        const CachedLine* base = lineFor(f, ln, sx, sy, c, 255, false);
        if (base == nullptr || base->prepared.premultiplied.empty()) return nullptr;
        const Prepared& from = base->prepared;
        CachedLine made;
        made.left = base->left;
        made.width = base->width;
        made.height = base->height;
        Prepared& p = made.prepared;
        p.serial = ++pieceSerial_;
        p.lastFrame = frame_;
        p.inkX = from.inkX;
        p.inkY = from.inkY;
        p.inkW = from.inkW;
        p.inkH = from.inkH;
        p.premultiplied.resize(from.premultiplied.size());
        auto premul = [](Uint32 v, Uint32 alpha) { return (v * alpha + 127) / 255; };
        for (size_t i = 0; i < from.premultiplied.size(); ++i) {
            const Uint32 alpha = premul(from.premultiplied[i] >> 24, a);
            p.premultiplied[i] = (alpha << 24) | (premul(c.r, alpha) << 16) |
                                 (premul(c.g, alpha) << 8) | premul(c.b, alpha);
        }
        measureSpans(p);
        p.bytes = p.premultiplied.size() * 4 + p.spans.size() * sizeof(PixelSpan);
        if (preparedBytes_ + p.bytes > kPreparedBudget) return nullptr;
        preparedBytes_ += p.bytes;
        return &lines_.emplace(derivedKey, std::move(made)).first->second;
    }
    double left = 1e300, right = -1e300;
    glyphRun(f, ln, 0, 0, sx, sy, c, a, &left, &right);
    if (right <= left) return nullptr;  // only spaces
    const int w = static_cast<int>(std::ceil(right - std::floor(left))) + 1;
    const int h = static_cast<int>(std::ceil(f.lineHeight * sy)) + 1;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    SDL_Texture* t = nullptr;
    if (w <= 4096 && h <= 4096 && preparedBytes_ + bytes <= kPreparedBudget)
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    const std::string madeKey = key;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t);
    // The glyphs go into the line's own texture, not the window: what waits for the
    // window stays queued, so the frame can still be compared with the presented one.
    const int target = target_;
    target_ = kLineTarget;
    // Transparent pixels already of the text's colour, so that blending glyphs onto
    // them leaves no dark fringe.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 0);
    SDL_RenderClear(renderer_);
    glyphRun(f, ln, -std::floor(left), 0, sx, sy, c, a, nullptr, nullptr);
    target_ = target;
    CachedLine made;
    made.prepared.texture = t;
    made.prepared.serial = ++pieceSerial_;
    made.prepared.lastFrame = frame_;
    made.prepared.bytes = bytes;
    made.left = std::floor(left);
    made.width = w;
    made.height = h;
    measureInk(made.prepared, w, h);
    SDL_SetRenderTarget(renderer_, previous);
    preparedBytes_ += bytes;
    return &lines_.emplace(madeKey, made).first->second;
}

void SdlDrawing::cachedLine(Font& f, std::string_view ln, double pen, double lineTop, double sx,
                            double sy, Rgb c, Uint8 a) {
    // Derived lines have no texture of their own: only for the software window's pixels.
    SDL_Surface* out = frameSurface();
    const bool derive = a != 255 && out != nullptr && directPixels(out);
    CachedLine* cl = lineFor(f, ln, sx, sy, c, a, derive);
    if (cl == nullptr && derive) cl = lineFor(f, ln, sx, sy, c, a, false);
    if (cl == nullptr) {
        glyphRun(f, ln, pen, lineTop, sx, sy, c, a, nullptr, nullptr);
        return;
    }
    cl->prepared.lastFrame = frame_;
    drawPrepared(cl->prepared, static_cast<int>(std::lround(pen + cl->left)),
                 static_cast<int>(std::lround(lineTop)));
}

void SdlDrawing::noteShownText(std::string_view text) {
    if (frameRunCount_ >= kTextRunsKept) return;
    // Assigned into kept strings: a steady screen allocates nothing here.
    if (frameRunCount_ == frameRuns_.size()) frameRuns_.emplace_back();
    frameRuns_[frameRunCount_++].assign(text);
}

void SdlDrawing::drawText(double x, double y, std::string_view text, double xscale, double yscale) {
    if (!(alpha() > 0) || xscale == 0 || yscale == 0) return;
    noteShownText(text);
    Font& f = currentFont();
    // From atlas pixels to window pixels: the atlas is made at the current scale already,
    // and the world view scales text with the zoom.
    const double k = guiScale() * guiLength(1);
    const double sx = xscale * k / f.rasterScale, sy = yscale * k / f.rasterScale;
    const std::vector<std::string_view> lines = splitLines(text);
    const double blockH = static_cast<double>(lines.size()) * f.lineHeight * sy;
    double top = guiY(y) * guiScale();
    if (valign() == VAlign::Middle) top -= blockH / 2;
    if (valign() == VAlign::Bottom) top -= blockH;
    const Rgb c = colour();
    const Uint8 a = alphaByte(alpha());
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string_view ln = lines[li];
        double pen = guiX(x) * guiScale();
        if (halign() != HAlign::Left) {
            const double w = lineWidthPixels(f, ln) * sx;
            pen -= halign() == HAlign::Center ? w / 2 : w;
        }
        const double lineTop = top + static_cast<double>(li) * f.lineHeight * sy;
        if (software_)
            cachedLine(f, ln, pen, lineTop, sx, sy, c, a);
        else
            glyphRun(f, ln, pen, lineTop, sx, sy, c, a, nullptr, nullptr);
    }
}

bool SdlDrawing::drewText(std::string_view part) const {
    for (size_t i = 0; i < shownRunCount_; ++i)
        if (shownRuns_[i].find(part) != std::string::npos) return true;
    return false;
}
