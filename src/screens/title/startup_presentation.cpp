/*
 * Runs the intro video and paints whatever stands in front of the game until the title is left.
 * The step function is the only writer: it opens the video, latches its times, sets picture fade
 * and volume together, and moves phase 0 to 1 when the intro ends, or straight to 2 when rendering
 * is disabled. The draw functions take a const Game and only read those fields, plus the button
 * arrays that the title menu layout filled. Phase 0 draws the video; phase 1 draws the title art
 * with either the pulsing prompt or the open menu.
 */
#include "screens/title/startup_presentation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "game.h"
#include "platform/files.h"
#include "text/text.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kStatusColour{0x99, 0xAE, 0xC3};

// The flag is cleared even when the player had already closed itself; otherwise the step would
// call this again on each later frame, and drawVideo would go on asking for pictures.
void closeIfOpen(Game& g) {
    VideoPlayer& video = g.platform.video();
    if (video.status() != VideoStatus::Closed) video.close();
    g.global.StartupVideoOpened = false;
}

// Each limit covers a different way for the intro to stall. A closed player counts only after 2000
// ms, which leaves a fresh open time to report itself. With an open at 1000 and the first Playing
// at 3000, the intro ends once the clock passes 15000; without any Playing it ends past 16000. A
// pause holds off the play limit but not an ended flag.
bool hasEnded(const Globals& v, VideoStatus status, int64_t now) {
    const int64_t sinceOpen = now - v.StartupVideoOpenMS;
    return (status == VideoStatus::Closed && sinceOpen > kStartupVideoClosedMs) ||
           (!v.StartupVideoStarted && sinceOpen > kStartupVideoStartMs) ||
           (v.StartupVideoStarted && status != VideoStatus::Paused &&
            now - v.StartupVideoPlayMS > kStartupVideoPlayMs) ||
           v.StartupVideoEnded;
}

// The expiry is measured on the run clock, not on calendar time, and the millisecond of expiry
// itself already counts as expired.
bool signInValid(const Game& g) {
    const auto& a = g.ServerController;
    return !a.SharedAuthToken.empty() && g.platform.clock().runMs() < a.SharedAuthTokenExpiresMS;
}

// The second line over the notification settings: the preference request's state.
std::string notificationStatus(const Game& g) {
    const auto& a = g.ServerController;
    const std::string& error = a.SharedAuthNotificationError;
    const int op = a.SharedAuthNotificationOperation;
    auto text = [&](std::string_view key) { return std::string(scr_Text(g, key)); };
    // The order of the tests decides the text: a request in progress hides an older error, an
    // error hides the saved message, and the account's contract status shows only when none of
    // these applies.
    if (a.SharedAuthNotificationState == 1)
        return text(op == 2 ? "Saving notification preferences..."
                            : "Loading notification preferences...");
    if (error == "invalid-or-expired")
        return text("Session expired. Reopen this screen to sign in.");
    if (error == "rate-limited") return text("Too many updates. Please wait and refresh.");
    if (error == "destination-unavailable")
        return text("A selected contact method is unavailable. Refresh or repair the account.");
    // Errors without a text of their own end here. Operation 2 is a save, whose outcome on the
    // server is unknown, so the text says "not confirmed"; the HTTP status is added only when
    // there is one above 0.
    if (!error.empty()) {
        if (op == 2 && a.SharedAuthLastHTTPStatus > 0)
            return scr_TextFormat(g,
                                  "Save not confirmed (HTTP {0}). Refresh to check your account.",
                                  a.SharedAuthLastHTTPStatus);
        if (op == 2) return text("Save not confirmed. Refresh to check your account.");
        return text("Notification preferences could not be loaded.");
    }
    if (op == 3) return text("Notification preferences saved.");
    if (a.SharedAuthNotificationContractStatus == "repair_required")
        return text("Repair linked contact methods on the Keswyn account website.");
    if (a.SharedAuthNotificationContractStatus == "needs_selection")
        return text("Choose one available preferred method.");
    return text("Preferred receives all notices; extras receive last chance only.");
}

// The navigation roles put these in the top-left corner, away from the menu.
bool isSubMenuBack(std::string_view command) {
    return command == "TitlePlayBack" || command == "TitleOptionsBack" ||
           command == "NotificationSettingsBack";
}

