#include "screens/map/orbit_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "screens/map/star_visuals.h"
#include "star_map_fixture.h"

namespace {

// The icons drawn in a layer: one faction sprite of four passes of three paint frames.
int icons(const std::vector<std::string>& log) {
    int n = 0;
    for (const std::string& l : log) n += l.rfind("sprite spr_Paint_Ship_", 0) == 0 ? 1 : 0;
    return n / 12;
}

int structures(const std::vector<std::string>& log) {
    int n = 0;
    for (const std::string& l : log) n += l.rfind("sprite spr_Paint_Structure_", 0) == 0 ? 1 : 0;
    return n / 24;
}

TEST(OrbitIcons, OneIconForEveryTenShipsOrPart) {
    StarMapGame m(1);
    const struct {
        std::vector<int> counts;
        std::vector<int> rows;
    } cases[] = {{{25, 3}, {0, 0, 0, 1}}, {{10}, {0}}, {{11}, {0, 0}}, {{0, 0, 1}, {2}}, {{}, {}}};
    for (const auto& k : cases) {
        m.c().StarShipCountAR.fillRow(0, 0);
        m.fleet(0, 1, k.counts);
        EXPECT_EQ(orbitIconRows(m.g, 0), k.rows);
    }
    // Every icon is drawn once, in the layer its seed gives it.
    m.fleet(0, 1, {25, 3});
    EXPECT_EQ(icons(m.drawn(mapLayerSlots().orbitLayer, 0, {0})) +
                  icons(m.drawn(mapLayerSlots().orbitLayer, 1, {0})),
              4);
}

TEST(OrbitIcons, FleetSignatureAndReseeding) {
    StarMapGame m(1);
    ASSERT_EQ(m.c().ShipTypeCount, 22);
    m.fleet(0, 1, {25, 3});
    EXPECT_EQ(orbitFleetSignature(m.g, 0), 1938273383);

    (void)m.drawn(mapLayerSlots().orbitLayer, 0, {0});
    EXPECT_EQ(m.c().OrbitFleetSignatureAR[0], 1938273383);
    const std::vector<int> seeds = m.c().OrbitVisualSeedAR[0];
    ASSERT_EQ(seeds.size(), 4u);
    for (int q : seeds) {
        EXPECT_GE(q, 1);
        EXPECT_LE(q, 10007);
    }
    // The same fleet keeps its orbits from frame to frame.
    m.clock(5000);
    (void)m.drawn(mapLayerSlots().orbitLayer, 0, {0});
    (void)m.drawn(mapLayerSlots().orbitLayer, 1, {0});
    EXPECT_EQ(m.c().OrbitVisualSeedAR[0], seeds);
    // One more ship of any type moves every icon.
    m.fleet(0, 1, {25, 3, 0, 0, 1});
    (void)m.drawn(mapLayerSlots().orbitLayer, 1, {0});
    const std::vector<int>& moved = m.c().OrbitVisualSeedAR[0];
    ASSERT_EQ(moved.size(), 5u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NE(moved[k], seeds[k]) << k;

    // Seen without intel, the star keeps its seeds and draws nothing; with no units it forgets.
    m.c().StarIntelAR[0] = false;
    const int64_t kept = m.c().OrbitFleetSignatureAR[0];
    EXPECT_TRUE(m.drawn(mapLayerSlots().orbitLayer, 0, {0}).empty());
    EXPECT_EQ(m.c().OrbitFleetSignatureAR[0], kept);
    m.fleet(0, 1, {0, 0, 0, 0, 0});
    (void)m.drawn(mapLayerSlots().orbitLayer, 0, {0});
    EXPECT_EQ(m.c().OrbitFleetSignatureAR[0], -1);
}

TEST(OrbitIcons, StoredSeedsMatchTheIconCount) {
    // A signature that already matches but covers fewer icons than the fleet has: every icon
    // still gets a seed of its own.
    StarMapGame m(1);
    m.fleet(0, 1, {25, 3});
    m.c().OrbitFleetSignatureAR[0] = orbitFleetSignature(m.g, 0);
    m.c().OrbitVisualSeedAR.assign(1, {7});
    (void)m.drawn(mapLayerSlots().orbitLayer, 0, {0});
    EXPECT_EQ(m.c().OrbitVisualSeedAR[0].size(), 4u);
}

TEST(OrbitIcons, PlaceAlongTheEllipse) {
    // Seed 1: 43 across, 26 up and down, 0.025 degrees per ms forward, phase 137.
    OrbitIconPlace p = orbitIconPlace(1, 100, 200, 0);
    EXPECT_NEAR(p.x, 100 + 43 * std::cos(137 * M_PI / 180), 1e-9);
    EXPECT_NEAR(p.y, 200 - 26 * std::sin(137 * M_PI / 180), 1e-9);
    // Travelling counter-clockwise at 137 degrees it heads down and left: art that faces up
    // turns by more than a quarter turn.
    EXPECT_GT(p.heading, 90);
    EXPECT_LT(p.heading, 180);
    // 7: backward, so with time it goes the other way round; the angle keeps its sign.
    const OrbitIconPlace back = orbitIconPlace(7, 0, 0, 40000);
    const double alpha = std::fmod(-40000 * (0.025) + 7 * 137 % 360, 360);
    EXPECT_NEAR(back.x, (42 + 7) * std::cos(alpha * M_PI / 180), 1e-9);

    const double scales[] = {0.3125, 0.3125, 0.46875, 0.71875, 0.9375, 1.15625, 1.15625};
    for (int era = 0; era <= 6; ++era) EXPECT_EQ(orbitIconScale(era), scales[era]) << era;
    EXPECT_NEAR(orbitIconScale(5) / orbitIconScale(1), 3.7, 1e-12);
}

TEST(OrbitIcons, AnIconStaysInItsLayerRoundTheWholeOrbit) {
    StarMapGame m(1);
    m.fleet(0, 1, {1});
    (void)m.drawn(mapLayerSlots().orbitLayer, 0, {0});
    const int layer = m.c().OrbitVisualSeedAR[0][0] % 2;
    for (int64_t t = 0; t < 20000; t += 1250) {
        m.clock(t);
        EXPECT_EQ(icons(m.drawn(mapLayerSlots().orbitLayer, layer, {0})), 1) << t;
        EXPECT_EQ(icons(m.drawn(mapLayerSlots().orbitLayer, 1 - layer, {0})), 0) << t;
    }
}

TEST(StructureLayer, PlacesByRowAndIdAndDepth) {
    const struct {
        int row, id, angle;
    } angles[] = {{0, 1, 184}, {0, 21, 44}, {8, 10, 263}, {2, 0, 51}};
    for (const auto& a : angles) EXPECT_EQ(structureAngle(a.row, a.id), a.angle);

    StarMapGame m(1);
    m.c().StarOwnerAR[0] = 1;
    m.c().PlayerEraAR[0] = 5;
    for (int j = 0; j < m.c().StructureTypeCount; ++j) m.c().StarStructureAR(0, j) = true;
    const std::vector<std::string> behind = m.drawn(mapLayerSlots().structureLayer, 0, {0});
    const std::vector<std::string> front = m.drawn(mapLayerSlots().structureLayer, 1, {0});
    EXPECT_EQ(structures(behind) + structures(front), m.c().StructureTypeCount);
    // Row 0 of star id 1 at 184 degrees stands just below the centre: in front, at era 5's scale.
    ASSERT_FALSE(front.empty());
    double x = 0, y = 0;
    starVisualPolar(0, 0, 1, 184, x, y);
    EXPECT_GT(y, 0);
    const std::string first = front[0];
    EXPECT_NE(first.find(" s0.35,0.35 r0 "), std::string::npos) << first;
    EXPECT_NE(first.find("at " + drawNum(400 + 72 * x) + "," + drawNum(400 + 50 * y)),
              std::string::npos)
        << first;
}

TEST(StructureLayer, OnlyOwnedSeenStarsShowStructures) {
    StarMapGame m(3);
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < m.c().StructureTypeCount; ++j) m.c().StarStructureAR(s, j) = true;
    m.c().StarOwnerAR = {1, 0, 3};  // 3 is beyond the two players
    auto both = [&](const std::vector<int>& stars) {
        return structures(m.drawn(mapLayerSlots().structureLayer, 0, stars)) +
               structures(m.drawn(mapLayerSlots().structureLayer, 1, stars));
    };
    EXPECT_EQ(both({0}), 9);
    EXPECT_EQ(both({1, 2}), 0);
    m.c().StarIntelAR[0] = false;
    m.fleet(0, 1, {30});
    EXPECT_EQ(both({0}), 0);
    EXPECT_TRUE(m.drawn(mapLayerSlots().orbitLayer, 0, {0}).empty());
    EXPECT_TRUE(m.drawn(mapLayerSlots().orbitLayer, 1, {0}).empty());
}

// One star with two icons and one structure, both layers of each: the whole drawing.
TEST(OrbitLayers, GoldenLogOfOneStar) {
    StarMapGame m(1);
    m.c().PlayerPaletteAR[0] = 2;
    m.c().PlayerTrimAR[0] = 4;
    m.c().PlayerHighlightAR[0] = 5;
    m.c().PlayerEraAR[0] = 3;
    m.c().StarOwnerAR[0] = 1;
    m.c().StarStructureAR(0, 1) = true;
    m.fleet(0, 1, {0, 0, 0, 0, 0, 0, 11});
    m.clock(2500);
    std::string joined;
    for (int layer = 0; layer < 2; ++layer) {
        joined += "orbit " + std::to_string(layer) + "\n";
        for (const std::string& l : m.drawn(mapLayerSlots().orbitLayer, layer, {0}))
            joined += l + "\n";
        joined += "structure " + std::to_string(layer) + "\n";
        for (const std::string& l : m.drawn(mapLayerSlots().structureLayer, layer, {0}))
            joined += l + "\n";
    }
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/orbit_layers_one_star.txt");
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(joined, golden.str());
}

}  // namespace
