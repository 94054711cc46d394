#include "storage/replace_in_pieces.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "game.h"

namespace {

// Waits for a worker thread. Inside a job the frame waits while the slice's clock says there
// is time left, a millisecond at a time, then gives the slice back and looks again in the
// next; plainly the caller blocks on it afterwards.
template <typename Work>
Resumable<void> awaitWork(Game& g, const Work& work) {
    constexpr int64_t kWaitStepUs = 1000;
    // A wait can wake late on a busy machine: the slice is given back while this much is left.
    constexpr int64_t kWakeMarginUs = 1500;
    while (work.pending()) {
        const int64_t left = co_await serverWorkTimeLeft(g);
        if (left < 0) break;
        if (left <= kWakeMarginUs) {
            co_await serverWorkYield(g);
            continue;
        }
        work.waitFor(std::min(left - kWakeMarginUs, kWaitStepUs));
    }
}

Resumable<void> awaitWorker(Game& g, AtomicReplace& file) {
    co_await awaitWork(g, file);
}

// A step handed to a background thread, waited for however its frame ends: what it uses
// lives in that frame.
struct BackgroundStep {
    std::future<void> done;
    ~BackgroundStep() {
        if (done.valid()) done.wait();
    }
    bool pending() const {
        return done.valid() && done.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }
    bool waitFor(int64_t us) const {
        return !done.valid() ||
               done.wait_for(std::chrono::microseconds(us)) == std::future_status::ready;
    }
};

// Takes the confirmations that have been started, oldest first, until at most `keep` are
// left; false at a required one that failed.
Resumable<bool> takeConfirmations(Game& g, ReplaceBatch& batch, size_t keep, std::string& error) {
    while (batch.confirming.size() > keep) {
        co_await awaitWorker(g, *batch.confirming.front().file);
        ReplaceBatch::Pending oldest = std::move(batch.confirming.front());
        batch.confirming.pop_front();
        if (!oldest.file->finish() && oldest.required) {
            error = oldest.file->error();
            batch.pending.clear();
            batch.confirming.clear();
            co_return false;
        }
    }
    co_return true;
}

// Renames pending replaces, oldest first, until at most `keep` are left, and starts each
// one's confirmation (a flush of its folder) on a worker thread. Inside a job the close and
// rename run on a worker too (on a busy disk a rename can wait many milliseconds); one at a
// time, so the order stays.
Resumable<bool> finishOldest(Game& g, ReplaceBatch& batch, size_t keep, std::string& error) {
    while (batch.pending.size() > keep) {
        co_await awaitWorker(g, *batch.pending.front().file);
        ReplaceBatch::Pending oldest = std::move(batch.pending.front());
        batch.pending.pop_front();
        const int64_t left = co_await serverWorkTimeLeft(g);
        if (left >= 0) {
            oldest.file->renameInBackground();
            co_await awaitWorker(g, *oldest.file);
        }
        if (!oldest.file->renameNow()) {
            if (!oldest.required) continue;
            error = oldest.file->error();
            batch.pending.clear();
            co_return false;
        }
        oldest.file->confirmInBackground();
        batch.confirming.push_back(std::move(oldest));
        const bool confirmed = co_await takeConfirmations(g, batch, ReplaceBatch::kInFlight, error);
        if (!confirmed) co_return false;
    }
    co_return true;
}

}  // namespace

Resumable<bool> makeDirsInPieces(Game& g, std::string path) {
    FileSystem& fs = g.platform.files();
    if (fs.dirExists(path)) co_return true;
    const int64_t left = co_await serverWorkTimeLeft(g);
    if (left < 0) co_return fs.makeDirs(path);
    bool made = false;
    BackgroundStep step{fileWorkInBackground([&fs, &path, &made] { made = fs.makeDirs(path); })};
    co_await awaitWork(g, step);
    step.done.get();
    co_return made;
}

