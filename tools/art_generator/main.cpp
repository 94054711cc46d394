// The GUI's art generator: draws every packaged piece from vector shapes and writes PNGs.
// Usage: quorvane-art OUTPUT_FOLDER. The output depends on nothing but this code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "platform/sdl/sdl_drawing.h"
#include "race_art.h"
#include "shipyard_scenes.h"
#include "ui/ui_art.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The shared look: dark blue-grey panels, a bright rim lit from above. Panels are drawn light
// enough that the GUI's multiplying tints still read on them.
const Colour kRim = hex(0x8FA6BC);
const Colour kLit = hex(0xF2FAFF);
const Colour kBodyTop = hex(0x3C5066);
const Colour kBodyBottom = hex(0x1E2A38);
const Colour kInner = hex(0x5A7088);

std::string g_out;
int g_failures = 0;

void save(const std::string& name, const Canvas& c) {
    if (!writePngRgba(g_out + "/" + name, c.width(), c.height(), c.rgba())) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        ++g_failures;
    }
}

// ---- Button skin: caps and a middle piece sharing one vertical profile ----

constexpr double kSkinH = 363;
constexpr double kTop = 14, kBottom = 349, kRimW = 16;

void skinBody(Canvas& c, double x0, double x1, double chamTop, double chamBottom, bool leftEnd,
              bool rightEnd) {
    const double tl = leftEnd ? chamTop : 0, bl = leftEnd ? chamBottom : 0;
    const double tr = rightEnd ? chamTop : 0, br = rightEnd ? chamBottom : 0;
    c.fill(chamferRect(x0, kTop, x1, kBottom, tl, tr, br, bl), solid(kRim));
    const double i = kRimW;
    const double ix0 = leftEnd ? x0 + i : x0, ix1 = rightEnd ? x1 - i : x1;
    c.fill(chamferRect(ix0, kTop + i, ix1, kBottom - i, tl * 0.8, tr * 0.8, br * 0.7, bl * 0.7),
           linear({0, kTop}, kBodyTop, {0, kBottom}, kBodyBottom));
    // The lit edge along the top and a faint inner line above the bottom rim.
    c.fill(chamferRect(ix0 + (leftEnd ? tl * 0.6 : 0), kTop + i, ix1 - (rightEnd ? tr * 0.6 : 0),
                       kTop + i + 12, 0, 0, 0, 0),
           solid(mix(kLit, kBodyTop, 0.15)));
    c.fill(chamferRect(ix0 + (leftEnd ? bl * 0.7 : 0), kBottom - i - 26,
                       ix1 - (rightEnd ? br * 0.7 : 0), kBottom - i - 20, 0, 0, 0, 0),
           solid(hex(0x6E86A0, 0.7)));
}

void buttonSkin() {
    const double s = 0.5;  // pixels per art unit: 91 pixels high
    Canvas left(static_cast<int>(425 * s), static_cast<int>(kSkinH * s), s);
    skinBody(left, 18, 425, 96, 44, true, false);
    // A lit tab on the cap: the look of a console key.
    left.fill(chamferRect(40, 150, 58, 250, 0, 0, 0, 0), solid(mix(kLit, kRim, 0.3)));
    save("UIButtonLeft.png", left);

    Canvas right(static_cast<int>(425 * s), static_cast<int>(kSkinH * s), s);
    skinBody(right, 0, 407, 96, 44, false, true);
    right.fill(chamferRect(367, 150, 385, 250, 0, 0, 0, 0), solid(mix(kLit, kRim, 0.3)));
    save("UIButtonRight.png", right);

    Canvas middle(static_cast<int>(512 * s), static_cast<int>(kSkinH * s), s);
    skinBody(middle, 0, 512, 0, 0, false, false);
    save("UIButtonMiddle.png", middle);
}

// ---- Plates: a 1440 x 784 region at (48, 108) with 160-unit borders ----

