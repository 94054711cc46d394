// The races' art: an emblem pair per race, and the representative, civilization and lobby
// preview strips. Every race has its own colours and sigil, so each reads at a glance.
#include "race_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Size of kLooks and the number of races in each sheet. At the scales in drawRaceArt both sheet
// widths come to 8064 pixels, so a 22nd race would give 8448 and pass the 8192 limit. Raising it
// without adding a table row still compiles: std::array zero-fills the missing row, giving black
// colours, a Shield, Domes and no eyes.
constexpr int kRaces = 21;

// How a race looks: its colours, the sigil of its emblem and the features of its people and
// their cities.
enum class Sigil {
    Shield,
    Network,
    Crystal,
    Dune,
    Beacon,
    Coin,
    Horns,
    Feather,
    Peaks,
    Crescent,
    Blades,
    Fangs,
    Spiral,
    Gear,
    Claws,
    Mask,
    Hood,
    Sun,
    Eyes,
    Wisp,
    Bolt
};
// Picks the building silhouette in civilization(). The switch there has no default, so a new value
// needs its own case, or the city shows only its lit windows.
enum class City { Domes, Spires, Shards, Blocks, Towers, Arches };

// The rows of kLooks fill this by position, so a field added or moved here shifts the values in
// all of them. The five flags at the end are the easiest to mix up: horns, crest, spikes, hood,
// visor.
struct RaceLook {
    uint32_t main, accent, sky;
    Sigil sigil;
    City city;
    // With 1 or 2, representative() draws that many pairs, one below the other. With 3 it draws a
    // single eye above one pair. A visor takes precedence, and the count is then not read.
    int eyes;      // 1 to 3 pairs, or 3 for a single row of three
    // Used directly as units of the 400 by 300 representative frame, so 62 makes a head 124 units
    // wide.
    double headW;  // head half width, of 100
    double headH;  // head half height
    // The flags are independent and may be combined, as Duskreavers do with spikes and hood.
    // Horns, crest and hood are drawn behind the head, spikes and visor over it.
    bool horns, crest, spikes, hood, visor;
};

// Race table order (row r = race id r + 1).
constexpr std::array<RaceLook, kRaces> kLooks{{
    {0x6FAE4A, 0xC9A45A, 0x1C2A16, Sigil::Shield, City::Domes, 1, 62, 58, false, true, false, false,
     false},  // Bastari
    {0x3FD4E6, 0x9FF4FF, 0x0D2230, Sigil::Network, City::Blocks, 1, 50, 60, false, false, false,
     false, true},  // Unity
    {0xB07CFF, 0xE6D2FF, 0x1C1230, Sigil::Crystal, City::Shards, 1, 48, 66, false, false, true,
     false, false},  // Arclith
    {0xE89A4A, 0xF6D6A0, 0x2E1C0E, Sigil::Dune, City::Domes, 1, 44, 62, false, false, false, true,
     false},  // Dorvani
    {0xF2C94C, 0xFFF3C0, 0x221C0A, Sigil::Beacon, City::Towers, 1, 50, 60, false, false, false,
     false, false},  // Watchlight Coalition
    {0xB8D85A, 0xF4E27A, 0x1A2410, Sigil::Coin, City::Blocks, 1, 56, 54, false, false, false, false,
     false},  // Acquisition Combine
    {0xE0533F, 0xF2B27A, 0x2A0E0A, Sigil::Horns, City::Blocks, 1, 66, 56, true, false, false, false,
     false},  // Gorvak
    {0x36C2A8, 0xC8FFF0, 0x0A2420, Sigil::Feather, City::Spires, 1, 42, 60, false, true, false,
     false, false},  // Vaelis
    {0x9C8F7E, 0xD8CDB8, 0x1E1A16, Sigil::Peaks, City::Blocks, 1, 64, 56, false, false, false,
     false, false},  // Stonebound League
    {0x8FB8E8, 0xE4F0FF, 0x0C1422, Sigil::Crescent, City::Spires, 1, 42, 64, false, false, false,
     true, false},  // Shyven
    {0xD2443C, 0xF0C85A, 0x240C0C, Sigil::Blades, City::Arches, 1, 50, 60, false, true, false,
     false, false},  // Praetori
    {0x9A3B6E, 0xE06A8A, 0x1A0A14, Sigil::Fangs, City::Spires, 1, 46, 60, false, false, true, true,
     false},  // Duskreavers
    {0xE05AD8, 0xFFC8FA, 0x1E0A22, Sigil::Spiral, City::Arches, 1, 46, 64, false, false, false,
     false, false},  // Veilborn
    {0xF08A2A, 0xFFD08A, 0x26160A, Sigil::Gear, City::Towers, 2, 58, 54, false, false, false, false,
     true},  // Tarrakai
    {0xE8A93A, 0xFFE0A0, 0x241808, Sigil::Claws, City::Arches, 1, 48, 56, true, false, false, false,
     false},  // Vaskren
    {0x6A4CC8, 0xB8A8FF, 0x120C26, Sigil::Mask, City::Shards, 1, 50, 62, false, false, false, true,
     false},  // Noxari
    {0x6F8798, 0xC0D0DC, 0x0E1418, Sigil::Hood, City::Domes, 1, 48, 60, false, false, false, true,
     false},  // Unseen Accord
    {0xFFD23C, 0xFFF8D0, 0x2A1E06, Sigil::Sun, City::Towers, 1, 52, 58, false, true, false, false,
     false},  // Solari
    {0x2FB8A0, 0x9CF0FF, 0x082024, Sigil::Eyes, City::Spires, 3, 48, 66, false, false, false, false,
     false},  // Orath
    {0x9CE8B0, 0xE8FFF0, 0x0C1C14, Sigil::Wisp, City::Arches, 1, 44, 64, false, false, false, true,
     false},  // Wraithkin
    {0xA8B8C8, 0x5FDCEB, 0x10161C, Sigil::Bolt, City::Blocks, 1, 54, 58, false, false, false, false,
     true},  // Ironbound
}};

