/*
 * Checks how the map splits the world into one cell per known star and fills each cell in the
 * colour of its star's style. TerritoryGame sets up a session and its stars, and its frame() calls
 * scr_TerritoryDraw with a SpyDrawing that keeps what was submitted. The cache held by the client
 * controller lives on from frame to frame, so tests draw several frames and compare its sites,
 * cells, queue and mesh. Cell work is limited by the test clock's timer, and a larger step per
 * read spreads it over more frames.
 */
#include "screens/map/territory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <tuple>

#include "game.h"
#include "platform/test_platform.h"

namespace {

constexpr double kSide = 3 * 1280;  // a galaxy of 3 by 3 sectors

// Keeps what each submission of a vertex list saw.
class SpyDrawing : public RecordingDrawing {
  public:
    struct Call {
        std::vector<Vertex> vertices;
        double alpha;
        Rgb colour;
    };
    // Alpha and colour are read at the moment of submission, because the draw puts the caller's
    // values back before it returns and a look after the frame would miss them. The list is
    // copied, so later frames cannot alter it.
    void drawVertices(const std::vector<Vertex>& triangles, BlendMode mode) override {
        calls.push_back({triangles, alpha(), colour()});
        RecordingDrawing::drawVertices(triangles, mode);
    }
    std::vector<Call> calls;
};

// The member order matters: g is built on p, and c refers into g.
struct TerritoryGame {
    TestPlatform p;
    Game g{p};
    SpyDrawing d;
    obj_ClientController& c = g.ClientController;
    double width = kSide, height = kSide;

    // A SessionPhase of 0 would stop the draw before it makes a cache. The campaign id and the
    // seat also decide whether a cache is kept or started afresh, so tests change them on purpose.
    TerritoryGame() {
        c.SessionPhase = 1;
        c.LocalPlayerID = 1;
        c.CampaignIDHigh = 7;
        c.CampaignIDLow = 9;
    }
    // A known star with current intel; its id is index + 1 unless given.
    int star(double x, double y, int owner = 0, int id = 0) {
        // Every array must grow together with StarCount, so that the returned index finds the same
        // star in each of them. An id of 0 counts as not given: the first star, index 0, gets id
        // 1.
        const int s = c.StarCount++;
        c.StarIDAR.push_back(id ? id : s + 1);
        c.StarKnownAR.push_back(true);
        c.StarIntelAR.push_back(true);
        c.StarXAR.push_back(x);
        c.StarYAR.push_back(y);
        c.StarOwnerAR.push_back(owner);
        return s;
    }
    // Only the record of submissions is cleared, not the cache. An empty calls list therefore
    // means that this frame submitted nothing.
    void frame(TerritoryRect v) {
        d.calls.clear();
        scr_TerritoryDraw(g, d, c.TerritoryCache, width, height, v.left, v.top, v.right, v.bottom);
    }
    void frame() { frame({-320, -320, width + 320, height + 320}); }
    // Needs a frame that got as far as making the cache; before that the pointer is null.
    const TerritoryCacheRecord& cache() const { return *c.TerritoryCache; }
    // Takes a site index, which equals the star index only while every earlier star made a site. A
    // star without a finite position makes none, so site 0 may belong to star 1.
    const TerritoryPolygon& cell(int site) const { return *cache().cells[size_t(site)]; }
    size_t drawnVertices() const { return d.calls.empty() ? 0 : d.calls.back().vertices.size(); }
};

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area. A
// unit square gives 0 + 1 + 1 + 0 = 2, so 1 after halving. The absolute value makes the winding
// irrelevant, and an empty cell gives 0.
double area(const TerritoryPolygon& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const TerritoryPoint& u = p[i];
        const TerritoryPoint& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) / 2;
}

// Inside or on the edge of a convex polygon of either winding.
bool contains(const TerritoryPolygon& p, double x, double y, double eps = 1e-6) {
    // Without this an empty cell would count as containing every point, since no edge would ever
    // set a sign.
    if (p.size() < 3) return false;
    bool pos = false, neg = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const TerritoryPoint& u = p[i];
        const TerritoryPoint& v = p[(i + 1) % p.size()];
        const double len = std::hypot(v.x - u.x, v.y - u.y);
        // Repeated corners give an edge of no length, which has no side and would divide by zero
        // below.
        if (len == 0) continue;
        // Dividing the cross product by the edge length gives a distance in world units, so eps
        // means the same for short and long edges. In a square from 0,0 to 2,2 the point 3,1 is at
        // +1 from the bottom edge and -1 from the right one; mixed signs mean outside.
        const double side = ((v.x - u.x) * (y - u.y) - (v.y - u.y) * (x - u.x)) / len;
        if (side > eps) pos = true;
        if (side < -eps) neg = true;
    }
    return !(pos && neg);
}

