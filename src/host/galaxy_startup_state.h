// GalaxyStartupState: the record of a running galaxy start-up, read by the campaign setup and
// the first round's publication while the start-up commits.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/galaxy_random.h"

struct GalaxyAttempt;

struct GalaxyStartupState {
    bool active = false;
    std::string phase;
    bool committing = false;
    // The galaxy seed and, once an attempt completed, the topology the commit lays out.
    int64_t seed = 0;
    std::shared_ptr<GalaxyAttempt> topology;
    bool npcCaptured = false;
    bool npcFailed = false;
    int npcDone = 0;
    // Kept by the start-up itself (host/galaxy_startup.h).
    GalaxyRandomState selector;
    int variant = 0;
    std::vector<GalaxyWallPair> pairs;
    int size = 0;
    int attempt = 1;
    int64_t attemptSeed = 0;
    std::shared_ptr<GalaxyAttempt> candidate;
    int waitFrames = 0;
    int64_t started = 0;
    int npcTotal = 0;
    bool directory = false;
    int lobby = -1;
};