// The art strips show the races in this order: Wraithkin and Ironbound come before Orath.
int raceRowOfArtFrame(int frame) {
    // The mapping must stay a permutation of 0 to 20, so that each race gets exactly one frame: 18
    // gives row 19 (Wraithkin), 19 gives row 20 (Ironbound) and 20 gives row 18 (Orath). Only the
    // three strips use it; the emblem sheet runs in plain row order.
    switch (frame) {
        case 18:
            return 19;
        case 19:
            return 20;
        case 20:
            return 18;
        default:
            // Frames 0 to 17 equal their rows. Out-of-range values pass through unchecked, so the
            // caller must stay within 0 to kRaces - 1 before indexing kLooks.
            return frame;
    }
}

const Colour kDark = hex(0x141C28);
// Rim of the badge in both emblemFrame() and preview(). The banner pole in civilization() repeats
// the same value as a literal, so a change here does not reach it.
const Colour kRimLight = hex(0xC9D6E2);

// State shared by all random drawing. civilization() and preview() set it from the race row before
// their first rnd(), so a race's sequence does not depend on which frames were drawn earlier.
uint32_t g_seed = 777u;
// A linear congruential step that relies on unsigned wrap-around. The low 8 bits are dropped and
// the other 24 are divided by 2^24, so the result is at least 0 and always below 1. Seed 1000, for
// example, steps to 2678429223, which gives about 0.6236.
double rnd() {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) / 16777216.0;
}

// The points start at the right and run clockwise on screen, because y points down. The first
// point is not repeated at the end, so a stroked outline needs closed = true to join up.
Contour ellipse(double cx, double cy, double rx, double ry, int segments = 64) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * kPi * i / segments;
        c.push_back({cx + std::cos(a) * rx, cy + std::sin(a) * ry});
    }
    return c;
}

