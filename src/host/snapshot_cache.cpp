#include "host/snapshot_cache.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "game.h"
#include "host/snapshot_writer.h"
#include "net/snapshot_message.h"

namespace {

// Only a running game's snapshots are kept: a lobby's are small, and their seats change often.
bool keepable(Game& g, int viewer) {
    if (g.ServerController.SessionPhase != 1 || viewer < 0 || viewer > int(kSnapMaxViewer))
        return false;
    const ServerWorkJob& job = g.global.ServerWorkJob;
    return !job.active || job.slicing;
}

// A world that keeps moving under a build is shown as the last build saw it.
constexpr int kBuildAttempts = 3;

}  // namespace

void snapshotInputsChanged(Game& g) {
    g.global.SnapshotInputsVersion.bump();
}

void snapshotCacheClear(Game& g) {
    g.global.Snapshots.entries.clear();
}

Resumable<std::shared_ptr<const ByteBuffer>> seatSnapshot(Game& g, int viewer) {
    SnapshotCache& cache = g.global.Snapshots;
    std::vector<uint64_t> key;
    snapshotSmallInputs(g, viewer, key);
    uint64_t version = g.global.SnapshotInputsVersion.value;
    for (int attempt = 1;; ++attempt) {
        const bool keep = keepable(g, viewer);
        std::shared_ptr<const ByteBuffer> kept;
        if (keep && size_t(viewer) < cache.entries.size()) {
            const SnapshotCache::Entry& e = cache.entries[size_t(viewer)];
            if (e.version == version && e.key == key) kept = e.bytes;
        }
        if (kept && !resumable_detail::kChecks) {
            ++cache.reuses;
            co_return kept;
        }

        auto built = std::make_shared<const ByteBuffer>(co_await scr_NetworkSnapshot(g, viewer));
        // A sliced build may have spanned frames, and what a frame's messages changed meanwhile
        // would show half in it: such a build is made again from the state as it is now.
        std::vector<uint64_t> after;
        snapshotSmallInputs(g, viewer, after);
        const uint64_t versionAfter = g.global.SnapshotInputsVersion.value;
        if ((after != key || versionAfter != version) && attempt < kBuildAttempts) {
            key = std::move(after);
            version = versionAfter;
            continue;
        }
        const bool still = after == key && versionAfter == version;
        if (kept && still) {
            // Debug and sanitizer builds check every reuse against a new build: a writer that
            // changed what snapshots read without saying so shows up in any test that meets it.
            if (kept->bytes() != built->bytes()) {
                std::fprintf(stderr,
                             "A kept snapshot of viewer %d differs from a new build: a "
                             "writer changed its inputs without snapshotInputsChanged\n",
                             viewer);
                std::abort();
            }
            ++cache.reuses;
            co_return kept;
        }
        ++cache.builds;
        if (keep && still && keepable(g, viewer)) {
            if (cache.entries.size() <= size_t(viewer)) cache.entries.resize(size_t(viewer) + 1);
            cache.entries[size_t(viewer)] = {version, std::move(key), built};
        }
        co_return built;
    }
}
