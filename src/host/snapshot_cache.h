// The per-seat snapshots kept for the state they were built from, shared by the deliveries,
// the publication and every broadcast until what they read changes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resumable.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"

struct Game;

// What a snapshot reads is told apart two ways. The small inputs (the session's numbers and
// each seat's own, such as a submission or a connection) are compared whole at every use, so
// they need nobody's help. The large ones (stars, fleets, routes, intel, result rows, the rule
// tables) carry a version: every writer of them calls snapshotInputsChanged once it is done,
// before it builds or sends a snapshot, and a job cut short counts as a writer.
struct SnapshotCache {
    struct Entry {
        uint64_t version = 0;  // 0: nothing kept
        std::vector<uint64_t> key;
        std::shared_ptr<const ByteBuffer> bytes;
    };
    std::vector<Entry> entries;  // by viewer
    // Snapshots built and snapshots handed out again (whole, or patched below), for tests and
    // benchmarks.
    uint64_t builds = 0;
    uint64_t reuses = 0;
    // Kept snapshots handed out with the viewer's own submission flag rewritten.
    uint64_t patches = 0;
    // Every view built anew, and the host's own seat applying each one whole: what the wire
    // carried before anything was kept, for tests that compare against it.
    bool reuseOff = false;
    // Records of finished builds, kept for their storage: a build at the largest size fills
    // about a thousand vectors and texts, and allocating them anew costs more than the build.
    std::vector<std::unique_ptr<SnapshotData>> spareRecords;
};

// The large inputs of the snapshots have changed (see SnapshotCache).
void snapshotInputsChanged(Game& g);

// The viewer's snapshot as scr_NetworkSnapshot builds it: the one kept for the current state
// when there is one, else a new build, kept while a game runs. A build made between the
// slices of a job (a broadcast of the frame loop) sees a world half changed and is not kept.
Resumable<std::shared_ptr<const ByteBuffer>> seatSnapshot(Game& g, int viewer);

// Lets every kept snapshot go.
void snapshotCacheClear(Game& g);
