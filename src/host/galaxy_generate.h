// Galaxy generation: up to three attempts from one seed, failure dumps and the metadata.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/galaxy_stages.h"

struct Game;

// What a generation fixes before its first attempt: the selector (seeded from the galaxy
// seed), the variant it drew first, and that variant's wall pairs. The frame-sliced start-up
// must begin exactly like this to make the same galaxy.
struct GalaxySelection {
    GalaxyRandomState selector;
    int variant = 0;
    std::vector<GalaxyWallPair> pairs;
};
GalaxySelection galaxySelect(int n, int64_t galaxySeed);
// The seed of attempt 2 or 3: the selector's next draw.
int64_t galaxyNextAttemptSeed(GalaxySelection& selection);

// The metadata JSON text of a completed attempt, one line.
std::string galaxyMetadataText(const GalaxyAttempt& attempt, int64_t galaxySeed, int variant,
                               int attemptNumber);
// After a failed attempt: dumps it, releases its maps and sets GalaxyGenerationError. False
// when the dump could not be written, which ends the generation.
bool galaxyRecordFailure(Game& g, GalaxyAttempt& attempt, int64_t galaxySeed, int variant,
                         int attemptNumber);

// Runs the whole generation now. Nothing when every attempt failed or a dump could not be
// written; GalaxyGenerationError then says why. n must be 3..10.
std::optional<GalaxyAttempt> scr_GalaxyGenerate(Game& g, int n, int64_t galaxySeed);
// The same with a wall pair list of the caller's choosing in place of the drawn variant's (the
// variant is still drawn, so attempt seeds stay those of the seed).
std::optional<GalaxyAttempt> galaxyGenerateWithPairs(Game& g, int n, int64_t galaxySeed,
                                                     const std::vector<GalaxyWallPair>& pairs);

// Writes a failed attempt's dump under SaveRoot/GenerationFailures; its path, or "" when the
// folder, the file or the read-back check failed.
std::string scr_GalaxySaveFailure(Game& g, const GalaxyAttempt& attempt, int64_t galaxySeed,
                                  int variant, int attemptNumber,
                                  const std::vector<GalaxyWallPair>& pairs);

// Releases links, rejected and lookup; everything else stays readable. Never step it again.
void scr_GalaxyFree(GalaxyAttempt& attempt);
