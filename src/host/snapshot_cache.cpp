#include "host/snapshot_cache.h"

#include <algorithm>
#include <cstddef>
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

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The kept snapshot with the viewer's own submission flag rewritten, or nothing when its
// records do not lie where they must. A submission (or a withdrawal) changes that word alone,
// and every acceptance would otherwise build the seat's whole view again.
std::shared_ptr<const ByteBuffer> withOwnSubmitted(const ByteBuffer& kept, int viewer,
                                                   uint32_t submitted) {
    const std::vector<uint8_t>& b = kept.bytes();
    constexpr size_t kFixed = 72, kRecord = 36, kSubmittedField = 20, kNameLength = 32;
    if (viewer < 1 || b.size() < kFixed + 4) return nullptr;
    size_t at = kFixed;
    if (u32At(b, 28) == kSnapshotNameTag) at += 4 + size_t(u32At(b, kFixed));
    for (int id = 1;; ++id) {
        if (at > b.size() || b.size() - at < kRecord) return nullptr;
        if (id == viewer) break;
        at += kRecord + size_t(u32At(b, at + kNameLength));
    }
    ByteBuffer patched(b);
    if (!patched.patchU32(at + kSubmittedField, submitted)) return nullptr;
    return std::make_shared<const ByteBuffer>(std::move(patched));
}

// Two keys that differ in the viewer's own submission flag alone.
bool onlySubmittedDiffers(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b,
                          size_t submittedAt) {
    if (a.size() != b.size() || submittedAt >= a.size() || a[submittedAt] == b[submittedAt])
        return false;
    return std::equal(a.begin(), a.begin() + std::ptrdiff_t(submittedAt), b.begin()) &&
           std::equal(a.begin() + std::ptrdiff_t(submittedAt) + 1, a.end(),
                      b.begin() + std::ptrdiff_t(submittedAt) + 1);
}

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
    size_t submittedAt = 0;
    snapshotSmallInputs(g, viewer, key, &submittedAt);
    uint64_t version = g.global.SnapshotInputsVersion.value;
    for (int attempt = 1;; ++attempt) {
        const bool keep = keepable(g, viewer) && !cache.reuseOff;
        std::shared_ptr<const ByteBuffer> kept;
        bool patched = false;
        if (keep && size_t(viewer) < cache.entries.size()) {
            SnapshotCache::Entry& e = cache.entries[size_t(viewer)];
            if (e.version == version && e.key == key) {
                kept = e.bytes;
            } else if (e.version == version && e.bytes &&
                       onlySubmittedDiffers(e.key, key, submittedAt)) {
                kept = withOwnSubmitted(*e.bytes, viewer, uint32_t(key[submittedAt]));
                patched = kept != nullptr;
            }
        }
        if (patched && !resumable_detail::kChecks) {
            ++cache.patches;
            cache.entries[size_t(viewer)] = {version, std::move(key), kept};
            co_return kept;
        }
        if (kept && !resumable_detail::kChecks) {
            ++cache.reuses;
            co_return kept;
        }

        auto built = std::make_shared<const ByteBuffer>(co_await scr_NetworkSnapshot(g, viewer));
        // A sliced build may have spanned frames, and what a frame's messages changed meanwhile
        // would show half in it: such a build is made again from the state as it is now.
        std::vector<uint64_t> after;
        snapshotSmallInputs(g, viewer, after, &submittedAt);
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
            if (patched) {
                ++cache.patches;
                cache.entries[size_t(viewer)] = {version, std::move(key), kept};
            } else {
                ++cache.reuses;
            }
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