void drawStatusLines(const Game& g, Drawing& d) {
    const Globals& v = g.global;
    const obj_UIController& ui = g.UIController;
    const double W = ui.GUIWidth, H = ui.GUIHeight;
    // Starts 20 units above the menu frame's top and only moves up from there. At height 720 with
    // large text the start is 454, but the first notification row lies at 484, so the loop lowers
    // the value to 440 and the two lines go to 444 and 460.
    double menuTop = std::max(226.0, H - 266);
    // Infinity stands for "no row found", which the finite test below turns into haveRow; without
    // it the texts placed relative to the first row would get a meaningless position.
    double firstRow = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < static_cast<size_t>(std::max(0, ui.ButtonCount)); ++i) {
        if (i >= ui.ButtonWidthAR.size() || i >= ui.ButtonXAR.size() || i >= ui.ButtonYAR.size() ||
            i >= ui.ButtonCommandAR.size())
            break;
        // The negated comparisons also skip a NaN. The back buttons must not count, because one in
        // the top corner, such as the play menu's at y 12, would pull the status lines up there
        // with it.
        if (!(ui.ButtonWidthAR[i] > 0) || !(ui.ButtonXAR[i] >= 0) ||
            isSubMenuBack(ui.ButtonCommandAR[i]))
            continue;
        menuTop = std::min(menuTop, ui.ButtonYAR[i] - 44);
        firstRow = std::min(firstRow, ui.ButtonYAR[i]);
    }
    const bool haveRow = std::isfinite(firstRow);
    if (v.StartupTitleOptionsOpen && !v.StartupNotificationSettingsOpen && haveRow &&
        signInValid(g)) {
        scr_UIFont(g, d, 1);
        d.setColour(kWhite);
        d.setAlign(HAlign::Left, VAlign::Middle);
        scr_DrawTextFitLine(
            d, 16, firstRow - 28,
            scr_TextFormat(g, "Signed in as {0}.", g.ServerController.SharedAuthUsername), W - 32);
    }
    scr_UIFont(g, d, 0);
    d.setColour(kStatusColour);
    d.setAlign(HAlign::Right, VAlign::Top);
    if (v.StartupNotificationSettingsOpen) {
        d.drawText(W - 16, menuTop + 4, scr_Text(g, "Keswyn-hosted games only"));
        d.drawText(W - 16, menuTop + 20, notificationStatus(g));
    } else if (v.StartupTitlePlayOpen && !v.StartupTitleResumeStatus.empty() && haveRow) {
        scr_DrawTextFitLine(d, W - 16, firstRow - 26, v.StartupTitleResumeStatus, W - 32);
    }
}

// Stops at the first index that one of the parallel arrays lacks, so a count larger than the
// arrays cannot read past their end. All buttons share one height, the one the layout set last.
void drawButtons(const Game& g, Drawing& d) {
    const obj_UIController& ui = g.UIController;
    for (size_t i = 0; i < static_cast<size_t>(std::max(0, ui.ButtonCount)); ++i) {
        if (i >= ui.ButtonWidthAR.size() || i >= ui.ButtonXAR.size() || i >= ui.ButtonYAR.size() ||
            i >= ui.ButtonCommandAR.size() || i >= ui.ButtonLabelAR.size() ||
            i >= ui.ButtonValueAR.size())
            break;
        if (!(ui.ButtonWidthAR[i] > 0)) continue;
        scr_DrawButton(g, d, ui.ButtonXAR[i], ui.ButtonYAR[i],
                       ui.ButtonXAR[i] + ui.ButtonWidthAR[i], ui.ButtonYAR[i] + ui.ButtonHeight,
                       ui.ButtonLabelAR[i], ui.ButtonCommandAR[i], ui.ButtonValueAR[i]);
    }
}

void drawVideo(const Game& g, Drawing& d) {
    const Globals& v = g.global;
    if (!v.StartupVideoOpened) return;
    VideoFrame frame;
    // A failure stays with the player; the next step reads it and ends the intro.
    if (g.platform.video().currentFrame(frame) != VideoFetch::Ready) return;
    // Both sizes are divisors just below.
    if (frame.width <= 0 || frame.height <= 0) return;
    const double W = g.UIController.GUIWidth, H = g.UIController.GUIHeight;
    // The smaller ratio keeps the whole picture visible and in proportion. A 1920 by 1080 frame on
    // a 1280 by 800 GUI gets 0.667 and is drawn 1280 by 720, with 40 units of the black background
    // left above and below.
    const double k = std::min(W / frame.width, H / frame.height);
    d.drawVideoFrame(frame, (W - frame.width * k) / 2, (H - frame.height * k) / 2, k,
                     v.StartupVideoFade);
}

