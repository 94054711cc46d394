#include "screens/replay/combat_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_command.h"
#include "screens/replay/combat_replay_draw.h"
#include "screens_fixture.h"
#include "sim/battle_world.h"
#include "sim/fleet_battle.h"
#include "ui/faction_paint.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#endif

namespace {

// n attacker ships of type 0, all seen, one round without shots.
std::string attackers(int n, const std::string& extra = "") {
    return "HX2;" + extra + "A|0|" + std::to_string(n) + "|1;R|1|0;E|1|0;Z;";
}

struct CombatReplay : ScreensGame {
    obj_CombatReplay& r = g.CombatReplay;
    ManualClock& clock = t->platform.clock_;

    bool open(const std::string& text) { return scr_CombatReplayOpen(g, text) != nullptr; }
    void command(const char* verb) { scr_ClientCommand(g, verb, 0, 0); }
    // Steps until the viewer finishes or `frames` have passed; the frames taken.
    int play(int frames) {
        int n = 0;
        while (n < frames && r.Exists && !r.ReplayFinished) {
            scr_CombatReplayStep(g);
            clock.advanceMs(16);
            ++n;
        }
        return n;
    }
    void toEvents() {
        while (r.ReplayIntro < r.ReplayIntroDuration) scr_CombatReplayStep(g);
    }
    std::vector<std::string> drawn() {
        d.log.clear();
        scr_CombatReplayDraw(g, d);
        return d.log;
    }
};

TEST(CombatReplayLoad, DenseModeStartsAtSixtyFourUnits) {
    struct Case {
        int units;
        bool dense;
        double intro;
    } cases[] = {{63, false, 90}, {64, true, 54}};
    for (const Case& c : cases) {
        CombatReplay t;
        ASSERT_TRUE(t.open(attackers(c.units))) << c.units;
        EXPECT_EQ(t.r.ReplayEntityCount, c.units);
        EXPECT_EQ(t.r.ReplayDenseMode, c.dense) << c.units;
        EXPECT_EQ(t.r.ReplayIntroDuration, c.intro) << c.units;
    }
    // Defenders lengthen the normal intro, six frames each up to 180.
    CombatReplay t;
    ASSERT_TRUE(t.open("HX2;A|0|1|1;D|1|40|1;R|1|0;E|1|0;Z;"));
    EXPECT_EQ(t.r.ReplayIntroDuration, 90 + 180);
}

TEST(CombatReplayLoad, TheColourRecordIsClamped) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(1, "M|3|0|9|300|12|1|4|5|6;")));
    EXPECT_EQ(t.r.ReplayTurnPosition, 3);
    EXPECT_EQ(t.r.ReplayEraAR[0], 1);
    EXPECT_EQ(t.r.ReplayEraAR[1], 5);
    EXPECT_EQ(t.r.ReplayMainAR[0], scr_PaletteColor(225));
    EXPECT_EQ(t.r.ReplayTrimAR[0], scr_PaletteColor(8));
    EXPECT_EQ(t.r.ReplayHighlightAR[0], scr_PaletteColor(1));
    EXPECT_EQ(t.r.ReplayMainAR[1], scr_PaletteColor(4));
    // Without the record: the colours given at opening, white accents, era 1.
    CombatReplay plain;
    ASSERT_TRUE(scr_CombatReplayOpen(plain.g, attackers(1), Rgb{1, 2, 3}, Rgb{4, 5, 6}));
    EXPECT_EQ(plain.r.ReplayMainAR[0], (Rgb{1, 2, 3}));
    EXPECT_EQ(plain.r.ReplayMainAR[1], (Rgb{4, 5, 6}));
    EXPECT_EQ(plain.r.ReplayTrimAR[1], (Rgb{255, 255, 255}));
    EXPECT_EQ(plain.r.ReplayEraAR[0], 1);
}