void plate(const std::string& file, bool bracketed) {
    const double s = 0.5;
    Canvas c(static_cast<int>(1536 * s), static_cast<int>(1000 * s), s);
    const double x0 = 48, y0 = 108, x1 = 48 + 1440, y1 = 108 + 784;
    const double cham = bracketed ? 120 : 60;
    // Opaque: a panel hides what lies under it, and a software renderer copies it fastest.
    const Colour body = hex(0x44586E);
    const Colour bodyLow = hex(0x34475B);
    c.fill(chamferRect(x0 + 6, y0 + 6, x1 - 6, y1 - 6, cham, bracketed ? 40 : cham, cham,
                       bracketed ? 40 : cham),
           solid(hex(0xA9BCCC)));
    // The body: flat over the centre so that stretching it shows no bands.
    c.fill(chamferRect(x0 + 26, y0 + 26, x1 - 26, y1 - 26, cham * 0.85,
                       bracketed ? 30 : cham * 0.85, cham * 0.85, bracketed ? 30 : cham * 0.85),
           linear({0, y0 + 26}, body, {0, y0 + 160}, bodyLow));
    // Lit top edge between the corners.
    c.fill(chamferRect(x0 + 160, y0 + 26, x1 - 160, y0 + 44, 0, 0, 0, 0),
           solid(mix(kLit, body, 0.2)));
    if (bracketed) {
        // Corner brackets in the lit colour: the "corner" variant's mark.
        for (int corner = 0; corner < 4; ++corner) {
            const bool right = corner == 1 || corner == 2, bottom = corner >= 2;
            const double cx = right ? x1 - 50 : x0 + 50, cy = bottom ? y1 - 50 : y0 + 50;
            const double sx = right ? -1 : 1, sy = bottom ? -1 : 1;
            Contour arm{
                {cx, cy + sy * 110}, {cx, cy + sy * 30}, {cx + sx * 30, cy}, {cx + sx * 110, cy}};
            c.stroke(arm, 14, solid(kLit));
        }
    } else {
        // Small rivets in the corners.
        for (int corner = 0; corner < 4; ++corner) {
            const bool right = corner == 1 || corner == 2, bottom = corner >= 2;
            c.fill(circle(right ? x1 - 88 : x0 + 88, bottom ? y1 - 88 : y0 + 88, 12),
                   solid(mix(kLit, kRim, 0.4)));
        }
    }
    save(file, c);
}

// ---- Title backdrop ----

uint32_t g_seed = 20240611u;
double rnd() {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) / 16777216.0;
}

// Block letters for the title word, on a grid of 0..4 wide and 0..6 high, as strokes.
std::vector<Contour> letter(char ch) {
    switch (ch) {
        case 'Q':
            return {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}},
                    {{2.6, 4.6}, {4, 6.2}}};
        case 'U':
            return {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}};
        case 'O':
            return {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}};
        case 'R':
            return {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2}, {3, 3.2}, {0, 3.2}},
                    {{2.2, 3.2}, {4, 6}}};
        case 'V':
            return {{{0, 0}, {2, 6}, {4, 0}}};
        case 'A':
            return {{{0, 6}, {0, 1.5}, {1.5, 0}, {2.5, 0}, {4, 1.5}, {4, 6}}, {{0, 3.6}, {4, 3.6}}};
        case 'N':
            return {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}};
        case 'E':
            return {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}};
        default:
            return {};
    }
}