TEST(Territory, StylesAndColoursFollowIntelThenOwner) {
    struct Case {
        bool intel;
        int owner, local, style;
        Rgb colour;
    } cases[] = {
        {false, 1, 1, 0, {0x6E, 0x77, 0x84}},  // lost intel greys even the player's own
        {true, 0, 1, 3, {0x26, 0x99, 0x5A}},
        {true, 1, 1, 1, {0x23, 0x67, 0xDC}},
        {true, 2, 1, 2, {0xD2, 0x37, 0x41}},
        {true, 1, 0, 2, {0xD2, 0x37, 0x41}},  // no local seat: nobody's stars are own
        {true, 0, 0, 3, {0x26, 0x99, 0x5A}},
    };
    for (const Case& k : cases) {
        TerritoryGame t;
        t.c.LocalPlayerID = k.local;
        const int s = t.star(100, 100, k.owner);
        t.c.StarIntelAR[size_t(s)] = k.intel;
        EXPECT_EQ(scr_TerritoryStyle(t.g, s), k.style) << k.intel << k.owner << k.local;
        EXPECT_EQ(scr_TerritoryColor(k.style), k.colour);
    }
    // A style outside 0 to 3 falls back to the grey of lost intel.
    EXPECT_EQ(scr_TerritoryColor(9), (Rgb{0x6E, 0x77, 0x84}));
}

TEST(Territory, OneListAtFullOpacityWithDrawStateRestored) {
    TerritoryGame t;
    t.star(600, 600, 1);
    t.d.setAlpha(0.5);
    t.d.setColour({10, 20, 30});
    // The view ends at 1000, yet the corners expected below lie at 1280, because the clip runs
    // along whole sectors and not along the view itself.
    t.frame({0, 0, 1000, 1000});
    ASSERT_EQ(t.d.calls.size(), 1u);
    const SpyDrawing::Call& call = t.d.calls[0];
    EXPECT_EQ(call.alpha, 1);
    EXPECT_EQ(call.colour, (Rgb{255, 255, 255}));
    EXPECT_EQ(t.d.alpha(), 0.5);
    EXPECT_EQ(t.d.colour(), (Rgb{10, 20, 30}));
    // A single star's cell is the whole world, clipped to the view's sector: two triangles.
    ASSERT_EQ(call.vertices.size(), 6u);
    for (const Vertex& v : call.vertices) {
        EXPECT_EQ(v.colour, scr_TerritoryColor(1));
        EXPECT_EQ(v.alpha, 0.22);
        EXPECT_TRUE(v.x == 0 || v.x == 1280) << v.x;
        EXPECT_TRUE(v.y == 0 || v.y == 1280) << v.y;
    }
}

TEST(Territory, NothingWithoutARunningGameOrAKnownStar) {
    TerritoryGame t;
    t.star(600, 600);
    t.c.SessionPhase = 0;
    t.frame();
    EXPECT_FALSE(t.c.TerritoryCache);
    t.c.SessionPhase = 1;
    t.c.StarKnownAR[0] = false;
    t.frame();
    EXPECT_TRUE(t.d.calls.empty());
    // The cache exists by now but has no mesh, and its generation is still 0. That differs from
    // the -1 reported once the cache has been freed.
    EXPECT_FALSE(t.cache().buffer);
    EXPECT_EQ(territoryGeneration(t.g), 0);
    t.width = 0;
    t.c.StarKnownAR[0] = true;
    t.frame();
    EXPECT_TRUE(t.d.calls.empty());
}

