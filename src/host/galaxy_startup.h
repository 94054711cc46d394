// The galaxy start-up: a new galaxy generated in frame slices, committed as a campaign, its
// NPC seats planned and its first checkpoint saved, and the progress its screen shows.
#pragma once
#include <cstdint>
#include <string>

struct Game;

// Generation work per frame, in microseconds of the timer.
inline constexpr int64_t kGalaxyStartupSliceUs = 8000;
inline constexpr int kGalaxyStartupAttempts = 3;
inline constexpr int kGalaxyStartupWaitFrames = 2;

bool scr_GalaxyStartupActive(const Game& g);
// True when a start-up was begun or one already runs; false when refused (the reason, if
// any, on the status line).
bool scr_GalaxyStartupBegin(Game& g, const std::string& command, int lobby = -1);
// One frame's step; does nothing while a server-work job runs.
void scr_GalaxyStartupStep(Game& g);

// What the progress screen shows this frame. `done` is already clamped to `total`; a total
// of 0 means the bar slides instead of filling.
struct GalaxyStartupProgress {
    bool visible = false;
    std::string label;  // looked up
    int done = 0;
    int total = 0;
    double fraction = 0;  // done / total in 0..1, 0 without a total
    int elapsedSeconds = 0;
};
GalaxyStartupProgress galaxyStartupProgress(const Game& g);

// Registers the finish of each of the start-up's jobs (commit, NPC planning, save, last) and
// the NPC progress count after each planning slice.
void registerGalaxyStartupWork(Game& g);