TEST(CombatReplayLoad, FindsOnlyDeclaredShipsAndStructuresWithHitPoints) {
    CombatReplay t;
    ASSERT_TRUE(t.open("HX2;A|2|3|1;D|0|1|0;B|4|1;I|5|0;R|1|0;E|1|0;Z;"));
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 0, 0, 2, 0), 0);
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 0, 0, 2, 2), 2);
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 0, 0, 2, 3), -1);  // ordinal = count
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 1, 0, 0, 0), 3);
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 1, 1, 4, 0), 4);
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 1, 3, 5, 0), -1);  // kind 3
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 1, 1, 5, 0), -1);  // declared by I only
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 2, 0, 2, 0), -1);
    EXPECT_EQ(scr_CombatReplayFindEntity(t.g, 0, 0, 22, 0), -1);
    // Groups and places: each side's first group nearest the centre line.
    EXPECT_EQ(t.r.ReplaySideGroupCountAR[1], 3);
    for (int e = 0; e < t.r.ReplayEntityCount; ++e) {
        EXPECT_GE(t.r.ReplayEntityDistanceAR[size_t(e)], 0.08);
        EXPECT_LE(t.r.ReplayEntityDistanceAR[size_t(e)], 0.98);
    }
    EXPECT_LT(t.r.ReplayEntityXAR[0], 640);
    EXPECT_GT(t.r.ReplayEntityXAR[3], 640);
}

TEST(CombatReplayLoad, OpeningReplacesAViewerOnlyForAValidText) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(2)));
    EXPECT_FALSE(t.open("HX2;M|0|1|1|0|0|0|0|0|0;Z;"));
    EXPECT_EQ(t.r.ReplayEntityCount, 2);
    ASSERT_TRUE(t.open(attackers(5)));
    EXPECT_EQ(t.r.ReplayEntityCount, 5);
    const double before = t.r.ReplayEntityVerticalAR[0];
    t.clock.advanceMs(1234);
    t.command("ReplayRestart");
    EXPECT_NE(t.r.ReplayEntityVerticalAR[0], before);  // placed afresh
}

TEST(CombatReplayLoad, ResizingMovesUnitsOnTheNextStep) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(3)));
    const double x = t.r.ReplayEntityXAR[0];
    t.r.ReplayFleetSurfaceDirty = false;
    scr_CombatReplayStep(t.g);
    EXPECT_FALSE(t.r.ReplayFleetSurfaceDirty);  // same size: nothing recomputed
    t.ui().GUIWidth = 2560;
    scr_CombatReplayStep(t.g);
    EXPECT_NE(t.r.ReplayEntityXAR[0], x);
    EXPECT_TRUE(t.r.ReplayFleetSurfaceDirty);
}

TEST(CombatReplayVerbs, SpeedPauseCloseAndSound) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(2)));
    for (int k = 0; k < 6; ++k) t.command("ReplayFaster");
    EXPECT_EQ(t.r.ReplaySpeed, 8);
    for (int k = 0; k < 8; ++k) t.command("ReplaySlower");
    EXPECT_EQ(t.r.ReplaySpeed, 0.25);
    t.command("ReplayPause");
    EXPECT_TRUE(t.r.ReplayPaused);
    const double intro = t.r.ReplayIntro;
    scr_CombatReplayStep(t.g);
    EXPECT_EQ(t.r.ReplayIntro, intro);  // paused: nothing advances
    t.command("ReplayRestart");
    EXPECT_FALSE(t.r.ReplayPaused);
    EXPECT_EQ(t.r.ReplaySpeed, 1);
    EXPECT_FALSE(t.g.global.ReplaySoundEnabled.has_value());
    t.command("ReplaySoundToggle");
    EXPECT_EQ(t.g.global.ReplaySoundEnabled, false);  // the first toggle mutes
    t.ui().ReaderBlockRelease = false;
    t.command("ReplayClose");
    EXPECT_FALSE(t.r.Exists);
    EXPECT_TRUE(t.ui().ReaderBlockRelease);
}

TEST(CombatReplayVerbs, TheControlsWorkOverTheVictoryReport) {
    CombatReplay t;
    t.c().VictoryOpen = t.c().VictoryReportOpen = true;
    ASSERT_TRUE(t.open(attackers(2)));
    t.command("ReplayPause");
    t.command("ReplayFaster");
    EXPECT_TRUE(t.r.ReplayPaused);
    EXPECT_EQ(t.r.ReplaySpeed, 2);
    t.command("ReplayClose");
    EXPECT_FALSE(t.r.Exists);
}

