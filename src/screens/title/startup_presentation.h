// The start-up presentation: the intro video's per-frame step and fade, and the drawing of the
// intro and the title screen (the prompt, the title menus' status lines and buttons).
#pragma once
#include <cstdint>

class Drawing;
struct Game;

// The intro's file, in the art folder beside the program.
inline constexpr const char* kStartupVideoFile = "keswyn-intro.mp4";
inline constexpr double kStartupVideoRampMs = 2900;
inline constexpr int64_t kStartupVideoAssumedMs = 8000;
inline constexpr int64_t kStartupVideoClosedMs = 2000;
inline constexpr int64_t kStartupVideoStartMs = 15000;
inline constexpr int64_t kStartupVideoPlayMs = 12000;
inline constexpr double kTitleArtWidth = 1672;
inline constexpr double kTitleArtHeight = 941;

// Once per frame on every kind of host and client: opens the intro once, follows its status
// and fade, and leaves phase 0 when it has ended; in any other phase closes a video still open.
// A picture fetch that failed in the drawing is read back from the player here, since the
// drawing changes no state.
void scr_StartupPresentationStep(Game& g);
// The fade for a position and duration in ms: a 2900 ms linear rise and fall, 0 to 1; a
// duration of 0 or less counts as 8000 ms.
double startupVideoFadeAt(double positionMs, double durationMs);
// The fade of the open intro from the player's position and duration.
double scr_StartupVideoFade(const Game& g);
// Draws phases 0 and 1 on the GUI layer and returns true; returns false (drawing nothing) in
// phase 2 and later.
bool scr_DrawStartupPresentation(const Game& g, Drawing& d);
