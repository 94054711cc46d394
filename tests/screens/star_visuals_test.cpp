#include "screens/map/star_visuals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "star_map_fixture.h"

namespace {

const char* kAllStarArt[] = {"star-body-amber",
                             "star-body-gold-white",
                             "star-body-blue-white",
                             "star-body-crimson",
                             "star-body-violet-white",
                             "star-body-cyan",
                             "star-body-emerald-white",
                             "star-body-rose-magenta",
                             "flare-loop",
                             "flare-arch",
                             "flare-jet",
                             "flare-fork",
                             "flare-burst"};

std::vector<std::string> noStarArt() {
    return {std::begin(kAllStarArt), std::end(kAllStarArt)};
}

int count(const std::vector<std::string>& log, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : log) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST(StarVisualHash, KnownValuesAndSeedDependence) {
    StarMapGame m;
    ASSERT_EQ(m.c().ScenarioSeed, 8675309);
    EXPECT_EQ(scr_StarVisualHash(m.g, 0, 0), 163378206);
    EXPECT_EQ(scr_StarVisualColorOption(m.g, 0), 6);
    EXPECT_EQ(scr_StarVisualHash(m.g, 0, 1), 35582264);
    EXPECT_EQ(scr_StarVisualOption(m.g, 0, 1), 1);
    EXPECT_EQ(starVisualRadiusOf(m.g, 0), 16);

    // Two clients of one galaxy agree on every channel; another galaxy differs.
    StarMapGame other;
    std::vector<int64_t> first, second;
    for (int star = 0; star < 20; ++star)
        for (int channel = 0; channel <= 11; ++channel) {
            first.push_back(scr_StarVisualHash(m.g, star, channel, 3));
            second.push_back(scr_StarVisualHash(other.g, star, channel, 3));
        }
    EXPECT_EQ(first, second);
    other.c().ScenarioSeed = 8675310;
    int same = 0;
    for (int star = 0; star < 20; ++star)
        same += scr_StarVisualHash(m.g, star, 0) == scr_StarVisualHash(other.g, star, 0);
    EXPECT_EQ(same, 0);

    // Out-of-range seeds and variants stay inside the modulus instead of overflowing.
    for (int64_t seed : {int64_t{-1}, int64_t{-8675309}, INT64_MAX, INT64_MIN})
        for (int64_t variant : {int64_t{0}, int64_t{-5}, INT64_MAX}) {
            m.c().ScenarioSeed = seed;
            const int64_t h = scr_StarVisualHash(m.g, 9999, 11, variant);
            EXPECT_GE(h, 0);
            EXPECT_LT(h, kStarVisualModulus);
        }
}

TEST(StarVisualLevels, BucketsRadiiAndColours) {
    const struct {
        int64_t hash;
        int level;
    } buckets[] = {{0, 0},  {23, 0}, {24, 1}, {47, 1}, {48, 2},     {71, 2},
                   {72, 3}, {77, 3}, {78, 4}, {79, 0}, {79 + 78, 4}};
    for (const auto& b : buckets) EXPECT_EQ(starVisualLevel(b.hash), b.level) << b.hash;

    const double radii[] = {64, 8, 16, 24, 32, 64, 64};
    for (int level = -1; level <= 5; ++level)
        EXPECT_EQ(scr_StarVisualRadius(level), radii[level + 1]) << level;

    EXPECT_EQ(rgbHex(scr_StarVisualColor(0)), "#FF972A");
    EXPECT_EQ(rgbHex(scr_StarVisualColor(6, true)), "#E1FFE8");
    EXPECT_EQ(rgbHex(scr_StarVisualColor(7)), "#F2489A");
    EXPECT_EQ(rgbHex(scr_StarVisualColor(12)), "#F2489A");
}

TEST(StarVisualEffects, TurnOffAndOnWithADeadBand) {
    StarMapGame m;
    const struct {
        double scale;
        bool on;
    } steps[] = {{4, true}, {6, false}, {5, false}, {4.5, true}, {5.2, true}, {5.4, false}};
    for (const auto& s : steps) {
        m.cam().WorldScale = s.scale;
        EXPECT_EQ(scr_StarVisualEffectsAllowed(m.g, m.c().StarEffectsEnabled), s.on) << s.scale;
    }
    // With the effects off the glow and corona layers draw nothing, and the bodies still do.
    m.cam().WorldScale = 6;
    EXPECT_TRUE(m.drawn(mapLayerSlots().starVisualLayer, 0, {0}).empty());
    EXPECT_TRUE(m.drawn(mapLayerSlots().starVisualLayer, 1, {0}).empty());
    EXPECT_EQ(count(m.drawn(mapLayerSlots().starVisualLayer, 2, {0}), "sprite star-body-"), 1);
}

TEST(StarVisualScreen, GlowOfTheLargestStarReachesFourTimesItsRadius) {
    StarMapGame m;
    // The map area runs from x 0; a radius-64 glow at level 4 reaches 256 units.
    m.d.log.clear();
    scr_StarVisualDrawGlow(m.g, m.d, 0, -256, 300, 64, 0, 4);
    EXPECT_EQ(count(m.d.log, "disc "), 8);
    EXPECT_EQ(m.d.log.back(), "blend normal");
    EXPECT_EQ(m.d.log[1], "disc -256,300 r256 #FF972A a0.019");
    m.d.log.clear();
    scr_StarVisualDrawGlow(m.g, m.d, 0, -256.5, 300, 64, 0, 4);
    EXPECT_TRUE(m.d.log.empty());
}

TEST(StarVisualLayer, CullsUnknownOffViewAndStrayIndexes) {
    StarMapGame m(3);
    m.c().StarKnownAR[1] = false;
    // The padded view ends 320 units beyond the map area (720 x 4 wide).
    m.c().StarXAR[2] = 720 * 4 + 320.5;
    EXPECT_TRUE(m.drawn(mapLayerSlots().starVisualLayer, 2, {1, 2, 3, -1, 99}).empty());
    m.c().StarXAR[2] = 720 * 4 + 320;
    // Exactly on the padded edge counts, but its body is off the map area.
    EXPECT_TRUE(m.drawn(mapLayerSlots().starVisualLayer, 2, {2}).empty());
    m.c().StarXAR[2] = 720 * 4 + 5;
    EXPECT_EQ(count(m.drawn(mapLayerSlots().starVisualLayer, 2, {2}), "sprite star-body-"), 1);
}

TEST(StarVisualLayer, SimplifiedLookFollowsWhatTheViewerSees) {
    StarMapGame m(3);
    // The whole galaxy fits at 6400 / 484; one zoom step in from there is still simplified.
    m.zoom(6400.0 / 484 / 1.25);
    ASSERT_TRUE(starVisualSimplified(m.g));
    m.c().PlayerPaletteAR[0] = 1;
    m.c().StarOwnerAR[0] = 1;
    m.c().StarIntelAR[1] = false;
    EXPECT_TRUE(m.drawn(mapLayerSlots().starVisualLayer, 0, {0, 1, 2}).empty());
    EXPECT_TRUE(m.drawn(mapLayerSlots().starVisualLayer, 1, {0, 1, 2}).empty());
    const std::vector<std::string> log = m.drawn(mapLayerSlots().starVisualLayer, 2, {0, 1, 2});
    // Owner's colour, unseen grey, unowned neutral; four discs each and no owner ring.
    EXPECT_EQ(count(log, "disc "), 12);
    EXPECT_EQ(count(log, "circle "), 0);
    EXPECT_EQ(log[0], "disc 400,400 r34 #50AAFF a0.14");
    EXPECT_EQ(log[2], "disc 400,400 r63.471 #50AAFF a1");
    EXPECT_EQ(log[4], "disc 700,400 r34 #808080 a0.14");
    EXPECT_EQ(log[8], "disc 1000,400 r34 #9BA5B4 a0.14");
    m.zoom(6400.0 / 484 / 1.25 - 0.01);
    EXPECT_FALSE(starVisualSimplified(m.g));
}

// One star, every layer, with its art and without: the whole drawing of a known look.
TEST(StarVisualLayer, GoldenLogsOfOneStar) {
    for (bool art : {true, false}) {
        // Star 725 of the default seed: size 0, brightness 4, three arches, activity 2.
        StarMapGame m(726, art ? std::vector<std::string>{} : noStarArt());
        m.c().StarXAR[725] = 400;
        m.c().StarYAR[725] = 300;
        m.c().StarOwnerAR[725] = 2;
        m.c().PlayerPaletteAR[1] = 3;
        m.clock(123456);
        std::vector<std::string> log;
        for (int layer = 0; layer < 3; ++layer) {
            const std::vector<std::string> part =
                m.drawn(mapLayerSlots().starVisualLayer, layer, {725});
            log.push_back("layer " + std::to_string(layer));
            log.insert(log.end(), part.begin(), part.end());
        }
        std::string joined;
        for (const std::string& l : log) joined += l + "\n";
        const char* file = art ? "/star_layers_art.txt" : "/star_layers_primitives.txt";
        std::ifstream in(std::string(QV_FIXTURES_DIR) + file);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(joined, golden.str()) << file;
    }
}

TEST(StarVisualArt, PartialArtIsUsedFileByFile) {
    // Star 0 is emerald-white: without its body art it is drawn from discs, while the art of
    // another colour stays in use.
    StarMapGame m(1, {"star-body-emerald-white"});
    EXPECT_EQ(m.c().StarVisualBodySpriteAR[6], -1);
    EXPECT_GE(m.c().StarVisualBodySpriteAR[0], 0);
    const std::vector<std::string> log = m.drawn(mapLayerSlots().starVisualLayer, 2, {0});
    EXPECT_EQ(count(log, "sprite "), 0);
    EXPECT_EQ(count(log, "disc "), 2);
    scr_StarVisualFree(m.g);
    EXPECT_EQ(m.c().StarVisualBodySpriteAR[0], -1);
    EXPECT_EQ(m.c().StarVisualFlareSpriteAR[4], -1);
}

}  // namespace