void titleBackdrop() {
    const double W = 1672, H = 941, s = 2.0;  // sharp on a 4K window
    Canvas c(static_cast<int>(W * s), static_cast<int>(H * s), s);
    c.fill(chamferRect(0, 0, W, H, 0, 0, 0, 0),
           linear({0, 0}, hex(0x050A14), {0, H}, hex(0x0B1626)));
    // Haze: two soft clouds in the faction blues.
    c.fill(chamferRect(0, 0, W, H, 0, 0, 0, 0),
           radial({W * 0.72, H * 0.32}, 620, hex(0x1F4A7A, 0.55), hex(0x1F4A7A, 0)));
    c.fill(chamferRect(0, 0, W, H, 0, 0, 0, 0),
           radial({W * 0.2, H * 0.75}, 520, hex(0x3B2A6E, 0.35), hex(0x3B2A6E, 0)));
    // Stars, deterministic.
    for (int i = 0; i < 700; ++i) {
        const double x = rnd() * W, y = rnd() * H, m = rnd();
        const double r = 0.5 + m * m * 1.8;
        const Colour col = mix(hex(0xBFD8FF), hex(0xFFF1D6), rnd());
        c.fill(circle(x, y, r, 10), solid(Colour{col.r, col.g, col.b, 0.35 + 0.65 * rnd()}));
    }
    // A planet rising at the bottom right, lit on its upper rim.
    const Pt pc{W * 0.86, H * 1.32};
    const double pr = 560;
    c.fill(circle(pc.x, pc.y, pr + 18, 256),
           radial(pc, pr + 18, hex(0x4FA8FF, 0.0), hex(0x4FA8FF, 0.5)));
    c.fill(circle(pc.x, pc.y, pr, 256),
           linear({pc.x - 300, pc.y - pr}, hex(0x1D3550), {pc.x + 200, pc.y - 200}, hex(0x070D18)));
    c.stroke(circle(pc.x, pc.y, pr - 3, 256), 4, solid(hex(0x9FD6FF, 0.8)), true);
    // A thin orbit line and a HUD frame.
    Contour orbit;
    for (int i = 0; i <= 200; ++i) {
        const double a = kPi * (0.95 + 0.7 * i / 200.0);
        orbit.push_back({W * 0.55 + std::cos(a) * 900, H * 0.95 + std::sin(a) * 260});
    }
    c.stroke(orbit, 2, solid(hex(0x5FDCEB, 0.35)));
    const Colour hud = hex(0x5FDCEB, 0.45);
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner % 2 == 1, bottom = corner >= 2;
        const double cx = right ? W - 40 : 40, cy = bottom ? H - 40 : 40;
        const double sx = right ? -1 : 1, sy = bottom ? -1 : 1;
        c.stroke({{cx, cy + sy * 90}, {cx, cy}, {cx + sx * 90, cy}}, 3, solid(hud));
    }
    // The title word, centred in the upper third, with a glow behind it.
    const std::string word = "QUORVANE";
    const double u = 16, gap = 2.2 * u, lw = 4 * u;
    const double total = word.size() * lw + (word.size() - 1) * gap;
    const double ox = (W - total) / 2, oy = H * 0.26;
    c.fill(chamferRect(0, 0, W, H, 0, 0, 0, 0),
           radial({W / 2, oy + 3 * u}, total * 0.6, hex(0x5FDCEB, 0.18), hex(0x5FDCEB, 0)));
    for (size_t i = 0; i < word.size(); ++i) {
        const double lx = ox + i * (lw + gap);
        for (const Contour& part : letter(word[i])) {
            Contour p;
            for (Pt q : part) p.push_back({lx + q.x * u, oy + q.y * u});
            c.stroke(p, 0.9 * u + 6, solid(hex(0x5FDCEB, 0.35)));
            c.stroke(p, 0.9 * u, linear({0, oy}, hex(0xFFFFFF), {0, oy + 6 * u}, hex(0xA9D8F0)));
        }
    }
    // A rule under the word.
    c.fill(chamferRect(ox, oy + 6 * u + 34, ox + total, oy + 6 * u + 38, 0, 0, 0, 0),
           linear({ox, 0}, hex(0x5FDCEB, 0), {ox + total / 2, 0}, hex(0x5FDCEB, 0.9)));
    c.fill(chamferRect(ox + total / 2, oy + 6 * u + 34, ox + total, oy + 6 * u + 38, 0, 0, 0, 0),
           linear({ox + total / 2, 0}, hex(0x5FDCEB, 0.9), {ox + total, 0}, hex(0x5FDCEB, 0)));
    save("TitleScreen.png", c);
}

// ---- Granite backdrop: dark speckled stone behind menus and the lobby ----

