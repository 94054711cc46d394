// The layout check: every screen state set-up at every window size, both menu sizes and every
// text size, through the real layout pass and one recorded frame whose text is measured with
// the real fonts at the window's pixel size.
#ifdef QV_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/sdl/sdl_drawing.h"
#include "screen_setups.h"
#include "screens_fixture.h"
#include "ui/layout_pass.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"
#include "ui/ui_startup.h"

namespace {

// Hits the screens still have, as "kind | set-up | subject". The list only ever shrinks: a hit
// not listed fails, and so does a listed one that no longer occurs.
const std::set<std::string> kKnownHits = {};

struct Box {
    double l = 0, t = 0, r = 0, b = 0;
    double cx() const { return (l + r) / 2; }
    double cy() const { return (t + b) / 2; }
};

// Overlapping by more than `slack` on both axes.
bool overlaps(const Box& a, const Box& b, double slack) {
    return std::min(a.r, b.r) - std::max(a.l, b.l) > slack &&
           std::min(a.b, b.b) - std::max(a.t, b.t) > slack;
}
bool inside(const Box& in, const Box& out, double slack) {
    return in.l >= out.l - slack && in.r <= out.r + slack && in.t >= out.t - slack &&
           in.b <= out.b + slack;
}
bool holds(const Box& b, double x, double y) {
    return x >= b.l && x <= b.r && y >= b.t && y <= b.b;
}

// The fonts as the window opens them: from the assets, at the GUI scale's pixel size.
RecordingDrawing::TextSize realMetrics(const std::string& font, double scale,
                                       std::string_view text) {
    static std::unique_ptr<SdlDrawing> sdl =
        makeOffscreenSdlDrawing(64, 64, QV_SOURCE_DIR "/assets", false);
    static std::map<std::string, int> fonts;
    if (!sdl) return {};
    int id = -1;
    if (font != "default") {
        auto it = fonts.find(font);
        if (it == fonts.end()) {
            const size_t at = font.rfind('@');
            it = fonts
                     .emplace(font,
                              sdl->loadFont(font.substr(0, at), std::atoi(font.c_str() + at + 1)))
                     .first;
        }
        id = it->second;
    }
    sdl->setGuiScale(scale);
    sdl->setFont(id);
    return {sdl->textWidth(text), sdl->textHeight(text)};
}

struct Piece {
    // A frame is an outline around a panel: a panel for what is drawn in it, hiding nothing.
    enum Kind { Text, Cover, Frame } kind = Text;
    Box box;
    std::string text;
    // Text: its letters' size in window pixels.
    double pixels = 0;
    // Drawn on the map's world layer, under the whole GUI.
    bool world = false;
    // Text cut by the edge of the surface it was drawn into: scrolled partly out of sight.
    bool clipped = false;
};

// The art's size and origin by name, from the catalogue the window loads.
const SpriteSpec* artSpec(const std::string& name) {
    static const std::map<std::string, const SpriteSpec*> byName = [] {
        std::map<std::string, const SpriteSpec*> m;
        for (const SpriteSpec& s : uiArtCatalogue()) m.emplace(s.name, &s);
        return m;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

// The frame's log as boxes in GUI units: texts; the opaque fills, plates and art that cover
// what lies under them; and the outlines that frame a panel. Whatever goes into a surface is
// left out (it is drawn elsewhere).
// `surfaces`: the size of each surface whose pieces are placed where it is drawn.
std::vector<Piece> pieces(const std::vector<std::string>& log, double scale,
                          const std::map<int, Box>& surfaces) {
    std::vector<Piece> out;
    std::map<int, std::vector<Piece>> drawnInto;
    std::vector<Piece>* into = &out;
    bool view = false;
    double vl = 0, vt = 0, vs = 1;
    bool window = true;
    auto gx = [&](double x) { return view ? (x - vl) / vs : x; };
    auto gy = [&](double y) { return view ? (y - vt) / vs : y; };
    size_t marked = 0;
    for (const std::string& l : log) {
        // What the lines before pushed was drawn in the view as it still stands.
        for (; marked < out.size(); ++marked) out[marked].world = view;
        if (l.rfind("view off", 0) == 0) {
            view = false;
        } else if (l.rfind("view ", 0) == 0) {
            view = std::sscanf(l.c_str(), "view %lf,%lf s%lf", &vl, &vt, &vs) == 3 && vs > 0;
        } else if (l.rfind("target ", 0) == 0) {
            window = l == "target -1";
            const int target = std::atoi(l.c_str() + 7);
            into = window ? &out : surfaces.count(target) ? &drawnInto[target] : nullptr;
        } else if (l.rfind("draw surface ", 0) == 0) {
            int id = -1;
            double x = 0, y = 0;
            if (!window || std::sscanf(l.c_str(), "draw surface %d at %lf,%lf", &id, &x, &y) != 3 ||
                !surfaces.count(id))
                continue;
            const Box& size = surfaces.at(id);
            const Box clip{x, y, x + size.r, y + size.b};
            // What lies past the surface's edges is cut off: a text only partly in it is
            // scrolled partly out of sight, a cover is seen as far as it reaches.
            for (Piece q : drawnInto[id]) {
                q.box = {q.box.l + x, q.box.t + y, q.box.r + x, q.box.b + y};
                if (q.kind == Piece::Text && !inside(q.box, clip, 0.5)) q.clipped = true;
                q.box = {std::max(q.box.l, clip.l), std::max(q.box.t, clip.t),
                         std::min(q.box.r, clip.r), std::min(q.box.b, clip.b)};
                if (q.box.r > q.box.l && q.box.b > q.box.t) out.push_back(q);
            }
            drawnInto[id].clear();
        } else if (into == nullptr) {
            continue;
        } else if (l.rfind("text \"", 0) == 0) {
            const size_t end = l.rfind("\" at ");
            std::string text;
            for (size_t i = 6; i < end; ++i) {
                if (l[i] == '\\' && i + 1 < end && l[i + 1] == 'n') {
                    text += '\n';
                    ++i;
                } else {
                    text += l[i];
                }
            }
            double x = 0, y = 0, sx = 1, sy = 1, a = 1;
            char font[256] = {}, align[64] = {}, colour[16] = {};
            if (std::sscanf(l.c_str() + end + 1, " at %lf,%lf s%lf,%lf %255s %63s %15s a%lf", &x,
                            &y, &sx, &sy, font, align, colour, &a) != 8)
                continue;
            if (!(a > 0.05) || text.find_first_not_of(" \n") == std::string::npos) continue;
            const RecordingDrawing::TextSize m = realMetrics(font, scale, text);
            const double k = view ? 1 / vs : 1;
            const double w = m.width * std::abs(sx) * k, h = m.height * std::abs(sy) * k;
            const std::string a2 = align;
            double left = gx(x), top = gy(y);
            if (a2.rfind("center", 0) == 0) left -= w / 2;
            if (a2.rfind("right", 0) == 0) left -= w;
            if (a2.find(",middle") != std::string::npos) top -= h / 2;
            if (a2.find(",bottom") != std::string::npos) top -= h;
            const std::string f = font;
            const double size = f == "default" ? 10 : std::atof(f.c_str() + f.rfind('@') + 1);
            into->push_back({Piece::Text,
                             {left, top, left + w, top + h},
                             text,
                             size * std::abs(sy) * k * scale});
        } else if (l.rfind("fill ", 0) == 0 || l.rfind("rect ", 0) == 0) {
            // A solid fill covers what lies under it; an outline only frames it.
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0, a = 0;
            char colour[16] = {};
            if (std::sscanf(l.c_str() + 5, "%lf,%lf %lf,%lf %15s a%lf", &x1, &y1, &x2, &y2, colour,
                            &a) == 6 &&
                a >= 0.5)
                into->push_back({l[0] == 'f' ? Piece::Cover : Piece::Frame,
                                 {gx(x1), gy(y1), gx(x2), gy(y2)},
                                 "",
                                 0});
        } else if (l.rfind("sprite ", 0) == 0) {
            const size_t at = l.find(" at ");
            double x = 0, y = 0, sx = 1, sy = 1, r = 0, a = 0;
            char tint[16] = {};
            const std::string art = l.substr(7, l.find(' ', 7) - 7);
            const SpriteSpec* spec = artSpec(art);
            if (spec == nullptr || at == std::string::npos ||
                std::sscanf(l.c_str() + at, " at %lf,%lf s%lf,%lf r%lf %15s a%lf", &x, &y, &sx, &sy,
                            &r, tint, &a) != 7 ||
                !(a >= 0.5) || std::abs(r) > 0.01)
                continue;
            const double left = x - spec->originX * std::abs(sx),
                         top = y - spec->originY * std::abs(sy);
            const double right = left + spec->width * std::abs(sx),
                         bottom = top + spec->height * std::abs(sy);
            into->push_back({Piece::Cover, {gx(left), gy(top), gx(right), gy(bottom)}, art, 0});
        } else if (l.rfind("part ", 0) == 0) {
            const size_t to = l.find(" to ");
            double x = 0, y = 0, w = 0, h = 0, a = 0;
            char tint[16] = {};
            if (to == std::string::npos ||
                std::sscanf(l.c_str() + to, " to %lf,%lf %lfx%lf %15s a%lf", &x, &y, &w, &h, tint,
                            &a) != 6 ||
                !(a >= 0.5))
                continue;
            // The slices of one plate or skin, drawn one after another, are one piece.
            const std::string art = l.substr(5, l.find(' ', 5) - 5);
            const Box box{gx(x), gy(y), gx(x + w), gy(y + h)};
            if (!into->empty() && into->back().kind == Piece::Cover && into->back().text == art) {
                Box& u = into->back().box;
                u = {std::min(u.l, box.l), std::min(u.t, box.t), std::max(u.r, box.r),
                     std::max(u.b, box.b)};
            } else {
                into->push_back({Piece::Cover, box, art, 0});
            }
        }
    }
    for (; marked < out.size(); ++marked) out[marked].world = view;
    return out;
}

std::string shortText(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? '#' : c;
    return out.size() > 48 ? out.substr(0, 45) + "..." : out;
}

Box boxOf(const VisibleButton& b) {
    return {b.x, b.y, b.x + b.width, b.y + b.height};
}

struct Sweep {
    // Key -> the cases it was seen in.
    std::map<std::string, int> hits;
    // Key -> the first case it was seen in.
    std::map<std::string, std::string> first;
    int cases = 0;
    void hit(const std::string& kind, const std::string& setUp, const std::string& subject) {
        seen.insert(kind + " | " + setUp + " | " + subject);
    }
    std::set<std::string> seen;
};

// One case: the hits of the frame the set-up lays out and draws.
void check(Sweep& s, const ScreenSetUp& c, int w, int h, int menu, int textSize) {
    ScreensGame t;
    t.d.width = w;
    t.d.height = h;
    t.d.metrics = realMetrics;
    t.ui().MenuSize = menu;
    t.ui().TextSize = textSize;
    scr_UIFontSetTextSize(t.g, textSize);
    c.setUp(t);
    // Two frames a second apart: whatever slides in has settled.
    for (int frame = 0; frame < 2; ++frame) {
        t.t->platform.clock_.advanceUs(1000000);
        uiLayoutFrameBegin(t.g);
        scr_UpdateLayout(t.g);
    }
    scr_UpdateLayout(t.g);
    // The world layer and the GUI over it, as the window draws a frame.
    t.d.log.clear();
    scr_ApplicationDraw(t.g);
    const double scale = t.d.guiScale();
    const double gw = t.ui().GUIWidth, gh = t.ui().GUIHeight;
    std::map<int, Box> surfaces;
    if (t.ui().ReaderSurface >= 0)
        surfaces[t.ui().ReaderSurface] = {0, 0, double(t.ui().ReaderSurfaceWidth),
                                          double(t.ui().ReaderSurfaceHeight)};
    const std::vector<Piece> drawn = pieces(t.d.log, scale, surfaces);
    std::vector<VisibleButton> buttons;
    uiVisibleButtons(t.g, 1, buttons);

    // QV_LAYOUT_SWEEP_DUMP="set-up|width|menu|text" prints that case's frame and buttons.
    if (const char* dump = std::getenv("QV_LAYOUT_SWEEP_DUMP");
        dump != nullptr && c.name + "|" + std::to_string(w) + "|" + std::to_string(menu) + "|" +
                                   std::to_string(textSize) ==
                               dump) {
        for (const std::string& l : t.d.log) std::printf("%s\n", l.c_str());
        for (const VisibleButton& b : buttons)
            std::printf("button \"%s\" %g,%g %gx%g\n", b.label.c_str(), b.x, b.y, b.width,
                        b.height);
    }
    s.seen.clear();
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j)
            if (overlaps(boxOf(buttons[i]), boxOf(buttons[j]), 0.5))
                s.hit("buttons overlap", c.name, buttons[i].label + " / " + buttons[j].label);

    for (const VisibleButton& b : buttons) {
        const Box box = boxOf(b);
        // Where the button was drawn: its label's text inside its box.
        // A label of several lines is drawn line by line: its first line stands for it.
        const std::string first = b.label.substr(0, b.label.find('\n'));
        // The topmost such label is the one in sight.
        size_t at = drawn.size();
        for (size_t i = drawn.size(); i-- > 0 && at == drawn.size();)
            if (drawn[i].kind == Piece::Text && holds(box, drawn[i].box.cx(), drawn[i].box.cy()) &&
                (drawn[i].text == b.label || drawn[i].text == first || b.label.empty()))
                at = i;
        if (at == drawn.size()) {
            s.hit("button hidden", c.name, first + " (not drawn)");
            continue;
        }
        for (size_t i = at + 1; i < drawn.size(); ++i)
            if (drawn[i].kind == Piece::Cover && holds(drawn[i].box, box.cx(), box.cy()) &&
                !inside(drawn[i].box, box, 1)) {
                s.hit("button hidden", c.name, first);
                break;
            }
        // Standing across the edge of a panel or art drawn before it: neither on it (as on
        // its own plate) nor beside it, nor its own skin.
        for (size_t i = 0; i < at; ++i) {
            const Piece& q = drawn[i];
            if (q.kind == Piece::Text || q.world || !overlaps(box, q.box, 1) ||
                inside(box, q.box, 1) || inside(q.box, box, 1))
                continue;
            // Art across the whole window's width is the backdrop the screen stands on (the
            // title's picture, letterboxed on a taller window), not a panel.
            if (q.box.l <= 1 && q.box.r >= gw - 1) continue;
            // What a later plate or panel under the whole button hides is not beside it.
            if (std::any_of(drawn.begin() + long(i) + 1, drawn.begin() + long(at),
                            [&](const Piece& u) {
                                return u.kind == Piece::Cover && inside(box, u.box, 1);
                            }))
                continue;
            s.hit("button past panel", c.name, first + " / " + (q.text.empty() ? "panel" : q.text));
        }
    }

    const Box windowBox{0, 0, gw, gh};
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Piece& p = drawn[i];
        if (p.kind != Piece::Text || p.clipped || !overlaps(p.box, windowBox, 0)) continue;
        // A text a later piece covers whole is not seen.
        if (std::any_of(drawn.begin() + long(i) + 1, drawn.end(), [&](const Piece& q) {
                return q.kind == Piece::Cover && inside(p.box, q.box, 0);
            }))
            continue;
        const std::string text = shortText(p.text);
        if (!inside(p.box, windowBox, 1)) s.hit("text past window", c.name, text);
        // Its panel: the smallest piece drawn before it under its first letter that is more
        // than a strip behind one line.
        const Box* panel = nullptr;
        const double lineHeight =
            (p.box.b - p.box.t) / double(1 + std::count(p.text.begin(), p.text.end(), '\n'));
        for (size_t j = 0; j < i; ++j) {
            const Box& q = drawn[j].box;
            if (drawn[j].kind == Piece::Text || drawn[j].world != p.world ||
                !holds(q, p.box.l + 1, p.box.t + lineHeight / 2) || q.b - q.t < 2 * lineHeight ||
                q.r - q.l < 4 * lineHeight)
                continue;
            if (panel == nullptr ||
                (q.r - q.l) * (q.b - q.t) < (panel->r - panel->l) * (panel->b - panel->t))
                panel = &q;
        }
        // A button's own texts are held to its box below.
        const bool onButton = std::any_of(
            buttons.begin(), buttons.end(),
            [&](const VisibleButton& b) { return holds(boxOf(b), p.box.cx(), p.box.cy()); });
        if (panel != nullptr && !onButton && !inside(p.box, *panel, 1))
            s.hit("text past panel", c.name, text);
        if (w != 1024 && p.pixels < 10.95) s.hit("small text", c.name, text);
        for (const VisibleButton& b : buttons) {
            const Box box = boxOf(b);
            if (!overlaps(p.box, box, 1) || inside(p.box, box, 1.5)) continue;
            if (p.text == b.label)
                s.hit("label past button", c.name, text);
            else
                s.hit("text under button", c.name, "\"" + text + "\" / " + b.label);
        }
    }
    for (const std::string& k : s.seen) {
        if (s.hits[k]++ == 0)
            s.first[k] = std::to_string(w) + "x" + std::to_string(h) + " menu " +
                         std::to_string(menu) + " text " + std::to_string(textSize);
    }
    ++s.cases;
}

TEST(LayoutSweep, EveryScreenIsClearAtEveryWindowMenuAndTextSize) {
    if (!makeOffscreenSdlDrawing(64, 64, QV_SOURCE_DIR "/assets", false))
        GTEST_SKIP() << "no SDL renderer";
    const std::pair<int, int> windows[] = {{1024, 768}, {1280, 720},  {1366, 768},
                                           {1600, 900}, {1920, 1080}, {2560, 1440}};
    Sweep s;
    std::vector<ScreenSetUp> setUps = screenSetUps();
    setUps.insert(setUps.end(), titleSetUps().begin(), titleSetUps().end());
    for (const ScreenSetUp& c : setUps)
        for (const auto& [w, h] : windows)
            for (int menu : {1, 2})
                for (int text : {0, 1, 2}) check(s, c, w, h, menu, text);

    std::map<std::string, int> byKind, byScreen;
    for (const auto& [key, n] : s.hits) {
        byKind[key.substr(0, key.find(" | "))] += n;
        const size_t a = key.find(" | ") + 3;
        byScreen[key.substr(a, key.find(" | ", a) - a)] += n;
    }
    if (std::getenv("QV_LAYOUT_SWEEP_REPORT") != nullptr) {
        std::printf("%d cases (%zu set-ups)\n", s.cases, setUps.size());
        for (const auto& [k, n] : byKind) std::printf("kind %s: %d\n", k.c_str(), n);
        for (const auto& [k, n] : byScreen) std::printf("screen %s: %d\n", k.c_str(), n);
        for (const auto& [k, n] : s.hits)
            std::printf("  %4d \"%s\", (first %s)\n", n, k.c_str(), s.first[k].c_str());
    }
    for (const auto& [key, n] : s.hits)
        EXPECT_TRUE(kKnownHits.count(key)) << "new layout hit (in " << n << " cases): " << key;
    for (const std::string& key : kKnownHits)
        EXPECT_TRUE(s.hits.count(key)) << "no longer a hit, take it off the list: " << key;
}

}  // namespace
#endif