void drawTitle(const Game& g, Drawing& d) {
    const Globals& v = g.global;
    const double W = g.UIController.GUIWidth, H = g.UIController.GUIHeight;
    const double k = std::min(W / kTitleArtWidth, H / kTitleArtHeight);
    d.drawSprite(uiArtSprite(g, "back_TitleScreen"), 0, (W - kTitleArtWidth * k) / 2,
                 (H - kTitleArtHeight * k) / 2, k, k, 0, kWhite, 1);
    if (v.StartupTitleMenuOpen) {
        drawStatusLines(g, d);
        drawButtons(g, d);
        return;
    }
    scr_UIFont(g, d, 4);
    const std::string_view prompt = scr_Text(g, "PRESS ANY BUTTON");
    const double width = d.textWidth(prompt);
    // Enlarges the prompt up to 1.5 times but keeps it within 72% of the GUI width: a 600 unit
    // text at width 1000 gets 1.2. A measured width of 0 takes 1.5 instead of dividing by it.
    const double scale = width > 0 ? std::min(1.5, 0.72 * W / width) : 1.5;
    const double ms = static_cast<double>(g.platform.clock().runMs());
    d.setColour(kWhite);
    // Pulses between 0.36 and 1 about every two seconds (2π × 320 ms).
    d.setAlpha(0.68 + 0.32 * std::sin(ms / 320));
    d.setAlign(HAlign::Center, VAlign::Middle);
    d.drawText(W / 2, 0.875 * H, prompt, scale, scale);
}

}  // namespace

void scr_StartupPresentationStep(Game& g) {
    Globals& v = g.global;
    if (v.StartupPresentationPhase != 0) {
        if (v.StartupVideoOpened) closeIfOpen(g);
        return;
    }
    if (g.ServerController.DedicatedRenderDisabled) {
        v.StartupPresentationPhase = 2;
        return;
    }
    VideoPlayer& video = g.platform.video();
    const int64_t now = g.platform.clock().runMs();
    // The attempt is marked before the open and its result is not tested here, so a failed open is
    // not tried again; it shows as a closed status and ends the intro after 2000 ms. Fade and
    // volume start at 0, so nothing flashes or sounds before the first Playing step.
    if (!v.StartupVideoOpenAttempted) {
        v.StartupVideoOpenAttempted = true;
        v.StartupVideoOpenMS = now;
        video.open(pathJoin(uiArtFolder(g), kStartupVideoFile), false);
        v.StartupVideoFade = 0;
        video.setVolume(0);
        v.StartupVideoOpened = true;
        return;
    }
    const VideoStatus status = video.status();
    if (status == VideoStatus::Playing) {
        // Only the first Playing sets the start time, so a pause and resume does not restart the
        // play limit.
        if (!v.StartupVideoStarted) {
            v.StartupVideoStarted = true;
            v.StartupVideoPlayMS = now;
        }
        v.StartupVideoFade = scr_StartupVideoFade(g);
        video.setVolume(v.StartupVideoFade);
    }
    // Must come before the end test, so that a failed picture fetch ends the intro in this same
    // step.
    if (v.StartupVideoOpened && video.fetchFailed()) v.StartupVideoEnded = true;
    if (!hasEnded(v, status, now)) return;
    closeIfOpen(g);
    v.StartupPresentationPhase = 1;
}

double startupVideoFadeAt(double p, double d) {
    p = std::max(0.0, p);
    if (!(d > 0)) d = kStartupVideoAssumedMs;
    // The lower of the rise and the fall wins. For 8000 ms, position 1450 gives 0.5, 4000 gives 1
    // and 6550 gives 0.5 again; past the end the clamp holds 0. A clip shorter than 5800 ms never
    // reaches 1: one of 2900 ms peaks at 0.5.
    return std::clamp(std::min(p / kStartupVideoRampMs, (d - p) / kStartupVideoRampMs), 0.0, 1.0);
}

double scr_StartupVideoFade(const Game& g) {
    VideoPlayer& video = g.platform.video();
    return startupVideoFadeAt(static_cast<double>(video.positionMs()),
                              static_cast<double>(video.durationMs()));
}

bool scr_DrawStartupPresentation(const Game& g, Drawing& d) {
    const int phase = g.global.StartupPresentationPhase;
    if (phase >= 2) return false;
    scr_UIFont(g, d, 1);
    d.setAlign(HAlign::Center, VAlign::Middle);
    d.setColour(kBlack);
    d.setAlpha(1);
    // Covers the whole GUI first, because the fitted picture can leave bars and the faded video
    // needs black behind it.
    d.fillRect(0, 0, g.UIController.GUIWidth, g.UIController.GUIHeight);
    d.setColour(kWhite);
    if (phase == 0)
        drawVideo(g, d);
    else
        drawTitle(g, d);
    // The title drawing leaves its own font, alignment and pulsing alpha behind, so these are set
    // to fixed values for whatever is drawn next.
    scr_UIFont(g, d, 1);
    d.setAlpha(1);
    d.setAlign(HAlign::Left, VAlign::Top);
    d.setColour(kWhite);
    return true;
}