TEST(Territory, CoincidentStarsGiveTheCellToTheLowerId) {
    TerritoryGame t;
    // Index order and id order disagree: the id decides.
    t.star(1500, 1500, 2, 12);
    t.star(1500, 1500, 1, 4);
    t.star(3000, 3000, 0, 30);
    t.frame();
    EXPECT_TRUE(t.cell(0).empty());
    EXPECT_GT(area(t.cell(1)), 0);
    // The cell lost by the coincident star must not leave a hole: the other two still cover all
    // 3840 x 3840 units.
    EXPECT_NEAR(area(t.cell(1)) + area(t.cell(2)), kSide * kSide, 1e-3);
    size_t blue = 0;
    for (const Vertex& v : t.d.calls.at(0).vertices) {
        EXPECT_NE(v.colour, scr_TerritoryColor(2));  // the id 12 star adds no triangles
        // The comparison adds 1 for each vertex in the own-star colour, proving that the id 4 star
        // was drawn and not merely that the id 12 star was left out.
        blue += v.colour == scr_TerritoryColor(1);
    }
    EXPECT_GT(blue, 0u);
}

TEST(Territory, TwoStarsMeetOnTheirBisector) {
    struct Case {
        double ax, ay, bx, by;
    } cases[] = {
        {1000, 1920, 2840, 1920},  // vertical bisector x = 1920
        {500, 700, 3100, 3300},    // diagonal
        {-800, 200, 900, 400},     // one star outside the world
    };
    // In the third case the star at x = -800 still owns the corner triangle 0,0 to 85.3,0 to
    // 0,725, because the bisector passes through the world there.
    for (const Case& k : cases) {
        TerritoryGame t;
        t.star(k.ax, k.ay, 1);
        t.star(k.bx, k.by, 2);
        t.frame();
        const TerritoryPolygon &a = t.cell(0), &b = t.cell(1);
        EXPECT_NEAR(area(a) + area(b), kSide * kSide, 1e-3);
        // Every vertex off the world's corners lies on the bisector, in both cells.
        int shared = 0;
        for (const TerritoryPoint& q : a) {
            const double da = std::hypot(q.x - k.ax, q.y - k.ay);
            const double db = std::hypot(q.x - k.bx, q.y - k.by);
            EXPECT_LE(da, db + 1e-6);
            if (std::abs(da - db) < 1e-6) {
                ++shared;
                EXPECT_TRUE(contains(b, q.x, q.y));
            }
        }
        // A line through a convex world crosses its border twice, so exactly two corners are
        // equally far from both stars. In the first case they are 1920,0 and 1920,3840, with each
        // star 920 away in x.
        EXPECT_EQ(shared, 2) << k.ax << "," << k.ay;
    }
}

TEST(Territory, CellsHoldTheirNearestPointsAndTileTheWorld) {
    TerritoryGame t;
    t.width = 5 * 1280;
    t.height = 4 * 1280;
    std::mt19937 rng(20261228);
    std::uniform_real_distribution<double> ux(0, t.width), uy(0, t.height), jit(-30, 30);
    for (int i = 0; i < 160; ++i) t.star(ux(rng), uy(rng), i % 3);
    for (int i = 0; i < 40; ++i) t.star(2000 + jit(rng), 1500 + jit(rng));  // a dense cluster
    t.frame({-320, -320, t.width + 320, t.height + 320});
    // This reference is used again after the second frame below. It stays good because the
    // campaign, seat and world size do not change in between; a change of any of them starts a
    // fresh cache.
    const TerritoryCacheRecord& cache = t.cache();
    ASSERT_TRUE(cache.ready);
    double total = 0;
    for (const auto& cell : cache.cells) total += area(*cell);
    EXPECT_NEAR(total, t.width * t.height, 1e-3);
    // Compares the distance to every site, without the bucket grid, so that a mistake in the grid
    // search cannot hide in the expected answer.
    auto nearest = [&](double x, double y) {
        size_t best = 0;
        for (size_t i = 1; i < cache.sites.size(); ++i)
            if (std::hypot(cache.sites[i].x - x, cache.sites[i].y - y) <
                std::hypot(cache.sites[best].x - x, cache.sites[best].y - y))
                best = i;
        return best;
    };
    for (int n = 0; n < 3000; ++n) {
        const double x = ux(rng), y = uy(rng);
        const size_t s = nearest(x, y);
        EXPECT_TRUE(contains(t.cell(int(s)), x, y, 1e-4)) << x << "," << y << " site " << s;
    }

    // A one-sector view draws only the sites that can own a point of it, every one of them.
    t.frame({1300, 1300, 2500, 2500});
    const std::vector<int>& drawn = t.cache().draw_indices;
    // With 200 sites, fewer than 150 may be drawn. This catches a draw that simply takes them all,
    // which the check of the sampled points alone would pass.
    EXPECT_LT(drawn.size(), cache.sites.size() * 3 / 4);
    const std::set<int> inView(drawn.begin(), drawn.end());
    // Samples the whole sector from 1280 to 2560, not just the view from 1300 to 2500, since the
    // mesh is cut to sectors.
    std::uniform_real_distribution<double> vx(1280, 2560);
    for (int n = 0; n < 2000; ++n) EXPECT_TRUE(inView.count(int(nearest(vx(rng), vx(rng)))));
}