TEST(CombatReplayVerbs, WatchCombatOpensOnlyAnAvailableCombatRow) {
    CombatReplay t;
    obj_ClientController& c = t.c();
    c.TurnLogOpen = c.LogDetailOpen = true;
    c.ResultCount = 2;
    c.ReviewIndex = 1;
    c.ResultKindAR[1] = 2;
    c.ResultCombatReplayTextAR[1] = "1|1|1|0|0|0|1|0;~" + attackers(2) + "~GV1;Z;";
    c.ResultKindAR[0] = 2;
    c.ResultCombatReplayTextAR[0] = "garbage";
    c.ReviewIndex = 0;
    t.command("WatchCombat");
    EXPECT_FALSE(t.r.Exists);
    c.ReviewIndex = 1;
    c.LogDetailOpen = false;
    t.command("WatchCombat");
    EXPECT_FALSE(t.r.Exists);
    c.LogDetailOpen = true;
    t.command("WatchCombat");
    ASSERT_TRUE(t.r.Exists);
    EXPECT_EQ(t.r.ReplayMainAR[0], kReplayAttackerDefault);
}

TEST(CombatReplayPlayback, AVolleyLandsEachSidesHitsOneIntervalApart) {
    // The attacker fires 30 shots of one hit each at the defender's one ship (it survives);
    // the defender fires 5.
    std::string text = "HX2;A|0|30|1;D|0|5|1;R|1|0;";
    for (int k = 0; k < 30; ++k) text += "S|0|0|0|" + std::to_string(k) + "|1;H|1|0|0|0|0;";
    for (int k = 0; k < 5; ++k) text += "S|1|0|0|" + std::to_string(k) + "|1;H|0|0|0|0|0;";
    text += "E|1|0;Z;";
    CombatReplay t;
    ASSERT_TRUE(t.open(text));
    t.toEvents();
    while (!t.r.ReplayVolleyActive) scr_CombatReplayStep(t.g);
    EXPECT_EQ(t.r.ReplayVolleyInterval, 4);
    EXPECT_EQ(t.r.ReplayVolleyCount, 35);
    for (int k = 0; k < 20; ++k) scr_CombatReplayStep(t.g);
    EXPECT_EQ(t.r.ReplayVolleyActionCursorAR[1], 5);
    EXPECT_EQ(t.r.ReplayVolleyActionCursorAR[0], 5);
    EXPECT_GT(t.r.ReplayEntityFlashAR[0], 0);
    t.play(400);
    EXPECT_TRUE(t.r.ReplayFinished);
}

// 2,000 shots of one hit a side: one interval is a sixteenth of a frame, yet on every frame of
// the volley each side has a drawn bolt in flight, which lands with its own hit.
TEST(CombatReplayPlayback, ALargeVolleyKeepsBoltsInFlight) {
    std::string text = "HX2;A|0|2000|1;D|0|2000|1;R|1|0;";
    for (int k = 0; k < 4000; ++k)
        text += "S|" + std::to_string(k % 2) + "|0|0|" + std::to_string(k / 2) + "|1;H|" +
                std::to_string(1 - k % 2) + "|0|0|" + std::to_string(k / 2) + "|0;";
    text += "E|1|0;Z;";
    CombatReplay t;
    ASSERT_TRUE(t.open(text));
    t.toEvents();
    while (!t.r.ReplayVolleyActive) scr_CombatReplayStep(t.g);
    ASSERT_LT(t.r.ReplayVolleyInterval, 0.1);
    int frames = 0;
    while (t.r.ReplayVolleyActive) {
        scr_CombatReplayStep(t.g);
        if (t.r.ReplayVolleyClock < 6 || t.r.ReplayVolleyClock > 114) continue;
        ++frames;
        bool flying[2] = {false, false};
        for (int lane : t.r.ReplayVolleyDrawLaneAR) {
            const double p = t.r.ReplayVolleyProgressAR[size_t(lane)];
            if (!t.r.ReplayVolleyDoneAR[size_t(lane)] && p > 0 && p < 1) flying[lane % 2] = true;
        }
        EXPECT_TRUE(flying[0] && flying[1]) << "clock " << t.r.ReplayVolleyClock;
    }
    EXPECT_GT(frames, 100);
    // Every hit landed all the same.
    EXPECT_EQ(t.r.ReplayVolleyActionCursorAR[0], 2000);
    EXPECT_EQ(t.r.ReplayVolleyActionCursorAR[1], 2000);
}

