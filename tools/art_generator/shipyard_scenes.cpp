// Each race's orbital dock, lit in its colours, a half-plated hull in the cradle and its
// sigil on the finished plates. The open water on the left is where the game's tugs pass;
// the right is mostly behind the rules panel, so the detail sits left of centre.
#include "shipyard_scenes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "race_art.h"

namespace {

constexpr int kRaces = 21;
constexpr double kW = 1280, kH = 720;

uint32_t g_state = 1;
double rnd() {
    g_state = g_state * 1664525u + 1013904223u;
    return (g_state >> 8) / 16777216.0;
}

Contour rect(double x0, double y0, double x1, double y1) {
    return chamferRect(x0, y0, x1, y1, 0, 0, 0, 0);
}

Colour shade(uint32_t rgb, double toBlack) {
    return mix(hex(rgb), hex(0x000000), toBlack);
}
Colour tintOf(uint32_t rgb, double toWhite, double alpha = 1) {
    Colour c = mix(hex(rgb), hex(0xFFFFFF), toWhite);
    c.a = alpha;
    return c;
}

void backdrop(Canvas& c, const RaceColours& rc) {
    c.fill(rect(0, 0, kW, kH), linear({0, 0}, shade(rc.sky, 0.1), {0, kH}, hex(0x020408)));
    c.fill(rect(0, 0, kW, kH),
           radial({260 + rnd() * 280, 150 + rnd() * 120}, 560, hex(rc.main, 0.2), hex(rc.main, 0)));
    c.fill(rect(0, 0, kW, kH), radial({1040, 110}, 420, hex(rc.accent, 0.1), hex(rc.accent, 0)));
    for (int i = 0; i < 260; ++i) {
        const double x = rnd() * kW, y = rnd() * kH * 0.8, b = rnd();
        c.fill(circle(x, y, 0.6 + b * b * 1.4, 8), solid(hex(0xFFFFFF, 0.2 + 0.7 * b)));
    }
    // The world the dock orbits, its lit limb along the bottom.
    const double px = 300 + rnd() * 260;
    c.fill(circle(px, 1330, 760, 160),
           linear({px, 570}, shade(rc.main, 0.45), {px, 900}, shade(rc.main, 0.92)));
    c.stroke(circle(px, 1330, 762, 160), 5, solid(tintOf(rc.accent, 0.3, 0.55)), true);
}

// A beam with a truss along it: the dock's upper or lower chord.
void beam(Canvas& c, double x0, double x1, double y, double depth, const RaceColours& rc) {
    c.fill(rect(x0, y - 10, x1, y + 10),
           linear({0, y - 10}, hex(0x8E9CA8), {0, y + 10}, hex(0x3A4652)));
    const double y2 = y + depth;
    c.fill(rect(x0, y2 - 5, x1, y2 + 5), solid(hex(0x4C5966)));
    Contour zig;
    for (double x = x0; x <= x1; x += 40) {
        zig.push_back({x, y + 10});
        zig.push_back({x + 20, y2 - 5});
    }
    c.stroke(zig, 3, solid(hex(0x6A7886)));
    for (double x = x0 + 30; x < x1; x += 90) {
        c.fill(circle(x, y, 16, 16), radial({x, y}, 16, hex(rc.accent, 0.55), hex(rc.accent, 0)));
        c.fill(circle(x, y, 3, 10), solid(tintOf(rc.accent, 0.6)));
    }
}

void hull(Canvas& c, double xt, double xn, double yc, int row, const RaceColours& rc) {
    const double hh = 84 + rnd() * 18;
    const Contour shape{{xt, yc - hh * 0.7},  {xt + 90, yc - hh},   {xn - 190, yc - hh},
                        {xn, yc - hh * 0.12}, {xn, yc + hh * 0.12}, {xn - 190, yc + hh},
                        {xt + 90, yc + hh},   {xt, yc + hh * 0.7}};
    // The bare frame first, then the plates laid over the rear two thirds.
    c.fill(shape, solid(hex(0x0C1118, 0.85)));
    c.stroke(shape, 4, solid(hex(0x7C8A96)), true);
    const double plated = xt + (xn - xt) * (0.55 + rnd() * 0.12);
    // The upper edge of the outline at x; the lower one mirrors it about the keel.
    auto edge = [&](double x) {
        if (x < xt + 90) return yc - hh * (0.7 + 0.3 * (x - xt) / 90);
        if (x > xn - 190) return yc - hh + hh * 0.88 * (x - (xn - 190)) / 190;
        return yc - hh;
    };
    for (double x = xt + 40; x < xn - 40; x += 38)
        c.stroke({{x, edge(x) + 4}, {x, 2 * yc - edge(x) - 4}}, 3, solid(hex(0x5E6C78)));
    c.fill(chamferRect(xt + 6, yc - hh + 8, plated, yc + hh - 8, 40, 0, 0, 40),
           linear({0, yc - hh}, tintOf(rc.main, 0.35), {0, yc + hh}, shade(rc.main, 0.6)));
    for (double x = xt + 70; x < plated; x += 64)
        c.stroke({{x, yc - hh + 12}, {x, yc + hh - 12}}, 2, solid(shade(rc.main, 0.75)));
    c.stroke({{xt + 20, yc - 8}, {plated - 10, yc - 8}}, 4, solid(tintOf(rc.accent, 0.2, 0.8)));
    drawRaceSigil(c, row, xt + 150, yc + 24, 34);
    // Engines at the stern, cold, and welding sparks at the edge of the plating.
    c.fill(rect(xt - 46, yc - 52, xt, yc + 52), solid(hex(0x39434E)));
    for (int k = -1; k <= 1; ++k)
        c.fill(circle(xt - 46, yc + k * 32, 12, 20), solid(hex(0x1A2028)));
    for (int k = 0; k < 7; ++k) {
        const double sx = plated + rnd() * 14 - 7, sy = yc - hh + 20 + rnd() * (2 * hh - 40);
        c.fill(circle(sx, sy, 10, 14), radial({sx, sy}, 10, hex(0xFFF2C0, 0.8), hex(0xFFB040, 0)));
        c.fill(circle(sx, sy, 2, 8), solid(hex(0xFFFFFF)));
    }
}

void scene(const std::function<void(const std::string&, const Canvas&)>& save, int row) {
    const RaceColours rc = raceColours(row);
    g_state = 9001u + uint32_t(row) * 7919u;
    Canvas c(int(kW * 0.75), int(kH * 0.75), 0.75);
    backdrop(c, rc);
    const double top = 150 + rnd() * 40, bottom = 470 + rnd() * 30;
    const double yc = (top + bottom) / 2 + 12;
    const double left = 40, right = 1240;
    // Pylons hold the two chords apart; their count follows the race.
    const int pylons = 3 + row % 3;
    for (int k = 0; k < pylons; ++k) {
        const double x = left + 60 + (right - left - 120) * k / (pylons - 1);
        c.fill(rect(x - 11, top, x + 11, bottom + 40),
               linear({x - 11, 0}, hex(0x56636F), {x + 11, 0}, hex(0x27303A)));
    }
    hull(c, 210 + rnd() * 40, 980 + rnd() * 60, yc, row, rc);
    beam(c, left, right, top, 34, rc);
    beam(c, left, right, bottom, 34, rc);
    // Cranes reaching down from the upper chord to the hull.
    for (int k = 0; k < 3; ++k) {
        const double x = 320 + k * 230 + rnd() * 40;
        c.stroke({{x, top + 40}, {x + 30, top + 80}, {x + 30, yc - 100}}, 4, solid(hex(0x9AA6B0)));
        c.fill(circle(x + 30, yc - 98, 5, 12), solid(tintOf(rc.accent, 0.4)));
    }
    char name[40];
    std::snprintf(name, sizeof name, "shipyard-race-%02d-v1.png", row + 1);
    save(name, c);
}

}  // namespace

void drawShipyardScenes(const std::function<void(const std::string&, const Canvas&)>& save) {
    for (int row = 0; row < kRaces; ++row) scene(save, row);
}