// Points of an arc from a0 to a1 (radians, y down: increasing angle turns clockwise on screen).
Contour arc(double cx, double cy, double r, double a0, double a1, int segments = 32) {
    Contour c;
    // Counts up to and including segments, so both end angles get a point and the result has
    // segments + 1 of them. When a1 is less than a0 the arc runs backwards, which band() uses for
    // its inner edge.
    for (int i = 0; i <= segments; ++i) {
        const double a = a0 + (a1 - a0) * i / segments;
        c.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return c;
}

// A closed band between two radii from a0 to a1: the shape of a crescent or a horn's sweep.
Contour band(double cx, double cy, double r0, double r1, double a0, double a1) {
    // The outer arc runs forwards and the inner one backwards, so the outline goes round once
    // without crossing itself. With r1 above r0 and a1 above a0 it is already clockwise, which is
    // why callers fill it without clockwise().
    Contour c = arc(cx, cy, r1, a0, a1);
    Contour in = arc(cx, cy, r0, a1, a0);
    c.insert(c.end(), in.begin(), in.end());
    return c;
}

// Fills the closed contour clockwise whichever way it was written, so unions stay filled.
Contour clockwise(Contour c) {
    // Sums the shoelace terms, which give twice the signed area; only the sign is needed. With y
    // down a positive sum means clockwise on screen: (0,0), (1,0), (1,1) goes right and then down,
    // and sums to 1.
    double area = 0;
    for (size_t k = 0; k < c.size(); ++k)
        area += c[k].x * c[(k + 1) % c.size()].y - c[(k + 1) % c.size()].x * c[k].y;
    // Contours with no area, including an empty one, come back unchanged. An empty one never
    // reaches the modulo above, as the loop does not run.
    return area < 0 ? reversed(c) : c;
}

// Draws on a canvas, mirrored about x = axis when asked: the right-hand emblem of a pair is
// the left one facing the other way.
struct Pen {
    Canvas& canvas;
    bool mirror;
    double axis;
    // Every shape of a sigil has to pass through here. One drawn on the canvas directly would stay
    // unmirrored while the rest of the sigil turned round.
    Contour at(const Contour& c) const { return mirror ? mirrorX(c, axis) : c; }
    void fill(const Contour& c, const Paint& p) { canvas.fill(at(c), p); }
    void fill(const std::vector<Contour>& cs, const Paint& p) {
        // Gathers the contours so that they reach the canvas in one fill. Crescent depends on
        // this: its reversed disc has to be filled together with the disc it bites into, not as a
        // shape of its own.
        std::vector<Contour> out;
        for (const Contour& c : cs) out.push_back(at(c));
        canvas.fill(out, p);
    }
    void stroke(const Contour& line, double w, const Paint& p, bool closed = false) {
        canvas.stroke(at(line), w, p, closed);
    }
};

// The race's sigil, centred at (cx, cy) within radius R, in `ink` with cut-outs in `cut`.
void sigil(Canvas& canvas, Sigil s, double cx, double cy, double R, Colour ink, Colour cut,
           bool mirror = false) {
    // The mirror axis is the sigil's own centre, so a mirrored sigil turns round in place.
    // Symmetrical ones such as Shield look the same either way, while Dune, Feather or Bolt
    // visibly change direction.
    Pen c{canvas, mirror, cx};
    // Most cut-outs are not holes but shapes painted over the ink in the second colour. Order
    // therefore matters within each case, and `cut` should suit the background. A fully
    // transparent `cut`, as representative() passes, leaves those places in plain ink.
    const Paint p = solid(ink), k = solid(cut);
    // There is no default, so a sigil added to the enum draws nothing until it has a case here.
    // Lengths are multiples of R, which lets one drawing serve from radius 20 on a banner to 130
    // behind a bust.
    switch (s) {
        case Sigil::Shield: {
            const Contour shield{{cx - R * 0.8, cy - R * 0.85}, {cx + R * 0.8, cy - R * 0.85},
                                 {cx + R * 0.8, cy - R * 0.1},  {cx + R * 0.45, cy + R * 0.6},
                                 {cx, cy + R * 0.95},           {cx - R * 0.45, cy + R * 0.6},
                                 {cx - R * 0.8, cy - R * 0.1}};
            c.fill(shield, p);
            // Scales: three rows of overlapping arcs.
            for (int row = 0; row < 3; ++row)
                for (int i = -1; i <= 1; ++i) {
                    // The shield narrows towards its point. In the last row, at 0.39R below the
                    // centre, its half width is about 0.55R, while a side scale would reach out to
                    // about 0.6R, so only the middle one is drawn.
                    if (row == 2 && i != 0) continue;
                    const double x = cx + i * R * 0.42 + (row % 2) * R * 0.0;
                    const double y = cy - R * 0.45 + row * R * 0.42;
                    c.stroke(arc(x, y, R * 0.2, 0.15 * kPi, 0.85 * kPi, 12), R * 0.09, k);
                }
            break;
        }
        case Sigil::Network: {
            const int n = 6;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * kPi * i / n - kPi / 2;
                const double x = cx + std::cos(a) * R * 0.72, y = cy + std::sin(a) * R * 0.72;
                // For the last node i + 1 is 6, a whole turn past node 0 and so the same point.
                // This closes the hexagon without a special case.
                const double a2 = 2 * kPi * (i + 1) / n - kPi / 2;
                c.stroke({{x, y}, {cx + std::cos(a2) * R * 0.72, cy + std::sin(a2) * R * 0.72}},
                         R * 0.08, p);
                c.stroke({{x, y}, {cx, cy}}, R * 0.08, p);
                c.fill(circle(x, y, R * 0.17, 24), p);
            }
            // Drawn after the loop so that the hub covers the inner ends of the six spokes. The
            // eye and pupil then go on top of it.
            c.fill(circle(cx, cy, R * 0.32, 32), p);
            c.fill(ellipse(cx, cy, R * 0.2, R * 0.12, 32), k);
            c.fill(circle(cx, cy, R * 0.08, 16), p);
            break;
        }
        case Sigil::Crystal: {
            // Each row holds tip x, tip y, half width and base x, all in units of R. The base x is
            // scaled again by 0.25 below: a tip at -0.5R stands on a base at -0.45 * 0.25, about
            // -0.11R, so the crystals fan out from a narrow foot.
            const double tips[][4] = {{0, -1.0, 0.22, 0.0},
                                      {-0.5, -0.6, 0.16, -0.45},
                                      {0.5, -0.6, 0.16, 0.45},
                                      {-0.8, -0.1, 0.12, -0.9},
                                      {0.8, -0.1, 0.12, 0.9}};
            for (const auto& t : tips) {
                const double bx = cx + t[3] * R * 0.25, by = cy + R * 0.75;
                const double tx = cx + t[0] * R, ty = cy + t[1] * R;
                const double w = t[2] * R;
                c.fill(clockwise({{tx, ty},
                                  {tx + w, ty + w * 1.4},
                                  {bx + w, by},
                                  {bx - w, by},
                                  {tx - w, ty + w * 1.4}}),
                       p);
                c.stroke({{tx, ty + w * 0.8}, {bx, by - w}}, R * 0.03, k);
            }
            c.fill(
                chamferRect(cx - R * 0.7, cy + R * 0.72, cx + R * 0.7, cy + R * 0.86, 0, 0, 0, 0),
                p);
            break;
        }
        case Sigil::Dune: {
            // Negative angles lie above the centre because y points down. The centre sits 1.25R
            // below cy and the outer radius is 1.25R, so the crest of this dune is exactly at cy,
            // and that of the second one 0.5R lower.
            c.fill(band(cx, cy + R * 1.25, R * 0.95, R * 1.25, -0.85 * kPi, -0.15 * kPi), p);
            c.fill(band(cx - R * 0.3, cy + R * 1.75, R * 1.05, R * 1.25, -0.8 * kPi, -0.35 * kPi),
                   p);
            // The arrow of the journey over the dunes.
            c.stroke({{cx - R * 0.7, cy - R * 0.35}, {cx + R * 0.55, cy - R * 0.35}}, R * 0.14, p);
            c.fill(clockwise({{cx + R * 0.9, cy - R * 0.35},
                              {cx + R * 0.45, cy - R * 0.7},
                              {cx + R * 0.45, cy}}),
                   p);
            break;
        }
        case Sigil::Beacon: {
            for (int i = 0; i < 8; ++i) {
                const double a = 2 * kPi * i / 8;
                c.stroke({{cx + std::cos(a) * R * 0.62, cy + std::sin(a) * R * 0.62},
                          {cx + std::cos(a) * R * 0.95, cy + std::sin(a) * R * 0.95}},
                         R * 0.1, p);
            }
            c.fill(ellipse(cx, cy, R * 0.55, R * 0.34, 48), p);
            c.fill(circle(cx, cy, R * 0.24, 32), k);
            c.fill(circle(cx, cy, R * 0.12, 24), p);
            break;
        }
        case Sigil::Coin: {
            c.fill(circle(cx, cy, R * 0.9, 64), p);
            c.fill(reversed(circle(cx, cy, R * 0.72, 64)), p);
            // Painting the inner disc in the cut colour leaves a rim of 0.9R - 0.72R = 0.18R. The
            // star shapes must follow, or this disc would cover them.
            c.fill(circle(cx, cy, R * 0.72, 64), k);
            c.fill(star(cx, cy, R * 0.55, 0, 4, 0), p);
            c.fill(star(cx, cy, R * 0.22, 0, 4, 0), k);
            break;
        }
        case Sigil::Horns: {
            // Angle a mirrors to pi - a, so the range 0.5 to 1.55 pi here becomes -0.55 to 0.5 pi
            // for the other horn. Change both together to keep the pair symmetrical.
            c.fill(band(cx - R * 0.55, cy - R * 0.1, R * 0.3, R * 0.55, 0.5 * kPi, 1.55 * kPi), p);
            c.fill(band(cx + R * 0.55, cy - R * 0.1, R * 0.3, R * 0.55, -0.55 * kPi, 0.5 * kPi), p);
            c.fill(clockwise({{cx - R * 0.5, cy + R * 0.45},
                              {cx + R * 0.5, cy + R * 0.45},
                              {cx + R * 0.25, cy + R * 0.95},
                              {cx - R * 0.25, cy + R * 0.95}}),
                   p);
            c.fill(ellipse(cx, cy + R * 0.2, R * 0.35, R * 0.35, 32), p);
            break;
        }
        case Sigil::Feather: {
            const Contour vane{{cx + R * 0.55, cy - R * 0.95}, {cx + R * 0.35, cy - R * 0.2},
                               {cx - R * 0.2, cy + R * 0.5},   {cx - R * 0.55, cy + R * 0.6},
                               {cx - R * 0.4, cy + R * 0.1},   {cx + R * 0.05, cy - R * 0.55}};
            c.fill(clockwise(vane), p);
            c.stroke({{cx + R * 0.5, cy - R * 0.85}, {cx - R * 0.75, cy + R * 0.9}}, R * 0.07, k);
            for (int i = 1; i < 5; ++i) {
                const double t = i / 5.0;
                const double x = cx + R * (0.5 - 1.1 * t), y = cy + R * (-0.85 + 1.3 * t);
                c.stroke({{x, y}, {x + R * 0.28, y + R * 0.02}}, R * 0.04, k);
            }
            break;
        }
        case Sigil::Peaks: {
            c.fill(clockwise({{cx - R * 0.95, cy + R * 0.7},
                              {cx - R * 0.3, cy - R * 0.55},
                              {cx + R * 0.05, cy + R * 0.1},
                              {cx + R * 0.35, cy - R * 0.85},
                              {cx + R * 0.95, cy + R * 0.7}}),
                   p);
            c.fill(clockwise({{cx + R * 0.35, cy - R * 0.85},
                              {cx + R * 0.5, cy - R * 0.5},
                              {cx + R * 0.35, cy - R * 0.42},
                              {cx + R * 0.2, cy - R * 0.55}}),
                   k);
            c.fill(
                chamferRect(cx - R * 0.95, cy + R * 0.72, cx + R * 0.95, cy + R * 0.86, 0, 0, 0, 0),
                p);
            break;
        }
        case Sigil::Crescent: {
            // The second disc is shifted by about 0.42R. As 0.42R + 0.72R is more than 0.85R it
            // crosses the edge of the first, which leaves the crescent open at the upper right
            // instead of a ring.
            std::vector<Contour> moon{circle(cx, cy, R * 0.85, 64),
                                      reversed(circle(cx + R * 0.38, cy - R * 0.18, R * 0.72, 64))};
            c.fill(moon, p);
            c.fill(star(cx + R * 0.45, cy + R * 0.1, R * 0.2, R * 0.07, 4, 0), p);
            break;
        }
        case Sigil::Blades: {
            for (int side = -1; side <= 1; side += 2) {
                // Each blade leans 45 degrees to its side. (dx, dy) points from hilt to tip and
                // (nx, ny) across the blade, so the guard, at 2.6 half widths each way, and the
                // grip behind it follow from the angle alone.
                const double a = side * 0.25 * kPi;
                const double dx = std::sin(a), dy = -std::cos(a);
                const double nx = -dy, ny = dx;
                const Pt tip{cx + dx * R * 0.95, cy + dy * R * 0.95};
                const Pt base{cx - dx * R * 0.45, cy - dy * R * 0.45};
                const double w = R * 0.16;
                c.fill(clockwise({tip,
                                  {base.x + nx * w, base.y + ny * w},
                                  {base.x - nx * w, base.y - ny * w}}),
                       p);
                c.stroke({{base.x + nx * w * 2.6, base.y + ny * w * 2.6},
                          {base.x - nx * w * 2.6, base.y - ny * w * 2.6}},
                         R * 0.13, p);
                c.stroke({base, {cx - dx * R * 0.85, cy - dy * R * 0.85}}, R * 0.13, p);
            }
            break;
        }
        case Sigil::Fangs: {
            c.fill(band(cx, cy - R * 0.45, R * 0.75, R * 0.95, 0.1 * kPi, 0.9 * kPi), p);
            // The fangs start at 0.2R, about where the inner edge of the band above passes at that
            // x. Their roots merge into the band, since both are in ink.
            for (int side = -1; side <= 1; side += 2) {
                const double x = cx + side * R * 0.38;
                c.fill(clockwise({{x - R * 0.18, cy + R * 0.2},
                                  {x + R * 0.18, cy + R * 0.2},
                                  {x + side * R * 0.02, cy + R * 0.95}}),
                       p);
            }
            c.fill(clockwise({{cx - R * 0.35, cy - R * 0.75},
                              {cx + R * 0.35, cy - R * 0.75},
                              {cx, cy - R * 0.15}}),
                   p);
            break;
        }
        case Sigil::Spiral: {
            Contour line;
            for (int i = 0; i <= 160; ++i) {
                const double t = i / 160.0;
                // 4.2 pi is 2.1 turns, while the radius grows evenly from 0.08R to 0.93R. The 161
                // points keep the line smooth on the wide outer turn.
                const double a = t * 4.2 * kPi;
                const double r = R * (0.08 + 0.85 * t);
                line.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
            }
            c.stroke(line, R * 0.14, p);
            c.fill(circle(cx, cy, R * 0.1, 16), p);
            break;
        }
        case Sigil::Gear: {
            c.fill(star(cx, cy, R * 0.95, R * 0.72, 10, 0), p);
            // This disc is larger than the star's inner radius of 0.72R, so it fills the notches
            // to a round body and leaves teeth from 0.78R to 0.95R.
            c.fill(circle(cx, cy, R * 0.78, 64), p);
            c.fill(circle(cx, cy, R * 0.36, 48), k);
            c.fill(circle(cx, cy, R * 0.18, 24), p);
            break;
        }
        case Sigil::Claws: {
            for (int i = -1; i <= 1; ++i) {
                const double x = cx + i * R * 0.42;
                Contour claw{{x + R * 0.25, cy - R * 0.9},
                             {x + R * 0.12, cy - R * 0.1},
                             {x - R * 0.3, cy + R * 0.9},
                             {x - R * 0.05, cy - R * 0.1}};
                c.fill(clockwise(claw), p);
            }
            break;
        }
        case Sigil::Mask: {
            const Contour face{
                {cx - R * 0.85, cy - R * 0.45}, {cx, cy - R * 0.7},  {cx + R * 0.85, cy - R * 0.45},
                {cx + R * 0.6, cy + R * 0.5},   {cx, cy + R * 0.95}, {cx - R * 0.6, cy + R * 0.5}};
            c.fill(clockwise(face), p);
            // Closed eyes: they show nothing to an outsider.
            for (int side = -1; side <= 1; side += 2)
                c.stroke(
                    arc(cx + side * R * 0.36, cy - R * 0.12, R * 0.2, 0.1 * kPi, 0.9 * kPi, 12),
                    R * 0.09, k);
            c.stroke({{cx - R * 0.2, cy + R * 0.5}, {cx + R * 0.2, cy + R * 0.5}}, R * 0.07, k);
            break;
        }
        case Sigil::Hood: {
            const Contour hood{{cx, cy - R * 0.95},
                               {cx + R * 0.6, cy - R * 0.55},
                               {cx + R * 0.85, cy + R * 0.9},
                               {cx - R * 0.85, cy + R * 0.9},
                               {cx - R * 0.6, cy - R * 0.55}};
            c.fill(clockwise(hood), p);
            c.fill(ellipse(cx, cy + R * 0.05, R * 0.42, R * 0.5, 48), k);
            // A broken ring: seen only in part.
            c.stroke(arc(cx, cy + R * 0.05, R * 0.28, 0.15 * kPi, 0.85 * kPi, 16), R * 0.06, p);
            break;
        }
        case Sigil::Sun: {
            c.fill(star(cx, cy, R * 0.98, R * 0.58, 12, 0), p);
            c.fill(circle(cx, cy, R * 0.5, 48), k);
            c.fill(circle(cx, cy, R * 0.38, 48), p);
            break;
        }
        case Sigil::Eyes: {
            const double ys[] = {-0.45, 0.05, 0.55};
            const double xs[] = {0.0, -0.45, 0.45};
            for (int i = 0; i < 3; ++i) {
                // The first eye sits alone at -0.45R and the other two side by side at 0.15R, the
                // same one-above-two layout that representative() draws for three eyes.
                const double x = cx + xs[i] * R, y = cy + (i == 0 ? ys[0] : ys[1] + 0.1) * R;
                c.fill(ellipse(x, y, R * 0.36, R * 0.2, 40), p);
                c.fill(circle(x, y, R * 0.11, 24), k);
            }
            break;
        }
        case Sigil::Wisp: {
            Contour flame;
            for (int i = 0; i <= 40; ++i) {
                const double t = i / 40.0, a = t * 2 * kPi;
                // The radius swings between 0.40R and 0.50R three times per turn, which gives the
                // body of the flame its uneven edge. The pointed tongues filled next overlap it in
                // the same ink, so no seam shows.
                const double r = R * (0.45 + 0.05 * std::sin(a * 3));
                flame.push_back(
                    {cx + std::cos(a) * r * 0.9, cy + R * 0.35 + std::sin(a) * r * 0.8});
            }
            c.fill(flame, p);
            c.fill(clockwise({{cx - R * 0.42, cy + R * 0.2},
                              {cx - R * 0.1, cy - R * 0.95},
                              {cx + R * 0.05, cy - R * 0.3},
                              {cx + R * 0.35, cy - R * 0.7},
                              {cx + R * 0.42, cy + R * 0.2}}),
                   p);
            for (int side = -1; side <= 1; side += 2)
                c.fill(ellipse(cx + side * R * 0.18, cy + R * 0.3, R * 0.09, R * 0.14, 20), k);
            break;
        }
        case Sigil::Bolt: {
            c.fill(star(cx, cy, R * 0.92, 0, 6, 30), p);
            c.fill(reversed(star(cx, cy, R * 0.62, 0, 6, 30)), p);
            c.fill(star(cx, cy, R * 0.62, 0, 6, 30), k);
            // Half a face of circuits: one lit eye and its traces.
            c.fill(circle(cx + R * 0.15, cy - R * 0.05, R * 0.16, 24), p);
            c.stroke({{cx - R * 0.5, cy - R * 0.05}, {cx - R * 0.05, cy - R * 0.05}}, R * 0.07, p);
            c.stroke(
                {{cx - R * 0.3, cy + R * 0.3}, {cx + R * 0.3, cy + R * 0.3}, {cx + R * 0.4, cy}},
                R * 0.07, p);
            break;
        }
    }
}

