#include "platform/sdl/builtin_face.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Strokes of the characters 33 to 126 on a grid of columns 0-4 and rows 0-8 (capitals from
// row 0, small letters from row 2, the baseline at row 6, descenders to row 8). A stroke is a
// run of "xy" digit pairs joined by straight lines; a single pair is a dot; spaces part strokes.
constexpr std::string_view kStrokes[94] = {
    "2024 26",                           // !
    "1011 3031",                         // "
    "1115 3135 0242 0444",               // #
    "4111021333443505 2026",             // $
    "4006 0010110100 3545463635",        // %
    "4612112031320405162644",            // &
    "2021",                              // '
    "30121436",                          // (
    "10323416",                          // )
    "2125 0244 0442",                    // *
    "2125 0343",                         // +
    "252617",                            // ,
    "0343",                              // -
    "26",                                // .
    "4006",                              // /
    "103041453616050110 3115",           // 0
    "112026 1636",                       // 1
    "01103041420646",                    // 2
    "01103041423313 334445361605",       // 3
    "36300444",                          // 4
    "4000033344453606",                  // 5
    "30100105163645443303",              // 6
    "004016",                            // 7
    "13020110304142331304051636454433",  // 8
    "43130201103041453616",              // 9
    "22 25",                             // :
    "22 252617",                         // ;
    "410345",                            // <
    "0242 0444",                         // =
    "014305",                            // >
    "01103041422324 26",                 // ?
    "4441301001051646 42222444",         // @
    "0602204246 0444",                   // A
    "00063645443303 0030414233",         // B
    "4130100105163645",                  // C
    "00062644422000",                    // D
    "40000646 0333",                     // E
    "400006 0333",                       // F
    "41301001051636454323",              // G
    "0006 4046 0343",                    // H
    "1030 2026 1636",                    // I
    "3035261605 2040",                   // J
    "0006 4004 1346",                    // K
    "000646",                            // L
    "0600234046",                        // M
    "06004640",                          // N
    "103041453616050110",                // O
    "06003041423303",                    // P
    "103041453616050110 2446",           // Q
    "06003041423303 2346",               // R
    "413010010213334445361605",          // S
    "0040 2026",                         // T
    "000516364540",                      // U
    "002640",                            // V
    "0016233640",                        // W
    "0046 4006",                         // X
    "002340 2326",                       // Y
    "00400646",                          // Z
    "30101636",                          // [
    "0046",                              // backslash
    "10303616",                          // ]
    "022042",                            // ^
    "0747",                              // _
    "1021",                              // `
    "12324346 4414051646",               // a
    "00063645433202",                    // b
    "421203051646",                      // c
    "40461605031242",                    // d
    "044443321203051646",                // e
    "30201116 0232",                     // f
    "42473808 45361605031242",           // g
    "0600 0312324346",                   // h
    "2226 20",                           // i
    "3237281807 30",                     // j
    "0006 420446",                       // k
    "10202536",                          // l
    "0602 03122326 23324346",            // m
    "0602 0312324346",                   // n
    "123243453616050312",                // o
    "08023243453606",                    // p
    "48421203051646",                    // q
    "0602 042242",                       // r
    "4212031434453606",                  // s
    "10152646 0232",                     // t
    "0205163645 4246",                   // u
    "022642",                            // v
    "0216243642",                        // w
    "0246 4206",                         // x
    "0226 422618",                       // y
    "02420646",                          // z
    "30212213242536",                    // {
    "2027",                              // |
    "10212233242516",                    // }
    "03123443",                          // ~
};

struct Segment {
    double x1, y1, x2, y2;
};

double distanceTo(const Segment& s, double px, double py) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

}  // namespace

BuiltInGlyph builtInGlyph(uint32_t cp, int pixelSize) {
    const int px = std::max(1, pixelSize);
    BuiltInGlyph g;
    g.width = std::max(2, px * 6 / 10);
    if (cp <= 32) return g;
    g.height = px;
    g.alpha.assign(static_cast<size_t>(g.width) * px, 0);
    if (cp > 126) {
        // Outside ASCII: an open box, enough to place and read the layout.
        const int w = std::max(1, g.width - std::max(1, px / 8));
        const int h = std::max(2, px * 7 / 10);
        const int t = std::max(1, px / 10);
        const int top = std::max(0, px - h - std::max(1, px / 10));
        for (int y = top; y < std::min(px, top + h); ++y)
            for (int x = 0; x < w; ++x)
                if (y < top + t || y >= top + h - t || x < t || x >= w - t)
                    g.alpha[static_cast<size_t>(y) * g.width + x] = 255;
        return g;
    }
    // Ten grid units to the line: one above the capitals, one below the descenders. Grid
    // points land on pixel centres so that thin strokes stay sharp at small sizes.
    const double u = px / 10.0;
    const double half = std::max(1.0, 0.85 * u) / 2;
    auto at = [&](char c, double margin) { return std::round(margin + (c - '0') * u) + 0.5; };
    std::vector<Segment> segments;
    const std::string_view strokes = kStrokes[cp - 33];
    for (size_t i = 0; i < strokes.size();) {
        size_t end = strokes.find(' ', i);
        if (end == std::string_view::npos) end = strokes.size();
        const std::string_view s = strokes.substr(i, end - i);
        // A dot is a stroke from a point to itself.
        for (size_t k = 0; k + 1 < s.size(); k += 2) {
            const size_t n = k + 3 < s.size() ? k + 2 : k;
            if (n == k && k > 0) break;
            segments.push_back(
                {at(s[k], 0.4 * u), at(s[k + 1], u), at(s[n], 0.4 * u), at(s[n + 1], u)});
        }
        i = end + 1;
    }
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < g.width; ++x) {
            double d = 1e9;
            for (const Segment& s : segments) d = std::min(d, distanceTo(s, x + 0.5, y + 0.5));
            const double cover = std::clamp(half + 0.5 - d, 0.0, 1.0);
            g.alpha[static_cast<size_t>(y) * g.width + x] =
                static_cast<uint8_t>(std::lround(cover * 255));
        }
    return g;
}