// A whole-number hash of a lattice point, 0..1.
double grain(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Value noise: the lattice hashes blended smoothly between the points of a cell.
double smoothNoise(double x, double y, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = grain(x0, y0, seed) * (1 - sx) + grain(x0 + 1, y0, seed) * sx;
    const double bottom = grain(x0, y0 + 1, seed) * (1 - sx) + grain(x0 + 1, y0 + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

void granite() {
    const double W = 1280, H = 720, s = 0.5;
    Canvas c(static_cast<int>(W * s), static_cast<int>(H * s), s);
    const Colour dark = hex(0x10161E), mid = hex(0x26313D), light = hex(0x4A5866);
    c.fill(chamferRect(0, 0, W, H, 0, 0, 0, 0), [=](double x, double y) {
        // Broad clouds, then fine crystals, then rare bright flecks.
        const double cloud =
            smoothNoise(x / 160, y / 160, 1) * 0.6 + smoothNoise(x / 48, y / 48, 2) * 0.4;
        const double crystal = grain(int(x / 3), int(y / 3), 3);
        Colour col = mix(dark, mid, cloud);
        if (crystal > 0.93) col = mix(col, light, (crystal - 0.93) / 0.07);
        if (crystal < 0.05) col = mix(col, hex(0x06090D), 0.6);
        return col;
    });
    save("UIGranite.png", c);
}

// ---- Starry backdrop: deep space behind the galaxy map ----

void starry() {
    const double W = 1280, H = 720, s = 1;
    Canvas c(static_cast<int>(W * s), static_cast<int>(H * s), s);
    const Colour deep = hex(0x02040A), haze = hex(0x0B1426), dust = hex(0x1A1030);
    c.fill(chamferRect(0, 0, W, H, 0, 0, 0, 0), [=](double x, double y) {
        // Faint nebular haze in two tints over near-black.
        const double cloud =
            smoothNoise(x / 220, y / 220, 11) * 0.65 + smoothNoise(x / 70, y / 70, 12) * 0.35;
        const double tint = smoothNoise(x / 400, y / 400, 13);
        Colour col = mix(deep, mix(haze, dust, tint), std::max(0.0, cloud - 0.35) * 0.9);
        return col;
    });
    // Stars: many faint points, fewer bright ones with a soft halo, from a fixed sequence.
    uint32_t state = 0x5EED5u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 1400; ++i) {
        const double x = next() * W, y = next() * H, b = next();
        const double r = 0.35 + b * b * 1.1;
        const Colour warm = hex(0xFFE8C8), cold = hex(0xC8DCFF);
        const Colour col = mix(cold, warm, next());
        if (b > 0.92)
            c.fill(circle(x, y, r * 3.2, 16),
                   radial({x, y}, r * 3.2, Colour{col.r, col.g, col.b, 0.35},
                          Colour{col.r, col.g, col.b, 0}));
        c.fill(circle(x, y, r, 8), solid(Colour{col.r, col.g, col.b, 0.35 + 0.65 * b}));
    }
    save("Starry.png", c);
}

// ---- Ships, structures and scaffolds, each with three paint layers ----

struct Layers {
    std::vector<Contour> hull, trim, highlight;
};

Layers shipShape(const std::string& code, double S) {
    // Facing right, centred; S is the art size (32).
    const double c = S / 2;
    const int kind = code == "BAT"    ? 0
                     : code[0] == 'C' ? 1
                     : code[0] == 'D' ? 2
                     : code[1] == 'D' ? 3
                     : code[0] == 'F' ? 4
                                      : 5;
    const int grade = code.size() == 3 && code[2] >= '1' && code[2] <= '9' ? code[2] - '1' : 2;
    const double len = S * (0.55 + 0.07 * grade + (kind == 0 ? 0.3 : 0));
    const double half = std::min(S * 0.47, len / 2);
    const double wing = S * (kind == 0   ? 0.36
                             : kind == 1 ? 0.26
                             : kind == 2 ? 0.2
                             : kind == 3 ? 0.3
                             : kind == 4 ? 0.34
                                         : 0.18) +
                        grade * 0.6;
    Layers l;
    const double nose = c + half, tail = c - half;
    l.hull.push_back({{nose, c},
                      {c + half * 0.2, c - wing * 0.45},
                      {tail + half * 0.3, c - wing},
                      {tail, c - wing * 0.55},
                      {tail + half * 0.15, c},
                      {tail, c + wing * 0.55},
                      {tail + half * 0.3, c + wing},
                      {c + half * 0.2, c + wing * 0.45}});
    if (kind == 1) l.hull.push_back(circle(c - half * 0.2, c, wing * 0.55, 20));
    const Contour fin{{tail + half * 0.3, c - wing},
                      {tail + half * 0.55, c - wing * 0.8},
                      {tail + half * 0.35, c - wing * 0.45},
                      {tail, c - wing * 0.55}};
    l.trim.push_back(fin);
    Contour lower;
    for (auto it = fin.rbegin(); it != fin.rend(); ++it) lower.push_back({it->x, 2 * c - it->y});
    l.trim.push_back(lower);
    l.highlight.push_back({{nose - half * 0.15, c},
                           {c + half * 0.1, c - wing * 0.16},
                           {c - half * 0.25, c},
                           {c + half * 0.1, c + wing * 0.16}});
    return l;
}

Layers structureShape(const std::string& code, double S, bool scaffold) {
    const double c = S / 2;
    const int idx =
        static_cast<int>((code[0] * 7 + code[1] * 3 + (code.size() > 2 ? code[2] : 0)) % 5);
    const int sides = 4 + idx;
    Layers l;
    const double r = S * 0.42;
    if (scaffold) {
        // Open framework: a ring of struts with the core missing.
        Contour outer = star(c, c, r, 0, sides, 0), inner = star(c, c, r * 0.82, 0, sides, 0);
        l.hull.push_back(outer);
        l.hull.push_back(reversed(inner));
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * kPi * i / sides - kPi / 2;
            const double x = c + std::cos(a) * r * 0.6, y = c + std::sin(a) * r * 0.6;
            l.trim.push_back(circle(x, y, S * 0.04, 8));
        }
        l.highlight.push_back(circle(c, c, S * 0.06, 12));
        return l;
    }
    l.hull.push_back(star(c, c, r, 0, sides, 0));
    l.trim.push_back(star(c, c, r * 0.72, 0, sides, 180.0 / sides));
    l.trim.push_back(reversed(star(c, c, r * 0.56, 0, sides, 180.0 / sides)));
    l.highlight.push_back(star(c, c, r * 0.32, idx % 2 ? r * 0.16 : 0, idx % 2 ? sides : sides, 0));
    return l;
}

void paintedArt(const std::string& name, const Layers& l, double S) {
    const double s = 2;  // twice the art size: sharp on a 4K map
    const int px = static_cast<int>(S * s);
    // The art itself: hull grey, trim and highlight in the default faction colours.
    Canvas art(px, px, s);
    art.fill(l.hull, solid(hex(0xA8B4C2)));
    art.fill(l.trim, solid(hex(0x50AAFF)));
    art.fill(l.highlight, solid(hex(0xF2FAFF)));
    save(name + ".png", art);
    // The paint companion: three white layers for the three tints, a frame each.
    Canvas paint(px * 3, px, s);
    auto at = [&](const std::vector<Contour>& cs, int frame) {
        std::vector<Contour> moved;
        for (Contour c : cs) {
            for (Pt& p : c) p.x += frame * S;
            moved.push_back(c);
        }
        return moved;
    };
    // The main layer carries a little shading so that a flat tint still shows form.
    paint.fill(at(l.hull, 0), linear({0, 0}, hex(0xFFFFFF), {0, S}, hex(0xB8B8B8)));
    paint.fill(at(l.trim, 1), solid(hex(0xFFFFFF)));
    paint.fill(at(l.highlight, 2), solid(hex(0xFFFFFF)));
    save("Paint_" + name + ".png", paint);
}

// ---- Star bodies and flares for the galaxy map ----

// Eight frames of a star's disc (194 pixels across in a 256 frame), its surface churning a
// little from frame to frame; drawn in the colour itself, the map tints them by brightness.
void starBody(const std::string& name, uint32_t base, uint32_t highlight) {
    const int frames = 8;
    const double F = 256, R = 97;
    Canvas c(static_cast<int>(F * frames), static_cast<int>(F), 1);
    const Colour b = hex(base), h = hex(highlight), limb = mix(hex(base), hex(0x000000), 0.35);
    for (int f = 0; f < frames; ++f) {
        const double cx = F * f + F / 2, cy = F / 2;
        const double turn = 2 * kPi * f / frames;
        c.fill(circle(cx, cy, R, 96), [=](double x, double y) {
            const double dx = (x - cx) / R, dy = (y - cy) / R;
            const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            // Cells drift on a small circle, so the strip loops without a jump.
            const double ox = 3 * std::cos(turn), oy = 3 * std::sin(turn);
            const double cells = smoothNoise(dx * 9 + ox, dy * 9 + oy, 11) * 0.6 +
                                 smoothNoise(dx * 23 - oy, dy * 23 + ox, 12) * 0.4;
            Colour col = mix(h, b, std::pow(d, 1.6));
            col = mix(col, limb, std::pow(d, 6) * 0.8);
            return mix(col, cells > 0.55 ? h : limb, std::fabs(cells - 0.55) * 0.5);
        });
    }
    save("star-body-" + name + "-runtime-v1.png", c);
}

// A flare standing up from its base at (128, 248) of a 256 frame, about 230 across and high;
// pale, so the map's tint gives it the star's colour.
void flare(const std::string& kind) {
    const double F = 256, bx = 128, by = 248;
    Canvas c(static_cast<int>(F), static_cast<int>(F), 1);
    const Paint glow = linear({bx, by}, hex(0xFFFFFF, 0.95), {bx, by - 230}, hex(0xFFFFFF, 0.25));
    auto arc = [&](double halfWidth, double height, double bulge) {
        Contour line;
        for (int i = 0; i <= 40; ++i) {
            const double t = kPi * i / 40;
            line.push_back({bx - halfWidth * std::cos(t) * (1 + bulge * std::sin(t)),
                            by - height * std::sin(t)});
        }
        return line;
    };
    if (kind == "loop") {
        c.stroke(arc(100, 210, 0.12), 14, glow);
        c.stroke(arc(70, 150, 0.1), 8, solid(hex(0xFFFFFF, 0.5)));
    } else if (kind == "arch") {
        c.stroke(arc(112, 160, 0), 18, glow);
    } else if (kind == "jet") {
        c.fill(Contour{{bx - 34, by},
                       {bx - 8, by - 150},
                       {bx, by - 230},
                       {bx + 8, by - 150},
                       {bx + 34, by}},
               glow);
    } else if (kind == "fork") {
        c.stroke(Contour{{bx, by}, {bx, by - 120}, {bx - 60, by - 225}}, 16, glow);
        c.stroke(Contour{{bx, by - 120}, {bx + 55, by - 215}}, 12, glow);
    } else {
        for (int i = 0; i < 9; ++i) {
            const double a = kPi * (0.12 + 0.76 * i / 8);
            const double len = 120 + 100 * ((i * 5) % 9) / 8.0;
            c.stroke(Contour{{bx, by}, {bx - len * std::cos(a) * 0.5, by - len * std::sin(a)}}, 9,
                     glow);
        }
    }
    save("flare-" + kind + "-runtime-v1.png", c);
}

void starArt() {
    const struct {
        const char* name;
        uint32_t base, highlight;
    } colours[] = {{"amber", 0xFF972A, 0xFFECB4},         {"gold-white", 0xFFDE8E, 0xFFFFFF},
                   {"blue-white", 0x84CAFF, 0xFFFFFF},    {"crimson", 0xFF463E, 0xFFDCCE},
                   {"violet-white", 0xCD84FF, 0xFFE2FF},  {"cyan", 0x22E0EE, 0xDCFFFF},
                   {"emerald-white", 0x48DC64, 0xE1FFE8}, {"rose-magenta", 0xF2489A, 0xFFE0F2}};
    for (const auto& col : colours) starBody(col.name, col.base, col.highlight);
    for (const char* kind : {"loop", "arch", "jet", "fork", "burst"}) flare(kind);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-art OUTPUT_FOLDER\n");
        return 2;
    }
    g_out = argv[1];
    buttonSkin();
    plate("UIInventoryPlateCorner.png", true);
    plate("UIInventoryPlate.png", false);
    titleBackdrop();
    granite();
    drawRaceArt(save);
    drawShipyardScenes(save);
    starArt();
    starry();
    for (const SpriteSpec& spec : uiArtCatalogue()) {
        const std::string& n = spec.name;
        if (n.rfind("spr_Ship_", 0) == 0)
            paintedArt(n.substr(4), shipShape(n.substr(9), spec.width), spec.width);
        else if (n.rfind("spr_StructureScaffold_", 0) == 0)
            paintedArt(n.substr(4), structureShape(n.substr(22), spec.width, true), spec.width);
        else if (n.rfind("spr_Structure_", 0) == 0)
            paintedArt(n.substr(4), structureShape(n.substr(14), spec.width, false), spec.width);
    }
    return g_failures == 0 ? 0 : 1;
}