// The second argument is the share of white, so 0 keeps the colour and 1 gives white; darker()
// does the same towards black. Both take the packed table value, not a Colour.
Colour lighter(uint32_t rgb, double t) {
    return mix(hex(rgb), hex(0xFFFFFF), t);
}
Colour darker(uint32_t rgb, double t) {
    return mix(hex(rgb), hex(0x000000), t);
}

// ---- Emblems: the plates' hexagonal badge with a ring and the race's sigil ----

void emblemFrame(Canvas& c, const RaceLook& look, double ox, bool right) {
    // Sizes are design units; the scale given to the Canvas turns 256 of them into 192 pixels.
    // `ox` is the left edge of the frame, and the largest radius, 122, stays inside the half width
    // of 128.
    constexpr double F = 256;
    const double cx = ox + F / 2, cy = F / 2;
    // The three hexagons are stacked from large to small, so each shows only as a border round the
    // next: 4 units of shadow, then 12 of light rim, then the face at 106.
    c.fill(star(cx, cy, 122, 0, 6, 0), solid(hex(0x0A0E14, 0.6)));
    c.fill(star(cx, cy, 118, 0, 6, 0), solid(kRimLight));
    c.fill(star(cx, cy, 106, 0, 6, 0), radial({cx, cy - 34}, 128, darker(look.main, 0.55), kDark));
    c.stroke(star(cx, cy, 94, 0, 6, 0), 7, solid(hex(look.main)), true);
    // The pair faces inward: the right-hand sigil is the left one mirrored, on an accent ring.
    sigil(c, look.sigil, cx, cy + 2, 62, lighter(look.main, 0.25), darker(look.main, 0.7), right);
    // Kept outside the sigil: a hexagon of radius 84 comes within about 73 units of the centre at
    // its flat sides, and the sigil is drawn with radius 62.
    c.stroke(star(cx, cy, 84, 0, 6, 0), 3, solid(hex(look.accent, 0.8)), true);
}

