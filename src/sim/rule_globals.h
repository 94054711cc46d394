// The program-wide variables the rules read or bump, held per Game (g.global.X).
#pragma once
#include <cstdint>
#include <functional>

#include "core/state_version.h"

struct Game;

struct RuleGlobals {
    // The developer test tools; off at start-up.
    bool TestToolsAvailable = false;
    // The version of the per-seat snapshots' large inputs, bumped by every writer of those
    // (the host keeps the snapshots in global.Snapshots).
    StateVersion SnapshotInputsVersion;
    // scr_ServerLobbyRandom (the host's lobby stream) for the rules, set by the wiring.
    std::function<int64_t(Game&, double)> ServerLobbyRandomSeam;
};