TEST(Territory, SeventyTwoStarsInThreeByThreeSectorsMakeNineByNineBuckets) {
    TerritoryGame t;
    for (int sx = 0; sx < 3; ++sx)
        for (int sy = 0; sy < 3; ++sy)
            for (int k = 0; k < 8; ++k)
                t.star(sx * 1280 + 100 + 140 * k, sy * 1280 + 90 + 130 * ((k * 5) % 8));
    t.frame();
    const TerritorySpatial& grid = t.cache().spatial;
    // The side is the square root of the site count rounded up: 72 gives 8.49, so 9 buckets, and
    // 3840 / 9 = 426.67. The later cases agree, with 800 giving 28.3 and then 29, and 40 giving
    // 6.3 and then 7.
    EXPECT_NEAR(grid.size, 426.67, 0.005);
    EXPECT_EQ(grid.columns, 9);
    EXPECT_EQ(grid.rows, 9);
    ASSERT_EQ(grid.bins.size(), 81u);
    size_t held = 0;
    for (size_t b = 0; b < grid.bins.size(); ++b) {
        for (int s : grid.bins[b]) {
            const TerritorySite& site = t.cache().sites[size_t(s)];
            // Buckets are stored row by row. The star at 1380,90 falls in column 3 of row 0, so it
            // must be in bin 3.
            EXPECT_EQ(int(site.x / grid.size) + 9 * int(site.y / grid.size), int(b));
        }
        held += grid.bins[b].size();
    }
    EXPECT_EQ(held, 72u);

    // A square world has as many columns as the side's count, however the division rounds.
    for (const auto& [sites, sectors, side] : {std::tuple{800, 10, 29}, std::tuple{40, 15, 7}}) {
        const std::vector<TerritorySite> many(size_t(sites), TerritorySite{});
        const TerritorySpatial g = scr_TerritorySpatial(many, sectors * 1280, sectors * 1280);
        EXPECT_EQ(g.columns, side) << sites;
        EXPECT_EQ(g.rows, side) << sites;
    }
}

TEST(Territory, CellWorkIsSlicedByTheTimer) {
    // Each timer read moves it by the step: with 1000 us the 3000 us budget takes three cells
    // a frame; a timer already past the deadline at its next read still takes one.
    for (const auto& [step, perFrame] : {std::pair{1000, 3}, std::pair{5000, 1}}) {
        TerritoryGame t;
        t.p.clock_.setTimerStepUs(step);
        for (int i = 0; i < 10; ++i) t.star(150 + 350 * i, 150 + 340 * i);
        t.frame();
        const size_t queued = t.cache().queue.size();
        ASSERT_EQ(queued, 10u);
        int frames = 1;
        // The limit of 20 frames turns a queue that never finishes into a failed count below
        // instead of an endless loop.
        while (!t.cache().ready && frames < 20) {
            EXPECT_TRUE(t.d.calls.empty());  // no mesh after a site change until complete
            EXPECT_EQ(t.cache().queue_cursor, size_t(frames * perFrame));
            t.frame();
            ++frames;
        }
        // Division rounded up: ten cells at three a frame take (10 + 2) / 3 = 4 frames, and at one
        // a frame they take 10. The mesh must appear in the same frame as the last cell.
        EXPECT_EQ(frames, int((queued + size_t(perFrame) - 1) / size_t(perFrame)));
        EXPECT_EQ(t.d.calls.size(), 1u);
    }
}