// ---- Representatives: a bust of one of the people against their colours ----

void representative(Canvas& c, const RaceLook& look, double ox) {
    // Works from back to front with opaque layers: background, faint sigil, body, head, face,
    // chest emblem. A moved step can vanish behind a later one. The background fills the whole
    // frame, and the faint sigil gets a fully transparent cut colour so that only its ink tints
    // the sky.
    constexpr double W = 400, H = 300;
    c.fill(chamferRect(ox, 0, ox + W, H, 0, 0, 0, 0),
           radial({ox + W / 2, H * 0.4}, 260, mix(hex(look.sky), hex(look.main), 0.35),
                  hex(look.sky)));
    // The race's sigil faint behind the figure.
    sigil(c, look.sigil, ox + W / 2, H * 0.42, 130, hex(look.main, 0.16), hex(look.sky, 0.0));
    const double cx = ox + W / 2, headY = 120;
    const Colour skin = mix(hex(look.main), hex(0x2A3440), 0.35);
    const Colour skinLit = lighter(look.main, 0.15);
    const Colour garb = darker(look.accent, 0.45);
    // Shoulders and collar.
    c.fill(ellipse(cx, H + 30, 150, 110, 80),
           linear({0, 200}, garb, {0, H}, darker(look.accent, 0.75)));
    c.fill(clockwise({{cx - 70, 230}, {cx + 70, 230}, {cx + 40, H}, {cx - 40, H}}),
           solid(darker(look.main, 0.5)));
    c.stroke(arc(cx, 196, 96, 0.18 * kPi, 0.82 * kPi, 32), 8, solid(hex(look.accent)));
    // Neck and head.
    c.fill(chamferRect(cx - 24, headY + 30, cx + 24, 215, 0, 0, 8, 8),
           solid(darker(look.main, 0.4)));
    const double hw = look.headW, hh = look.headH;
    // Comes before the head, so that the face covers the middle and only the surrounding cloth
    // shows. The hood grows with headW and headH and therefore fits any head in the table.
    if (look.hood) {
        c.fill(clockwise({{cx, headY - hh - 34},
                          {cx + hw + 34, headY - 10},
                          {cx + hw + 46, headY + hh + 50},
                          {cx - hw - 46, headY + hh + 50},
                          {cx - hw - 34, headY - 10}}),
               solid(darker(look.accent, 0.6)));
    }
    // The roots start 6 units inside the head's half width, and the head drawn later hides them.
    // Without that overlap the horns could appear to float beside the skull.
    if (look.horns) {
        for (int side = -1; side <= 1; side += 2) {
            const double hx = cx + side * (hw - 6);
            c.fill(clockwise({{hx, headY - hh * 0.5},
                              {hx + side * 46, headY - hh - 30},
                              {hx + side * 30, headY - hh * 0.2}}),
                   solid(hex(look.accent)));
        }
    }
    // Five plumes spread outwards, 14 units apart at the base and 22 at the tip. The middle one
    // rises 40 units above the head and each step outwards loses 10, so the outer pair rises 20.
    if (look.crest) {
        for (int i = -2; i <= 2; ++i)
            c.fill(clockwise({{cx + i * 14 - 9, headY - hh + 6},
                              {cx + i * 22, headY - hh - 40 + std::abs(i) * 10},
                              {cx + i * 14 + 9, headY - hh + 6}}),
                   solid(hex(look.accent)));
    }
    c.fill(ellipse(cx, headY, hw, hh, 72),
           linear({cx - hw, headY - hh}, skinLit, {cx + hw, headY + hh}, skin));
    // Drawn over the head, unlike the crest. The angles run from 1.1 to 1.9 pi, the upper half
    // when y points down, with the third spike straight up. Bases sit at 95 percent of the head's
    // outline so that no gap opens.
    if (look.spikes) {
        for (int i = 0; i < 5; ++i) {
            const double a = kPi * (1.1 + 0.2 * i);
            const double bx = cx + std::cos(a) * hw * 0.95, by = headY + std::sin(a) * hh * 0.95;
            c.fill(clockwise({{bx - 8, by + 6},
                              {cx + std::cos(a) * (hw + 34), headY + std::sin(a) * (hh + 34)},
                              {bx + 8, by + 6}}),
                   solid(lighter(look.accent, 0.2)));
        }
    }
    // Eyes: glowing in the accent colour.
    const Colour eye = lighter(look.accent, 0.3);
    // Tested first, so a visor replaces the eyes whatever the count says. The lit slit is drawn
    // inside the dark band and must come after it.
    if (look.visor) {
        c.fill(chamferRect(cx - hw * 0.8, headY - 16, cx + hw * 0.8, headY + 6, 8, 8, 8, 8),
               solid(hex(0x0A0E14)));
        c.fill(chamferRect(cx - hw * 0.7, headY - 10, cx + hw * 0.7, headY, 4, 4, 4, 4),
               solid(eye));
    } else if (look.eyes == 3) {
        c.fill(ellipse(cx, headY - hh * 0.45, 11, 7, 24), solid(eye));
        for (int side = -1; side <= 1; side += 2)
            c.fill(ellipse(cx + side * hw * 0.42, headY - 4, 12, 7, 24), solid(eye));
    } else {
        // A second row sits 20 units lower and is smaller, 8 by 4.5 instead of 11 by 6. A count of
        // 0 draws no eyes.
        for (int row = 0; row < look.eyes; ++row)
            for (int side = -1; side <= 1; side += 2)
                c.fill(ellipse(cx + side * hw * 0.4, headY - 6 + row * 20, 11 - row * 3,
                               6 - row * 1.5, 24),
                       solid(eye));
    }
    c.stroke({{cx - hw * 0.3, headY + hh * 0.55}, {cx + hw * 0.3, headY + hh * 0.55}}, 4,
             solid(darker(look.main, 0.6)));
    // A small emblem on the chest.
    sigil(c, look.sigil, cx, 262, 20, hex(look.accent), darker(look.accent, 0.7));
}