Resumable<void> letGoInBackground(Game& g, std::string text, std::shared_ptr<void> more) {
    const int64_t left = co_await serverWorkTimeLeft(g);
    if (left < 0 || text.capacity() < kLetGoInBackgroundBytes) co_return;
    BackgroundStep step{fileWorkInBackground([&text, &more] {
        std::string().swap(text);
        more.reset();
    })};
    co_await awaitWork(g, step);
}

Resumable<bool> writeInPieces(Game& g, AtomicReplace& file, std::string_view data) {
    // A piece's write now and then waits a millisecond on the kernel.
    static StepCost pieceCost;
    // One write even of nothing, so that an empty file takes the same steps as any other.
    size_t at = 0;
    do {
        co_await serverWorkRoomFor(g, pieceCost);
        const size_t n = std::min(kReplacePieceBytes, data.size() - at);
        if (!file.write(data.substr(at, n))) co_return false;
        at += n;
    } while (at < data.size());
    co_return true;
}

Resumable<bool> finishReplace(Game& g, AtomicReplace& file) {
    if (file.failed()) co_return false;
    // Plainly there is nothing to do meanwhile, so it all runs right here; in a job the frame
    // goes on while a worker flushes, closes, renames and confirms (a rename over a large old
    // file can take the disk many milliseconds).
    const int64_t left = co_await serverWorkTimeLeft(g);
    if (left >= 0) {
        file.finishInBackground();
        co_await awaitWorker(g, file);
    }
    co_return file.finish();
}

Resumable<bool> replaceFileInPieces(Game& g, std::string path, std::string_view data,
                                    std::string& error, FileStep* failed) {
    AtomicReplace file(g.platform.files(), std::move(path));
    bool ok = false;
    // Inside a job every step runs on a worker: even a file's creation or a write can wait on
    // a busy disk's journal.
    const int64_t left = co_await serverWorkTimeLeft(g);
    if (left >= 0) {
        file.writeInBackground(data, true);
        co_await awaitWorker(g, file);
        ok = file.finish();
    } else {
        // Plainly nothing goes on meanwhile: the whole replace runs here, in one write.
        ok = file.open() && file.write(data) && file.flush() && file.finish();
    }
    if (!ok) error = file.error();
    if (failed) *failed = file.failedStep();
    co_return ok;
}

Resumable<bool> batchReplace(Game& g, ReplaceBatch& batch, std::string path, std::string_view data,
                             std::shared_ptr<const void> keeper, bool required,
                             std::string& error) {
    // A file named twice is replaced twice, one after the other: the earlier replace and all
    // begun before it are renamed and confirmed first.
    auto named = [&path](const std::deque<ReplaceBatch::Pending>& list) {
        for (size_t k = list.size(); k-- > 0;)
            if (list[k].file->path() == path) return k + 1;
        return size_t(0);
    };
    if (const size_t k = named(batch.pending)) {
        const bool renamed = co_await finishOldest(g, batch, batch.pending.size() - k, error);
        if (!renamed) co_return false;
    }
    if (named(batch.confirming)) {
        const bool confirmed = co_await takeConfirmations(g, batch, 0, error);
        if (!confirmed) co_return false;
    }
    auto file = std::make_unique<AtomicReplace>(g.platform.files(), std::move(path));
    // A worker opens and writes too, in a job and plainly alike: a file's creation and its
    // write are most of its cost, and the caller builds the next file's bytes meanwhile. A
    // failure there shows at the rename, in order, as it would here: the replaces begun before
    // it still go through.
    file->writeKeptInBackground(data, std::move(keeper));
    batch.pending.push_back({std::move(file), required});
    co_return co_await finishOldest(g, batch, ReplaceBatch::kInFlight, error);
}

Resumable<bool> batchFinish(Game& g, ReplaceBatch& batch, std::string& error) {
    const bool renamed = co_await finishOldest(g, batch, 0, error);
    if (!renamed) co_return false;
    co_return co_await takeConfirmations(g, batch, 0, error);
}