TEST(Territory, ViewsReuseCellsAndKeepTheOldMeshUntilReady) {
    TerritoryGame t;
    t.width = t.height = 10 * 1280;
    for (int i = 0; i < 100; ++i) t.star(640 + 1280 * (i % 10), 640 + 1280 * (i / 10));
    t.frame({100, 100, 1200, 1200});
    ASSERT_TRUE(t.cache().ready);
    const size_t computed = t.cache().queue.size();
    EXPECT_LT(computed, 100u);
    const size_t firstMesh = t.drawnVertices();
    EXPECT_GT(firstMesh, 0u);
    // An unchanged count of timer reads later shows that no cell work was even started, which
    // comparing the mesh alone could not.
    const int64_t reads = t.p.clock_.timerReads();

    // Panning within the same sectors changes nothing and reads no timer.
    t.frame({300, 50, 1270, 1000});
    EXPECT_EQ(t.p.clock_.timerReads(), reads);
    EXPECT_EQ(t.drawnVertices(), firstMesh);

    // Another set of sectors: the old mesh shows while the new cells come in one a frame.
    t.p.clock_.setTimerStepUs(10000);
    t.frame({5000, 5000, 7000, 7000});
    // A copy, because the queue in the cache changes with later frames.
    const std::vector<int> newQueue = t.cache().queue;
    ASSERT_GT(newQueue.size(), 1u);
    EXPECT_EQ(t.drawnVertices(), firstMesh);
    // A change of owner meanwhile recolours the old mesh at once.
    const Rgb before = t.d.calls.at(0).vertices.at(0).colour;
    // The star was unowned and becomes the local player's, so its style goes from 3 to 1 and its
    // first vertex from green to blue.
    t.c.StarOwnerAR[size_t(t.cache().mesh_indices.at(0))] = 1;
    t.frame({5000, 5000, 7000, 7000});
    ASSERT_FALSE(t.cache().ready);
    EXPECT_EQ(t.drawnVertices(), firstMesh);
    EXPECT_NE(t.d.calls.at(0).vertices.at(0).colour, before);
    for (int f = 0; f < 100 && !t.cache().ready; ++f) t.frame({5000, 5000, 7000, 7000});
    ASSERT_TRUE(t.cache().ready);
    EXPECT_NE(t.drawnVertices(), firstMesh);
    // Back to the first view: all of its cells are still there.
    t.frame({100, 100, 1200, 1200});
    // The timer step is still 10000 us, so a single missing cell would show up in this queue.
    EXPECT_TRUE(t.cache().queue.empty());
    EXPECT_EQ(t.drawnVertices(), firstMesh);
}

TEST(Territory, RecolourKeepsTheGenerationANewStarStartsOne) {
    TerritoryGame t;
    t.star(800, 800, 1);
    t.star(3000, 3000, 2);
    t.frame();
    const int generation = territoryGeneration(t.g);
    EXPECT_EQ(generation, 1);
    // Copied, as cell() returns a reference into the cache and would otherwise be compared with
    // itself.
    const TerritoryPolygon before = t.cell(0);

    // Lost intel greys the star in the same frame; no cell is recomputed.
    t.c.StarIntelAR[0] = false;
    const int64_t reads = t.p.clock_.timerReads();
    t.frame();
    EXPECT_EQ(territoryGeneration(t.g), generation);
    EXPECT_EQ(t.p.clock_.timerReads(), reads);
    EXPECT_EQ(t.cell(0), before);
    // Red and green are enough to tell the styles apart, and a pair can be ordered in a set
    // without a comparison for Rgb.
    std::set<std::pair<int, int>> colours;
    for (const Vertex& v : t.d.calls.at(0).vertices) colours.insert({v.colour.r, v.colour.g});
    EXPECT_TRUE(colours.count({0x6E, 0x77}));
    EXPECT_FALSE(colours.count({0x23, 0x67}));
    EXPECT_FALSE(t.cache().style_dirty);

    // A newly known star rebuilds the sites: nothing shows until its cells are done.
    t.p.clock_.setTimerStepUs(10000);
    // All three cells are queued again, at one a frame, so the mesh returns on the third frame
    // from here.
    t.star(2000, 500);
    t.frame();
    EXPECT_EQ(territoryGeneration(t.g), generation + 1);
    EXPECT_TRUE(t.d.calls.empty());
    t.frame();
    t.frame();
    EXPECT_TRUE(t.cache().ready);
    EXPECT_EQ(t.d.calls.size(), 1u);
}