// ---- Civilizations: a skyline of the home world under its sky ----

void civilization(Canvas& c, const RaceLook& look, double ox, int race) {
    constexpr double W = 400, H = 300, ground = 232;
    c.fill(chamferRect(ox, 0, ox + W, H, 0, 0, 0, 0),
           linear({0, 0}, hex(look.sky), {0, ground}, mix(hex(look.sky), hex(look.main), 0.45)));
    // Has to precede the first rnd() of the frame. Stars, buildings and windows all draw from this
    // one sequence, so an added or removed call changes everything after it. Seeds here run from
    // 1000 to 2540 and in preview() from 5000 to 7620, so no two pictures share one.
    g_seed = 1000u + uint32_t(race) * 77u;
    for (int i = 0; i < 60; ++i)
        c.fill(circle(ox + rnd() * W, rnd() * ground * 0.6, 0.6 + rnd() * 1.2, 8),
               solid(hex(0xFFFFFF, 0.3 + rnd() * 0.5)));
    // A moon or a sun over the city.
    c.fill(circle(ox + 300, 64, 34, 48), solid(lighter(look.accent, 0.3)));
    // A slightly smaller disc shifted up and left over the first, which leaves the lower right
    // edge of the first visible as a shaded rim.
    c.fill(circle(ox + 290, 58, 30, 48),
           solid(mix(lighter(look.accent, 0.5), hex(look.sky), 0.15)));
    // The far row is blended with the sky so that it looks hazy, and the near row is darker. This
    // difference is what separates the two layers.
    const Colour far = mix(darker(look.main, 0.55), hex(look.sky), 0.4);
    const Colour near = darker(look.main, 0.7);
    const Colour lit = lighter(look.accent, 0.4);
    for (int layer = 0; layer < 2; ++layer) {
        const Colour body = layer == 0 ? far : near;
        const double base = layer == 0 ? ground - 6 : ground + 8;
        // The near layer starts 18 units further right than the far one. Starting left of the
        // frame keeps the skyline from opening with a gap.
        double x = ox - 10 + layer * 18;
        while (x < ox + W) {
            // Widths are 24 to 58 units. Heights are 70 to 150 in the far layer and 50 to 130 in
            // the near one, so the far buildings can show above the near ones.
            const double w = 24 + rnd() * 34, h = (layer == 0 ? 70 : 50) + rnd() * 80;
            switch (look.city) {
                case City::Domes:
                    // A whole ellipse centred on the base line; its lower half disappears when the
                    // ground is painted later.
                    c.fill(ellipse(x + w / 2, base, w / 2 + 8, h * 0.5, 40), solid(body));
                    break;
                case City::Spires:
                    c.fill(clockwise({{x, base}, {x + w / 2, base - h * 1.3}, {x + w, base}}),
                           solid(body));
                    break;
                case City::Shards:
                    c.fill(clockwise({{x, base},
                                      {x + w * 0.3, base - h},
                                      {x + w * 0.6, base - h * 0.7},
                                      {x + w, base}}),
                           solid(body));
                    break;
                case City::Blocks:
                    c.fill(chamferRect(x, base - h, x + w, base, 0, 0, 0, 0), solid(body));
                    break;
                case City::Towers:
                    c.fill(chamferRect(x + w * 0.3, base - h * 1.2, x + w * 0.7, base, 0, 0, 0, 0),
                           solid(body));
                    c.fill(chamferRect(x, base - h * 0.5, x + w, base, 6, 6, 0, 0), solid(body));
                    c.fill(circle(x + w / 2, base - h * 1.2 - 4, 4, 12), solid(lit));
                    break;
                case City::Arches:
                    // The inner ellipse is reversed to open the arch and must be in the same fill
                    // as the outer one. The smallest building, 24 wide and 50 high, still leaves
                    // inner radii of 6 and 28, so the opening never turns inside out.
                    c.fill({clockwise(ellipse(x + w / 2, base, w / 2 + 6, h * 0.8, 40)),
                            reversed(
                                clockwise(ellipse(x + w / 2, base, w / 2 - 6, h * 0.8 - 12, 40)))},
                           solid(body));
                    break;
            }
            // Lit windows on the near layer.
            if (layer == 1)
                for (int k = 0; k < 4; ++k)
                    c.fill(chamferRect(x + w * 0.3 + (k % 2) * w * 0.25,
                                       base - h * 0.25 - (k / 2) * 14,
                                       x + w * 0.3 + (k % 2) * w * 0.25 + 4,
                                       base - h * 0.25 - (k / 2) * 14 + 5, 0, 0, 0, 0),
                           solid(hex(look.accent, 0.55 + 0.4 * rnd())));
            // Moves on by at least 28 units, so the loop ends. The last building may cross the
            // right edge; in the strip the next frame's background then covers what sticks out.
            x += w + 4 + rnd() * 10;
        }
    }
    // Painted after the city on purpose: the near buildings stand on a base 8 units below this
    // line, and the ground hides their feet and the lower halves of the domes.
    c.fill(chamferRect(ox, ground, ox + W, H, 0, 0, 0, 0),
           linear({0, ground}, darker(look.main, 0.75), {0, H}, hex(0x05070A)));
    // The race's banner planted in front.
    c.stroke({{ox + 56, H - 20}, {ox + 56, 150}}, 4, solid(hex(0xC9D6E2)));
    c.fill(chamferRect(ox + 58, 150, ox + 118, 200, 0, 0, 0, 0), solid(darker(look.main, 0.35)));
    // (88, 175) is the middle of the banner cloth, which spans 58 to 118 and 150 to 200. Moving
    // the cloth means moving this too.
    sigil(c, look.sigil, ox + 88, 175, 20, lighter(look.main, 0.3), darker(look.main, 0.7));
}