TEST(CombatReplayPlayback, FirstStrikeRevealsEveryoneAndDeathsWaitForTheRoundsEnd) {
    // A hidden attacker shoots a hidden defender dead in the first-strike exchange with a
    // crippling shot of two hits; a third, untouched unit stays hidden until the E.
    const std::string text =
        "HX2;A|0|1|0;D|0|2|0;R|1|1;S|0|0|0|0|2|1|1;H|1|0|0|0|0;N|1|0|0|0;H|1|0|0|0|1;"
        "E|1|1;Z;";
    CombatReplay t;
    ASSERT_TRUE(t.open(text));
    t.toEvents();
    while (!t.r.ReplayShotActive) scr_CombatReplayStep(t.g);
    EXPECT_TRUE(t.r.ReplayEntityVisibleAR[0]);  // the shooter shows itself
    EXPECT_FALSE(t.r.ReplayEntityVisibleAR[2]);
    while (t.r.ReplayShotActive) scr_CombatReplayStep(t.g);
    EXPECT_TRUE(t.r.ReplayEntityAliveAR[1]);  // hit to death, still waiting
    EXPECT_TRUE(t.r.ReplayEntityPendingDestroyAR[1]);
    EXPECT_GE(t.r.ReplayArcCount, 1);
    while (t.r.ReplayEventIndex < 6) scr_CombatReplayStep(t.g);  // up to the E
    EXPECT_FALSE(t.r.ReplayEntityAliveAR[1]);
    EXPECT_EQ(t.r.ReplayEntityExplosionAR[1], kReplayExplosionFrames);
    EXPECT_TRUE(t.r.ReplayEntityVisibleAR[2]);
    EXPECT_EQ(t.r.ReplayEntityRevealAR[2], kReplayRevealFrames);
    t.play(200);
    EXPECT_TRUE(t.r.ReplayFinished);
}

TEST(CombatReplaySound, TheToneIsBuiltOnceAndRateLimited) {
    const std::vector<int16_t> s = replaySoundSamples();
    ASSERT_EQ(s.size(), 2205u);
    EXPECT_EQ(std::vector<int16_t>(s.begin() + 1100, s.begin() + 1105),
              (std::vector<int16_t>{1252, 802, 276, -276, -802}));
    CombatReplay t;
    RecordingAudio& audio = t.t->platform.audio_;
    EXPECT_TRUE(scr_ReplaySound(t.g));
    t.clock.advanceMs(50);
    EXPECT_FALSE(scr_ReplaySound(t.g));
    t.clock.advanceMs(20);
    EXPECT_TRUE(scr_ReplaySound(t.g));
    ASSERT_EQ(audio.plays.size(), 2u);
    EXPECT_EQ(audio.plays[0].rate, 22050);
    EXPECT_EQ(audio.plays[0].samples, s);
    t.command("ReplaySoundToggle");
    t.clock.advanceMs(500);
    EXPECT_FALSE(scr_ReplaySound(t.g));
    t.command("ReplaySoundToggle");
    EXPECT_TRUE(scr_ReplaySound(t.g));
}

bool drewText(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& l : log)
        if (l.rfind("text \"" + text + "\"", 0) == 0) return true;
    return false;
}

TEST(CombatReplayDraw, TheFadeComesFirstThenTitlesInTheirOrder) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(3, "M|3|1|1|0|0|0|1|0|0;")));
    for (int f = 0; f < 18; ++f) {
        for (const std::string& l : t.drawn())
            EXPECT_TRUE(l.rfind("text", 0) != 0 && l.rfind("sprite", 0) != 0) << f << ": " << l;
        scr_CombatReplayStep(t.g);
    }
    std::vector<std::string> log = t.drawn();
    EXPECT_TRUE(drewText(log, "Arriving"));
    EXPECT_TRUE(drewText(log, "ATTACKERS"));
    t.command("ReplaySlower");
    log = t.drawn();
    EXPECT_TRUE(drewText(log, "Turn 3  /  Speed 0.50x")) << ::testing::PrintToString(log);
    t.command("ReplayPause");
    EXPECT_TRUE(drewText(t.drawn(), "Paused"));
    t.command("ReplayPause");
    t.play(400);
    log = t.drawn();
    EXPECT_TRUE(drewText(log, "Combat complete"));
    t.command("ReplayPause");
    log = t.drawn();
    EXPECT_TRUE(drewText(log, "Paused"));
    EXPECT_FALSE(drewText(log, "Combat complete"));
}

// Unit bodies drawn (ship art), not the buttons' skins.
int spriteLines(const std::vector<std::string>& log) {
    int n = 0;
    for (const std::string& l : log)
        n += l.rfind("sprite", 0) == 0 && l.find("Ship_") != std::string::npos;
    return n;
}

