// A server directory's deferred requests (orders, withdrawals, lobby starts, releases queued
// one per peer and kind), the lobby random stream, and the directory's galaxy start-up step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/galaxy_random.h"

struct Game;

inline constexpr int kDirectoryDeferredKinds = 4;

// One queued message with the sender's binding when it was queued.
struct DirectoryDeferredRequest {
    std::vector<uint8_t> packet;
    uint32_t type = 0;
    int peer = -1;
    int socket = -1;
    int key = 0;
    int64_t account = 0;
    uint32_t high = 0, low = 0;
    int player = 0;
    int turn = 0;
    uint32_t opaqueHigh = 0, opaqueLow = 0;
    int lobby = -1;
    uint64_t sequence = 0;
};

// Held in the globals: slot = peer x 4 + kind (0 orders, 1 withdrawal, 2 lobby control,
// 3 release); the list exists from the first deferral on.
struct DirectoryDeferredGlobals {
    std::vector<std::unique_ptr<DirectoryDeferredRequest>> DirectoryDeferred;
    uint64_t DirectoryDeferredSequence = 0;
    // The lobby generator, created on first use.
    std::optional<GalaxyRandomState> ServerLobbyRNG;
};

// Queues a copy of a verified peer's message 2, 13, 27 or 40; false when it is not queued.
bool scr_DirectoryDefer(Game& g, int peer, const uint8_t* message, size_t size, uint32_t type);
// The same, answering a refused orders, withdrawal or release with its refusal (a duplicate
// of a request still queued stays unanswered).
bool directoryDeferOrRefuse(Game& g, int peer, const uint8_t* message, size_t size, uint32_t type);
// Frees the requests of one peer, or of every peer for -1.
void scr_DirectoryDeferredClear(Game& g, int peer);
// Whether the request's connection is still the one that sent it.
bool scr_DirectoryRequestCurrent(Game& g, const DirectoryDeferredRequest& request);
// Takes the oldest request while the world is idle: dropped when no longer current, a job for
// orders, withdrawals and releases, replayed through the dispatcher for a lobby start. True
// when it took one.
bool scr_DirectoryDeferredStep(Game& g);
// Number of requests waiting.
int directoryDeferredCount(Game& g);

// True while a directory galaxy start-up serves the lobby.
bool scr_DirectoryStartupLobby(Game& g, int lobby);
// Clears the directory's campaign state after a start-up.
void scr_DirectoryStartupReset(Game& g);
// The same after a start that may not have finished: the lobby's half-written campaign folder
// goes first.
void directoryStartupAbandon(Game& g);
// One step of a directory's galaxy start-up.
void scr_DirectoryStartupStep(Game& g);