// ---- Lobby preview: the race's emblem over its home star, its fleet passing ----

void preview(Canvas& c, const RaceLook& look, double ox, int race) {
    constexpr double W = 400, H = 220;
    c.fill(chamferRect(ox, 0, ox + W, H, 0, 0, 0, 0),
           linear({ox, 0}, hex(look.sky), {ox + W, H}, hex(0x05080E)));
    // A glow centred on the emblem. Its outer colour is the same main colour at zero opacity, so
    // it fades into the background without shifting in hue.
    c.fill(chamferRect(ox, 0, ox + W, H, 0, 0, 0, 0),
           radial({ox + 110, 110}, 170, hex(look.main, 0.35), hex(look.main, 0)));
    g_seed = 5000u + uint32_t(race) * 131u;
    for (int i = 0; i < 90; ++i)
        c.fill(circle(ox + rnd() * W, rnd() * H, 0.5 + rnd() * 1.1, 8),
               solid(hex(0xFFFFFF, 0.25 + rnd() * 0.6)));
    // The home world with its ring.
    c.fill(circle(ox + 300, 160, 70, 72), linear({ox + 240, 100}, lighter(look.main, 0.1),
                                                 {ox + 350, 220}, darker(look.main, 0.8)));
    // Stroked after the planet, so the whole ring passes in front of it. The closing flag joins
    // the last point to the first, which ellipse() leaves open.
    c.stroke(ellipse(ox + 300, 160, 110, 22, 72), 3, solid(hex(look.accent, 0.7)), true);
    // A small fleet crossing toward the world.
    for (int k = 0; k < 4; ++k) {
        const double sx = ox + 170 + k * 26, sy = 40 + k * 14;
        // An arrowhead with its nose 14 units ahead and a notch at the back. Later ships are 26
        // units further right and 14 lower, from (170, 40) to (248, 82).
        c.fill(clockwise({{sx + 14, sy}, {sx - 8, sy - 7}, {sx - 4, sy}, {sx - 8, sy + 7}}),
               solid(lighter(look.accent, 0.3)));
        c.stroke({{sx - 8, sy}, {sx - 26, sy}}, 2, solid(hex(look.main, 0.5)));
    }
    // The emblem large at the left.
    c.fill(star(ox + 110, 110, 86, 0, 6, 0), solid(kRimLight));
    c.fill(star(ox + 110, 110, 78, 0, 6, 0),
           radial({ox + 110, 90}, 90, darker(look.main, 0.55), kDark));
    c.stroke(star(ox + 110, 110, 69, 0, 6, 0), 5, solid(hex(look.main)), true);
    // Uses the same ink and cut colours as emblemFrame() and never mirrors, so it matches the left
    // emblem of the race's pair.
    sigil(c, look.sigil, ox + 110, 112, 46, lighter(look.main, 0.25), darker(look.main, 0.7));
}

}  // namespace

