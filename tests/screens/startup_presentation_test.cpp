#include "screens/title/startup_presentation.h"

#include <gtest/gtest.h>

#include <cmath>

#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#endif
#include "ui/ui_art.h"
#include "ui/ui_controller.h"
#include "ui/ui_fixture.h"

namespace {

// The application started on the test platform, with a scripted intro; frames of 16 ms.
struct Intro : UiGame {
    ScriptedVideoPlayer& video = t->platform.video_;
    ManualClock& clock = t->platform.clock_;

    Intro() { start(); }
    void frame() {
        scr_ApplicationBeginStep(g);
        scr_ApplicationStep(g);
        scr_ApplicationDraw(g);
        scr_ApplicationAsync(g);
        clock.advanceMs(16);
    }
    // Frames until the run clock reaches `ms`.
    void runTo(int64_t ms) {
        while (clock.runMs() < ms) frame();
    }
    int phase() const { return g.global.StartupPresentationPhase; }
};

TEST(StartupPresentation, WithoutTheVideoTheTitleFollowsAfterTwoSeconds) {
    Intro u;
    u.video.openable = false;
    u.frame();
    EXPECT_EQ(u.video.opens, 1);
    EXPECT_FALSE(u.video.openedLooping);
    EXPECT_EQ(u.video.openedPath, pathJoin(uiArtFolder(u.g), "keswyn-intro.mp4"));
    EXPECT_DOUBLE_EQ(u.video.volume(), 0);
    u.runTo(2000);
    EXPECT_EQ(u.phase(), 0);
    u.runTo(2040);
    EXPECT_EQ(u.phase(), 1);
    EXPECT_FALSE(u.g.global.StartupVideoOpened);
    // Closed already: not closed again, and never reopened.
    EXPECT_EQ(u.video.closes, 0);
    u.runTo(20000);
    EXPECT_EQ(u.video.opens, 1);
}

// When the intro ends, by each of its rules: when it starts playing, an end event, whether it
// pauses, a time it is still on and the time it has ended by.
TEST(StartupPresentation, TheIntroEndsByItsRules) {
    struct Case {
        const char* what;
        int64_t playAt;      // -1: never plays
        int64_t endEventAt;  // -1: none
        bool paused;
        int64_t stillAt, endedBy;
    };
    const Case cases[] = {
        {"a 30 s video is cut after 12 s of playing", 500, -1, false, 12500, 12560},
        {"a 5 s video ends on its end-of-video event", 0, 5000, false, 5000, 5040},
        {"a video that never plays ends 15 s after the open", -1, -1, false, 15000, 15040},
        {"a paused video is not cut at 12 s", 500, -1, true, 14000, 14000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Intro u;
        u.video.duration = c.endEventAt > 0 ? 5000 : 30000;
        while (u.clock.runMs() <= c.endedBy + 100 && u.phase() == 0) {
            const int64_t now = u.clock.runMs();
            if (u.video.status() != VideoStatus::Closed && c.playAt >= 0 && now >= c.playAt)
                u.video.setStatus(c.paused && now > c.playAt ? VideoStatus::Paused
                                                             : VideoStatus::Playing);
            if (c.endEventAt >= 0 && now >= c.endEventAt && now < c.endEventAt + 16)
                u.video.postEnd();
            if (now >= c.stillAt && now < c.stillAt + 16) {
                EXPECT_EQ(u.phase(), 0);
            }
            u.frame();
        }
        if (c.paused) {
            // Started before it paused: only the rule of a video reported closed can end it.
            EXPECT_EQ(u.phase(), 0);
            continue;
        }
        EXPECT_EQ(u.phase(), 1);
        EXPECT_LE(u.clock.runMs(), c.endedBy + 16);
        EXPECT_EQ(u.video.closes, 1);
        EXPECT_EQ(u.video.status(), VideoStatus::Closed);
    }
}

TEST(StartupPresentation, FadeRisesAndFallsOver2900Ms) {
    EXPECT_DOUBLE_EQ(startupVideoFadeAt(1450, 10000), 0.5);
    EXPECT_DOUBLE_EQ(startupVideoFadeAt(8550, 10000), 0.5);
    for (double p : {2900.0, 5000.0, 7100.0}) EXPECT_DOUBLE_EQ(startupVideoFadeAt(p, 10000), 1);
    EXPECT_DOUBLE_EQ(startupVideoFadeAt(-50, 10000), 0);
    EXPECT_DOUBLE_EQ(startupVideoFadeAt(12000, 10000), 0);
    // No duration reported: 8 s.
    EXPECT_DOUBLE_EQ(startupVideoFadeAt(6550, 0), 0.5);
    EXPECT_DOUBLE_EQ(startupVideoFadeAt(6550, -1), 0.5);

    // While it plays the step sets the fade and the volume; the draw uses it as opacity.
    Intro u;
    u.video.duration = 10000;
    u.frame();
    u.video.setStatus(VideoStatus::Playing);
    u.video.position = 1450;
    u.d.log.clear();
    u.frame();
    EXPECT_DOUBLE_EQ(u.g.global.StartupVideoFade, 0.5);
    EXPECT_DOUBLE_EQ(u.video.volume(), 0.5);
    EXPECT_EQ(u.lines("video"), (std::vector<std::string>{"video 640x360 #2 at 0,0 s2 a0.5"}));
}

TEST(StartupPresentation, DedicatedHostNeverOpensTheVideo) {
    UiGame u;
    u.t->platform.env_.set("QUORVANE_DEDICATED_HOST", "1");
    u.start();
    scr_ApplicationStep(u.g);
    EXPECT_EQ(u.g.global.StartupPresentationPhase, 2);
    EXPECT_EQ(u.t->platform.video_.opens, 0);
}

TEST(StartupPresentation, FailedFetchEndsTheIntroAtTheNextStep) {
    Intro u;
    u.frame();
    u.video.setStatus(VideoStatus::Playing);
    u.video.fetch = VideoFetch::Failed;
    // The draw reports the failure through the player and changes no state itself.
    u.d.log.clear();
    EXPECT_TRUE(scr_DrawStartupPresentation(u.g, u.d));
    EXPECT_TRUE(u.lines("video").empty());
    EXPECT_FALSE(u.g.global.StartupVideoEnded);
    scr_ApplicationStep(u.g);
    EXPECT_EQ(u.phase(), 1);
    EXPECT_EQ(u.video.closes, 1);
}

TEST(StartupPresentation, ALaterPhaseClosesAVideoStillOpen) {
    Intro u;
    u.frame();
    u.video.setStatus(VideoStatus::Playing);
    startupPresentationEnd(u.g.global);
    u.frame();
    EXPECT_EQ(u.video.closes, 1);
    EXPECT_FALSE(u.g.global.StartupVideoOpened);
    // An end event after that changes nothing.
    u.video.postEnd();
    u.frame();
    EXPECT_FALSE(u.g.global.StartupVideoEnded);
    EXPECT_EQ(u.phase(), 2);
}

TEST(StartupPresentation, TitlePromptGoldenAt1280x720) {
    Intro u;
    u.g.global.StartupPresentationPhase = 1;
    u.clock.setRunMs(0);
    u.d.log.clear();
    EXPECT_TRUE(scr_DrawStartupPresentation(u.g, u.d));
    // Fake metrics: 16 characters of the 27-point prompt font are 216 wide; 1.5 is smaller
    // than 0.72 x 1280 / 216.
    EXPECT_EQ(u.d.log, (std::vector<std::string>{
                           "fill 0,0 1280,720 #000000 a1",
                           "sprite back_TitleScreen f0 at 0.34,0 s0.765,0.765 r0 #FFFFFF a1",
                           "text \"PRESS ANY BUTTON\" at 640,630 s1.5,1.5 Rajdhani-SemiBold.ttf@27 "
                           "center,middle #FFFFFF a0.68",
                       }));
    EXPECT_EQ(u.d.alpha(), 1);
    EXPECT_EQ(u.d.halign(), HAlign::Left);
    EXPECT_EQ(u.d.valign(), VAlign::Top);
    // The prompt pulses: 0.68 + 0.32 at a quarter period.
    u.clock.setRunMs(static_cast<int64_t>(std::round(320 * 3.14159265358979 / 2)));
    u.d.log.clear();
    scr_DrawStartupPresentation(u.g, u.d);
    EXPECT_NE(u.d.log.back().find(" a1"), std::string::npos) << u.d.log.back();

    // A narrow GUI shrinks the prompt to 0.72 of its width.
    u.g.UIController.GUIWidth = 200;
    u.d.log.clear();
    scr_DrawStartupPresentation(u.g, u.d);
    EXPECT_NE(u.d.log.back().find(" s0.667,0.667 "), std::string::npos) << u.d.log.back();

    u.g.global.StartupPresentationPhase = 2;
    u.d.log.clear();
    EXPECT_FALSE(scr_DrawStartupPresentation(u.g, u.d));
    EXPECT_TRUE(u.d.log.empty());
}

#ifdef QV_HAVE_SDL
// On the software window the title at rest is composed and presented only where the pulsing
// prompt lies, and every frame across a whole pulse equals the same frame composed whole.
TEST(StartupPresentation, ThePulseIsComposedAloneAndAsTheWholeFrameWouldBe) {
    Intro u;
    u.g.global.StartupPresentationPhase = 1;
    auto parts = makeOffscreenSdlDrawing(1280, 720, QV_SOURCE_DIR "/assets");
    auto whole = makeOffscreenSdlDrawing(1280, 720, QV_SOURCE_DIR "/assets");
    ASSERT_TRUE(parts && whole);
    auto draw = [&](SdlDrawing& d) {
        d.beginFrame(Rgb{0, 0, 0});
        EXPECT_TRUE(scr_DrawStartupPresentation(u.g, d));
        d.endFrame();
    };
    u.clock.setRunMs(0);
    draw(*parts);
    int frames = 0;
    // A frame every 16 ms through the first 160 ms and then every 112 ms to past 2 s, the
    // prompt's period.
    for (int64_t ms = 16; ms <= 2100; ms += ms < 160 ? 16 : 112, ++frames) {
        u.clock.setRunMs(ms);
        draw(*parts);
        EXPECT_LT(parts->pixelsLastComposed(), 1280u * 720 / 10) << ms;
        whole->invalidate();
        draw(*whole);
        EXPECT_EQ(whole->pixelsLastComposed(), 1280u * 720) << ms;
        ASSERT_TRUE(parts->readPixels() == whole->readPixels()) << ms;
    }
    EXPECT_EQ(parts->framesPartlyComposed() + parts->framesUnchanged(), uint64_t(frames));
    EXPECT_GT(parts->framesPartlyComposed(), uint64_t(frames) / 2);
}
#endif

TEST(StartupPresentation, TitleMenuDrawsStatusLinesAndEveryButton) {
    Intro u;
    Globals& v = u.g.global;
    v.StartupPresentationPhase = 1;
    v.StartupTitleMenuOpen = true;
    v.StartupTitleOptionsOpen = true;
    v.StartupNotificationSettingsOpen = true;
    obj_UIController& ui = u.g.UIController;
    uiButtonClear(ui);
    uiButtonAdd(ui, "NotificationSettingsBack", "Back [Esc]", 0, 16, 12, 356);
    uiButtonAdd(ui, "NotificationPreferred", "Set preferred: Email", 1, 280, 480, 356);
    uiButtonAdd(ui, "Disabled", "SMS: unavailable", 0, 644, 522, 356);
    uiButtonAdd(ui, "Hidden", "", 0, -10000, 0, 0);
    auto& a = u.g.ServerController;
    // (state, operation, error, HTTP status, contract) -> the second status line.
    struct Case {
        int state, op;
        const char* error;
        int http;
        const char* contract;
        const char* line;
    };
    const Case cases[] = {
        {1, 2, "", 0, "", "Saving notification preferences..."},
        {1, 1, "", 0, "", "Loading notification preferences..."},
        {-1, 1, "invalid-or-expired", 0, "", "Session expired. Reopen this screen to sign in."},
        {-1, 2, "rate-limited", 0, "", "Too many updates. Please wait and refresh."},
        {-1, 2, "destination-unavailable", 0, "",
         "A selected contact method is unavailable. Refresh or repair the account."},
        {-1, 2, "server", 503, "", "Save not confirmed (HTTP 503). Refresh to check your account."},
        {-1, 2, "server", 0, "", "Save not confirmed. Refresh to check your account."},
        {-1, 1, "server", 503, "", "Notification preferences could not be loaded."},
        {2, 3, "", 200, "repair_required", "Notification preferences saved."},
        {2, 1, "", 0, "repair_required",
         "Repair linked contact methods on the Keswyn account website."},
        {2, 1, "", 0, "needs_selection", "Choose one available preferred method."},
        {2, 1, "", 0, "ok", "Preferred receives all notices; extras receive last chance only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        a.SharedAuthNotificationState = c.state;
        a.SharedAuthNotificationOperation = c.op;
        a.SharedAuthNotificationError = c.error;
        a.SharedAuthLastHTTPStatus = c.http;
        a.SharedAuthNotificationContractStatus = c.contract;
        u.d.log.clear();
        scr_DrawStartupPresentation(u.g, u.d);
        // The menu top: the first row 480 less 44, above max(226, 720 - 266) = 454.
        const std::vector<std::string> text = u.lines("text");
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text[0],
                  "text \"Keswyn-hosted games only\" at 1264,440 s1,1 Rajdhani-Medium.ttf@16 "
                  "right,top #99AEC3 a1");
        EXPECT_EQ(text[1], std::string("text \"") + c.line +
                               "\" at 1264,456 s1,1 Rajdhani-Medium.ttf@16 right,top #99AEC3 a1");
    }
    // The three buttons of width above 0, none of the hidden one, and no prompt.
    EXPECT_EQ(u.lines("text \"Back [Esc]\"").size(), 1u);
    EXPECT_EQ(u.lines("text \"Set preferred: Email\"").size(), 1u);
    EXPECT_EQ(u.lines("text \"SMS: unavailable\"").size(), 1u);
    EXPECT_TRUE(u.lines("text \"PRESS ANY BUTTON\"").empty());

    // The options menu with a valid session names the account above its first row; the play
    // menu shows why local campaigns did not open.
    v.StartupNotificationSettingsOpen = false;
    a.SharedAuthToken = "t";
    a.SharedAuthTokenExpiresMS = u.clock.runMs() + 60000;
    a.SharedAuthUsername = "vela";
    u.d.log.clear();
    scr_DrawStartupPresentation(u.g, u.d);
    EXPECT_EQ(u.lines("text")[0],
              "text \"Signed in as vela.\" at 16,452 s1,1 NotoSans-Regular.ttf@18 left,middle "
              "#FFFFFF a1");
    a.SharedAuthTokenExpiresMS = u.clock.runMs();
    v.StartupTitleOptionsOpen = false;
    v.StartupTitlePlayOpen = true;
    v.StartupTitleResumeStatus = "No saved campaigns.";
    u.d.log.clear();
    scr_DrawStartupPresentation(u.g, u.d);
    EXPECT_EQ(u.lines("text")[0],
              "text \"No saved campaigns.\" at 1264,454 s1,1 Rajdhani-Medium.ttf@16 right,top "
              "#99AEC3 a1");
}

TEST(StartupPresentation, GuiDrawHidesThePlatesAndDrawsNothingElse) {
    Intro u;
    uiButtonAdd(u.g.UIController, "StartGame", "Start", 0, 10, 10, 200);
    u.g.UIController.UIPlateVisibleAR[5] = true;
    u.d.log.clear();
    scr_ApplicationDraw(u.g);
    // Phase 0 without a video open yet: black, and not the layout's buttons.
    EXPECT_EQ(u.d.log, (std::vector<std::string>{"fill 0,0 1280,720 #000000 a1"}));
    EXPECT_FALSE(u.g.UIController.UIPlateVisibleAR[5]);
}

}  // namespace
