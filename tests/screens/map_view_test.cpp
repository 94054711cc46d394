#include <gtest/gtest.h>

#include <functional>

#include "map_fixture.h"
#include "ui/ui_fonts.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#endif

namespace {

TEST(MapView, PaddedViewAndItsCullingTestsIncludeTheirEdges) {
    MapGame m;
    m.camera(1000, 500, 2);
    EXPECT_EQ(scr_MapDrawBounds(m.g), (MapRect{680, 180, 2920, 1820}));
    // Zoomed out far enough, the pad grows with the zoom: 96 GUI units.
    m.camera(0, 0, 5);
    EXPECT_EQ(scr_MapDrawBounds(m.g), (MapRect{-480, -480, 4480, 2980}));

    const MapRect r{0, 0, 100, 50};
    EXPECT_TRUE(scr_MapDrawPoint(r, 100, 50));
    EXPECT_TRUE(scr_MapDrawPoint(r, 0, 0));
    EXPECT_FALSE(scr_MapDrawPoint(r, 100.001, 25));
    EXPECT_TRUE(scr_MapDrawSegment(r, -50, 25, 0, 200));     // touches the left edge
    EXPECT_TRUE(scr_MapDrawSegment(r, -10, -10, 200, 200));  // passes over it
    EXPECT_FALSE(scr_MapDrawSegment(r, 101, -10, 300, 60));
}

TEST(MapView, SceneListsVisibleKnownStarsAndEachRouteOnce) {
    MapGame m;
    m.galaxy(5);
    m.at(0, 100, 100);
    m.at(1, 3000, 100);  // outside the guard, its route still crosses it
    m.at(2, 200, 300);
    m.at(3, 1280, 1280);  // on the guard's corner
    m.at(4, 400, 400);
    m.link(0, 1);
    m.link(0, 2);
    m.link(2, 4);
    m.c().StarConnectionsKnownAR[2] = false;
    m.c().StarKnownAR[4] = false;
    m.camera(0, 0, 1);
    const MapDrawScene& s = scr_MapDrawScene(m.g, m.c().MapDrawCache, scr_MapDrawBounds(m.g));
    EXPECT_EQ(s.view, (MapRect{-1280, -1280, 1280, 1280}));
    EXPECT_EQ(s.stars, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(s.routes, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
    EXPECT_EQ(s.mapped_count, 4);
    EXPECT_EQ(s.high, 7u);
}

int g_generation = 1;

TEST(MapView, SceneIsKeptUntilTheViewLeavesItsGuardOrItsSourcesChange) {
    MapLayerSlots slots;
    slots.territoryGeneration = [](const Game&) { return g_generation; };
    struct Case {
        const char* what;
        std::function<void(MapGame&)> change;
        bool rebuilt;
    };
    const Case cases[] = {
        {"pan inside the guard", [](MapGame& m) { m.camera(150, 0, 1); }, false},
        {"zoom in", [](MapGame& m) { m.camera(0, 0, 0.5); }, false},
        {"pan past the guard", [](MapGame& m) { m.camera(161, 0, 1); }, true},
        {"a star becomes known", [](MapGame& m) { m.c().StarKnownAR[2] = true; }, true},
        {"a route count changes", [](MapGame& m) { m.link(0, 1); }, true},
        {"routes become known", [](MapGame& m) { m.c().StarConnectionsKnownAR[0] = false; }, true},
        {"another seat", [](MapGame& m) { m.c().LocalPlayerID = 2; }, true},
        {"another campaign", [](MapGame& m) { m.c().CampaignIDLow = 10; }, true},
        {"a new territory generation", [](MapGame&) { ++g_generation; }, true},
        {"more stars, one known",
         [](MapGame& m) {
             m.galaxy(4);
             m.c().StarKnownAR[2] = false;
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MapGame m;
        m.galaxy(3);
        m.c().StarKnownAR[2] = false;
        m.camera(0, 0, 1);
        scr_MapDrawScene(m.g, m.c().MapDrawCache, scr_MapDrawBounds(m.g), slots);
        // A mark that only a rebuild removes.
        m.c().MapDrawCache->routes.push_back({-1, -1});
        k.change(m);
        const MapDrawScene& s =
            scr_MapDrawScene(m.g, m.c().MapDrawCache, scr_MapDrawBounds(m.g), slots);
        EXPECT_EQ(s.routes.empty() || s.routes.back().first != -1, k.rebuilt);
    }
}

// A visual radius of 30 for every star, and counters of the later layers' calls.
int g_orbitCalls = 0, g_territoryCalls = 0, g_replayCalls = 0;
MapLayerSlots countingSlots() {
    MapLayerSlots s;
    s.starVisualRadius = [](const Game&, int) { return 30.0; };
    s.orbitLayer = [](const Game&, Drawing&, MapDrawCaches&, int, const std::vector<int>&) {
        ++g_orbitCalls;
    };
    s.territoryDraw = [](const Game&, Drawing&, std::optional<TerritoryCacheRecord>&, double,
                         double, double, double, double, double) { ++g_territoryCalls; };
    s.turnReplayMap = [](const Game&, Drawing&) { ++g_replayCalls; };
    return s;
}

TEST(MapView, LabelShowsLocationUnitsAndTheNoIntelIcon) {
    MapGame m;
    m.galaxy(21);
    m.at(20, 1000, 800);
    m.c().StarUnitsAR[20] = 12;
    m.c().SelectedStarID = 21;
    m.camera(500, 500, 1.25);
    m.draw(countingSlots());
    EXPECT_EQ(mapStarLabel(m.g, 20), "Star 3/5 [12]");
    ASSERT_EQ(m.lines("text \"Star 3/5 [12]\" at 1038,792 s1,1").size(), 1u);
    EXPECT_TRUE(m.logged("circle 1000,800 r36 #FFFF00 a0.75"));  // the selection ring at t 0
    EXPECT_EQ(m.count("disc"), 0);

    m.c().StarIntelAR[20] = false;
    m.draw(countingSlots());
    ASSERT_EQ(m.lines("text \"Star 3/5\" at 1038,792 s1,1").size(), 1u);
    EXPECT_EQ(m.count("text \"Star 3/5 ["), 0);
    EXPECT_EQ(m.lines("disc").size(), 3u);  // red disc, black disc, pupil
    EXPECT_NE(m.lines("disc")[0].find(" r7,7 #FF3030 a1"), std::string::npos);
}

// A label keeps at least 11 window pixels: it grows up to 1.6 times its size on the map as
// the map zooms out, and is left out beyond that.
TEST(MapView, LabelsNeverShrinkUnderElevenWindowPixels) {
    struct Case {
        double guiScale, worldScale;
        std::string scale;  // the label's text scale as logged, "" when it is left out
    };
    const Case cases[] = {
        {1, 1, "s1,1"},            // 14 px at its size on the map
        {1, 1.25, "s1,1"},         // 11.2 px
        {1, 1.6, "s1.257,1.257"},  // 8.75 px at its map size
        {1, 2.2, ""},              // would need 1.73 times
        {1.5, 2.2, "s1.152,1.152"},
        {3, 4, "s1.048,1.048"},  // a 4K window at the last zoom with labels
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.guiScale) + " " + std::to_string(k.worldScale));
        MapGame m;
        scr_UIFontSetTextSize(m.g, 0);  // labels in the compact font at 14
        m.galaxy(1);
        m.at(0, 1000, 800);
        m.camera(500, 500, k.worldScale);
        m.d.setGuiScale(k.guiScale);
        m.draw(countingSlots());
        const std::vector<std::string> labels = m.lines("text \"Star ");
        if (k.scale.empty()) {
            EXPECT_TRUE(labels.empty());
            EXPECT_EQ(m.count("fill "), 0);  // nor its backing
            continue;
        }
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NE(labels[0].find(" " + k.scale + " "), std::string::npos) << labels[0];
    }
}

TEST(MapView, OverviewAboveScaleFourDropsLabelsOrbitsAndRecoloursRoutes) {
    for (double scale : {4.0, 4.0001}) {
        SCOPED_TRACE(scale);
        MapGame m;
        m.galaxy(2);
        m.at(0, 1000, 1000);
        m.at(1, 1500, 1000);
        m.link(0, 1);
        m.c().StarUnitsAR[0] = 3;
        m.camera(0, 0, scale);
        // A window large enough that labels are readable at scale 4.
        m.d.setGuiScale(3);
        g_orbitCalls = 0;
        m.draw(countingSlots());
        const bool overview = scale > 4;
        EXPECT_EQ(m.count("text \"Star "), overview ? 0 : 2);
        EXPECT_EQ(g_orbitCalls, overview ? 0 : 2);
        EXPECT_EQ(m.count("ellipse 1000,1000 r48,34 #415A73"), overview ? 0 : 1);
        EXPECT_EQ(m.count("line 1000,1000 1500,1000 w16 #0F1824 a" +
                          std::string(overview ? "0.6" : "0.25")),
                  1);
        EXPECT_EQ(m.count(overview ? "line 1000,1000 1500,1000 w8 #73B4D7 a1"
                                   : "line 1000,1000 1500,1000 w8 #486989 a0.8"),
                  1);
        EXPECT_EQ(m.count("line 0,0 0,2384"), overview ? 0 : 2);  // grid and sector line
    }
}

TEST(MapView, GridAndSectorLinesStopAtTheWorldsEdges) {
    MapGame m;
    m.galaxy(0);  // before the first snapshot: backdrop, grid and sectors only
    m.g.CameraController.WorldWidth = m.g.CameraController.WorldHeight = 2560;
    m.camera(0, 0, 4);
    m.draw();
    // The padded view runs from -384 to 3584 across and to 2384 down.
    EXPECT_EQ(m.count("sprite back_Starry"), 1);
    EXPECT_TRUE(m.logged("line 0,0 0,2384 w3 #27435B a1"));
    EXPECT_TRUE(m.logged("line 2560,0 2560,2384 w3 #27435B a1"));
    EXPECT_FALSE(m.logged("line 0,2560 2560,2560 w3 #27435B a1"));
    EXPECT_TRUE(m.logged("line 0,1280 2560,1280 w3 #27435B a1"));
    EXPECT_TRUE(m.logged("line 2560,0 2560,2384 w0 #162436 a1"));
    EXPECT_EQ(m.count("line 2688,"), 0);
    EXPECT_EQ(m.count("line -"), 0);
    EXPECT_EQ(m.count("line 0,0 0,2384 w0"), 1);
    // Grid: 21 across and 19 down; sectors: 3 across and 2 down.
    EXPECT_EQ(m.count("line "), 21 + 19 + 3 + 2);
    EXPECT_EQ(m.d.log.back(), "view off");
}

TEST(MapView, AnOpenTurnReplayDrawsItsOwnMapInsteadOfTheLiveOne) {
    MapGame m;
    m.galaxy(2);
    m.at(0, 1000, 1000);
    m.at(1, 1500, 1000);
    m.link(0, 1);
    m.c().SelectedStarID = 1;
    m.camera(0, 0, 2);
    m.g.TurnReplay.Exists = true;
    g_territoryCalls = g_replayCalls = 0;
    m.draw(countingSlots());
    EXPECT_EQ(g_replayCalls, 1);
    EXPECT_EQ(g_territoryCalls, 0);
    EXPECT_GT(m.count("line 0,"), 0);
    EXPECT_EQ(m.count("line 1000,1000"), 0);
    EXPECT_EQ(m.count("text "), 0);
    EXPECT_EQ(m.count("circle "), 0);

    m.g.TurnReplay.Exists = false;
    m.draw(countingSlots());
    EXPECT_EQ(g_territoryCalls, 1);
    EXPECT_EQ(g_replayCalls, 1);
    EXPECT_GT(m.count("line 1000,1000"), 0);
}

TEST(MapView, NpcOverlayOnlyForAnNpcStarOnADevelopmentHost) {
    struct Case {
        const char* what;
        int networkMode, identityKind, evaluationTurn;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"NPC before its first evaluation", 1, 0, 0, {"NPC: awaiting first evaluation"}},
        {"NPC evaluated",
         1,
         0,
         3,
         {"A4 D2.5 Need1.25", "A? D?", "NPC P2 evaluated start of Turn 3 $40 total A4 D2.5"}},
        {"human seat", 1, 1, 3, {}},
        {"not hosting", 2, 0, 3, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MapGame m;
        m.galaxy(2);
        m.at(0, 1000, 1000);
        m.at(1, 1200, 1000);
        m.c().StarOwnerAR[0] = 2;
        m.c().SelectedStarID = 1;
        m.camera(500, 500, 2);
        obj_ServerController& s = m.s();
        s.NetworkMode = k.networkMode;
        s.DevelopmentMode = true;
        s.PlayerIdentityKindAR[1] = k.identityKind;
        s.NPCEvaluationTurnAR[1] = k.evaluationTurn;
        m.g.WorldState.PlayerCreditsAR[1] = 40;
        for (Grid<double>* grid : {&s.NPCEvaluationAttackAR, &s.NPCEvaluationDefenseAR,
                                   &s.NPCEvaluationRequiredDefenseAR})
            grid->resize(3, 2, -1);
        s.NPCEvaluationOwnerAR.resize(3, 2, 2);
        s.NPCEvaluationAttackAR(1, 0) = 4;
        s.NPCEvaluationDefenseAR(1, 0) = 2.5;
        s.NPCEvaluationRequiredDefenseAR(1, 0) = 1.25;
        m.draw(countingSlots());
        std::vector<std::string> npc;
        for (const std::string& l : m.lines("text "))
            if (l.find("#FFDC78") != std::string::npos)
                npc.push_back(l.substr(6, l.find('"', 6) - 6));
        EXPECT_EQ(npc, k.texts);
    }
}

}  // namespace

namespace {

// The map's bottom layers on a drawing that can keep the window's pixels.
struct KeptMap : MapGame {
    KeptMap() {
        galaxy(2);
        at(0, 1000, 1000);
        at(1, 1500, 1000);
        link(0, 1);
        camera(0, 0, 2);
    }
    bool has(const std::string& prefix) const { return count(prefix) > 0; }
};

const std::string kRoute = "line 1000,1000 1500,1000 w8";

}  // namespace

TEST(MapView, BottomLayersAreKeptOnceTheirCallsRepeatAndRedrawnWhenAnythingChanges) {
    KeptMap plain;
    plain.draw();
    const std::vector<std::string> whole = plain.d.log;
    ASSERT_TRUE(plain.has(kRoute));

    KeptMap m;
    m.d.keepWindow = true;
    m.draw();
    EXPECT_EQ(m.d.log, whole);  // taken down and played back call for call
    // The first frame left the labels' font set, so the second starts in another state.
    m.draw();
    EXPECT_FALSE(m.has("keep window"));
    m.draw();
    EXPECT_TRUE(m.has("keep window"));
    EXPECT_TRUE(m.has(kRoute));
    m.draw();
    const std::vector<std::string> shown = m.lines("draw surface ");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(" at 0,0 a1"), std::string::npos);
    EXPECT_FALSE(m.has(kRoute));
    EXPECT_EQ(m.count("text \"Star "), 2);  // labels are drawn over it every frame

    // Each of these shows the layers whole again, and the next frame keeps them anew.
    const std::vector<std::pair<std::string, std::function<void(KeptMap&)>>> changes = {
        {"camera", [](KeptMap& k) { k.camera(10, 0, 2); }},
        {"route", [](KeptMap& k) { k.at(1, 1500, 1200); }},
        {"window", [](KeptMap& k) { k.d.width += 2; }},
        {"lost surfaces", [](KeptMap& k) { ++k.d.losses; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change(m);
        m.draw();
        EXPECT_FALSE(m.has("draw surface"));
        EXPECT_TRUE(m.has("line 1000,1000"));
        m.draw();
        EXPECT_TRUE(m.has("keep window"));
        m.draw();
        EXPECT_TRUE(m.has("draw surface"));
    }

    // Moving star layers are drawn every frame over the kept bottom layers.
    MapLayerSlots moving;
    moving.starVisualLayer = [](const Game& g, Drawing& d, MapDrawCaches&, int layer,
                                const std::vector<int>&) {
        if (layer == 1) d.line(-7, -7, double(g.platform.clock().runMs()), -7, 1);
    };
    KeptMap stars;
    stars.d.keepWindow = true;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        stars.t->platform.clock_.advanceMs(16);
        stars.draw(moving);
        EXPECT_EQ(stars.has("keep window"), frame == 2);
        EXPECT_EQ(stars.has("draw surface"), frame >= 3);
        EXPECT_EQ(stars.has(kRoute), frame < 3);
        EXPECT_EQ(stars.count("line -7,-7 "), 1);
    }

    // A drawing that cannot keep a picture is drawn whole every frame.
    KeptMap refused;
    refused.d.keepWindow = true;
    refused.d.surfacesFail = true;
    for (int i = 0; i < 3; ++i) refused.draw();
    EXPECT_TRUE(refused.has(kRoute));
    EXPECT_FALSE(refused.has("draw surface"));
}

#ifdef QV_HAVE_SDL
namespace {

// A game in play with a cluster of owned and free stars joined by routes, its territory
// computed, on an off-screen software window of 640 x 360 pixels at one pixel a GUI unit.
struct SoftwareMap : MapGame {
    std::unique_ptr<SdlDrawing> window = makeOffscreenSdlDrawing(640, 360, QV_SOURCE_DIR "/assets");
    SoftwareMap(double x, double y, double zoom) {
        inPlay();
        galaxy(24);
        for (int i = 0; i < 24; ++i) {
            at(i, 100 + 190 * (i % 8) + (i * 37) % 60, 150 + 260 * (i / 8) + (i * 53) % 80);
            c().StarOwnerAR[size_t(i)] = i % 3 == 0 ? 1 : 0;
            c().StarUnitsAR[size_t(i)] = i % 4;
            if (i % 8 != 7) link(i, i + 1);
            if (i + 8 < 24) link(i, i + 8);
        }
        t->platform.clock_.setRunMs(5000);
        to(x, y, zoom);
    }
    void to(double x, double y, double zoom) {
        camera(x, y, zoom, 640, 304);
        g.UIController.GUIWidth = 640;
        g.UIController.GUIHeight = 360;
    }
    std::vector<uint32_t> frame() {
        window->beginFrame(Rgb{0, 0, 0});
        scr_MapDraw(g, *window, mapDrawCaches(g));
        window->endFrame();
        return window->readPixels();
    }
};

}  // namespace

// The map keeps its layers' pixels while the camera moves on the software window: dragged by
// whole pixels, panned by parts of one, or far enough for a strip to come in at an edge, each
// frame shows exactly what a fresh drawing of the same view shows.
TEST(MapView, AMovingCameraShowsWhatAFreshDrawingShows) {
    for (double zoom : {1.0, 4.0}) {
        // One pixel is `zoom` world units.
        struct Step {
            const char* what;
            double dx, dy;
        };
        const Step steps[] = {
            {"still", 0, 0},           {"still", 0, 0},         {"still", 0, 0},
            {"dragged", 3, -2},        {"dragged", -7, 0},      {"panned", 0.3, 0.2},
            {"panned", 0.4, -0.45},    {"edge strip", 150, 40}, {"beyond the kept", 300, -90},
            {"dragged back", -446, 52}};
        double x = 150, y = 120;
        SoftwareMap moved(x, y, zoom);
        ASSERT_NE(moved.window, nullptr);
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.what) + " at zoom " + std::to_string(zoom));
            x += s.dx * zoom;
            y += s.dy * zoom;
            moved.to(x, y, zoom);
            const std::vector<uint32_t> shown = moved.frame();
            // A fresh drawing shows the territory once all its cells are computed.
            SoftwareMap fresh(x, y, zoom);
            std::vector<uint32_t> drawn = fresh.frame();
            for (int more = 0; more < 50 && !fresh.c().TerritoryCache->ready; ++more)
                drawn = fresh.frame();
            ASSERT_TRUE(moved.c().TerritoryCache->ready);
            ASSERT_EQ(shown.size(), drawn.size());
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i] != drawn[i] && differ++ == 0) first = i;
            EXPECT_EQ(differ, 0u) << "first at " << first % 640 << "," << first / 640;
        }
    }
}
#endif