TEST(Territory, ANewCampaignSeatOrWorldSizeStartsAFreshCache) {
    TerritoryGame t;
    t.star(800, 800, 1);
    t.star(1000, 800, 1);
    t.frame();
    t.c.StarXAR[1] = 1100;  // a moved star
    t.frame();
    // Moving a star rebuilds the sites within the same cache, raising the generation to 2. Only
    // from there does the 1 expected below prove a new cache, as a further rebuild would give 3.
    EXPECT_EQ(territoryGeneration(t.g), 2);
    // The plus turns each lambda into a plain function pointer, giving the list one element type.
    // The changes add up, as none is undone before the next.
    const auto changes = {+[](TerritoryGame& x) { x.c.CampaignIDLow++; },
                          +[](TerritoryGame& x) { x.c.LocalPlayerID = 2; },
                          +[](TerritoryGame& x) { x.width += 1280; }};
    for (auto change : changes) {
        change(t);
        t.frame();
        EXPECT_EQ(territoryGeneration(t.g), 1);
        EXPECT_EQ(t.cache().viewer, t.c.LocalPlayerID);
        EXPECT_EQ(t.cache().width, t.width);
    }
    scr_TerritoryFree(t.g);
    EXPECT_EQ(territoryGeneration(t.g), -1);
}

TEST(Territory, OddPositionsAndViewsNeverBreakIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A star with no finite position takes nothing from the others and rebuilds nothing.
    {
        TerritoryGame t;
        t.star(nan, 500);
        t.star(900, 900, 1);
        t.star(inf, -inf);
        t.frame();
        // The second frame matters: NaN differs even from itself, so comparing raw positions would
        // find a change, and rebuild, on every frame.
        t.frame();
        EXPECT_EQ(territoryGeneration(t.g), 1);
        ASSERT_EQ(t.cache().sites.size(), 1u);
        EXPECT_NEAR(area(t.cell(0)), kSide * kSide, 1e-6);
    }
    const double odd[] = {nan, inf, -inf, 1e300, -1e300, 0, kSide, -5, 1e-300, 4e18};
    std::mt19937 rng(6510);
    // pick must cover exactly the indices of odd, 0 to 9; adding a value there means raising the
    // upper bound here.
    std::uniform_int_distribution<int> pick(0, 9), coin(0, 3);
    std::uniform_real_distribution<double> inside(0, kSide);
    for (int round = 0; round < 30; ++round) {
        TerritoryGame t;
        t.p.clock_.setTimerStepUs(700);
        for (int i = 0; i < 60; ++i) {
            // One coordinate in four is an odd value. The rest are rounded to multiples of 400,
            // which makes many stars coincide or lie on a common line.
            const double x = coin(rng) == 0 ? odd[pick(rng)] : std::round(inside(rng) / 400) * 400;
            const double y = coin(rng) == 0 ? odd[pick(rng)] : std::round(inside(rng) / 400) * 400;
            t.star(x, y, i % 4, 1 + i % 7);  // duplicate ids and positions
        }
        t.c.StarIntelAR.resize(20);  // arrays shorter than the star count
        // The count now says 65 while the arrays hold 60 entries, and StarIntelAR only 20, so the
        // draw has to check each array's own length.
        t.c.StarCount += 5;
        for (int f = 0; f < 40; ++f) {
            TerritoryRect v{odd[pick(rng)], odd[pick(rng)], odd[pick(rng)], odd[pick(rng)]};
            // Three views in four are finite, but left may still exceed right, for example 1500
            // against 200, so reversed views are tried as well.
            if (coin(rng)) v = {inside(rng) - 2000, inside(rng) - 2000, inside(rng), inside(rng)};
            t.frame(v);
            for (const auto& call : t.d.calls)
                for (const Vertex& vx : call.vertices)
                    ASSERT_TRUE(std::isfinite(vx.x) && std::isfinite(vx.y));
        }
        // The odd positions never change between frames, so the sites are built just once.
        EXPECT_EQ(territoryGeneration(t.g), 1);
    }
}

}  // namespace