TEST(CombatReplayDraw, DenseModeUsesTheFleetImageOrFallsBackToEachUnit) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(80)));
    t.toEvents();
    const std::vector<std::string> imaged = t.drawn();
    EXPECT_FALSE(t.r.ReplayFleetSurfaceDirty);
    const int onImage = spriteLines(imaged);
    EXPECT_EQ(onImage, 80 * 3);            // every unit, in its three painted layers
    EXPECT_EQ(spriteLines(t.drawn()), 0);  // the image is kept: no body drawn again
    CombatReplay failing;
    failing.d.surfacesFail = true;
    ASSERT_TRUE(failing.open(attackers(80)));
    failing.toEvents();
    EXPECT_EQ(spriteLines(failing.drawn()), onImage);
    EXPECT_LT(failing.r.ReplayFleetSurface, 0);
}

#ifdef QV_HAVE_SDL
// On the software window the flashes of a dense battle are queued discs, each at the opacity
// of its own flash whatever the others' (the last one drawn once dimmed them all).
TEST(CombatReplayDraw, EachFlashShowsAtItsOwnOpacityOnTheSoftwareWindow) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(80)));
    t.toEvents();
    auto d = makeOffscreenSdlDrawing(1280, 720, QV_SOURCE_DIR "/assets");
    ASSERT_NE(d, nullptr);
    d->setGuiScale(1);
    // Two units far apart, the bright one listed first.
    const double place[2][2] = {{300, 300}, {700, 400}};
    for (int e = 0; e < 2; ++e) {
        t.r.ReplayEntityXAR[size_t(e)] = place[e][0];
        t.r.ReplayEntityYAR[size_t(e)] = place[e][1];
        scr_CombatReplayActivateEffect(t.r, e);
    }
    t.r.ReplayEntityFlashAR[0] = kReplayFlashFrames;
    t.r.ReplayEntityFlashAR[1] = 1;
    // The first frame draws the still layers and keeps them; the next ones show them from
    // that picture, with the flashes of their own frame over it.
    for (int frame = 0; frame < 3; ++frame) {
        d->beginFrame(Rgb{0, 0, 0});
        scr_CombatReplayDraw(t.g, *d);
        d->endFrame();
        EXPECT_EQ(d->pixelAt(300, 300), frame < 2 ? 0xFFFFFFu : 0u) << frame;
        // White at 1/7 over the black backdrop (no art loaded here).
        EXPECT_EQ(d->pixelAt(700, 400), 0x242424u) << frame;
        EXPECT_EQ(d->pixelAt(500, 350), 0u) << frame;
        t.r.ReplayEntityFlashAR[0] = frame == 0 ? kReplayFlashFrames : 0;
    }
    EXPECT_TRUE(t.ui().CombatReplayStillKept.valid);
    EXPECT_TRUE(d->drewText("ATTACKERS"));
    // Its surfaces are the SDL drawing's, not the test platform's.
    t.r.ReplayFleetSurface = -1;
    t.ui().CombatReplayStillKept = CombatReplayStillPicture{};
}
#endif

// Where the window's pixels can be kept, the backdrop, texts and fleet image are kept as a
// picture once a frame repeats them, and shown from it until one of them changes; the effects
// are drawn every frame. The fade-in, new every frame, keeps nothing.
TEST(CombatReplayDraw, TheStillLayersAreShownFromAKeptPicture) {
    CombatReplay t;
    t.d.keepWindow = true;
    ASSERT_TRUE(t.open(attackers(80)));
    auto count = [](const std::vector<std::string>& log, const std::string& head) {
        int n = 0;
        for (const std::string& l : log) n += l.rfind(head, 0) == 0;
        return n;
    };
    while (t.r.ReplayIntro < 42) {
        EXPECT_EQ(count(t.drawn(), "keep window"), 0) << t.r.ReplayIntro;
        scr_CombatReplayStep(t.g);
    }
    t.toEvents();
    t.r.ReplayEntityFlashAR[3] = kReplayFlashFrames;
    scr_CombatReplayActivateEffect(t.r, 3);
    // Drawn, drawn and kept, then shown from the picture.
    auto redrawn = [&](const char* what) {
        std::vector<std::string> log = t.drawn();
        EXPECT_TRUE(drewText(log, "ATTACKERS")) << what;
        EXPECT_EQ(count(log, "keep window"), 0) << what;
        log = t.drawn();
        EXPECT_TRUE(drewText(log, "ATTACKERS")) << what;
        EXPECT_EQ(count(log, "keep window"), 1) << what;
        log = t.drawn();
        EXPECT_FALSE(drewText(log, "ATTACKERS")) << what;
        EXPECT_EQ(count(log, "keep window"), 0) << what;
        EXPECT_EQ(count(log, "fill"), 0) << what;
        EXPECT_EQ(count(log, "vertices"), 1) << what;  // the flash
        EXPECT_EQ(count(log, "draw surface"), 1) << what;
    };
    redrawn("first");
    // A new title, a unit revealed or killed, or the surfaces lost.
    t.command("ReplayPause");
    redrawn("pause");
    t.r.ReplayEntityAliveAR[5] = 0;
    t.r.ReplayFleetSurfaceDirty = true;
    redrawn("death");
    ++t.d.losses;
    redrawn("losses");
}