// Calls save four times, once per finished sheet. Each canvas is local and passed by reference, so
// the callback must write or copy it before returning. An empty function throws
// std::bad_function_call at the first sheet.
void drawRaceArt(const std::function<void(const std::string&, const Canvas&)>& save) {
    {
        // 192 pixels a frame: 42 frames stay inside an 8192-pixel texture.
        const double s = 0.75, F = 256;
        Canvas c(static_cast<int>(F * 2 * kRaces * s), static_cast<int>(F * s), s);
        // Pairs follow table order, left then right. Row 3, side 1 is column 7, which starts at 7
        // * 256 = 1792 units, or pixel 1344. Code that picks an emblem by column must not apply
        // the strips' frame order.
        for (int r = 0; r < kRaces; ++r)
            for (int side = 0; side < 2; ++side)
                emblemFrame(c, kLooks[size_t(r)], (2 * r + side) * F, side == 1);
        save("RaceMenuEmblems.png", c);
    }
    const double s = 0.96;  // 384 pixels a frame: 21 frames inside 8192 pixels
    Canvas reps(static_cast<int>(400 * kRaces * s), static_cast<int>(300 * s), s);
    Canvas civs(static_cast<int>(400 * kRaces * s), static_cast<int>(300 * s), s);
    // The height of 220 * 0.96 = 211.2 is cut to 211 pixels, while the other two strips come to
    // exactly 288.
    Canvas prev(static_cast<int>(400 * kRaces * s), static_cast<int>(220 * s), s);
    for (int frame = 0; frame < kRaces; ++frame) {
        // From here `frame` only sets the position. The look and the random seed both follow the
        // table row, so reordering the strips moves a race's picture without changing its stars or
        // skyline.
        const int race = raceRowOfArtFrame(frame);
        const RaceLook& look = kLooks[size_t(race)];
        representative(reps, look, frame * 400.0);
        civilization(civs, look, frame * 400.0, race);
        preview(prev, look, frame * 400.0, race);
    }
    save("RaceRepresentatives.png", reps);
    save("RaceCivilizations.png", civs);
    save("RaceLobbyPreview.png", prev);
}

// Takes a table row, which is the race id minus 1, not a strip frame. Out-of-range rows are
// clamped instead of rejected: -1 gives Bastari and 21 gives Ironbound.
RaceColours raceColours(int row) {
    const RaceLook& look = kLooks[size_t(std::clamp(row, 0, kRaces - 1))];
    return {look.main, look.accent, look.sky};
}

void drawRaceSigil(Canvas& c, int row, double cx, double cy, double R) {
    // The clamp runs on the signed value before the cast to size_t; a negative row cast first
    // would become a huge index. Only the bare sigil is drawn, in the emblem's colours and
    // unmirrored, so the caller supplies whatever lies behind it.
    const RaceLook& look = kLooks[size_t(std::clamp(row, 0, kRaces - 1))];
    sigil(c, look.sigil, cx, cy, R, lighter(look.main, 0.25), darker(look.main, 0.7));
}