TEST(CombatReplayInput, KeysAndTheBottomBar) {
    CombatReplay t;
    ASSERT_TRUE(t.open(attackers(2)));
    ScriptedInput& in = t.t->platform.input_;
    const double scale = t.d.guiScale();
    auto press = [&](double x, double y) {
        in.click(x * scale, y * scale);
        scr_CombatReplayInput(t.g);
        in.nextFrame();
    };
    const double slot = (1280.0 - 16) / 6;
    press(8 + slot * 2 + 5, 720 - 20);
    EXPECT_EQ(t.r.ReplaySpeed, 2);
    press(8 + slot * 4 + 5, 720 - 20);  // the back button's column: nothing
    EXPECT_TRUE(t.r.Exists);
    press(8 + slot * 0 + 5, 720 - 45);  // above the bar
    EXPECT_FALSE(t.r.ReplayPaused);
    in.press(Key::Space);
    in.press(Key::Left);
    scr_CombatReplayInput(t.g);
    in.nextFrame();
    EXPECT_TRUE(t.r.ReplayPaused);
    EXPECT_EQ(t.r.ReplaySpeed, 1);
    press(20, 20);
    EXPECT_FALSE(t.r.Exists);
}

// Battles the host fights, of many sizes, all open and play to their end.
TEST(CombatReplayPlayback, EveryBattleTheHostWritesPlaysToItsEnd) {
    using namespace rows;
    for (int seed = 1; seed <= 12; ++seed) {
        BattleWorld bw;
        bw.g.platform.random.setSeed(uint32_t(seed * 7919));
        const int attacker = bw.addPlayer(1 + seed % 3, 1 + seed % 5);
        const int defender = bw.addPlayer(1 + (seed + 1) % 3);
        bw.own(0, defender);
        bw.ships(0, DR1, 1 + seed * 3 % 17);
        bw.ships(0, FR2, seed * 5 % 11);
        bw.structure(0, WP);
        bw.structure(0, SY, seed % 2 == 0);
        bw.incoming(0, FR1, 1 + seed * 7 % 23);
        bw.incoming(0, CS1, seed % 4);
        bw.incoming(0, BAT, seed % 3);
        scr_ResolveFleetCombat(bw.g, 0, attacker).run();
        const std::string text = bw.sc.CombatReplayText;
        CombatReplay t;
        ASSERT_TRUE(t.open(text)) << seed << ": " << text.substr(0, 200);
        t.command("ReplayFaster");
        t.command("ReplayFaster");
        t.command("ReplayFaster");
        t.play(200000);
        EXPECT_TRUE(t.r.ReplayFinished) << seed;
        EXPECT_EQ(t.r.ReplayEventIndex, t.r.ReplayEventCount);
    }
}

TEST(CombatReplayLoad, InvalidTextsOpenNothing) {
    const std::string bad[] = {"",
                               "~GV1;Z;",
                               "HX2;",
                               "HX2;Z;",
                               "HX2;A|0|1|1;",
                               "HX2;A|0|1|1;S|0|0|0|1|1;Z;",
                               "HX2;A|0|1|1;H|0|0|0|0|0;Z;",
                               "HX2;A|99|1|1;Z;",
                               "HX2;A|0|-1|1;Z;",
                               "HX2;A|0|1|1;Z;Z;"};
    for (const std::string& text : bad) {
        CombatReplay t;
        EXPECT_FALSE(t.open(text)) << text;
        EXPECT_FALSE(t.r.Exists);
        scr_CombatReplayStep(t.g);
        EXPECT_TRUE(t.drawn().empty());
    }
}

}  // namespace
